/*
 * Loads one stage's record from map.dat into two byte layers and an input buffer that must already
 * exist, then turns screen points, columns and rows, or indices into cells of those layers.
 * load_map checks the record before it sets the size, scroll and input length, and the lookups
 * depend on those globals. A screen point gains the scroll, is shifted down to a cell and passes
 * the bounds test in layer_cell; draw_tiles goes through the same test for the view.
 */
#include "world/map.h"
#include <cstring>
#include "host/host.h"
#include "platform/app.h"
#include "platform/graphics.h"
#include "platform/sprite.h"
#include "world/hud.h"
#include "world/scene.h"

int32_t g_map_width = 0;
int32_t g_map_height = 0;
int32_t g_input_length = 0;
int32_t g_scroll_x = 0;
int32_t g_scroll_y = 0;

// Null buffers are skipped, so load_map can call this before it tests whether they exist.
void clear_map_buffers() {
    if (g_tile_layer) std::memset(g_tile_layer, 0, MAP_LAYER_SIZE);
    if (g_spawn_layer) std::memset(g_spawn_layer, 0, MAP_LAYER_SIZE);
    if (g_input_record) std::memset(g_input_record, 0, INPUT_RECORD_SIZE);
}

namespace {

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters:
// 2C 01 00 00 gives 300.
int32_t read_le32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

bool read_exact(HostFile file, void* buffer, uint32_t count) { return host_file_read(file, buffer, count) == count; }

bool read_word(HostFile file, int32_t* value) {
    unsigned char bytes[4];
    if (!read_exact(file, bytes, 4)) return false;
    *value = read_le32(bytes);
    return true;
}

struct MapHeader {
    int32_t boss_hp, width, height, start_col, start_row;
};

// Reads the selected record into the buffers. The file is outside input: a
// record that does not fit the buffers, or that the file ends inside, is
// refused as a whole rather than read in part.
bool read_map_record(HostFile file, MapHeader* header, int32_t* input_length) {
    unsigned char table[MAP_TABLE_SIZE];
    if (!read_exact(file, table, sizeof table)) return false;
    // Ten slots per character, with stages counted from 1: character 1 on stage 3 gives 10 + 3 - 1
    // = slot 12, whose offset is at byte 48 of the table.
    const int32_t slot = g_character * 10 + g_stage - 1;
    if (slot < 0 || slot >= MAP_SLOT_COUNT) return false;
    // The seek starts where the table read ended, so a stored offset counts from byte 80 of the
    // file, not from its start.
    if (host_file_seek(file, read_le32(table + slot * 4), HOST_SEEK_CURRENT) == 0xFFFFFFFFu) return false;

    unsigned char head[MAP_RECORD_HEADER_SIZE];
    if (!read_exact(file, head, sizeof head)) return false;
    header->boss_hp = read_le32(head);
    header->width = read_le32(head + 4);
    header->height = read_le32(head + 8);
    header->start_col = read_le32(head + 12);
    header->start_row = read_le32(head + 16);
    if (header->width < 0 || header->height < 0) return false;
    // Multiplied in 64 bits, because two large 32-bit sizes could overflow and pass the limit with
    // a wrong product.
    const int64_t cells = static_cast<int64_t>(header->width) * header->height;
    // A width or height of 0 passes here but fails the start-cell test, since no column or row is
    // below 0.
    if (cells > MAP_LAYER_SIZE) return false;
    // The start cell places the camera, so it must lie in the map.
    if (header->start_col < 0 || header->start_col >= header->width || header->start_row < 0 ||
        header->start_row >= header->height)
        return false;

    const auto n = static_cast<uint32_t>(cells);
    if (!read_exact(file, g_tile_layer, n) || !read_exact(file, g_spawn_layer, n)) return false;
    if (!read_word(file, input_length)) return false;
    if (*input_length < 0 || *input_length > INPUT_RECORD_SIZE) return false;
    return read_exact(file, g_input_record, static_cast<uint32_t>(*input_length));
}

}   // namespace

// Needs g_character, g_stage and g_play_mode set beforehand. Returns 0 on failure, with the size,
// scroll and input length still at their earlier values.
int load_map() {
    clear_map_buffers();
    if (!g_tile_layer || !g_spawn_layer || !g_input_record) return 0;
    HostFile file = host_file_open("map.dat", HOST_FILE_READ);
    if (!file) return 0;
    MapHeader header{};
    int32_t input_length = 0;
    const bool ok = read_map_record(file, &header, &input_length);
    host_file_close(file);
    if (!ok) {
        // A refused record may already have filled part of a layer.
        clear_map_buffers();
        return 0;
    }
    g_map_width = header.width;
    g_map_height = header.height;
    // Puts the start cell at the view's top-left corner: column 5 gives a scroll of 160.
    g_scroll_x = header.start_col * CELL_SIZE;
    g_scroll_y = header.start_row * CELL_SIZE;
    g_input_length = input_length;
    reset_hud(header.boss_hp);
    if (g_play_mode == PLAY_MODE_RECORD) {
        // Recording starts from an empty record.
        g_input_length = 0;
        std::memset(g_input_record, 0, INPUT_RECORD_SIZE);
    }
    return 1;
}

uint8_t* layer_cell(uint8_t* layer, int64_t column, int64_t row) {
    if (!layer || column < 0 || row < 0 || column >= g_map_width || row >= g_map_height) return nullptr;
    // Rows lie one after another: column 3 of row 2 in a map 100 wide is byte 203.
    const int64_t index = column + row * static_cast<int64_t>(g_map_width);
    if (index >= MAP_LAYER_SIZE) return nullptr;
    return layer + index;
}

uint8_t read_layer_cell(uint8_t* layer, int64_t column, int64_t row) {
    const uint8_t* cell = layer_cell(layer, column, row);
    return cell ? *cell : 0;
}

void write_layer_cell(uint8_t* layer, int64_t column, int64_t row, uint8_t value) {
    if (uint8_t* cell = layer_cell(layer, column, row)) *cell = value;
}

namespace {

// A cell index stands for a cell only within the map; elsewhere it has no column.
bool split_index(int32_t cell, int64_t* column, int64_t* row) {
    // A width of 0, as before the first load, would divide by zero. An index past the last row
    // passes here and is stopped by layer_cell.
    if (g_map_width <= 0 || cell < 0) return false;
    *column = cell % g_map_width;
    *row = cell / g_map_width;
    return true;
}

// The shift rounds down where a division would round toward 0: map x -1 becomes column -1, which
// layer_cell rejects, not column 0.
int64_t map_column(int32_t x) { return (static_cast<int64_t>(x) + g_scroll_x) >> 5; }
int64_t map_row(int32_t y) { return (static_cast<int64_t>(y) + g_scroll_y) >> 5; }

}   // namespace

void write_layer_index(uint8_t* layer, int32_t cell, uint8_t value) {
    int64_t column = 0, row = 0;
    if (split_index(cell, &column, &row)) write_layer_cell(layer, column, row, value);
}

// No bounds test here: column -1 of row 1 in a map 100 wide gives 99, the last cell of row 0.
int32_t cell_index_at(int32_t x, int32_t y) { return static_cast<int32_t>(map_column(x) + map_row(y) * g_map_width); }

uint8_t get_layer_byte(int32_t x, int32_t y, uint8_t* layer) {
    return read_layer_cell(layer, map_column(x), map_row(y));
}

void set_layer_byte(int32_t x, int32_t y, uint8_t* layer, uint8_t value) {
    write_layer_cell(layer, map_column(x), map_row(y), value);
}

// Leaves out one cell at the left and top but two at the right and bottom: at width 100, columns 1
// to 97 count.
int is_in_map_interior(int32_t x, int32_t y) {
    const int64_t mx = static_cast<int64_t>(x) + g_scroll_x;
    const int64_t my = static_cast<int64_t>(y) + g_scroll_y;
    return mx >= 32 && (mx >> 5) < g_map_width - 2 && my >= 32 && (my >> 5) < g_map_height - 2;
}

void get_tile_rect(int32_t code, RECT* rect) {
    if (code >= TILE_DECOR && code <= TILE_HIDDEN_WALL) {
        // The codes lie side by side in the atlas: TILE_ICE, 67, starts at 512 + 96 = 608.
        const int32_t left = 512 + 32 * (code - TILE_DECOR);
        *rect = {left, 197, left + 32, 229};
    } else {
        *rect = {0, 0, 0, 0};
    }
}

void draw_tiles() {
    const int32_t c0 = g_scroll_x >> 5;
    const int32_t r0 = g_scroll_y >> 5;
    // The scroll within a cell shifts the whole grid: at scroll 70, drawing starts with column 2,
    // 6 pixels left of the edge.
    const int32_t ox = g_scroll_x & 31;
    const int32_t oy = g_scroll_y & 31;
    for (int32_t i = 0; i < VIEW_ROWS; ++i) {
        for (int32_t j = 0; j < VIEW_COLUMNS; ++j) {
            // As signed values, bytes from 128 up turn negative and count as empty.
            const auto code = static_cast<int8_t>(read_layer_cell(g_tile_layer, c0 + j, r0 + i));
            if (code <= 63 || code == TILE_HIDDEN_WALL) continue;
            RECT src;
            get_tile_rect(code, &src);
            const RECT dest = {j * 32 - ox, i * 32 - oy, j * 32 - ox + 32, i * 32 - oy + 32};
            draw_sprite(&dest, &src, 0xFFFFFFFF, g_atlas);
        }
    }
}
