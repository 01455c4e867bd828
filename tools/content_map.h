// Stages: their sources (Tiled maps and input recordings), the checks that
// keep a stage from breaking the game, and the file "map.dat".
#pragma once
#include <string>
#include <vector>

#include "tools/content_io.h"
#include "tools/enemy_codes.h"

constexpr int MAP_SLOTS = 20;   // two characters, ten stages each
constexpr size_t MAP_TABLE_BYTES = 80;
constexpr int MAP_MAX_CELLS = 58500;   // the game's layer buffers
constexpr int MAP_MAX_INPUT = 15000;   // the game's input buffer
constexpr int VIEW_COLS = 21;          // columns the game draws
constexpr int VIEW_ROWS = 16;          // rows the game draws
constexpr int SCAN_REACH = 9;          // cells a scan code looks ahead

// Tiled global tile ids: the "tiles" tileset holds codes 64..74 from this
// first id, the "spawns" tileset codes 0..74.
constexpr int TMX_TILES_FIRSTGID = 1;
constexpr int TMX_TILES_COUNT = 11;
constexpr int TMX_SPAWNS_FIRSTGID = 101;
constexpr int TMX_SPAWNS_COUNT = 75;

enum : int {
    SPAWN_PLAYER = 1,
    SPAWN_SCAN_RIGHT = 2,
    SPAWN_SCAN_LEFT = 3,
    SPAWN_SCAN_DOWN = 4,
    SPAWN_SCAN_UP = 5,
    SPAWN_FIRST_KIND = 6,
    SPAWN_PLATFORM_WHEEL = 12,
    SPAWN_ORB_WHEEL = 15,
    SPAWN_HEAL_ITEM = 16,
    SPAWN_SCORE_GEM = 17,
    SPAWN_BOSS_RINGS = 25,
    SPAWN_GOAL = 26,
    SPAWN_TUMBLING_PILLAR = 27,
    SPAWN_BOSS_TENTACLES = 28,
    SPAWN_SWING_ARM = 33,
    SPAWN_BOSS_WARPER = 35,
    SPAWN_BOSS_BRUTE = 37,
    SPAWN_BOSS_GUNNER = 38,
    SPAWN_LAST_OBJECT = 38,
    RAIL_FIRST = 61,
    RAIL_LAST = 73,
    PATH_LAST = 74,
};
enum : int { TILE_FIRST_DRAWN = 64, TILE_SINK = 65, TILE_BREAK = 66, TILE_ICY = 67, TILE_SOLID = 68, TILE_LAST = 74 };

struct Stage {
    std::string name;   // the source's file name, for messages
    int number = 0;     // 1..10 within its character's run; 0 when not known
    int32_t boss_hp = 0, width = 0, height = 0, start_col = 0, start_row = 0;
    Bytes tiles, spawns;   // width * height each, row-major
    Bytes input;           // one input byte per logic update
};

bool is_boss_code(int code);

// The terrain rules. Floor tiles are codes 65..74, walls 66..74. A lip is a
// floor cell without a floor above it beside a column that is open from its
// row (no floor in that row or any below it: a body falling there leaves the
// map), so the walkable edge of a deadly drop; a column past the map's side
// is not open. The rules:
// - decor (64) stands directly on a floor tile;
// - under every lip its column is wall down to the map's last row (the side
//   of a drop is a shaft wall), and all lips of a stage share one tile code
//   that the stage uses nowhere else, so a drop always looks like one;
// - stage 1 has no lip from the player's start column to FIRST_MINUTE_COLUMNS
//   columns right of it.
// Each rule's messages name the stage and the cell.
constexpr int FIRST_MINUTE_COLUMNS = 450;   // a minute's run: 8 px an update, 30 updates a second
struct Cell {
    int col, row;
    bool operator==(const Cell&) const = default;
};
std::vector<Cell> find_lips(const Stage& stage);   // in reading order
std::vector<std::string> decor_rule(const Stage& stage);
std::vector<std::string> lip_rule(const Stage& stage);
std::vector<std::string> first_minute_rule(const Stage& stage);
std::vector<std::string> terrain_rules(const Stage& stage);   // the three above, in that order

// A summary for whoever designs the stages: a line with the size, the
// enemies and hazards placed, the lips and their codes and the terrain
// rules' results, then the first messages of each rule that refuses.
std::string stage_report(const Stage& stage);

// Every rule the stage breaks, each as "NAME: cell (col, row): rule" or
// "NAME: rule"; empty when the game can load and play the stage.
std::vector<std::string> validate_stage(const Stage& stage);
// The rules over the twenty stages together, in slot order (a partial set
// checks the characters it holds): every map kind placed for each character,
// and no view-sized window of tiles shared by two stages (repeated_windows).
std::vector<std::string> validate_stage_set(const std::vector<Stage>& slots);
// Each pair of stages that share a 21 by 16 window of tiles, reported once
// per pair at the first such window. Left out are windows in which every row
// is one tile code, or every column is (plain sky, flat floor, bare shafts),
// and those with fewer than a tenth of their cells drawn (sky with a ledge
// or two): such views look alike anywhere.
std::vector<std::string> repeated_windows(const std::vector<Stage>& stages);
// The name a kind's spawn code goes by in messages.
const char* kind_name(int code);
// True for the codes of the kinds every character has to meet: 6..38
// without the bosses.
bool is_map_kind(int code);

// A Tiled map with layers "tiles" and "spawns" (CSV or base64, plain, zlib
// or gzip), the tilesets tiles.tsx and spawns.tsx, and the map properties
// boss_hp, start_col and start_row. Errors start with stage->name.
bool parse_tmx(const std::string& text, Stage* stage, std::string* error);
// The same from size bytes at data, which may hold anything: the sources are
// outside input, so this is the entry a fuzzer drives. Files over
// TMX_MAX_BYTES are refused unread; memory stays in step with the file.
constexpr size_t TMX_MAX_BYTES = size_t(4) << 20;   // twice the largest map the reader takes, as CSV
bool parse_tmx_buffer(const void* data, size_t size, Stage* stage, std::string* error);
std::string write_tmx(const Stage& stage);
// Recorded input as text: lines of "COUNT KEYS", KEYS made of R L A J D U S
// (right, left, attack, jump, down, up, special) or "-" for none; '#' comments.
bool parse_input(const std::string& text, Bytes* input, std::string* error);
std::string write_input(const Bytes& input);

// "map.dat": 20 offsets counted from byte 80, then per slot the record.
Bytes build_map_file(const std::vector<Stage>& slots);
bool parse_map_file(const Bytes& file, std::vector<Stage>* slots, std::string* why);
// The source file stem of a slot: "char0_stage01" .. "char1_stage10".
std::string stage_stem(int slot);
