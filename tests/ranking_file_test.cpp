// The score table's defaults, "score.dat" and the insertion of results.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/flow.h"
#include "frontend/name_entry.h"
#include "frontend/play.h"
#include "frontend/ranking.h"
#include "host/headless.h"
#include "tests/support/fixture.h"
#include "tests/support/game.h"
#include "world/hud.h"
#include "world/scene.h"

namespace {

// Every test works on the global table g_ranking, so a test sets it up through ranking_init or a
// run of the game before it reads rows. The scratch directory is a member and so exists before
// SetUp resets the headless host.
class RankingFileTest : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(); }
    ScratchDir dir;
    // Includes the row at index RANKING_ROWS, which lies below the ten ranked ones, so a
    // comparison of two results also notices a change there.
    static std::vector<int32_t> scores() {
        std::vector<int32_t> s;
        for (int i = 0; i <= RANKING_ROWS; ++i) s.push_back(g_ranking[i].entry.score);
        return s;
    }
    // ranking_insert_score takes its input from the two globals set here. A result that lands in
    // the row below the ranking gets no mark, so the mark argument has no effect then.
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
        // Scores fall from 5000 in row 0 to 500 in row 9, and the characters alternate 0, 1, 0, 1.
        // Later tests pick their scores to fit between these values.
        EXPECT_EQ(g_ranking[row].entry.score, 5000 - 500 * row);
        EXPECT_EQ(g_ranking[row].entry.character, row & 1);
        for (int32_t g : g_ranking[row].entry.name) EXPECT_EQ(g, GLYPH_BLANK);
    }
}

TEST_F(RankingFileTest, SaveWritesElevenRecordsThatLoadBack) {
    ranking_init();
    g_ranking[3].entry.name[2] = 7;
    // Row 10 is below the ranked rows but is stored as well, which is why the file has eleven
    // records: 11 * 48 = 528 bytes.
    g_ranking[10].entry.score = 42;
    ranking_save();
    std::vector<uint8_t> bytes = read_file("score.dat");
    ASSERT_EQ(bytes.size(), 528u);
    int32_t v;
    // A record is 48 bytes: character, score and ten name cells of 4 bytes each. Offset 144 + 8 +
    // 8 = 160 is therefore name cell 2 of row 3.
    std::memcpy(&v, &bytes[48 * 3 + 8 + 4 * 2], 4);
    EXPECT_EQ(v, 7);
    // Offset 48 is the first field of row 1, its character, which is 1 by default.
    std::memcpy(&v, &bytes[48 * 1], 4);
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(file_exists(score_temp_name()));
    ranking_init();
    EXPECT_EQ(g_ranking[3].entry.name[2], 7);
    EXPECT_EQ(g_ranking[10].entry.score, 42);
}

// The eleven entries as "score.dat" lays them out.
std::vector<uint8_t> encode(const std::vector<RankingEntry>& table) {
    // Writes field by field rather than copying the struct, so the expected bytes state the file
    // order themselves.
    std::vector<uint8_t> bytes;
    for (const RankingEntry& e : table) {
        put_i32(bytes, e.character);
        put_i32(bytes, e.score);
        for (int32_t g : e.name) put_i32(bytes, g);
    }
    return bytes;
}

// Field f of an entry in file order: character, score, then the ten name cells.
int32_t& field(RankingEntry& e, int f) { return f == 0 ? e.character : f == 1 ? e.score : e.name[f - 2]; }

// Returns copies, so a table taken here keeps its values when a later ranking_init changes
// g_ranking.
std::vector<RankingEntry> loaded_table() {
    std::vector<RankingEntry> table;
    for (int row = 0; row <= RANKING_ROWS; ++row) table.push_back(g_ranking[row].entry);
    return table;
}

TEST_F(RankingFileTest, DamagedFilesShowAndSaveOnlyPossibleValues) {
    ranking_init();
    // Has to be taken before the first case writes "score.dat", because ranking_init would then
    // load that file.
    const std::vector<RankingEntry> defaults = loaded_table();
    // An undamaged table that differs from the defaults in every field.
    std::vector<RankingEntry> good;
    for (int row = 0; row <= RANKING_ROWS; ++row) {
        // The character is the opposite of the default one, and the scores still fall row by row:
        // row 3 gets 90000 - 21 = 89979.
        RankingEntry e{1 - (row & 1), 90000 - 7 * row, {}};
        for (int i = 0; i < 10; ++i) e.name[i] = (row * 10 + i) % GLYPH_COUNT;
        good.push_back(e);
    }
    // The two ends of the permitted range, which loading must leave as they are.
    good[0].score = SCORE_CAP;
    good[10].score = 0;
    const std::vector<uint8_t> good_bytes = encode(good);
    const auto prefix = [&](size_t n) { return std::vector<uint8_t>(good_bytes.begin(), good_bytes.begin() + n); };
    // The good table up to and including field `fields` - 1; the defaults after it.
    const auto good_then_defaults = [&](int fields) {
        // Twelve fields make one entry, so 25 fields are rows 0 and 1 and the character of row 2.
        // That fits a file of 100 bytes, and one of 102 too, whose last two bytes are only half a
        // score. 164 bytes give 41 fields: three rows, then character, score and three name cells.
        std::vector<RankingEntry> t = defaults;
        for (int f = 0; f < fields; ++f) field(t[f / 12], f % 12) = field(good[f / 12], f % 12);
        return t;
    };
    const auto damaged = [&](auto change) {
        // Works on a fresh copy of the good table, so the changes of one case don't carry over
        // into the next.
        std::vector<RankingEntry> t = good;
        change(t);
        return encode(t);
    };
    const auto fixed = [&](auto change) {
        std::vector<RankingEntry> t = good;
        change(t);
        return t;
    };
    std::vector<uint8_t> long_file = good_bytes;
    long_file.resize(600, 0xFF);

    // The shown table is checked twice: against the rows after loading and, encoded, against the
    // file after saving.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<RankingEntry> shown;
    } const cases[] = {
        {"undamaged, saved back byte for byte", good_bytes, good},
        {"scores above the cap and below 0", damaged([](auto& t) {
             // Scores are brought to the nearer end of the range: 2000000000 becomes SCORE_CAP, -1
             // and INT32_MIN become 0.
             t[0].score = 2000000000;
             t[3].score = -1;
             t[10].score = INT32_MIN;
         }),
         fixed([](auto& t) {
             t[0].score = SCORE_CAP;
             t[3].score = 0;
             t[10].score = 0;
         })},
        {"characters other than 0 and 1", damaged([](auto& t) {
             // Characters go to the nearer valid value, so 2 becomes 1 and -7 becomes 0.
             t[1].character = 2;
             t[2].character = -7;
             t[4].character = INT32_MIN;
         }),
         fixed([](auto& t) {
             t[1].character = 1;
             t[2].character = 0;
             t[4].character = 0;
         })},
        {"names with unknown codes", damaged([](auto& t) {
             // Unknown glyph codes turn blank instead of moving to the nearest code. 39 is still a
             // known code and stays, 40 is not.
             t[5].name[0] = 40;
             t[5].name[1] = -1;
             t[5].name[9] = INT32_MAX;
             t[5].name[2] = 39;
         }),
         fixed([](auto& t) {
             t[5].name[0] = t[5].name[1] = t[5].name[9] = GLYPH_BLANK;
             t[5].name[2] = 39;
         })},
        {"short: bytes 96..99 are row 2's character", prefix(100), good_then_defaults(25)},
        {"short: a field cut inside keeps its default", prefix(102), good_then_defaults(25)},
        {"short: ends inside a name", prefix(48 * 3 + 8 + 4 * 3), good_then_defaults(12 * 3 + 5)},
        {"empty", {}, defaults},
        {"long: bytes past the eleven records are ignored", long_file, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("score.dat", c.file);
        ranking_init();
        const std::vector<RankingEntry> shown = loaded_table();
        for (int row = 0; row <= RANKING_ROWS; ++row) {
            EXPECT_EQ(shown[row].character, c.shown[row].character) << row;
            EXPECT_EQ(shown[row].score, c.shown[row].score) << row;
            for (int i = 0; i < 10; ++i) EXPECT_EQ(shown[row].name[i], c.shown[row].name[i]) << row << "," << i;
        }
        // Saving writes eleven full records even if the file loaded was short, empty or too long.
        ranking_save();
        EXPECT_EQ(read_file("score.dat"), encode(c.shown));
    }
    // The high score of the next game comes from row 0 as shown.
    write_file("score.dat", damaged([](auto& t) { t[0].score = 2000000000; }));
    ranking_init();
    reset_new_game();
    EXPECT_EQ(g_hi_score, SCORE_CAP);
}

TEST_F(RankingFileTest, ANewResultStartsWithABlankName) {
    // Row 10 holds an entry pushed out earlier, with its name.
    std::vector<RankingEntry> table;
    for (int row = 0; row <= RANKING_ROWS; ++row) {
        RankingEntry e{0, 5000 - 500 * row, {}};
        for (int32_t& g : e.name) g = GLYPH_BLANK;
        table.push_back(e);
    }
    // The loop gave this row 5000 - 5000 = 0; it needs a score and a name of its own to stand for
    // a displaced entry.
    table[10].score = 100;
    for (int32_t& g : table[10].name) g = 26;   // Z
    write_file("score.dat", encode(table));
    ranking_init();
    // 600 lies between row 8 with 1000 and row 9 with 500, so it takes row 9. The insert helper
    // isn't used because it would write a mark into the name.
    g_entry_score = 600;
    g_character = 1;
    ASSERT_EQ(ranking_insert_score(), 9);
    // The game closes during the name entry: the result is saved unnamed.
    ranking_save();
    ranking_init();
    EXPECT_EQ(g_ranking[9].entry.score, 600);
    // Row 10 is checked too: it now holds the former row 9, and the entry named with Z has dropped
    // out.
    for (int row = 0; row <= RANKING_ROWS; ++row)
        for (int32_t g : g_ranking[row].entry.name) EXPECT_EQ(g, GLYPH_BLANK) << row;
}

TEST_F(RankingFileTest, FailedWriteLeavesTheOldTableInPlace) {
    // The size is right but the values are out of range, so a save that did reach the file would
    // change its bytes.
    std::vector<uint8_t> old(528, 0x11);
    write_file("score.dat", old);
    ranking_init();
    // The save goes through a temporary file, and failing to open that one must not touch
    // "score.dat".
    headless_fail_file_open(score_temp_name().c_str());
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
    // The last ranked row has 500, so a score of 100 can only land in row 10.
    std::vector<int32_t> before = scores();
    EXPECT_EQ(insert(100, 1, 3), 10);
    std::vector<int32_t> after = scores();
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 10, after.begin()));
    EXPECT_EQ(after[10], 100);
    ranking_save();
    int32_t v;
    // Offset 484 is the score of record 10. The temporary vector lives until the end of the
    // statement, long enough for the copy.
    std::memcpy(&v, &read_file("score.dat")[48 * 10 + 4], 4);
    EXPECT_EQ(v, 100);
}

TEST_F(RankingFileTest, ZeroScoreIsNotInserted) {
    ranking_init();
    std::vector<int32_t> before = scores();
    // Row 10 is also the answer for a score that is merely too low, so only the unchanged table
    // shows that nothing was stored.
    EXPECT_EQ(insert(0, 1, 3), 10);
    EXPECT_EQ(scores(), before);
}

TEST_F(RankingFileTest, OrderlyShutDownWritesTheTable) {
    // The test neither loads nor saves the table itself, so the file found afterwards was written
    // during run_game.
    write_file("data.dat", make_test_archive());
    EXPECT_EQ(run_game(3), 0);
    EXPECT_EQ(read_file("score.dat").size(), 528u);
}

}   // namespace
