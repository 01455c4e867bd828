// The terrain rules: decor on a floor, the lips of deadly drops drawn as
// drops, and a first stage whose first minute has none.
#include "tools/content_map_cells.h"

namespace {

// The two ranges differ by sinking ground (65) alone: it can carry decor and form a lip, but it
// doesn't count as the wall of a shaft.
bool is_floor_tile(int t) { return t >= TILE_SINK && t <= TILE_LAST; }
bool is_wall_tile(int t) { return t >= TILE_BREAK && t <= TILE_LAST; }

// tile_at and spawn_at index without a check, so the rules here test this first, directly or
// through find_lips, and report nothing on a stage that fails it.
bool readable(const Stage& s) {
    return s.width > 0 && s.height > 0 && s.tiles.size() == size_t(s.width) * size_t(s.height) &&
           s.spawns.size() == s.tiles.size();
}

std::string what_holds(int t) {
    if (t == 0) return "empty";
    if (t == TILE_FIRST_DRAWN) return "decor (64)";
    return "tile " + std::to_string(t);
}

// Per column, the lowest row that holds a floor tile; -1 for none.
std::vector<int> lowest_floors(const Stage& s) {
    // Rows are read from the top down and each floor tile overwrites the last, so what remains is
    // the lowest one.
    std::vector<int> low(size_t(s.width), -1);
    for (int r = 0; r < s.height; r++)
        for (int c = 0; c < s.width; c++)
            if (is_floor_tile(tile_at(s, c, r))) low[size_t(c)] = r;
    return low;
}

// Under a lip: the first cell of its column that is not wall, if any.
bool shaft_gap(const Stage& s, const Cell& lip, int* gap_row) {
    for (int r = lip.row + 1; r < s.height; r++)
        if (!is_wall_tile(tile_at(s, lip.col, r))) {
            *gap_row = r;
            return true;
        }
    // Also the result for a lip on the map's last row, which has no cell under it to test.
    return false;
}

}   // namespace

// A lip is the top cell of a floor beside a column with no floor at that row or lower, where a
// fall meets nothing. For a floor cell in row 10, a neighbour whose lowest floor is row 9 makes a
// lip; one with floor in row 10 or 14 doesn't.
std::vector<Cell> find_lips(const Stage& s) {
    std::vector<Cell> lips;
    if (!readable(s)) return lips;
    const std::vector<int> low = lowest_floors(s);
    // A column with no floor has -1 and is open from every row. Columns outside the map are not
    // open, so the map's sides make no lips.
    auto open_from = [&](int c, int r) { return c >= 0 && c < s.width && low[size_t(c)] < r; };
    for (int r = 0; r < s.height; r++)
        for (int c = 0; c < s.width; c++)
            if (is_floor_tile(tile_at(s, c, r)) && (r == 0 || !is_floor_tile(tile_at(s, c, r - 1))) &&
                (open_from(c - 1, r) || open_from(c + 1, r)))
                lips.push_back({c, r});
    return lips;
}

std::vector<std::string> decor_rule(const Stage& s) {
    std::vector<std::string> out;
    if (!readable(s)) return out;
    for (int r = 0; r < s.height; r++)
        for (int c = 0; c < s.width; c++) {
            if (tile_at(s, c, r) != TILE_FIRST_DRAWN) continue;
            // Tested first, since the next branch reads row r + 1.
            if (r + 1 == s.height)
                out.push_back(at_cell(s, c, r, "decor (64) on the map's last row, with no floor under it"));
            else if (!is_floor_tile(tile_at(s, c, r + 1)))
                out.push_back(at_cell(s, c, r,
                                      "decor (64) over " + what_holds(tile_at(s, c, r + 1)) +
                                          "; decor stands directly on a floor tile (65..74)"));
        }
    return out;
}

std::vector<std::string> lip_rule(const Stage& s) {
    std::vector<std::string> out;
    const std::vector<Cell> lips = find_lips(s);
    // An unreadable stage also ends here, because find_lips returns nothing for it. Past this line
    // the grid can be indexed and lips[0] exists.
    if (lips.empty()) return out;
    std::vector<bool> on_lip(s.tiles.size(), false);
    // The first lip in reading order sets the code for the stage. If that one is the odd one out,
    // the other lips are the ones reported.
    const int code = tile_at(s, lips[0].col, lips[0].row);
    for (const Cell& lip : lips) {
        // Marked whatever the lip's tile is, so the search below finds only cells that are no lip
        // at all.
        on_lip[size_t(lip.col + lip.row * s.width)] = true;
        int gap = 0;
        if (shaft_gap(s, lip, &gap))
            out.push_back(at_cell(
                s, lip.col, lip.row,
                "under this lip its column is not wall down to the map's last row: " + cell_text(lip.col, gap) +
                    " is " + what_holds(tile_at(s, lip.col, gap)) + "; the side of a drop is a shaft wall (66..74)"));
        const int t = tile_at(s, lip.col, lip.row);
        if (t != code)
            out.push_back(at_cell(s, lip.col, lip.row,
                                  "this lip is tile " + std::to_string(t) + " and the stage's first lip, at " +
                                      cell_text(lips[0].col, lips[0].row) + ", tile " + std::to_string(code) +
                                      "; a stage's lips share one code"));
    }
    // The lip code elsewhere: reported once, at its first cell, with the count.
    int off = 0, first = -1;
    // off++ runs only for a matching cell off a lip, so it counts them all while first keeps the
    // earliest. Four such cells give one message with "and in 3 more cells".
    for (size_t i = 0; i < s.tiles.size(); i++)
        if (s.tiles[i] == code && !on_lip[i] && off++ == 0) first = int(i);
    if (off > 0)
        out.push_back(at_cell(s, first % s.width, first / s.width,
                              "tile " + std::to_string(code) + ", the stage's lip code, off a lip" +
                                  (off > 1 ? " (and in " + std::to_string(off - 1) + " more cells)" : "") +
                                  "; the lip look is for lips only"));
    return out;
}

// Measures columns only: a lip counts at any height, from the player's own column up to and
// including FIRST_MINUTE_COLUMNS to the right. Lips left of the start are ignored.
std::vector<std::string> first_minute_rule(const Stage& s) {
    std::vector<std::string> out;
    if (s.number != 1 || !readable(s)) return out;
    int start = -1;
    // Stops at the first player code in reading order. The remainder by the width turns the index
    // into a column.
    for (size_t i = 0; i < s.spawns.size() && start < 0; i++)
        if (s.spawns[i] == SPAWN_PLAYER) start = int(i % size_t(s.width));
    // Without a player code there is no column to measure from, so the rule reports nothing.
    if (start < 0) return out;
    for (const Cell& lip : find_lips(s))
        if (lip.col >= start && lip.col <= start + FIRST_MINUTE_COLUMNS)
            out.push_back(at_cell(s, lip.col, lip.row,
                                  "a lip of a deadly drop " + std::to_string(lip.col - start) +
                                      " columns right of the player's start; stage 1 has none in its first " +
                                      std::to_string(FIRST_MINUTE_COLUMNS) + " columns (a minute's run)"));
    return out;
}

// Messages come grouped by rule, in the order decor, lips, first minute, and by cell only within a
// rule.
std::vector<std::string> terrain_rules(const Stage& s) {
    std::vector<std::string> out = decor_rule(s);
    for (std::vector<std::string> more : {lip_rule(s), first_minute_rule(s)})
        out.insert(out.end(), more.begin(), more.end());
    return out;
}
