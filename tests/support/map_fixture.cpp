/*
 * Builds map files as bytes and gives the world code a map in memory to work on. The encoders turn
 * record specs into an offset table followed by the records. MapBuffers lends its vectors to the
 * global layer pointers, and the tile and spawn helpers work through those pointers, so they need
 * a live buffer and a width set by make_blank_map.
 */
#include "tests/support/map_fixture.h"
#include "platform/app.h"
#include "world/camera.h"
#include "world/map.h"

namespace {

// Lowest byte first: 300 (0x12C) becomes 2C 01 00 00. The unsigned copy keeps the shifts plain for
// negative values.
void put32(std::vector<uint8_t>* out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

void put_layer(std::vector<uint8_t>* out, const std::vector<uint8_t>& layer, int64_t cells) {
    for (int64_t i = 0; i < cells; ++i)
        out->push_back(i < static_cast<int64_t>(layer.size()) ? layer[static_cast<size_t>(i)] : 0);
}

}   // namespace

std::vector<uint8_t> encode_map_record(const MapRecordSpec& r) {
    std::vector<uint8_t> out;
    put32(&out, r.boss_hp);
    put32(&out, r.width);
    put32(&out, r.height);
    put32(&out, r.start_col);
    put32(&out, r.start_row);
    // Widened before multiplying so that large sizes do not overflow; a zero or negative side
    // gives no layer bytes at all.
    const int64_t cells = r.width > 0 && r.height > 0 ? int64_t{r.width} * r.height : 0;
    put_layer(&out, r.tiles, cells);
    put_layer(&out, r.spawns, cells);
    put32(&out, static_cast<int32_t>(r.input.size()));
    out.insert(out.end(), r.input.begin(), r.input.end());
    return out;
}

std::vector<uint8_t> encode_map_file(const std::vector<std::pair<int32_t, MapRecordSpec>>& records) {
    std::vector<int32_t> offsets(MAP_SLOT_COUNT, 0);
    std::vector<uint8_t> body;
    for (const auto& [slot, record] : records) {
        // Offsets count from the end of the table, not from the start of the file, so the first
        // record's is 0.
        offsets[static_cast<size_t>(slot)] = static_cast<int32_t>(body.size());
        const std::vector<uint8_t> bytes = encode_map_record(record);
        body.insert(body.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> out;
    for (int32_t offset : offsets) put32(&out, offset);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

MapBuffers::MapBuffers() : tiles_(MAP_LAYER_SIZE), spawns_(MAP_LAYER_SIZE), input_(INPUT_RECORD_SIZE) {
    g_tile_layer = tiles_.data();
    g_spawn_layer = spawns_.data();
    g_input_record = input_.data();
}

MapBuffers::~MapBuffers() {
    // This runs before the vectors are freed, so the globals never point at released memory.
    g_tile_layer = nullptr;
    g_spawn_layer = nullptr;
    g_input_record = nullptr;
    g_map_width = 0;
    g_map_height = 0;
    g_scroll_x = 0;
    g_scroll_y = 0;
}

void make_blank_map(int32_t width, int32_t height) {
    clear_map_buffers();
    g_map_width = width;
    g_map_height = height;
    g_scroll_x = 0;
    g_scroll_y = 0;
}

void set_tile(int32_t column, int32_t row, uint8_t code) { g_tile_layer[column + row * g_map_width] = code; }
void set_spawn(int32_t column, int32_t row, uint8_t code) { g_spawn_layer[column + row * g_map_width] = code; }
uint8_t tile(int32_t column, int32_t row) { return g_tile_layer[column + row * g_map_width]; }
uint8_t spawn_code(int32_t column, int32_t row) { return g_spawn_layer[column + row * g_map_width]; }

uint8_t read_layer_index(uint8_t* layer, int32_t cell) {
    // With a width of 30, cell 65 is column 5, row 2. A width of 0 must return here, before the
    // division.
    if (g_map_width <= 0 || cell < 0) return 0;
    return read_layer_cell(layer, cell % g_map_width, cell / g_map_width);
}
