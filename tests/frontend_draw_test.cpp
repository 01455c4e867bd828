// What the screens hand to the device: item and figure rectangles, the order
// of the menu items, and what shows only at certain times.
#include "tests/support/screens.h"

#include <cmath>

#include "host/headless_render.h"
#include "platform/floor3d.h"
#include "platform/graphics.h"
#include "tests/support/render_fixture.h"

namespace {

// The tests set game globals, run one draw function on a headless device and compare the logged
// four-corner draws, as whole-pixel rectangles, with expected ones. The fixture installs a
// 2048-pixel coordinate atlas, so each quad's texture coordinates tell which part of the atlas it
// shows. Each test goes through the same capture step, which keeps the order of drawing, and so
// can check by index what lies on top. Global state must be set before the capture, since the draw
// functions take it from there or from the pointers passed to them.
struct Quad {
    RECT dest;
    RECT src;
    uint32_t colour;
};

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class DrawTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        headless_render_reset();
        atlas = make_coordinate_texture(2048);
        set_game_states(dev.get(), atlas, false);
        g_device = dev.get();
        g_atlas = atlas;
        g_opt_bilinear = 0;
    }
    // The globals are cleared before the atlas is released, so nothing is left pointing at a
    // released texture or at the device that dies with the fixture.
    void TearDown() override {
        headless_render_log_draws(false);
        g_device = nullptr;
        g_atlas = nullptr;
        render_release_texture(atlas);
        ScreenTest::TearDown();
    }
    // The 2D quads drawn by fn.
    std::vector<Quad> quads_of(void (*fn)()) {
        // Clearing first keeps draws of an earlier capture in the same test out of this result.
        headless_render_clear_draws();
        headless_render_log_draws(true);
        fn();
        headless_render_log_draws(false);
        std::vector<Quad> out;
        for (const HeadlessDraw& d : headless_render_draws()) {
            // Draws with another vertex count are not 2D quads and are dropped, so indexes into
            // the result count quads only.
            if (d.screen.size() != 4) continue;
            // Rounding absorbs float error: a texture coordinate of 0.25 gives texel 512, and a
            // value a hair below it still does. Corners 0 and 2 are diagonal opposites, so they
            // alone give the rectangle.
            auto px = [](float v) { return static_cast<int32_t>(std::lround(v)); };
            auto tx = [](float v) { return static_cast<int32_t>(std::lround(v * 2048.0f)); };
            out.push_back({{px(d.screen[0].x), px(d.screen[0].y), px(d.screen[2].x), px(d.screen[2].y)},
                           {tx(d.screen[0].u), tx(d.screen[0].v), tx(d.screen[2].u), tx(d.screen[2].v)},
                           d.screen[0].diffuse});
        }
        return out;
    }
    static bool has_source(const std::vector<Quad>& quads, const RECT& src) {
        for (const Quad& q : quads)
            if (same(q.src, src)) return true;
        return false;
    }
    TestDevice dev;
    RenderTexture* atlas = nullptr;
};

// With item 2 selected the order is 0, 1, 3, 4, 5, 6, 2, so index 2 holds item 3. The left edge is
// (640 - 117) / 2 = 261, and the top stays at 234 while the height of 42 extends it to 276. Alpha
// 185 is 0xB9 in the colour's top byte.
TEST_F(DrawTest, MenuDrawsTheSelectedItemLastCentredAndGrowingDownward) {
    g_menu_main.selected = 2;
    g_main_items[2].width = 117;
    g_main_items[2].height = 42;
    g_main_items[2].alpha = 185;
    std::vector<Quad> q = quads_of([] { menu_draw(&g_menu_main); });
    ASSERT_EQ(q.size(), 7u);
    const Quad& last = q.back();
    EXPECT_TRUE(same(last.src, RECT{512, 52, 612, 77}));
    EXPECT_TRUE(same(last.dest, RECT{261, 234, 378, 276}));
    EXPECT_EQ(last.colour, 0xB9FFFFFFu);
    EXPECT_TRUE(same(q[0].dest, RECT{270, 152, 370, 177}));
    EXPECT_EQ(q[0].colour, 0x64FFFFFFu);
    EXPECT_TRUE(same(q[2].src, RECT{613, 0, 713, 25})) << "item 3 follows item 1";
}

TEST_F(DrawTest, EndingFiguresAreTheCharacterAndItsPartner) {
    struct Case {
        int32_t character;
        RECT hero, partner;
    } const cases[] = {
        {0, {5, 297, 28, 340}, {773, 833, 796, 878}},
        {1, {258, 294, 287, 340}, {901, 643, 926, 686}},
    };
    for (const Case& c : cases) {
        g_character = c.character;
        ending_init();
        // The picture is 480 high, so its bottom is at 380. The figures hang 192 below its top and
        // move with it: -100 + 192 = 92.
        g_ending.y = -100;
        std::vector<Quad> q = quads_of(ending_draw);
        ASSERT_GE(q.size(), 3u);
        // The size is asserted before indexing, because a missing quad would otherwise be read
        // past the end of the vector.
        EXPECT_TRUE(same(q[0].dest, RECT{0, -100, 640, 380}));
        EXPECT_TRUE(same(q[1].src, c.hero)) << c.character;
        EXPECT_TRUE(same(q[1].dest, RECT{288, 92, 320, 156}));
        EXPECT_TRUE(same(q[2].src, c.partner)) << c.character;
        EXPECT_TRUE(same(q[2].dest, RECT{320, 92, 352, 156}));
        EXPECT_EQ(q.size(), 3u) << "no tiles and no caption yet";
    }
}

TEST_F(DrawTest, EndingTilesAndCaptionFollowTheFadeAndTheTimer) {
    g_ending.fade = 128;
    g_ending.timer = 500;
    std::vector<Quad> q = quads_of(ending_draw);
    // Three quads for picture and figures, then 16 tiles as top and bottom pairs for eight
    // columns, then the caption. The top tile of column n is therefore at 3 + 2 * n.
    ASSERT_EQ(q.size(), 3u + 16u + 1u);
    EXPECT_TRUE(same(q[3].dest, RECT{-40, 0, 110, 150}));
    EXPECT_TRUE(same(q[4].dest, RECT{-40, 330, 110, 480}));
    EXPECT_EQ(q[3].colour, 0x80FFFFFFu);
    EXPECT_TRUE(same(q[3 + 2 * 5].src, RECT{152, 1404, 302, 1555})) << "column 5 repeats tile 1";
    EXPECT_TRUE(same(q.back().src, RECT{0, 1870, 150, 1925}));
    EXPECT_TRUE(same(q.back().dest, RECT{460, 420, 610, 475}));
}

TEST_F(DrawTest, StageClearScoreShowsOnlyOnceTheCountdownHasBegun) {
    const RECT caption{344, 1750, 868, 1804};
    g_clear_countdown = 200;
    EXPECT_FALSE(has_source(quads_of(stage_clear_draw), caption));
    g_clear_countdown = 199;
    EXPECT_TRUE(has_source(quads_of(stage_clear_draw), caption));
}

// Blank cells advance the pen without a quad, while an out-of-range glyph number draws the blank
// glyph. The pen goes from 100 to 120 after A, to 139 after the blank cell and to 156 after B,
// which is 17 wide.
TEST_F(DrawTest, RankingNamesSkipBlankCellsButKeepTheirWidth) {
    for (int32_t& g : g_ranking[0].entry.name) g = GLYPH_BLANK;
    g_ranking[0].entry.name[0] = 0;     // A, 20 wide
    g_ranking[0].entry.name[2] = 1;     // B after a blank cell 19 wide
    g_ranking[0].entry.name[3] = 777;   // damaged: the blank glyph, drawn
    g_ranking[0].x = 0;
    g_ranking[0].y = 50;
    std::vector<Quad> q = quads_of([] { ranking_draw_row(&g_ranking[0], 0); });
    std::vector<Quad> glyphs;
    // The row also draws other quads; the glyphs are picked out by the atlas rows they come from.
    for (const Quad& g : q)
        if (g.src.top >= 653 && g.src.top <= 706) glyphs.push_back(g);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].dest.left, 100);
    EXPECT_EQ(glyphs[1].dest.left, 100 + 20 + 19);
    EXPECT_TRUE(same(glyphs[2].src, RECT{1205, 706, 1224, 727}));
    EXPECT_EQ(glyphs[2].dest.left, 100 + 20 + 19 + 17);
}

TEST_F(DrawTest, NamePlateShowsOnlyAfterTheIntro) {
    const RECT plate{347, 1634, 597, 1647};
    g_camera_eye.z = -11.0f;
    EXPECT_FALSE(has_source(quads_of(character_select_draw), plate));
    g_camera_eye.z = -10.0f;
    g_turntable[0].plate_x = 100;
    std::vector<Quad> q = quads_of(character_select_draw);
    bool found = false;
    for (const Quad& p : q)
        if (same(p.src, plate)) {
            found = true;
            EXPECT_TRUE(same(p.dest, RECT{100, 430, 600, 456})) << "twice its size";
        }
    EXPECT_TRUE(found);
}

// Each of the eight rows gives three quads, a label and two values, so column c of row r is at 3 *
// r + c. Row 3 is not selected, yet its chosen value stays at full alpha.
TEST_F(DrawTest, OptionRowsShowEveryValueAndDimTheOtherRows) {
    g_options_row = 2;
    g_option_items[3].value = 0;
    std::vector<Quad> q = quads_of([] { options_draw_rows(g_options_row, g_option_items); });
    ASSERT_EQ(q.size(), 24u);
    EXPECT_EQ(q[3 * 2].colour, 0xFFFFFFFFu) << "the selected row's label";
    EXPECT_EQ(q[3 * 0].colour, 0x64FFFFFFu);
    EXPECT_EQ(q[3 * 3 + 1].colour, 0xFFFFFFFFu) << "colour depth 16 bit chosen";
    EXPECT_EQ(q[3 * 3 + 2].colour, 0x64FFFFFFu);
    EXPECT_TRUE(same(q[3 * 3 + 1].dest, RECT{250, 270, 440, 298}));
}

}   // namespace
