// The score table's defaults, "score.dat" and the insertion of results.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/flow.h"
#include "frontend/ranking.h"
#include "host/headless.h"
#include "world/scene.h"
#include "tests/support/fixture.h"
#include "tests/support/game.h"

namespace {

class RankingFileTest : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(); }
    ScratchDir dir;
    static std::vector<int32_t> scores() {
        std::vector<int32_t> s;
        for (int i = 0; i <= RANKING_ROWS; ++i) s.push_back(g_ranking[i].entry.score);
        return s;
    }
    int32_t insert(int32_t score, int32_t character, int32_t mark) {
        g_entry_score = score;
        g_character = character;
        int32_t row = ranking_insert_score();
        if (row < RANKING_ROWS) g_ranking[row].entry.name[0] = mark;   // as the name entry would
        return row;
    }
};

TEST_F(RankingFileTest, DefaultTableWithoutAFile) {
    ranking_init();
    for (int row = 0; row < RANKING_ROWS; ++row) {
        EXPECT_EQ(g_ranking[row].entry.score, 5000 - 500 * row);
        EXPECT_EQ(g_ranking[row].entry.character, row & 1);
        for (int32_t g : g_ranking[row].entry.name) EXPECT_EQ(g, GLYPH_BLANK);
    }
}

TEST_F(RankingFileTest, SaveWritesElevenRecordsThatLoadBack) {
    ranking_init();
    g_ranking[3].entry.name[2] = 7;
    g_ranking[10].entry.score = 42;
    ranking_save();
    std::vector<uint8_t> bytes = read_file("score.dat");
    ASSERT_EQ(bytes.size(), 528u);
    int32_t v;
    std::memcpy(&v, &bytes[48 * 3 + 8 + 4 * 2], 4);
    EXPECT_EQ(v, 7);
    std::memcpy(&v, &bytes[48 * 1], 4);
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(file_exists("score.dat.new"));
    ranking_init();
    EXPECT_EQ(g_ranking[3].entry.name[2], 7);
    EXPECT_EQ(g_ranking[10].entry.score, 42);
}

TEST_F(RankingFileTest, ShortFileFillsOnlyTheRowsItCovers) {
    std::vector<uint8_t> bytes;
    for (int row = 0; row < 2; ++row) {
        put_i32(bytes, 1);
        put_i32(bytes, 90000 - row);
        for (int i = 0; i < 10; ++i) put_i32(bytes, i);
    }
    put_i32(bytes, 1);   // a record cut short keeps its default
    put_i32(bytes, 77);
    write_file("score.dat", bytes);
    ranking_init();
    EXPECT_EQ(scores(), (std::vector<int32_t>{90000, 89999, 4000, 3500, 3000, 2500, 2000, 1500, 1000, 500, 0}));
    EXPECT_EQ(g_ranking[2].entry.character, 0);
}

TEST_F(RankingFileTest, FailedWriteLeavesTheOldTableInPlace) {
    std::vector<uint8_t> old(528, 0x11);
    write_file("score.dat", old);
    ranking_init();
    headless_fail_file_open("score.dat.new");
    ranking_save();
    EXPECT_EQ(read_file("score.dat"), old);
}

TEST_F(RankingFileTest, InsertionOrderTies) {
    ranking_init();
    // Equal to an older score: placed directly above it, the older one moves down.
    EXPECT_EQ(insert(3000, 1, 5), 4);
    EXPECT_EQ(g_ranking[4].entry.name[0], 5);
    EXPECT_EQ(g_ranking[5].entry.score, 3000);
    EXPECT_EQ(g_ranking[5].entry.name[0], GLYPH_BLANK);
    EXPECT_EQ(g_ranking[4].entry.character, 1);
    // Equal to the tenth row: enters at row 9 and pushes the old one to row 10.
    int32_t tenth = g_ranking[9].entry.score;
    EXPECT_EQ(insert(tenth, 0, 6), 9);
    EXPECT_EQ(g_ranking[10].entry.score, tenth);
    EXPECT_EQ(g_ranking[10].entry.name[0], GLYPH_BLANK);
}

TEST_F(RankingFileTest, ResultBelowTheTableStaysInTheEleventhRow) {
    ranking_init();
    std::vector<int32_t> before = scores();
    EXPECT_EQ(insert(100, 1, 3), 10);
    std::vector<int32_t> after = scores();
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 10, after.begin()));
    EXPECT_EQ(after[10], 100);
    ranking_save();
    int32_t v;
    std::memcpy(&v, &read_file("score.dat")[48 * 10 + 4], 4);
    EXPECT_EQ(v, 100);
}

TEST_F(RankingFileTest, ZeroScoreIsNotInserted) {
    ranking_init();
    std::vector<int32_t> before = scores();
    EXPECT_EQ(insert(0, 1, 3), 10);
    EXPECT_EQ(scores(), before);
}

TEST_F(RankingFileTest, OrderlyShutDownWritesTheTable) {
    write_file("data.dat", make_test_archive());
    EXPECT_EQ(run_game(3), 0);
    EXPECT_EQ(read_file("score.dat").size(), 528u);
}

}  // namespace
