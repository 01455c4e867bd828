// Where each kind's spawn code may lie so that the kind can spawn and work:
// one rule per kind, each reading the cells its kind's init and update read.
#include <vector>

#include "tools/content_map_cells.h"

namespace {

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

// ---- One rule per kind -------------------------------------------------------------

// A spawn code's cell, where its rules look, and where they report.
struct Place {
    const Stage& s;
    int col, row, code;
    std::vector<std::string>* out;
    void refuse(const std::string& rule) const { out->push_back(at_cell(s, col, row, rule)); }
    std::string who() const { return kind_name(code); }
};

// Kinds that refuse to spawn on screen need an edge strip or a scan to bring them in.
void rule_spawns_out_of_sight(const Place& p) {
    const SpawnBox box = spawn_box(p.code);
    if (box.w && !some_strip_accepts(p.s, p.col, p.row, box) && !reached_by_scan(p.s, p.col, p.row))
        p.refuse("the " + p.who() + " can never spawn here: no edge strip offers this cell while its " +
                 std::to_string(box.w) + " by " + std::to_string(box.h) +
                 " px box is out of sight, and no scan code reaches it");
}

// Platforms read the marker under their top-left, also past the map's edge
// if their route leads there.
void rule_route_stays_in_map(const Place& p) {
    int ec = 0, er = 0;
    if (path_leaves_map(p.s, p.col, p.row, p.code == 6 ? -1 : 0, p.code == 6 ? 0 : -1, &ec, &er))
        p.refuse("the " + p.who() + "'s route runs out of the map at " + cell_text(ec, er) +
                 "; turn it with path markers (70..73) or end it with a stop (74)");
}

// The elevator carries its rider up through anything: a clear shaft up to its first marker.
void rule_elevator_shaft(const Place& p) {
    int wc = 0, wr = 0;
    for (int r = p.row - 1; r >= 0 && !(spawn_at(p.s, p.col, r) >= 70 && spawn_at(p.s, p.col, r) <= PATH_LAST); r--)
        if (first_wall_in(p.s, p.col, r, 14, 1, &wc, &wr)) {
            p.refuse("the elevator's 14-cell shaft is blocked at " + cell_text(wc, wr) +
                     " below its first path marker");
            return;
        }
}

// The rings and the tentacles: the 288 px body stands on this cell's row,
// 256 px above it, and walks off a floor of solid tiles inside the camera's
// reach; charges, bounces and ceiling walks end only at walls and a ceiling.
void rule_big_boss_arena(const Place& p) {
    const Stage& s = p.s;
    const std::string who = p.who();
    int wc = 0, wr = 0;
    if (p.row < 9) return p.refuse("the " + who + " need map row 9 or below for their 288 px body");
    if (first_wall_in(s, p.col, p.row - 8, 9, 9, &wc, &wr))
        return p.refuse("the " + who + "' 9 by 9 cell body meets a wall or the map's edge at " + cell_text(wc, wr));
    if (p.row + 1 > s.height - 10)
        return p.refuse("the " + who + "' floor lies below row " + std::to_string(s.height - 10) +
                        ", out of the camera's reach");
    for (int c = p.col; c < p.col + 9; c++)
        if (tile_at(s, c, p.row + 1) < TILE_ICY)
            return p.refuse("the " + who + " need solid floor (codes 67..74) under all nine columns of their body; " +
                            cell_text(c, p.row + 1) + " is not");
    const std::string rule = arena_rule(s, p.col, p.row + 1, 9, TILE_ICY, who);
    if (!rule.empty())
        p.refuse(rule);
    else if (!first_wall_in(s, p.col + 4, 0, 1, p.row - 8, &wc, &wr))
        p.refuse("no ceiling closes the " + who + "' arena above column " + std::to_string(p.col + 4));
}

// The brute and the gunner drop to the floor below and charge from wall to wall.
void rule_charger_arena(const Place& p) {
    int floor = p.row + 1;
    while (floor < p.s.height && tile_at(p.s, p.col, floor) <= TILE_FIRST_DRAWN) floor++;
    if (floor >= p.s.height) return p.refuse("no floor below the " + p.who());
    const std::string rule = arena_rule(p.s, p.col, floor, 2, TILE_ICY, p.who());
    if (!rule.empty()) p.refuse(rule);
}

void rule_orb_wheel_room(const Place& p) {
    int wc = 0, wr = 0;
    if (p.row < 8)
        p.refuse("the orb wheel needs map row 8 or below for its 288 px body");
    else if (first_wall_in(p.s, p.col, p.row - 8, 9, 9, &wc, &wr))
        p.refuse("the orb wheel's 9 by 9 cell body meets a wall or the map's edge at " + cell_text(wc, wr));
}

void rule_platform_wheel(const Place& p) {
    if (!reached_by_far_vertical_scan(p.s, p.col, p.row))
        p.refuse(
            "a platform wheel spawns only from a scan down (4) 8 or 9 cells above it or a scan up (5) 8 or 9 "
            "cells below it, with no other code between");
    if (p.row > p.s.height - 13)
        p.refuse("a platform wheel's hub below row " + std::to_string(p.s.height - 13) +
                 " takes a rider of the lowest carrier out of the camera's reach");
}

// The arm swings its rider over the top through 256 px, tiles or not, so the
// half circle must lie inside the map. Walls under the arc are what the arm
// ferries the player over, so they are allowed.
void rule_swing_arm_arc(const Place& p) {
    for (int r = p.row - 8; r < p.row; r++)
        for (int c = p.col - 8; c <= p.col + 8; c++) {
            const int dx = c * 32 + 16 - p.col * 32, dy = r * 32 + 16 - p.row * 32;
            if (dx * dx + dy * dy > 256 * 256) continue;
            if (c < 0 || r < 0 || c >= p.s.width)
                return p.refuse("the swing arm's 256 px half circle above its pivot leaves the map at " +
                                cell_text(c, r));
        }
}

void rule_pillar_on_floor(const Place& p) {
    const Stage& s = p.s;
    if (p.row + 1 >= s.height || tile_at(s, p.col, p.row + 1) <= TILE_FIRST_DRAWN || is_wall(tile_at(s, p.col, p.row)))
        p.refuse("a tumbling pillar stands on the row just above a floor; over a gap it swings for ever");
}

void rule_heal_item_hidden(const Place& p) {
    const Stage& s = p.s;
    if (tile_at(s, p.col, p.row) != TILE_BREAK) p.refuse("the heal item lies hidden in a breakable block (66)");
    if (p.col >= s.start_col && p.col < s.start_col + VIEW_COLS && p.row >= s.start_row &&
        p.row < s.start_row + VIEW_ROWS)
        p.refuse("the heal item lies in the start view, where the stage start does not create it");
}

// The warper's partner appears 128 px right of the warper and falls to a floor.
void rule_warper_partner(const Place& p) {
    if (p.col + 4 >= p.s.width || !floor_below(p.s, p.col + 4, p.row))
        p.refuse("the warper's partner appears 4 columns to the right and needs a floor below it there");
}

using PlaceRule = void (*)(const Place&);
// In the order they report; a code may have several.
constexpr struct {
    int code;
    PlaceRule rule;
} kPlaceRules[] = {
    {6, rule_route_stays_in_map},
    {7, rule_route_stays_in_map},
    {31, rule_route_stays_in_map},
    {31, rule_elevator_shaft},
    {SPAWN_BOSS_RINGS, rule_big_boss_arena},
    {SPAWN_BOSS_TENTACLES, rule_big_boss_arena},
    {SPAWN_BOSS_BRUTE, rule_charger_arena},
    {SPAWN_BOSS_GUNNER, rule_charger_arena},
    {SPAWN_ORB_WHEEL, rule_orb_wheel_room},
    {SPAWN_PLATFORM_WHEEL, rule_platform_wheel},
    {SPAWN_SWING_ARM, rule_swing_arm_arc},
    {SPAWN_TUMBLING_PILLAR, rule_pillar_on_floor},
    {SPAWN_HEAL_ITEM, rule_heal_item_hidden},
    {SPAWN_BOSS_WARPER, rule_warper_partner},
};

}   // namespace

void check_placement(const Stage& s, int col, int row, int code, std::vector<std::string>* out) {
    const Place p{s, col, row, code, out};
    rule_spawns_out_of_sight(p);
    for (const auto& r : kPlaceRules)
        if (r.code == code) r.rule(p);
}
