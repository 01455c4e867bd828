// Loading "map.dat", the cell lookups and the tile atlas rectangles.
#include <gtest/gtest.h>
#include <cstring>
#include <numeric>
#include "host/headless_render.h"
#include "kinds/pillar.h"
#include "platform/app.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "tests/support/map_fixture.h"
#include "tests/support/render_fixture.h"
#include "world/camera.h"
#include "world/map.h"
#include "world/scene.h"

namespace {

// The two layers get different byte patterns: tiles run 1, 8, 15 and spawns 2, 5, 8, both wrapping
// at 256. They differ at every index, since 4 * i is never 1 modulo 256, so swapped layers or a
// shifted read show up in a comparison. Width and height must be positive here, because their
// product becomes the vector size; tests that want bad sizes change them afterwards.
MapRecordSpec small_record(int32_t width, int32_t height) {
    MapRecordSpec r;
    r.boss_hp = 0;
    r.width = width;
    r.height = height;
    r.tiles.resize(static_cast<size_t>(width * height));
    r.spawns.resize(static_cast<size_t>(width * height));
    for (size_t i = 0; i < r.tiles.size(); ++i) {
        r.tiles[i] = static_cast<uint8_t>(i * 7 + 1);
        r.spawns[i] = static_cast<uint8_t>(i * 3 + 2);
    }
    r.input = {0x01, 0x09, 0x02};
    return r;
}

class MapFileTest : public ::testing::Test {
protected:
    // Character 0 and stage 1 select slot 0, which is where most of these tests store their
    // record.
    void SetUp() override {
        g_character = 0;
        g_stage = 1;
        g_play_mode = PLAY_MODE_LIVE;
    }
    void TearDown() override {
        g_character = 0;
        g_stage = 1;
        g_play_mode = PLAY_MODE_LIVE;
    }
    ScratchDir dir_;
    MapBuffers buffers_;
};

// Which record a character and stage pick: each slot's record has its own width.
TEST_F(MapFileTest, RecordIndexIsCharacterTimesTenPlusStageMinusOne) {
    std::vector<std::pair<int32_t, MapRecordSpec>> records;
    // Stored in reverse slot order, so that a wrong index or a wrong origin for
    // the offsets reads a different record.
    for (int32_t slot = MAP_SLOT_COUNT - 1; slot >= 0; --slot) records.push_back({slot, small_record(30 + slot, 4)});
    write_file("map.dat", encode_map_file(records));

    struct Case {
        int32_t character, stage, slot;
    } const cases[] = {{0, 1, 0}, {0, 10, 9}, {1, 1, 10}, {1, 7, 16}, {1, 10, 19}};
    // The width tells which record was read: character 1 and stage 7 give slot 1 * 10 + 7 - 1 =
    // 16, so the loaded map must be 46 wide.
    for (const Case& c : cases) {
        g_character = c.character;
        g_stage = c.stage;
        ASSERT_EQ(load_map(), 1) << c.character << "/" << c.stage;
        EXPECT_EQ(g_map_width, 30 + c.slot) << c.character << "/" << c.stage;
    }
}

TEST_F(MapFileTest, OffsetsCountFromTheEndOfTheTable) {
    std::vector<uint8_t> file = encode_map_file({{0, small_record(5, 4)}});
    // Slot 0's offset is 0: its record starts right after the 80-byte table.
    ASSERT_EQ(file[0] | file[1] | file[2] | file[3], 0);
    write_file("map.dat", file);
    ASSERT_EQ(load_map(), 1);
    EXPECT_EQ(g_map_width, 5);
    EXPECT_EQ(g_map_height, 4);
}

TEST_F(MapFileTest, LoadsLayersInputAndStartCell) {
    MapRecordSpec r = small_record(6, 5);
    r.start_col = 3;
    r.start_row = 2;
    write_file("map.dat", encode_map_file({{0, r}}));
    ASSERT_EQ(load_map(), 1);
    // The start cell becomes the camera position at 32 pixels a cell: column 3 gives 96 and row 2
    // gives 64.
    EXPECT_EQ(g_scroll_x, 96);
    EXPECT_EQ(g_scroll_y, 64);
    EXPECT_EQ(0, std::memcmp(g_tile_layer, r.tiles.data(), r.tiles.size()));
    EXPECT_EQ(0, std::memcmp(g_spawn_layer, r.spawns.data(), r.spawns.size()));
    // A 6 by 5 map uses indices 0 to 29, so index 30 is the first byte past the layer and must
    // still be clear.
    EXPECT_EQ(g_tile_layer[30], 0);
    ASSERT_EQ(g_input_length, 3);
    EXPECT_EQ(g_input_record[0], 0x01);
    EXPECT_EQ(g_input_record[1], 0x09);
    EXPECT_EQ(g_input_record[2], 0x02);
    // Only three input bytes are stored, so the fourth shows that the copy stops at the stored
    // length.
    EXPECT_EQ(g_input_record[3], 0x00);
}

TEST_F(MapFileTest, RecordModeDiscardsTheStoredInput) {
    write_file("map.dat", encode_map_file({{0, small_record(6, 5)}}));
    // The file does hold three input bytes, so the zero length and cleared bytes come from the
    // mode and not from an empty record.
    g_play_mode = PLAY_MODE_RECORD;
    ASSERT_EQ(load_map(), 1);
    EXPECT_EQ(g_input_length, 0);
    EXPECT_EQ(g_input_record[0], 0);
    EXPECT_EQ(g_input_record[1], 0);
}

TEST_F(MapFileTest, MissingFileFailsWithClearedBuffers) {
    // The buffers are filled with 5 first, so zeros afterwards prove that the load clears them
    // even when there is no file to open.
    std::memset(g_tile_layer, 5, MAP_LAYER_SIZE);
    std::memset(g_spawn_layer, 5, MAP_LAYER_SIZE);
    std::memset(g_input_record, 5, INPUT_RECORD_SIZE);
    EXPECT_EQ(load_map(), 0);
    const auto zero = [](const uint8_t* p, int32_t n) {
        return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
    };
    EXPECT_TRUE(zero(g_tile_layer, MAP_LAYER_SIZE));
    EXPECT_TRUE(zero(g_spawn_layer, MAP_LAYER_SIZE));
    EXPECT_TRUE(zero(g_input_record, INPUT_RECORD_SIZE));
}

// Damaged or oversized records are refused like a missing file: nothing of
// them reaches the buffers or the map size.
TEST_F(MapFileTest, RecordsThatDoNotFitOrEndEarlyAreRefused) {
    // Builds a file from a good 6 by 5 record after one change, so each case is refused for that
    // change alone.
    const auto with = [](auto change) {
        MapRecordSpec r = small_record(6, 5);
        change(r);
        return encode_map_file({{0, r}});
    };
    const auto whole = encode_map_file({{0, small_record(6, 5)}});
    // Keeps the first bytes of a valid file. The parts are 80 bytes of table, 20 of header, 30 of
    // tiles, 30 of spawns, 4 of input length and 3 of input, 167 in all. Each cut below stops one
    // byte before the end of its part, the nearest miss a length check has to catch.
    const auto cut = [&](size_t keep) { return std::vector<uint8_t>(whole.begin(), whole.begin() + keep); };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } const cases[] = {
        {"layers larger than the buffers", with([](MapRecordSpec& r) {
             // 300 * 196 is 58800 cells; one row fewer, 58500, loads at the end of this test, so
             // the pair brackets the limit. The layers are emptied because their 30 bytes no
             // longer match the new size.
             r.width = 300;
             r.height = 196;
             r.tiles.clear();
             r.spawns.clear();
         })},
        {"negative width", with([](MapRecordSpec& r) {
             // The product of -6 and -5 is 30, the true size of both layers, so a check on the
             // product alone would let this record through. The sign of each side has to be
             // tested.
             r.width = -6;
             r.height = -5;
         })},
        {"input longer than its buffer", with([](MapRecordSpec& r) { r.input.assign(INPUT_RECORD_SIZE + 1, 1); })},
        {"start column outside the map", with([](MapRecordSpec& r) { r.start_col = 6; })},
        {"start row outside the map", with([](MapRecordSpec& r) { r.start_row = -1; })},
        {"file shorter than the table", cut(79)},
        {"file ends in the header", cut(80 + 19)},
        {"file ends in the tile layer", cut(80 + 20 + 29)},
        {"file ends in the spawn layer", cut(80 + 20 + 59)},
        {"file ends in the input length", cut(80 + 20 + 60 + 3)},
        {"file ends in the input", cut(whole.size() - 1)},
    };
    for (const Case& c : cases) {
        write_file("map.dat", c.file);
        // No record here is 11 by 12, so finding these values afterwards shows that a refused file
        // leaves the map size as it was.
        g_map_width = 11;
        g_map_height = 12;
        std::memset(g_tile_layer, 5, 64);
        EXPECT_EQ(load_map(), 0) << c.what;
        EXPECT_EQ(g_map_width, 11) << c.what;
        EXPECT_EQ(g_map_height, 12) << c.what;
        // The values are ORed so that one comparison covers them all. Indices 0 and 29 are the
        // first and last cell of the 6 by 5 tile layer, both set to 5 just before the load.
        EXPECT_EQ(g_tile_layer[0] | g_tile_layer[29] | g_spawn_layer[0] | g_input_record[0], 0) << c.what;
    }
    // The largest record that fits loads.
    write_file("map.dat", with([](MapRecordSpec& r) {
                   // Both limits are met at once: the tallest layer at this width and an input
                   // that fills its whole buffer.
                   r.width = 300;
                   r.height = 195;
                   r.tiles.clear();
                   r.spawns.clear();
                   r.input.assign(INPUT_RECORD_SIZE, 1);
               }));
    EXPECT_EQ(load_map(), 1);
    EXPECT_EQ(g_input_length, INPUT_RECORD_SIZE);
}

TEST_F(MapFileTest, OffsetPastTheEndOfTheFileIsRefused) {
    std::vector<uint8_t> file = encode_map_file({{0, small_record(6, 5)}});
    // Offsets are stored lowest byte first. Bytes 2 and 3 are already zero, so these two make
    // 0x1000, while the file itself is only 167 bytes long.
    file[0] = 0x00;
    file[1] = 0x10;   // 4096, far past the end
    write_file("map.dat", file);
    EXPECT_EQ(load_map(), 0);
}

class CellTest : public ::testing::Test {
protected:
    void SetUp() override { make_blank_map(10, 8); }
    MapBuffers buffers_;
};

TEST_F(CellTest, ScreenPointsMapToCellsThroughTheCamera) {
    g_scroll_x = 40;
    g_scroll_y = 70;
    // Screen (0, 0) is map (40, 70): column 1, row 2.
    EXPECT_EQ(cell_index_at(0, 0), 1 + 2 * 10);
    // Adding the camera gives map point (31, 63), the last pixel of column 0 and of row 1.
    // Negative screen points are therefore valid as long as the map point is inside.
    EXPECT_EQ(cell_index_at(-9, -7), 0 + 1 * 10);
    EXPECT_EQ(cell_index_at(23, 25), 1 + 2 * 10);
    // Map point (64, 96) is the first pixel of column 2 and row 3, index 32. One pixel less each
    // way, as in the line above, still gives column 1 and row 2.
    EXPECT_EQ(cell_index_at(24, 26), 2 + 3 * 10);
    set_layer_byte(24, 26, g_tile_layer, 68);
    EXPECT_EQ(tile(2, 3), 68);
    // Screen (55, 57) is map (95, 127), the last pixel of the cell just written; one pixel further
    // right is column 3, which is still blank.
    EXPECT_EQ(get_layer_byte(55, 57, g_tile_layer), 68);
    EXPECT_EQ(get_layer_byte(56, 57, g_tile_layer), 0);
    set_layer_byte(24, 26, g_spawn_layer, 200);
    EXPECT_EQ(get_layer_byte(24, 26, g_spawn_layer), 200);
    // Index 32 is column 2 plus row 3 times the width of 10, so the index functions and the point
    // functions must agree on the same cell.
    EXPECT_EQ(read_layer_index(g_spawn_layer, 32), 200);
    write_layer_index(g_spawn_layer, 32, 9);
    EXPECT_EQ(spawn_code(2, 3), 9);
}

TEST_F(CellTest, InteriorLeavesOutTheBorder) {
    // Width 10 and height 8: interior columns 1..7 and rows 1..5.
    struct Case {
        int32_t map_x, map_y, inside;
    } const cases[] = {
        {32, 32, 1},     {31, 32, 0},     {32, 31, 0}, {7 * 32 + 31, 5 * 32 + 31, 1},
        {8 * 32, 32, 0}, {32, 6 * 32, 0}, {-1, 40, 0}, {40, -1, 0},
    };
    // The cases are given in map pixels and the loop subtracts this camera to get screen points,
    // so the function has to add it back. The edges are exact: x = 255 is the last pixel of column
    // 7 and inside, 256 is column 8 and outside.
    g_scroll_x = 16;
    g_scroll_y = 8;
    for (const Case& c : cases)
        EXPECT_EQ(is_in_map_interior(c.map_x - 16, c.map_y - 8), c.inside) << c.map_x << "," << c.map_y;
}

// Every lookup outside the map answers empty and writes nothing, whatever the
// camera, even where the cell index would land inside the buffers.
TEST_F(CellTest, LookupsOutsideTheMapAreEmptyAndWriteNothing) {
    // Both whole buffers are made nonzero, so an answer of 0 has to come from the bounds check and
    // not from a blank cell.
    std::memset(g_tile_layer, 68, MAP_LAYER_SIZE);
    std::memset(g_spawn_layer, 7, MAP_LAYER_SIZE);
    // The map is 10 by 8 cells, 320 by 256 pixels. Point (320, 40) is column 10 of row 1, index
    // 20, which is also column 0 of row 2, so column and row must be checked separately. In the
    // last case camera plus point exceeds 32 bits, so the sum cannot be formed in an int32_t.
    struct Case {
        const char* what;
        int32_t scroll_x, scroll_y, x, y;
    } const cases[] = {
        {"left of column 0", 0, 0, -1, 40},
        {"above row 0", 0, 0, 40, -1},
        {"right of the last column (index wraps into the next row)", 0, 0, 320, 40},
        {"below the last row", 0, 0, 40, 256},
        {"far below, camera at the bottom limit", 0, 200, 40, 480},
        {"far right, camera scrolled", 300, 0, 640, 0},
        {"extreme point", 0, 0, INT32_MAX, INT32_MIN},
        {"extreme camera", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    // A copy of the tile layer is kept because the set calls below write 0 over cells holding 68;
    // a single stray write breaks the comparison.
    const std::vector<uint8_t> before(g_tile_layer, g_tile_layer + MAP_LAYER_SIZE);
    for (const Case& c : cases) {
        g_scroll_x = c.scroll_x;
        g_scroll_y = c.scroll_y;
        EXPECT_EQ(get_layer_byte(c.x, c.y, g_tile_layer), 0) << c.what;
        EXPECT_EQ(get_layer_byte(c.x, c.y, g_spawn_layer), 0) << c.what;
        set_layer_byte(c.x, c.y, g_tile_layer, 0);
        // The pillar's probes with an empty box read the one cell at the point
        // (the wall probe when y is off the grid, the floor probe when x is).
        if (c.scroll_x == INT32_MAX) continue;   // no grid test for a camera that far
        // The floor probe takes y through a pointer, so it is given a copy and the case itself
        // stays constant.
        int32_t y = c.y;
        EXPECT_EQ(pillar_probe_left_wall(c.x, c.y, 0, 0), 0u) << c.what;
        EXPECT_EQ(pillar_probe_floor(c.x, &y, 0, 1), 0u) << c.what;
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g_tile_layer));

    // The map has 80 cells, so 79 is the last valid index. 80 and 81 still lie inside the buffer,
    // which shows that the limit is the map's size and not the buffer's.
    for (int32_t cell : {-1, -11, 80, 81, MAP_LAYER_SIZE, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(read_layer_index(g_spawn_layer, cell), 0) << cell;
        write_layer_index(g_tile_layer, cell, 0);
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g_tile_layer));

    // Multiplied out, column 10 of row 0 would be index 10, a real cell of row 1, so the column
    // has to be refused before an index is formed.
    for (auto [column, row] : std::initializer_list<std::pair<int64_t, int64_t>>{{-1, 0}, {10, 0}, {0, 8}, {0, -1}})
        EXPECT_EQ(read_layer_cell(g_tile_layer, column, row), 0) << column << "," << row;

    // Without buffers every lookup is empty too.
    uint8_t* no_layer = nullptr;
    EXPECT_EQ(get_layer_byte(0, 0, no_layer), 0);
    // Nothing can be read back from a null layer, so this passes simply by returning without a
    // crash.
    set_layer_byte(0, 0, no_layer, 1);
}

// Codes 64 to 74 lie side by side in 32 pixel steps from x = 512, so 73 gives 512 + 9 * 32 = 800.
// The codes on either side, 63 and 75, get the empty rectangle, as does -56, which is byte 200
// read as signed.
TEST(TileRectTest, TileCodesPickTheirAtlasCell) {
    struct Case {
        int32_t code;
        RECT rect;
    } const cases[] = {
        {64, {512, 197, 544, 229}}, {66, {576, 197, 608, 229}}, {73, {800, 197, 832, 229}}, {74, {832, 197, 864, 229}},
        {75, {0, 0, 0, 0}},         {127, {0, 0, 0, 0}},        {-56, {0, 0, 0, 0}},        {63, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RECT r{-1, -1, -1, -1};
        get_tile_rect(c.code, &r);
        EXPECT_EQ(r.left, c.rect.left) << c.code;
        EXPECT_EQ(r.top, c.rect.top) << c.code;
        EXPECT_EQ(r.right, c.rect.right) << c.code;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.code;
    }
}

// The tiles drawn for the view, read back from the device's draw log as
// (screen left, top, atlas left) of each quad.
class DrawTilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_render_reset();
        g_device = device_.get();
        g_opt_bilinear = 0;
        make_blank_map(30, 20);
        headless_render_log_draws(true);
        // The log is cleared last, so it holds nothing but what the test itself draws.
        headless_render_clear_draws();
    }
    void TearDown() override {
        headless_render_log_draws(false);
        // The device belongs to the fixture and is destroyed after TearDown, so the global pointer
        // is dropped first.
        g_device = nullptr;
    }
    struct Quad {
        int32_t left, top, right, bottom, atlas_left;
        bool operator==(const Quad&) const = default;
    };
    // Turns each logged draw of four vertices back into pixels. Vertices 0 and 2 are opposite
    // corners, and u runs from 0 to 1 over an atlas 2048 wide, so 0.25 becomes 512. Draws with
    // another vertex count are skipped.
    static std::vector<Quad> drawn() {
        std::vector<Quad> quads;
        for (const HeadlessDraw& d : headless_render_draws()) {
            if (d.screen.size() != 4) continue;
            quads.push_back({static_cast<int32_t>(d.screen[0].x), static_cast<int32_t>(d.screen[0].y),
                             static_cast<int32_t>(d.screen[2].x), static_cast<int32_t>(d.screen[2].y),
                             static_cast<int32_t>(d.screen[0].u * 2048.0f)});
        }
        return quads;
    }
    TestDevice device_;
    MapBuffers buffers_;
};

TEST_F(DrawTilesTest, OnlyDrawnCodesAppearAtTheirCells) {
    // Each code sits in the column of its position in this list, so 64 at index 2 is expected at x
    // = 64. A skipped code leaves a gap and does not move the later ones.
    const uint8_t codes[] = {200, 74, 64, 63, 65, 73, 100, 0};
    for (int32_t i = 0; i < 8; ++i) set_tile(i, 0, codes[i]);
    draw_tiles();
    // 200 is negative, 74 hidden, 63 and 0 empty; 100 draws the empty rectangle.
    const std::vector<Quad> expect = {
        {64, 0, 96, 32, 512},
        {128, 0, 160, 32, 544},
        {160, 0, 192, 32, 800},
        {192, 0, 224, 32, 0},
    };
    EXPECT_EQ(drawn(), expect);
}

TEST_F(DrawTilesTest, ViewStartsAtTheCameraCellAndItsPixelOffset) {
    // With every cell solid, the number of quads gives the size of the view in cells.
    for (int32_t row = 0; row < 20; ++row)
        for (int32_t column = 0; column < 30; ++column) set_tile(column, row, SOLID_TILE);
    g_scroll_x = 40;
    g_scroll_y = 70;
    draw_tiles();
    const std::vector<Quad> quads = drawn();
    // The camera is 8 pixels into column 1 and 6 into row 2, so the first quad starts at (-8, -6).
    // One extra column and row cover the strip this opens at the far edges: the last cell is
    // column 21, row 17, at 21 * 32 - 40 = 632 and 17 * 32 - 70 = 474.
    ASSERT_EQ(quads.size(), 21u * 16u);
    EXPECT_EQ(quads.front(), (Quad{-8, -6, 24, 26, 640}));   // map column 1, row 2
    EXPECT_EQ(quads[1], (Quad{24, -6, 56, 26, 640}));
    // Quads come row by row, 21 to a row, so index 21 is the first cell of the second row.
    EXPECT_EQ(quads[21], (Quad{-8, 26, 24, 58, 640}));
    EXPECT_EQ(quads.back(), (Quad{632, 474, 664, 506, 640}));
}

// A camera carried past the map's right or bottom edge draws the map's last
// column and row and nothing beyond them: the columns past the last are not
// taken from the next row.
TEST_F(DrawTilesTest, NothingIsDrawnPastTheMap) {
    // Column 30 of a row has the same index as column 0 of the next, so solid tiles there would
    // appear at the right edge if the column were not checked.
    for (int32_t row = 0; row < 20; ++row) set_tile(0, row, SOLID_TILE);
    for (int32_t row = 10; row < 20; ++row) set_tile(29, row, 64);
    // The bytes after the map's 600 cells are made solid too, so reading rows 20 to 25 would add
    // quads to the log.
    std::fill(g_tile_layer + 30 * 20, g_tile_layer + MAP_LAYER_SIZE, uint8_t{68});
    g_scroll_x = 10 * 32 + 8;   // columns 10..30: the last one lies past the map
    g_scroll_y = 10 * 32;       // rows 10..25: six past the map
    draw_tiles();
    std::vector<Quad> expect;
    // Column 29 lands at 29 * 32 - 328 = 600, and only the ten rows from 10 to 19 are left to
    // draw.
    for (int32_t row = 10; row < 20; ++row) expect.push_back({600, (row - 10) * 32, 632, (row - 9) * 32, 512});
    EXPECT_EQ(drawn(), expect);
}

}   // namespace
