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

int tile_at(const Stage& s, int col, int row) { return s.tiles[size_t(col + row * s.width)]; }
int spawn_at(const Stage& s, int col, int row) { return s.spawns[size_t(col + row * s.width)]; }
bool is_wall(int tile) { return tile > TILE_SINK; }

// The first cell in reading order of cols x rows from (col, row) that is
// outside the map or holds a wall; false when the box is clear.
bool first_wall_in(const Stage& s, int col, int row, int cols, int rows, int* wc, int* wr) {
    for (int r = row; r < row + rows; r++)
        for (int c = col; c < col + cols; c++)
            if (c < 0 || r < 0 || c >= s.width || r >= s.height || is_wall(tile_at(s, c, r))) {
                *wc = c, *wr = r;
                return true;
            }
    return false;
}

// A vertical scan code 8 or 9 cells from (col, row) that reaches it: only
// such a scan brings a platform wheel in with all of its arms out of sight.
bool reached_by_far_vertical_scan(const Stage& s, int col, int row) {
    for (int dir : {-1, 1}) {
        for (int k = 1; k <= SCAN_REACH; k++) {
            int r = row + dir * k;
            if (r < 0 || r >= s.height) break;
            int code = spawn_at(s, col, r);
            if (code < SPAWN_SCAN_RIGHT || code > SPAWN_LAST_OBJECT) continue;
            // A scan down from above (dir -1) or up from below (dir +1).
            bool aims_here = code == (dir < 0 ? SPAWN_SCAN_DOWN : SPAWN_SCAN_UP);
            if (aims_here && k >= 8 && in_interior(s, col, row)) return true;
            break;   // any other code stops a scan short of the wheel
        }
    }
    return false;
}

// The box a kind's init tests with is_off_screen, relative to its cell's
// top-left, for the kinds that refuse while on screen; w 0 for the others.
struct SpawnBox {
    int dx, dy, w, h;
};
SpawnBox spawn_box(int code) {
    switch (code) {
    case 6:
    case 7: return {0, 0, 128, 32};    // path platforms: 4 cells
    case 8: return {0, 0, 192, 32};    // sinking platform: 6 cells
    case 31: return {0, 0, 448, 32};   // elevator: 14 cells
    case 9:
    case 22:
    case 23:
    case 24:   // walkers and flippers
    case 18:
    case 19:
    case 20:
    case 21:   // rail snakes
    case 29:
    case 32: return {0, 0, 64, 64};   // homing flyer, ball snake
    case 13:
    case 14: return {0, 0, 96, 128};   // hoppers
    case SPAWN_ORB_WHEEL: return {0, -256, 288, 288};
    case SPAWN_HEAL_ITEM:
    case SPAWN_SCORE_GEM: return {0, 0, 32, 32};
    case 30: return {0, 0, 160, 160};   // orb cluster
    case 36: return {0, 0, 96, 64};     // bobber
    }
    return {0, 0, 0, 0};
}

// Whether a scan code within reach finds (col, row) first.
bool reached_by_scan(const Stage& s, int col, int row) {
    const int dirs[4][3] = {{SPAWN_SCAN_RIGHT, -1, 0},
                            {SPAWN_SCAN_LEFT, 1, 0},
                            {SPAWN_SCAN_DOWN, 0, -1},
                            {SPAWN_SCAN_UP, 0, 1}};
    for (const auto& d : dirs)
        for (int k = 1; k <= SCAN_REACH; k++) {
            int c = col + d[1] * k, r = row + d[2] * k;
            if (!in_interior(s, c, r)) break;
            int code = spawn_at(s, c, r);
            if (code == d[0]) return true;
            if (code >= SPAWN_SCAN_RIGHT && code <= SPAWN_LAST_OBJECT) break;
        }
    return false;
}

// Whether an edge strip can ever offer (col, row) while the kind's box is
// wholly out of sight. The right strip shows a cell at x 641..672 and the
// bottom strip at y 481..512, so any box from the cell rightward or downward
// passes there; the left and top strips put the cell at -63..-32, where only
// a box reaching no further than 63 px past the cell's corner hides. The
// camera's reach (one move past its limit cell included) bounds the rows and
// columns each strip is scanned on.
bool some_strip_accepts(const Stage& s, int col, int row, const SpawnBox& b) {
    int w = s.width, h = s.height;
    bool right = b.dx >= 0 && col >= VIEW_COLS && col <= w - 2 && row <= h - 8;
    bool bottom = b.dy >= 0 && row >= VIEW_ROWS && row <= h - 7;
    bool left = b.dx + b.w <= 63 && col >= 1 && col <= w - VIEW_COLS && row <= h - 8;
    bool top = b.dy + b.h <= 63 && row >= 1 && row <= h - 23;
    return right || bottom || left || top;
}

// Follows a platform's route over the path markers from its cell: true with
// the last cell inside the map when the route runs out of it, false when it
// stops or comes round.
bool path_leaves_map(const Stage& s, int col, int row, int dc, int dr, int* out_col, int* out_row) {
    std::vector<uint8_t> seen(s.spawns.size(), 0);   // bit per direction
    while (true) {
        switch (spawn_at(s, col, row)) {
        case 70: dc = 0, dr = -1; break;
        case 71: dc = 0, dr = 1; break;
        case 72: dc = -1, dr = 0; break;
        case 73: dc = 1, dr = 0; break;
        case 74: return false;
        }
        uint8_t bit = uint8_t(dc < 0 ? 1 : dc > 0 ? 2 : dr < 0 ? 4 : 8);
        uint8_t& st = seen[size_t(col + row * s.width)];
        if (st & bit) return false;   // a closed route
        st |= bit;
        col += dc, row += dr;
        if (col < 0 || row < 0 || col >= s.width || row >= s.height) {
            *out_col = col - dc, *out_row = row - dr;
            return true;
        }
    }
}

// A boss arena along floor row floor from column col: leftward and rightward
// the floor holds codes of at least min_floor until a wall rises in the body's
// rows (floor - body_rows .. floor - 1). Empty when closed, else the rule.
std::string arena_rule(const Stage& s, int col, int floor, int body_rows, int min_floor, const std::string& name) {
    std::string who = name + (name.back() == 's' ? "'" : "'s");
    for (int dir : {-1, 1}) {
        for (int c = col;; c += dir) {
            if (c < 0 || c >= s.width)
                return "no wall closes the " + who + " arena on the " + (dir < 0 ? "left" : "right") +
                       " of floor row " + std::to_string(floor);
            int wc = 0, wr = 0;
            if (c != col && first_wall_in(s, c, floor - body_rows, 1, body_rows, &wc, &wr)) break;
            if (tile_at(s, c, floor) < min_floor)
                return "the " + who + " arena floor has " +
                       (tile_at(s, c, floor) == TILE_SINK    ? "sinking ground"
                        : tile_at(s, c, floor) == TILE_BREAK ? "a breakable block"
                                                             : "a gap") +
                       " at (" + std::to_string(c) + ", " + std::to_string(floor) + ")";
        }
    }
    return "";
}

// The boss fights' hit points: the gauge shows four digits, the brute and
// the gunner start at 1000 whatever the map says (so the gauge would lie),
// and the warper changes phase below 700.
std::string boss_hp_rule(int boss, int32_t hp) {
    if (hp > 9999) return "boss_hp " + std::to_string(hp) + " is more than the gauge's 9999";
    if ((boss == SPAWN_BOSS_BRUTE || boss == SPAWN_BOSS_GUNNER) && hp != 1000)
        return "boss_hp " + std::to_string(hp) + " for the " + kind_name(boss) + ", which always starts at 1000";
    if (boss == SPAWN_BOSS_WARPER && hp < 720)
        return "boss_hp " + std::to_string(hp) + " for the warper, which needs at least 720 to reach its later phases";
    return "";
}

// Rules for where a kind's cell may lie, so the kind can spawn and work.
void check_placement(const Stage& s, int col, int row, int code, std::vector<std::string>* out) {
    int wc = 0, wr = 0;
    auto refuse = [&](const std::string& rule) { out->push_back(at_cell(s, col, row, rule)); };
    SpawnBox box = spawn_box(code);
    if (box.w && !some_strip_accepts(s, col, row, box) && !reached_by_scan(s, col, row))
        refuse(std::string("the ") + kind_name(code) +
               " can never spawn here: no edge strip offers this cell while its " + std::to_string(box.w) + " by " +
               std::to_string(box.h) + " px box is out of sight, and no scan code reaches it");
    switch (code) {
    case 6:
    case 7:
    case 31: {
        // Platforms read the marker under their top-left, also past the
        // map's edge if their route leads there.
        int ec = 0, er = 0;
        if (path_leaves_map(s, col, row, code == 6 ? -1 : 0, code == 6 ? 0 : -1, &ec, &er))
            refuse(std::string("the ") + kind_name(code) + "'s route runs out of the map at (" + std::to_string(ec) +
                   ", " + std::to_string(er) + "); turn it with path markers (70..73) or end it with a stop (74)");
        if (code == 31) {
            // It carries its rider up through anything: a clear shaft up to
            // its first marker.
            for (int r = row - 1; r >= 0 && !(spawn_at(s, col, r) >= 70 && spawn_at(s, col, r) <= PATH_LAST); r--)
                if (first_wall_in(s, col, r, 14, 1, &wc, &wr)) {
                    refuse("the elevator's 14-cell shaft is blocked at (" + std::to_string(wc) + ", " +
                           std::to_string(wr) + ") below its first path marker");
                    break;
                }
        }
        break;
    }
    case SPAWN_BOSS_RINGS:
    case SPAWN_BOSS_TENTACLES: {
        // The 288 px body stands on this cell's row, 256 px above it, and
        // walks off a floor of solid tiles inside the camera's reach.
        std::string who = kind_name(code);
        if (row < 9) {
            refuse("the " + who + " need map row 9 or below for their 288 px body");
            break;
        }
        if (first_wall_in(s, col, row - 8, 9, 9, &wc, &wr)) {
            refuse("the " + who + "' 9 by 9 cell body meets a wall or the map's edge at (" + std::to_string(wc) + ", " +
                   std::to_string(wr) + ")");
            break;
        }
        if (row + 1 > s.height - 10) {
            refuse("the " + who + "' floor lies below row " + std::to_string(s.height - 10) +
                   ", out of the camera's reach");
            break;
        }
        for (int c = col; c < col + 9; c++)
            if (tile_at(s, c, row + 1) < TILE_ICY) {
                refuse("the " + who + " need solid floor (codes 67..74) under all nine columns of their body; (" +
                       std::to_string(c) + ", " + std::to_string(row + 1) + ") is not");
                return;
            }
        // Their charges, bounces and ceiling walks end only at walls and a ceiling.
        std::string rule = arena_rule(s, col, row + 1, 9, TILE_ICY, who);
        if (!rule.empty())
            refuse(rule);
        else if (!first_wall_in(s, col + 4, 0, 1, row - 8, &wc, &wr))
            refuse("no ceiling closes the " + who + "' arena above column " + std::to_string(col + 4));
        break;
    }
    case SPAWN_BOSS_BRUTE:
    case SPAWN_BOSS_GUNNER: {
        // They drop to the floor below and charge from wall to wall.
        int floor = row + 1;
        while (floor < s.height && tile_at(s, col, floor) <= TILE_FIRST_DRAWN) floor++;
        if (floor >= s.height) {
            refuse(std::string("no floor below the ") + kind_name(code));
            break;
        }
        std::string rule = arena_rule(s, col, floor, 2, TILE_ICY, kind_name(code));
        if (!rule.empty()) refuse(rule);
        break;
    }
    case SPAWN_ORB_WHEEL:
        if (row < 8)
            refuse("the orb wheel needs map row 8 or below for its 288 px body");
        else if (first_wall_in(s, col, row - 8, 9, 9, &wc, &wr))
            refuse("the orb wheel's 9 by 9 cell body meets a wall or the map's edge at (" + std::to_string(wc) + ", " +
                   std::to_string(wr) + ")");
        break;
    case SPAWN_PLATFORM_WHEEL:
        if (!reached_by_far_vertical_scan(s, col, row))
            refuse(
                "a platform wheel spawns only from a scan down (4) 8 or 9 cells above it or a scan up (5) 8 or 9 "
                "cells below it, with no other code between");
        if (row > s.height - 13)
            refuse("a platform wheel's hub below row " + std::to_string(s.height - 13) +
                   " takes a rider of the lowest carrier out of the camera's reach");
        break;
    case SPAWN_SWING_ARM:
        // The arm swings its rider over the top through 256 px, tiles or not, so
        // the half circle must lie inside the map. Walls under the arc are what the
        // arm ferries the player over, so they are allowed.
        for (int r = row - 8; r < row; r++)
            for (int c = col - 8; c <= col + 8; c++) {
                int dx = c * 32 + 16 - col * 32, dy = r * 32 + 16 - row * 32;
                if (dx * dx + dy * dy > 256 * 256) continue;
                if (c < 0 || r < 0 || c >= s.width) {
                    refuse("the swing arm's 256 px half circle above its pivot leaves the map at (" +
                           std::to_string(c) + ", " + std::to_string(r) + ")");
                    return;
                }
            }
        break;
    case SPAWN_TUMBLING_PILLAR:
        if (row + 1 >= s.height || tile_at(s, col, row + 1) <= TILE_FIRST_DRAWN || is_wall(tile_at(s, col, row)))
            refuse("a tumbling pillar stands on the row just above a floor; over a gap it swings for ever");
        break;
    case SPAWN_HEAL_ITEM:
        if (tile_at(s, col, row) != TILE_BREAK) refuse("the heal item lies hidden in a breakable block (66)");
        if (col >= s.start_col && col < s.start_col + VIEW_COLS && row >= s.start_row && row < s.start_row + VIEW_ROWS)
            refuse("the heal item lies in the start view, where the stage start does not create it");
        break;
    case SPAWN_BOSS_WARPER:
        // The partner appears 128 px right of the warper and falls to a floor.
        if (col + 4 >= s.width || !floor_below(s, col + 4, row))
            refuse("the warper's partner appears 4 columns to the right and needs a floor below it there");
        break;
    }
}

}   // namespace

const char* kind_name(int code) {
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
    return code >= 0 && code <= SPAWN_LAST_OBJECT ? names[code] : "rail or path";
}

bool is_map_kind(int code) { return code >= SPAWN_FIRST_KIND && code <= SPAWN_LAST_OBJECT && !is_boss_code(code); }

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
    if (fits_view &&
        (s.start_col < 0 || s.start_row < 0 || s.start_col > s.width - VIEW_COLS || s.start_row > s.height - VIEW_ROWS))
        out.push_back(at_cell(s, s.start_col, s.start_row, "the start view runs outside the map"));

    int players = 0, goals = 0, bosses = 0, boss = 0, goal_col = 0, goal_row = 0;
    for (int row = 0; row < s.height; row++)
        for (int col = 0; col < s.width; col++) {
            size_t i = size_t(col + row * s.width);
            int t = s.tiles[i], c = s.spawns[i];
            if (t != 0 && (t < TILE_FIRST_DRAWN || t > TILE_LAST))
                out.push_back(
                    at_cell(s, col, row, "tile byte " + std::to_string(t) + " is not 0 or a tile code 64..74"));
            if (c > SPAWN_LAST_OBJECT && (c < RAIL_FIRST || c > PATH_LAST))
                out.push_back(at_cell(
                    s, col, row,
                    "spawn byte " + std::to_string(c) + " is not a spawn code 0..38 or a rail or path code 61..74"));
            if (c == SPAWN_PLAYER) {
                players++;
                if (players > 1) out.push_back(at_cell(s, col, row, "a second player code"));
                if (col < s.start_col || col >= s.start_col + VIEW_COLS || row < s.start_row ||
                    row >= s.start_row + VIEW_ROWS)
                    out.push_back(at_cell(s, col, row, "the player code lies outside the start view"));
            }
            if (is_boss_code(c)) {
                bosses++;
                if (bosses == 1)
                    boss = c;
                else
                    out.push_back(at_cell(s, col, row, "a second boss code; a stage holds one boss"));
            }
            if (c == SPAWN_GOAL) {
                goals++;
                goal_col = col, goal_row = row;
            }
            if ((c >= RAIL_FIRST && c <= RAIL_LAST) &&
                (col == 0 || row == 0 || col == s.width - 1 || row == s.height - 1))
                out.push_back(at_cell(s, col, row, "a rail on the map's edge leads a rail snake out of the map"));
            check_placement(s, col, row, c, &out);
            if ((c == SPAWN_GOAL || c == SPAWN_HEAL_ITEM) && !floor_below(s, col, row))
                out.push_back(
                    at_cell(s, col, row, c == SPAWN_GOAL ? "no floor below the goal" : "no floor below the heal item"));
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
                    out.push_back(
                        at_cell(s, first % s.width, first / s.width, "scan codes reach each other in a loop"));
                break;
            }
        }

    if (bosses > 0 && s.boss_hp <= 0) out.push_back(s.name + ": a boss stage needs a boss_hp above 0");
    if (bosses > 0 && s.boss_hp > 0 && !boss_hp_rule(boss, s.boss_hp).empty())
        out.push_back(s.name + ": " + boss_hp_rule(boss, s.boss_hp));
    if (bosses > 0 && goals > 0)
        out.push_back(at_cell(s, goal_col, goal_row, "a goal on a boss stage, which clears at the boss's defeat"));
    if (s.number == 10 && boss != SPAWN_BOSS_WARPER)
        out.push_back(s.name + ": stage 10 holds no warper (35), which the ending needs");
    if (bosses == 0 && s.boss_hp != 0)
        out.push_back(s.name + ": boss_hp " + std::to_string(s.boss_hp) + " without a boss code");
    if (bosses == 0 && goals == 0) out.push_back(s.name + ": neither a goal nor a boss ends the stage");
    return out;
}

// ---- Rules over all stages --------------------------------------------------------

namespace {

// Windows with fewer drawn tiles are open sky with a ledge or two, which
// stages share without being copies of each other.
constexpr int WINDOW_MIN_DRAWN = VIEW_COLS * VIEW_ROWS / 10;

struct Window {
    uint64_t hash;
    uint32_t stage, col, row;
};

bool same_window(const Stage& a, int ac, int ar, const Stage& b, int bc, int br) {
    for (int r = 0; r < VIEW_ROWS; r++)
        if (std::memcmp(&a.tiles[size_t(ac + (ar + r) * a.width)], &b.tiles[size_t(bc + (br + r) * b.width)],
                        VIEW_COLS))
            return false;
    return true;
}

// Every featured window of one stage with a rolling hash: rows of 21 cells
// first, then 16 of those row hashes down.
void collect_windows(const Stage& s, uint32_t index, std::vector<Window>* out) {
    int w = s.width, h = s.height;
    if (w < VIEW_COLS || h < VIEW_ROWS || s.tiles.size() != size_t(w) * size_t(h)) return;
    const uint64_t B1 = 1000003, B2 = 0x9e3779b97f4a7c15ull;
    uint64_t p1 = 1, p2 = 1;
    for (int i = 0; i < VIEW_COLS; i++) p1 *= B1;
    for (int i = 0; i < VIEW_ROWS; i++) p2 *= B2;
    int wc = w - VIEW_COLS + 1;
    std::vector<uint64_t> row_hash(size_t(wc) * size_t(h));
    // run_right: equal codes from a cell rightward; run_down likewise.
    std::vector<int> run_right(size_t(w) * size_t(h)), run_down(size_t(w) * size_t(h));
    for (int r = h - 1; r >= 0; r--)
        for (int c = w - 1; c >= 0; c--) {
            size_t i = size_t(c + r * w);
            run_right[i] = c + 1 < w && s.tiles[i] == s.tiles[i + 1] ? run_right[i + 1] + 1 : 1;
            run_down[i] = r + 1 < h && s.tiles[i] == s.tiles[i + size_t(w)] ? run_down[i + size_t(w)] + 1 : 1;
        }
    // drawn[c + r * (w + 1)]: drawn tiles above and left of (c, r).
    std::vector<int> drawn(size_t(w + 1) * size_t(h + 1), 0);
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++)
            drawn[size_t(c + 1 + (r + 1) * (w + 1))] =
                drawn[size_t(c + (r + 1) * (w + 1))] + drawn[size_t(c + 1 + r * (w + 1))] -
                drawn[size_t(c + r * (w + 1))] + (s.tiles[size_t(c + r * w)] >= TILE_FIRST_DRAWN);
    for (int r = 0; r < h; r++) {
        uint64_t v = 0;
        for (int c = 0; c < w; c++) {
            v = v * B1 + s.tiles[size_t(c + r * w)] + 1;
            if (c >= VIEW_COLS) v -= p1 * (uint64_t(s.tiles[size_t(c - VIEW_COLS + r * w)]) + 1);
            if (c >= VIEW_COLS - 1) row_hash[size_t(c - VIEW_COLS + 1) + size_t(r) * size_t(wc)] = v;
        }
    }
    for (int c = 0; c < wc; c++) {
        uint64_t v = 0;
        int flat_rows = 0;   // rows of the window that are one code
        for (int r = 0; r < h; r++) {
            v = v * B2 + row_hash[size_t(c) + size_t(r) * size_t(wc)];
            flat_rows += run_right[size_t(c + r * w)] >= VIEW_COLS;
            if (r >= VIEW_ROWS) {
                v -= p2 * row_hash[size_t(c) + size_t(r - VIEW_ROWS) * size_t(wc)];
                flat_rows -= run_right[size_t(c + (r - VIEW_ROWS) * w)] >= VIEW_COLS;
            }
            if (r < VIEW_ROWS - 1) continue;
            int top = r - VIEW_ROWS + 1;
            if (flat_rows == VIEW_ROWS) continue;
            auto at = [&](int cc, int rr) { return drawn[size_t(cc + rr * (w + 1))]; };
            int n = at(c + VIEW_COLS, top + VIEW_ROWS) - at(c, top + VIEW_ROWS) - at(c + VIEW_COLS, top) + at(c, top);
            if (n < WINDOW_MIN_DRAWN) continue;
            bool flat_columns = true;
            for (int k = 0; k < VIEW_COLS && flat_columns; k++)
                flat_columns = run_down[size_t(c + k + top * w)] >= VIEW_ROWS;
            if (flat_columns) continue;
            out->push_back({v, index, uint32_t(c), uint32_t(top)});
        }
    }
}

}   // namespace

std::vector<std::string> repeated_windows(const std::vector<Stage>& stages) {
    std::vector<Window> all;
    for (size_t i = 0; i < stages.size(); i++) collect_windows(stages[i], uint32_t(i), &all);
    std::sort(all.begin(), all.end(), [](const Window& a, const Window& b) {
        return a.hash != b.hash     ? a.hash < b.hash
               : a.stage != b.stage ? a.stage < b.stage
               : a.row != b.row     ? a.row < b.row
                                    : a.col < b.col;
    });
    // For each pair of stages, the first shared window in reading order of
    // the later stage.
    std::vector<std::vector<bool>> seen(stages.size(), std::vector<bool>(stages.size(), false));
    struct Found {
        uint32_t a, b, ac, ar, bc, br;
    };
    std::vector<Found> found;
    for (size_t i = 0; i < all.size();) {
        size_t j = i;
        std::vector<Window> firsts;   // the first window of each stage with this hash
        for (; j < all.size() && all[j].hash == all[i].hash; j++)
            if (firsts.empty() || firsts.back().stage != all[j].stage) firsts.push_back(all[j]);
        for (size_t x = 0; x < firsts.size(); x++)
            for (size_t y = x + 1; y < firsts.size(); y++) {
                const Window &p = firsts[x], &q = firsts[y];
                if (!same_window(stages[p.stage], int(p.col), int(p.row), stages[q.stage], int(q.col), int(q.row)))
                    continue;
                found.push_back({p.stage, q.stage, p.col, p.row, q.col, q.row});
            }
        i = j;
    }
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
        return x.b != y.b     ? x.b < y.b
               : x.a != y.a   ? x.a < y.a
               : x.br != y.br ? x.br < y.br
               : x.bc != y.bc ? x.bc < y.bc
               : x.ar != y.ar ? x.ar < y.ar
                              : x.ac < y.ac;
    });
    std::vector<std::string> out;
    for (const Found& f : found) {
        if (seen[f.a][f.b]) continue;
        seen[f.a][f.b] = true;
        out.push_back(at_cell(stages[f.b], int(f.bc), int(f.br),
                              "the 21 x 16 window of tiles from here repeats " + stages[f.a].name + " at cell (" +
                                  std::to_string(f.ac) + ", " + std::to_string(f.ar) +
                                  "); each stage is its own place"));
    }
    return out;
}

std::vector<std::string> validate_stage_set(const std::vector<Stage>& slots) {
    std::vector<std::string> out;
    for (int character = 0; character * 10 < int(slots.size()); character++) {
        bool placed[SPAWN_LAST_OBJECT + 1] = {};
        for (size_t i = size_t(character) * 10; i < slots.size() && i < size_t(character + 1) * 10; i++)
            for (uint8_t c : slots[i].spawns)
                if (c <= SPAWN_LAST_OBJECT) placed[c] = true;
        for (int code = SPAWN_FIRST_KIND; code <= SPAWN_LAST_OBJECT; code++)
            if (is_map_kind(code) && !placed[code])
                out.push_back("character " + std::to_string(character) + ": kind " + std::to_string(code) + " (" +
                              kind_name(code) + ") is placed in none of its stages");
    }
    std::vector<std::string> windows = repeated_windows(slots);
    out.insert(out.end(), windows.begin(), windows.end());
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
        if (input->size() + size_t(count) > size_t(MAP_MAX_INPUT) + 1)
            count = long(MAP_MAX_INPUT) + 1 - long(input->size());
        input->insert(input->end(), size_t(count), byte);
    }
    return true;
}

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
