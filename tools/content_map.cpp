// Stage records: the kinds' names, the cells the rules read, recorded input
// as text, and the file "map.dat". The rules are in content_map_*.cpp.
#include "tools/content_map.h"

#include <cstdio>
#include <cstring>

#include "tools/content_map_cells.h"

// is_map_kind leaves these codes out, so a boss added here is no longer demanded of each
// character's stages.
bool is_boss_code(int code) {
    return code == SPAWN_BOSS_RINGS || code == SPAWN_BOSS_TENTACLES || code == SPAWN_BOSS_WARPER ||
           code == SPAWN_BOSS_BRUTE || code == SPAWN_BOSS_GUNNER;
}

// The tens digit picks the character and the units digit the stage, counted from 1: slot 13 gives
// "char1_stage04".
std::string stage_stem(int slot) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "char%d_stage%02d", slot / 10, slot % 10 + 1);
    return buf;
}

// ---- Kinds --------------------------------------------------------------------------

const char* kind_name(int code) {
    // Indexed by spawn code, so the order must follow the SPAWN_ values: entry 12 is the platform
    // wheel, entry 25 the rings. A name left out would shift the ones after it and leave a null
    // pointer at the end.
    static const char* const names[SPAWN_LAST_OBJECT + 1] = {"nothing",
                                                             "player",
                                                             "scan right",
                                                             "scan left",
                                                             "scan down",
                                                             "scan up",
                                                             "path platform left",
                                                             "path platform up",
                                                             "sinking platform",
                                                             "floor walker",
                                                             "orb arms up",
                                                             "orb arms down",
                                                             "platform wheel",
                                                             "hopper A",
                                                             "hopper B",
                                                             "orb wheel",
                                                             "heal item",
                                                             "score gem",
                                                             "rail snake right",
                                                             "rail snake left",
                                                             "rail snake down",
                                                             "rail snake up",
                                                             "ceiling walker",
                                                             "ceiling flipper",
                                                             "floor flipper",
                                                             "rings",
                                                             "goal",
                                                             "tumbling pillar",
                                                             "tentacles",
                                                             "homing flyer",
                                                             "orb cluster",
                                                             "elevator",
                                                             "ball snake",
                                                             "swing arm",
                                                             "riser",
                                                             "warper",
                                                             "bobber",
                                                             "brute",
                                                             "gunner"};
    // Codes outside the table, negative ones too, share one name, so the result is never null.
    return code >= 0 && code <= SPAWN_LAST_OBJECT ? names[code] : "rail or path";
}

// Of the 33 codes 6..38 the five bosses drop out and 28 remain, the goal and the pickups among
// them.
bool is_map_kind(int code) { return code >= SPAWN_FIRST_KIND && code <= SPAWN_LAST_OBJECT && !is_boss_code(code); }

// ---- Cells --------------------------------------------------------------------------

std::string at_cell(const Stage& s, int col, int row, const std::string& rule) {
    return s.name + ": cell (" + std::to_string(col) + ", " + std::to_string(row) + "): " + rule;
}

// The margin is one cell at the left and top but two at the right and bottom: a width of 21 allows
// columns 1..18. A map three cells wide or less has no interior.
bool in_interior(const Stage& s, int col, int row) {
    return col >= 1 && col < s.width - 2 && row >= 1 && row < s.height - 2;
}

// Looks strictly below row, so the cell itself does not count and the last row gives false. Decor
// (64) is not floor; codes from 65 up are. col must lie inside the map, as it goes into the index
// unchecked.
bool floor_below(const Stage& s, int col, int row) {
    for (int r = row + 1; r < s.height; r++)
        if (s.tiles[size_t(col + r * s.width)] > TILE_FIRST_DRAWN) return true;
    return false;
}

// Searches row by row and stores the first hit in wc and wr, which stay untouched when there is
// none. Cells outside the map count as wall, and the bounds are tested first so that tile_at is
// not called for them. In a map 6 columns wide, a clear block of 2 columns from column 5 stops at
// column 6.
bool first_wall_in(const Stage& s, int col, int row, int cols, int rows, int* wc, int* wr) {
    for (int r = row; r < row + rows; r++)
        for (int c = col; c < col + cols; c++)
            if (c < 0 || r < 0 || c >= s.width || r >= s.height || is_wall(tile_at(s, c, r))) {
                *wc = c, *wr = r;
                return true;
            }
    return false;
}

// ---- Recorded input ----------------------------------------------------------------

namespace {
// A key's position is its bit number, which parse_input and write_input both rely on; reordering
// the letters would change the meaning of existing recordings. The eighth element is the
// terminating zero.
const char INPUT_KEYS[8] = "RLAJDUS";   // bits 0x01 .. 0x40 in order
}

// Expands each line into count copies of one byte. Empty text is valid and gives empty input. On
// failure input still holds the lines before the bad one, so callers have to go by the result.
bool parse_input(const std::string& text, Bytes* input, std::string* error) {
    input->clear();
    size_t line_start = 0;
    int line = 0;
    while (line_start < text.size()) {
        size_t eol = text.find('\n', line_start);
        if (eol == std::string::npos) eol = text.size();
        std::string l = text.substr(line_start, eol - line_start);
        line_start = eol + 1;
        // Counted before blank and comment lines are skipped, so messages give the line's real
        // place in the text.
        line++;
        size_t hash = l.find('#');
        if (hash != std::string::npos) l.resize(hash);
        char keys[32] = {};
        long count = 0;
        char extra[2] = {};
        if (l.find_first_not_of(" \t\r") == std::string::npos) continue;   // blank or comment
        // The third field is there to catch surplus: "3 R L" yields 3 matches and is refused, and
        // so is a key word over 31 characters, whose tail lands in extra.
        int got = std::sscanf(l.c_str(), "%ld %31s %1s", &count, keys, extra);
        if (got != 2 || count < 1) {
            *error = "line " + std::to_string(line) + ": expected COUNT KEYS";
            return false;
        }
        uint8_t byte = 0;
        if (std::strcmp(keys, "-"))
            for (const char* k = keys; *k; k++) {
                const char* f = std::strchr(INPUT_KEYS, *k);
                if (!f || !*k) {
                    *error = "line " + std::to_string(line) + ": unknown key '" + std::string(1, *k) + "'";
                    return false;
                }
                // Bits are combined, so key order and repeats do not matter: "4 RJ" sets 0x01 and
                // 0x08 and adds four bytes of 0x09.
                byte |= uint8_t(1u << (f - INPUT_KEYS));
            }
        // Anything past the game's buffer is refused later; stop growing here.
        if (input->size() + size_t(count) > size_t(MAP_MAX_INPUT) + 1)
            count = long(MAP_MAX_INPUT) + 1 - long(input->size());
        // With 14990 bytes held, a count of 100 has been cut to 11. The total of 15001 is one past
        // MAP_MAX_INPUT, so the length still shows that the recording is too long; later lines
        // then add nothing.
        input->insert(input->end(), size_t(count), byte);
    }
    return true;
}

// Joins runs of equal bytes, so three bytes of 0x09 become "3 RJ". The heading lines start with
// '#', which parse_input skips.
std::string write_input(const Bytes& input) {
    std::string out =
        "# Recorded input, one byte per logic update: COUNT KEYS per line,\n"
        "# keys R right, L left, A attack, J jump, D down, U up, S special, - none.\n";
    for (size_t i = 0; i < input.size();) {
        size_t j = i;
        while (j < input.size() && input[j] == input[i]) j++;
        std::string keys;
        for (int b = 0; b < 7; b++)
            if (input[i] & (1 << b)) keys += INPUT_KEYS[b];
        out += std::to_string(j - i) + " " + (keys.empty() ? "-" : keys) + "\n";
        i = j;
    }
    return out;
}

// ---- map.dat -----------------------------------------------------------------------

Bytes build_map_file(const std::vector<Stage>& slots) {
    // The records are built first because their offsets are known only then. The table takes 4
    // bytes per stage, so it fills MAP_TABLE_BYTES, from which parse_map_file counts, only when
    // there are exactly MAP_SLOTS stages.
    Bytes body;
    std::vector<uint32_t> offsets;
    for (const Stage& s : slots) {
        offsets.push_back(uint32_t(body.size()));
        put_u32(body, uint32_t(s.boss_hp));
        put_u32(body, uint32_t(s.width));
        put_u32(body, uint32_t(s.height));
        put_u32(body, uint32_t(s.start_col));
        put_u32(body, uint32_t(s.start_row));
        // The layers carry no length of their own: a reader derives it from width and height, so
        // tiles and spawns must each hold exactly width * height bytes. A 30 by 16 stage with 100
        // input bytes takes 20 + 960 + 4 + 100 = 1084 bytes.
        put_bytes(body, s.tiles);
        put_bytes(body, s.spawns);
        put_u32(body, uint32_t(s.input.size()));
        put_bytes(body, s.input);
    }
    Bytes out;
    for (uint32_t o : offsets) put_u32(out, o);
    put_bytes(out, body);
    return out;
}

// Each size is checked before the bytes it covers are read. On failure slots keeps the stages
// parsed before the bad one. The file stores no names or stage numbers, so the name comes from the
// slot and number stays 0.
bool parse_map_file(const Bytes& file, std::vector<Stage>* slots, std::string* why) {
    slots->clear();
    if (file.size() < MAP_TABLE_BYTES) {
        *why = "file shorter than the offset table";
        return false;
    }
    for (int i = 0; i < MAP_SLOTS; i++) {
        Stage s;
        s.name = "slot " + std::to_string(i);
        // Summed in 64 bits, so a huge offset cannot wrap round to a position inside the file.
        uint64_t p = MAP_TABLE_BYTES + uint64_t(get_u32(file, size_t(i) * 4));
        if (p + 20 > file.size()) {
            *why = s.name + ": header past the end";
            return false;
        }
        s.boss_hp = int32_t(get_u32(file, size_t(p)));
        s.width = int32_t(get_u32(file, size_t(p + 4)));
        s.height = int32_t(get_u32(file, size_t(p + 8)));
        s.start_col = int32_t(get_u32(file, size_t(p + 12)));
        s.start_row = int32_t(get_u32(file, size_t(p + 16)));
        // Signs are checked before the product, as two negative sizes would multiply to a positive
        // one. The 64-bit product cannot overflow. A size of zero passes and gives empty layers.
        if (s.width < 0 || s.height < 0 || int64_t(s.width) * s.height > MAP_MAX_CELLS) {
            *why = s.name + ": layers do not fit";
            return false;
        }
        uint64_t cells = uint64_t(s.width) * uint64_t(s.height);
        p += 20;
        // The extra 4 bytes are the input length, read right after the layers.
        if (p + 2 * cells + 4 > file.size()) {
            *why = s.name + ": layers past the end";
            return false;
        }
        s.tiles.assign(file.begin() + long(p), file.begin() + long(p + cells));
        s.spawns.assign(file.begin() + long(p + cells), file.begin() + long(p + 2 * cells));
        p += 2 * cells;
        uint64_t n = get_u32(file, size_t(p));
        if (n > uint64_t(MAP_MAX_INPUT) || p + 4 + n > file.size()) {
            *why = s.name + ": input does not fit";
            return false;
        }
        s.input.assign(file.begin() + long(p + 4), file.begin() + long(p + 4 + n));
        slots->push_back(std::move(s));
    }
    return true;
}
