// The ranking screen and the name entry.
#include "tests/support/screens.h"

namespace {

// Drives the ranking and name entry scenes with simulated keys and whole frames, then checks the
// game's globals. The ranking tests follow the rows through slide-in, wait and slide-out. The name
// entry tests start with a score already in row 0, move the grid cursor to a glyph code and
// confirm it, then check the ten name cells, the entry cursor and the ranking row.
class RankingScreenTest : public ScreenTest {};

TEST_F(RankingScreenTest, RowsSlideInFromBothSidesThenWaitForAConfirmation) {
    ranking_begin();
    ASSERT_EQ(g_scene, SCENE_RANKING);
    for (int i = 0; i < RANKING_ROWS; ++i) {
        EXPECT_EQ(g_ranking[i].x, i % 2 == 0 ? 640 : -640);
        EXPECT_EQ(g_ranking[i].y, 50 + 36 * i);
    }
    frames(38);
    press(HOST_VK_RETURN);   // the 39th frame: still sliding in
    EXPECT_EQ(g_ranking_state, ranking_slide_in);
    EXPECT_FALSE(requested(SOUND_CURSOR));
    frame();
    EXPECT_EQ(g_ranking_state, ranking_wait) << "every row has arrived after 40 frames";
    for (int i = 0; i < RANKING_ROWS; ++i) EXPECT_EQ(g_ranking[i].x, 0);
    frames(100);
    EXPECT_EQ(g_scene, SCENE_RANKING);
    press(HOST_VK_Z);
    EXPECT_EQ(g_ranking_state, ranking_slide_out);
    EXPECT_TRUE(requested(SOUND_CURSOR));
    frames(46);
    EXPECT_EQ(g_scene, SCENE_RANKING);
    frame();
    EXPECT_EQ(g_scene, SCENE_TITLE) << "the title follows 47 frames after the confirmation";
    // Each row keeps its direction: row 0 goes from 640 through 0 to -740, and row 1 mirrors it.
    EXPECT_EQ(g_ranking[0].x, -740);
    EXPECT_EQ(g_ranking[1].x, 740);
}

TEST_F(RankingScreenTest, EachVisitStartsWithTheSlideIn) {
    ranking_begin();
    frames(41);
    press(HOST_VK_RETURN);
    frames(10);
    // Ten frames into the slide-out, so neither the old state nor the moved rows may survive a new
    // visit.
    ranking_begin();
    EXPECT_EQ(g_ranking_state, ranking_slide_in);
    EXPECT_EQ(g_ranking[0].x, 640);
}

class NameEntryTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        g_entry_score = 7000;
        g_character = 1;
        // Has to land in rank 0, because the tests look for the finished name in g_ranking[0].
        g_entry_rank = ranking_insert_score();
        ASSERT_EQ(g_entry_rank, 0);
        name_entry_reset();
        set_scene(SCENE_NAME_ENTRY);
    }
    void key(int vk) {
        press(vk);
        // press has already run a frame with the key down; this one keeps repeated presses apart.
        frame();
    }
    // Moves the grid cursor to the code and confirms it.
    void type(int32_t code) {
        while (g_grid_row != code / 10) key(HOST_VK_DOWN);
        while (g_grid_column != code % 10) key(HOST_VK_RIGHT);
        // Both searches end because the cursor wraps. From code 38 to code 2, one step down leads
        // from row 3 to row 0, and four steps right pass 9, 0 and 1 to reach column 2.
        key(HOST_VK_RETURN);
    }
    std::vector<int32_t> name() const { return std::vector<int32_t>(g_entry_name, g_entry_name + 10); }
    static std::vector<int32_t> spelled(std::initializer_list<int32_t> codes) {
        std::vector<int32_t> v(codes);
        v.resize(10, GLYPH_BLANK);
        return v;
    }
};

struct GridMoveCase {
    int32_t row, column;
    std::initializer_list<int> keys;
    int32_t to_row, to_column;
};

TEST_F(NameEntryTest, GridCursorWrapsAndMovesOnceAFrame) {
    // With two directions in one frame only the horizontal one counts: right and down from (1, 1)
    // give (1, 2).
    const GridMoveCase cases[] = {
        {0, 9, {HOST_VK_RIGHT}, 0, 0},
        {0, 0, {HOST_VK_LEFT}, 0, 9},
        {3, 4, {HOST_VK_DOWN}, 0, 4},
        {0, 4, {HOST_VK_UP}, 3, 4},
        {1, 1, {HOST_VK_RIGHT, HOST_VK_DOWN}, 1, 2},
        {1, 1, {HOST_VK_LEFT, HOST_VK_UP}, 1, 0},
    };
    for (const GridMoveCase& c : cases) {
        g_grid_row = c.row;
        g_grid_column = c.column;
        press(c.keys);
        EXPECT_EQ(g_grid_row, c.to_row);
        EXPECT_EQ(g_grid_column, c.to_column);
        EXPECT_EQ(g_grid_code, c.to_row * 10 + c.to_column);
        EXPECT_TRUE(requested(SOUND_CURSOR));
        frame();
    }
}

// A glyph is written at the cursor, which then moves on but stops at cell 9. After A and B the
// cursor is at 2: backspace blanks the empty cell 2 and moves to 1, so C overwrites B. On a full
// name the cursor is still on the last glyph, which goes at once.
TEST_F(NameEntryTest, BackspaceBlanksTheCellAndStepsBack) {
    constexpr int32_t BS = GLYPH_BACKSPACE;
    const struct {
        const char* what;
        std::vector<int32_t> typed;
        std::vector<int32_t> name;
        int32_t cursor;
    } cases[] = {
        {"the empty cell after B is blanked and C replaces B", {0, 1, BS, 2}, {0, 2}, 2},
        {"the second backspace blanks the C under the cursor", {0, 1, 2, BS, BS}, {0, 1}, 1},
        {"on a full name the last glyph goes", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, BS}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        name_entry_reset();
        for (int32_t code : c.typed) type(code);
        std::vector<int32_t> expected = c.name;
        expected.resize(10, GLYPH_BLANK);
        EXPECT_EQ(name(), expected);
        EXPECT_EQ(g_entry_cursor, c.cursor);
    }
}

TEST_F(NameEntryTest, BackspaceOnTheFirstCellStaysThere) {
    EXPECT_EQ(name_entry_apply_code(GLYPH_BACKSPACE), 0);
    EXPECT_EQ(g_entry_cursor, 0);
    EXPECT_EQ(name(), spelled({}));
}

TEST_F(NameEntryTest, AnEleventhGlyphReplacesTheTenth) {
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(name_entry_apply_code(30 + i % 10), 0);
    // Code 39 went into cell 9 first; with the cursor held there, the eleventh glyph, 30,
    // overwrote it.
    EXPECT_EQ(g_entry_cursor, 9);
    EXPECT_EQ(name(), (std::vector<int32_t>{30, 31, 32, 33, 34, 35, 36, 37, 38, 30}));
}

TEST_F(NameEntryTest, EndFinishesWithoutWritingAndTheNameGoesToTheRow) {
    type(7);   // H
    type(8);   // I
    type(GLYPH_END);
    EXPECT_EQ(g_scene, SCENE_RANKING);
    std::vector<int32_t> row(g_ranking[0].entry.name, g_ranking[0].entry.name + 10);
    EXPECT_EQ(row, spelled({7, 8}));
    EXPECT_EQ(g_ranking[0].entry.score, 7000);
    EXPECT_EQ(g_ranking[0].entry.character, 1);
    EXPECT_EQ(g_grid_row, 0);
    EXPECT_EQ(g_grid_column, 0);
    EXPECT_EQ(g_grid_code, 0);
}

TEST_F(NameEntryTest, EscapeFinishesWithTheNameAsItIs) {
    press(HOST_VK_ESCAPE);
    EXPECT_EQ(g_scene, SCENE_RANKING);
    std::vector<int32_t> row(g_ranking[0].entry.name, g_ranking[0].entry.name + 10);
    EXPECT_EQ(row, spelled({}));
}

TEST_F(NameEntryTest, EnterAndEscapeTogetherApplyTheGlyphFirst) {
    key(HOST_VK_RIGHT);   // B
    // If escape were handled first, the B under the grid cursor would be lost.
    press({HOST_VK_RETURN, HOST_VK_ESCAPE});
    EXPECT_EQ(g_scene, SCENE_RANKING);
    EXPECT_EQ(g_ranking[0].entry.name[0], 1);
    EXPECT_EQ(g_ranking[0].entry.name[1], GLYPH_BLANK);
}

TEST_F(NameEntryTest, GlyphRectanglesOutsideTheSetAreTheBlankGlyph) {
    RECT blank, r;
    lookup_glyph_rect(GLYPH_BLANK, &blank);
    EXPECT_EQ(blank.left, 1205);
    // -1 and 40 are the codes just outside the 4 by 10 grid.
    for (int32_t code : {-1, 40, 1000000, INT32_MIN}) {
        lookup_glyph_rect(code, &r);
        EXPECT_EQ(r.left, blank.left);
        EXPECT_EQ(r.top, blank.top);
        EXPECT_EQ(r.right, blank.right);
        EXPECT_EQ(r.bottom, blank.bottom);
    }
    lookup_glyph_rect(GLYPH_DIGIT_0 + 9, &r);
    EXPECT_EQ(r.left, 1255);
}

}   // namespace
