#include "tools/content_map.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

bool is_boss_code(int code) {
    return code == SPAWN_BOSS_RINGS || code == SPAWN_BOSS_TENTACLES || code == SPAWN_BOSS_WARPER ||
           code == SPAWN_BOSS_BRUTE || code == SPAWN_BOSS_GUNNER;
}

std::string stage_stem(int slot) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "char%d_stage%02d", slot / 10, slot % 10 + 1);
    return buf;
}

// ---- Validation ------------------------------------------------------------------

namespace {

std::string at_cell(const Stage& s, int col, int row, const std::string& rule) {
    return s.name + ": cell (" + std::to_string(col) + ", " + std::to_string(row) + "): " + rule;
}

bool scan_direction(int code, int* dc, int* dr) {
    switch (code) {
    case SPAWN_SCAN_RIGHT: *dc = 1, *dr = 0; return true;
    case SPAWN_SCAN_LEFT: *dc = -1, *dr = 0; return true;
    case SPAWN_SCAN_DOWN: *dc = 0, *dr = 1; return true;
    case SPAWN_SCAN_UP: *dc = 0, *dr = -1; return true;
    }
    return false;
}

bool in_interior(const Stage& s, int col, int row) {
    return col >= 1 && col < s.width - 2 && row >= 1 && row < s.height - 2;
}

// The scan code that a scan from (col, row) can reach: the first one within
// reach inside the interior. Object codes before it do not always stop the
// scan (a live object's cell reads 0), so only a scan code surely does.
bool next_scan(const Stage& s, int col, int row, int* out_col, int* out_row) {
    int dc = 0, dr = 0;
    scan_direction(s.spawns[size_t(col + row * s.width)], &dc, &dr);
    for (int k = 0; k < SCAN_REACH; k++) {
        col += dc;
        row += dr;
        if (!in_interior(s, col, row)) return false;
        int code = s.spawns[size_t(col + row * s.width)];
        if (code >= SPAWN_SCAN_RIGHT && code <= SPAWN_SCAN_UP) {
            *out_col = col;
            *out_row = row;
            return true;
        }
    }
    return false;
}

bool floor_below(const Stage& s, int col, int row) {
    for (int r = row + 1; r < s.height; r++)
        if (s.tiles[size_t(col + r * s.width)] > TILE_FIRST_DRAWN) return true;
    return false;
}

}  // namespace

std::vector<std::string> validate_stage(const Stage& s) {
    std::vector<std::string> out;
    long cells = long(s.width) * long(s.height);
    if (s.width <= 0 || s.height <= 0) {
        out.push_back(s.name + ": size " + std::to_string(s.width) + " x " + std::to_string(s.height) + " is empty");
        return out;
    }
    if (cells > MAP_MAX_CELLS)
        out.push_back(s.name + ": size " + std::to_string(s.width) + " x " + std::to_string(s.height) + " = " +
                      std::to_string(cells) + " cells, over " + std::to_string(MAP_MAX_CELLS));
    bool fits_view = s.width >= VIEW_COLS && s.height >= VIEW_ROWS;
    if (!fits_view)
        out.push_back(s.name + ": size " + std::to_string(s.width) + " x " + std::to_string(s.height) +
                      " is smaller than the view of " + std::to_string(VIEW_COLS) + " x " + std::to_string(VIEW_ROWS));
    if (s.tiles.size() != size_t(cells) || s.spawns.size() != size_t(cells)) {
        out.push_back(s.name + ": a layer does not hold width x height cells");
        return out;
    }
    if (s.input.size() > size_t(MAP_MAX_INPUT))
        out.push_back(s.name + ": input of " + std::to_string(s.input.size()) + " bytes, over " +
                      std::to_string(MAP_MAX_INPUT));
    if (fits_view && (s.start_col < 0 || s.start_row < 0 || s.start_col > s.width - VIEW_COLS || s.start_row > s.height - VIEW_ROWS))
        out.push_back(at_cell(s, s.start_col, s.start_row, "the start view runs outside the map"));

    int players = 0, goals = 0, bosses = 0;
    for (int row = 0; row < s.height; row++)
        for (int col = 0; col < s.width; col++) {
            size_t i = size_t(col + row * s.width);
            int t = s.tiles[i], c = s.spawns[i];
            if (t != 0 && (t < TILE_FIRST_DRAWN || t > TILE_LAST))
                out.push_back(at_cell(s, col, row, "tile byte " + std::to_string(t) + " is not 0 or a tile code 64..74"));
            if (c > SPAWN_LAST_OBJECT && (c < RAIL_FIRST || c > PATH_LAST))
                out.push_back(at_cell(s, col, row,
                                      "spawn byte " + std::to_string(c) + " is not a spawn code 0..38 or a rail or path code 61..74"));
            if (c == SPAWN_PLAYER) {
                players++;
                if (players > 1) out.push_back(at_cell(s, col, row, "a second player code"));
                if (col < s.start_col || col >= s.start_col + VIEW_COLS || row < s.start_row ||
                    row >= s.start_row + VIEW_ROWS)
                    out.push_back(at_cell(s, col, row, "the player code lies outside the start view"));
            }
            if (is_boss_code(c)) bosses++;
            if (c == SPAWN_GOAL) goals++;
            if ((c == SPAWN_GOAL || c == SPAWN_HEAL_ITEM) && !floor_below(s, col, row))
                out.push_back(at_cell(s, col, row, c == SPAWN_GOAL ? "no floor below the goal" : "no floor below the heal item"));
        }
    if (players == 0) out.push_back(s.name + ": no player code");

    // Scan codes that reach each other would call each other without end.
    std::set<int> reported;
    for (int row = 0; row < s.height; row++)
        for (int col = 0; col < s.width; col++) {
            int dc = 0, dr = 0;
            if (!scan_direction(s.spawns[size_t(col + row * s.width)], &dc, &dr)) continue;
            std::set<int> seen{col + row * s.width};
            int c = col, r = row;
            while (next_scan(s, c, r, &c, &r)) {
                if (seen.insert(c + r * s.width).second) continue;
                // A loop: report it once, at its first cell in reading order.
                int first = c + r * s.width, lc = c, lr = r;
                do {
                    next_scan(s, lc, lr, &lc, &lr);
                    first = std::min(first, lc + lr * s.width);
                } while (lc != c || lr != r);
                if (reported.insert(first).second)
                    out.push_back(at_cell(s, first % s.width, first / s.width, "scan codes reach each other in a loop"));
                break;
            }
        }

    if (bosses > 0 && s.boss_hp <= 0) out.push_back(s.name + ": a boss stage needs a boss_hp above 0");
    if (bosses == 0 && s.boss_hp != 0) out.push_back(s.name + ": boss_hp " + std::to_string(s.boss_hp) + " without a boss code");
    if (bosses == 0 && goals == 0) out.push_back(s.name + ": neither a goal nor a boss ends the stage");
    return out;
}

// ---- Recorded input ----------------------------------------------------------------

namespace {
const char INPUT_KEYS[8] = "RLAJDUS";   // bits 0x01 .. 0x40 in order
}

bool parse_input(const std::string& text, Bytes* input, std::string* error) {
    input->clear();
    size_t line_start = 0;
    int line = 0;
    while (line_start < text.size()) {
        size_t eol = text.find('\n', line_start);
        if (eol == std::string::npos) eol = text.size();
        std::string l = text.substr(line_start, eol - line_start);
        line_start = eol + 1;
        line++;
        size_t hash = l.find('#');
        if (hash != std::string::npos) l.resize(hash);
        char keys[32] = {};
        long count = 0;
        char extra[2] = {};
        if (l.find_first_not_of(" \t\r") == std::string::npos) continue;   // blank or comment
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
                byte |= uint8_t(1u << (f - INPUT_KEYS));
            }
        // Anything past the game's buffer is refused later; stop growing here.
        if (input->size() + size_t(count) > size_t(MAP_MAX_INPUT) + 1) count = long(MAP_MAX_INPUT) + 1 - long(input->size());
        input->insert(input->end(), size_t(count), byte);
    }
    return true;
}

std::string write_input(const Bytes& input) {
    std::string out = "# Recorded input, one byte per logic update: COUNT KEYS per line,\n"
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
    Bytes body;
    std::vector<uint32_t> offsets;
    for (const Stage& s : slots) {
        offsets.push_back(uint32_t(body.size()));
        put_u32(body, uint32_t(s.boss_hp));
        put_u32(body, uint32_t(s.width));
        put_u32(body, uint32_t(s.height));
        put_u32(body, uint32_t(s.start_col));
        put_u32(body, uint32_t(s.start_row));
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

bool parse_map_file(const Bytes& file, std::vector<Stage>* slots, std::string* why) {
    slots->clear();
    if (file.size() < MAP_TABLE_BYTES) {
        *why = "file shorter than the offset table";
        return false;
    }
    for (int i = 0; i < MAP_SLOTS; i++) {
        Stage s;
        s.name = "slot " + std::to_string(i);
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
        if (s.width < 0 || s.height < 0 || int64_t(s.width) * s.height > MAP_MAX_CELLS) {
            *why = s.name + ": layers do not fit";
            return false;
        }
        uint64_t cells = uint64_t(s.width) * uint64_t(s.height);
        p += 20;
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
