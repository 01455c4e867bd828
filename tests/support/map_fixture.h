// Small in-memory maps for the world tests: map buffers owned by the test and
// "map.dat" files built from records (write them with write_file in a ScratchDir).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "tests/support/fixture.h"

struct MapRecordSpec {
    int32_t boss_hp = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t start_col = 0;
    int32_t start_row = 0;
    std::vector<uint8_t> tiles;    // width * height, or empty for all 0
    std::vector<uint8_t> spawns;   // width * height, or empty for all 0
    std::vector<uint8_t> input;
};

// The file's bytes: the offset table, then the records in the order given,
// each entered in the table at its slot; slots not given point at the first.
std::vector<uint8_t> encode_map_file(const std::vector<std::pair<int32_t, MapRecordSpec>>& records);
std::vector<uint8_t> encode_map_record(const MapRecordSpec& record);
// Points the game's three map buffers at memory of their full sizes for the
// test's lifetime, and puts them back to null afterwards.
class MapBuffers {
public:
    MapBuffers();
    ~MapBuffers();
    MapBuffers(const MapBuffers&) = delete;
    MapBuffers& operator=(const MapBuffers&) = delete;

private:
    std::vector<uint8_t> tiles_, spawns_, input_;
};

// The tile code of a plain solid block.
constexpr uint8_t SOLID_TILE = 68;

// Makes the current map width by height cells, all empty, camera at (0, 0).
void make_blank_map(int32_t width, int32_t height);
void set_tile(int32_t column, int32_t row, uint8_t code);
void set_spawn(int32_t column, int32_t row, uint8_t code);
uint8_t tile(int32_t column, int32_t row);
uint8_t spawn_code(int32_t column, int32_t row);
// A layer's byte at a cell index (column + row * width), as objects store
// their cell; 0 for a cell outside the map.
uint8_t read_layer_index(uint8_t* layer, int32_t cell);
