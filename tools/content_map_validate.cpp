// One stage's rules: its size and bytes, the player, the scan codes, how the
// stage ends, each spawn code's placement, and its terrain.
#include <algorithm>
#include <set>

#include "tools/content_map_cells.h"

namespace {

bool scan_direction(int code, int* dc, int* dr) {
    switch (code) {
    case SPAWN_SCAN_RIGHT: *dc = 1, *dr = 0; return true;
    case SPAWN_SCAN_LEFT: *dc = -1, *dr = 0; return true;
    case SPAWN_SCAN_DOWN: *dc = 0, *dr = 1; return true;
    case SPAWN_SCAN_UP: *dc = 0, *dr = -1; return true;
    }
    return false;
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

// Size, layers, input and start view; false when the cells cannot be read at all.
bool size_rules(const Stage& s, std::vector<std::string>* out) {
    const long cells = long(s.width) * long(s.height);
    const std::string size = "size " + std::to_string(s.width) + " x " + std::to_string(s.height);
    if (s.width <= 0 || s.height <= 0) {
        out->push_back(s.name + ": " + size + " is empty");
        return false;
    }
    if (cells > MAP_MAX_CELLS)
        out->push_back(s.name + ": " + size + " = " + std::to_string(cells) + " cells, over " +
                       std::to_string(MAP_MAX_CELLS));
    const bool fits_view = s.width >= VIEW_COLS && s.height >= VIEW_ROWS;
    if (!fits_view)
        out->push_back(s.name + ": " + size + " is smaller than the view of " + std::to_string(VIEW_COLS) + " x " +
                       std::to_string(VIEW_ROWS));
    if (s.tiles.size() != size_t(cells) || s.spawns.size() != size_t(cells)) {
        out->push_back(s.name + ": a layer does not hold width x height cells");
        return false;
    }
    if (s.input.size() > size_t(MAP_MAX_INPUT))
        out->push_back(s.name + ": input of " + std::to_string(s.input.size()) + " bytes, over " +
                       std::to_string(MAP_MAX_INPUT));
    if (fits_view &&
        (s.start_col < 0 || s.start_row < 0 || s.start_col > s.width - VIEW_COLS || s.start_row > s.height - VIEW_ROWS))
        out->push_back(at_cell(s, s.start_col, s.start_row, "the start view runs outside the map"));
    return true;
}

// What the cell pass counts for the rules on how the stage starts and ends.
struct Counts {
    int players = 0, goals = 0, bosses = 0, boss = 0, goal_col = 0, goal_row = 0;
};

// The bytes, the player, the bosses, the goal, rails and each code's placement, cell by cell.
void cell_rules(const Stage& s, Counts* n, std::vector<std::string>* out) {
    for (int row = 0; row < s.height; row++)
        for (int col = 0; col < s.width; col++) {
            const int t = tile_at(s, col, row), c = spawn_at(s, col, row);
            if (t != 0 && (t < TILE_FIRST_DRAWN || t > TILE_LAST))
                out->push_back(
                    at_cell(s, col, row, "tile byte " + std::to_string(t) + " is not 0 or a tile code 64..74"));
            if (c > SPAWN_LAST_OBJECT && (c < RAIL_FIRST || c > PATH_LAST))
                out->push_back(at_cell(
                    s, col, row,
                    "spawn byte " + std::to_string(c) + " is not a spawn code 0..38 or a rail or path code 61..74"));
            if (c == SPAWN_PLAYER) {
                if (++n->players > 1) out->push_back(at_cell(s, col, row, "a second player code"));
                if (col < s.start_col || col >= s.start_col + VIEW_COLS || row < s.start_row ||
                    row >= s.start_row + VIEW_ROWS)
                    out->push_back(at_cell(s, col, row, "the player code lies outside the start view"));
            }
            if (is_boss_code(c)) {
                if (++n->bosses == 1)
                    n->boss = c;
                else
                    out->push_back(at_cell(s, col, row, "a second boss code; a stage holds one boss"));
            }
            if (c == SPAWN_GOAL) n->goals++, n->goal_col = col, n->goal_row = row;
            if ((c >= RAIL_FIRST && c <= RAIL_LAST) &&
                (col == 0 || row == 0 || col == s.width - 1 || row == s.height - 1))
                out->push_back(at_cell(s, col, row, "a rail on the map's edge leads a rail snake out of the map"));
            check_placement(s, col, row, c, out);
            if ((c == SPAWN_GOAL || c == SPAWN_HEAL_ITEM) && !floor_below(s, col, row))
                out->push_back(
                    at_cell(s, col, row, c == SPAWN_GOAL ? "no floor below the goal" : "no floor below the heal item"));
        }
}

// Scan codes that reach each other would call each other without end.
void scan_loop_rules(const Stage& s, std::vector<std::string>* out) {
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
                    out->push_back(
                        at_cell(s, first % s.width, first / s.width, "scan codes reach each other in a loop"));
                break;
            }
        }
}

// A stage ends at its goal or at its boss's defeat, never both; the last one at the warper's.
void ending_rules(const Stage& s, const Counts& n, std::vector<std::string>* out) {
    if (n.bosses > 0 && s.boss_hp <= 0) out->push_back(s.name + ": a boss stage needs a boss_hp above 0");
    if (n.bosses > 0 && s.boss_hp > 0 && !boss_hp_rule(n.boss, s.boss_hp).empty())
        out->push_back(s.name + ": " + boss_hp_rule(n.boss, s.boss_hp));
    if (n.bosses > 0 && n.goals > 0)
        out->push_back(at_cell(s, n.goal_col, n.goal_row, "a goal on a boss stage, which clears at the boss's defeat"));
    if (s.number == 10 && n.boss != SPAWN_BOSS_WARPER)
        out->push_back(s.name + ": stage 10 holds no warper (35), which the ending needs");
    if (n.bosses == 0 && s.boss_hp != 0)
        out->push_back(s.name + ": boss_hp " + std::to_string(s.boss_hp) + " without a boss code");
    if (n.bosses == 0 && n.goals == 0) out->push_back(s.name + ": neither a goal nor a boss ends the stage");
}

}   // namespace

std::vector<std::string> validate_stage(const Stage& s) {
    std::vector<std::string> out;
    if (!size_rules(s, &out)) return out;
    Counts n;
    cell_rules(s, &n, &out);
    if (n.players == 0) out.push_back(s.name + ": no player code");
    scan_loop_rules(s, &out);
    ending_rules(s, n, &out);
    for (std::string& p : terrain_rules(s)) out.push_back(std::move(p));
    return out;
}
