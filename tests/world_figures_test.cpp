// Figure frame lookup: facing sets, the frame-to-image pattern and the bounds.
#include <gtest/gtest.h>

#include "world/figures.h"

namespace {

// The rectangle starts at -1 on all sides, so a lookup that writes nothing cannot pass for the {0,
// 0, 0, 0} expected outside the table.
RECT frame_of(int32_t row, int32_t facing, int32_t frame) {
    RECT r{-1, -1, -1, -1};
    get_figure_frame(&r, row, facing, frame);
    return r;
}

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult is_rect(const RECT& r, RECT want) {
    if (same(r, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

// Facings 1, 2 and 4 have sets of their own. Here 0, 3, 8 and -1 all expect the same fourth set,
// so 3 is not read as a mix of 1 and 2.
TEST(FigureFrames, FacingChoosesTheSet) {
    const struct {
        int32_t facing;
        RECT a;   // row 0, frame 0
    } cases[] = {
        {1, {4, 393, 26, 436}}, {2, {6, 345, 28, 388}}, {4, {5, 297, 28, 340}},  {0, {4, 441, 29, 484}},
        {3, {4, 441, 29, 484}}, {8, {4, 441, 29, 484}}, {-1, {4, 441, 29, 484}},
    };
    for (const auto& c : cases) EXPECT_TRUE(is_rect(frame_of(0, c.facing, 0), c.a)) << "facing " << c.facing;
}

TEST(FigureFrames, FramesShowThreeImagesInTheWalkPattern) {
    for (int32_t facing : {1, 2, 4, 3}) {
        for (int32_t row = 0; row < FIGURE_ROW_COUNT; ++row) {
            // Frames 0, 2 and 6 stand for the three images. They must differ first, or a lookup
            // returning one rectangle for everything would satisfy the pattern below.
            RECT a = frame_of(row, facing, 0), b = frame_of(row, facing, 2), c = frame_of(row, facing, 6);
            EXPECT_FALSE(same(a, b));
            EXPECT_FALSE(same(a, c));
            EXPECT_FALSE(same(b, c));
            const RECT pattern[FIGURE_FRAME_COUNT] = {a, a, b, b, a, a, c, c};
            for (int32_t f = 0; f < FIGURE_FRAME_COUNT; ++f)
                EXPECT_TRUE(is_rect(frame_of(row, facing, f), pattern[f]))
                    << "row " << row << " facing " << facing << " frame " << f;
        }
    }
}

// The pattern test compares the lookup only with itself. These fixed coordinates catch a wrong row
// or set that it would miss.
TEST(FigureFrames, KnownRectangles) {
    const struct {
        int32_t row, facing, frame;
        RECT want;
    } cases[] = {
        {1, 1, 0, {258, 390, 285, 436}},    // character 1 at rest facing right
        {6, 1, 7, {996, 934, 1018, 974}},   // brute, C
        {5, 2, 3, {936, 693, 960, 734}},    // partner of character 1 facing left, B
        {2, 4, 6, {228, 298, 253, 340}},    // gunner in the facing-4 pose, C
        {3, 0, 5, {388, 442, 413, 486}},    // warper, fourth set, A
    };
    for (const auto& c : cases) EXPECT_TRUE(is_rect(frame_of(c.row, c.facing, c.frame), c.want));
}

TEST(FigureFrames, OutsideTheTableIsEmpty) {
    // Row 6 and frame 7 are the last valid ones, so 7 and 8 are the first values past each end.
    const struct { int32_t row, frame; } cases[] = {{-1, 0}, {7, 0}, {0, -1}, {0, 8}, {100000, 3}};
    for (const auto& c : cases)
        EXPECT_TRUE(is_rect(frame_of(c.row, 1, c.frame), RECT{0, 0, 0, 0})) << c.row << "/" << c.frame;
}

}   // namespace
