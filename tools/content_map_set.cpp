// The rules over the twenty stages together: every map kind placed for each
// character, and no view-sized window of tiles shared by two stages.
#include <algorithm>
#include <cstring>

#include "tools/content_map_cells.h"

namespace {

// Windows with fewer drawn tiles are open sky with a ledge or two, which
// stages share without being copies of each other.
constexpr int WINDOW_MIN_DRAWN = VIEW_COLS * VIEW_ROWS / 10;

// One window position: the hash of its tiles, the stage's index in the list given to
// repeated_windows, and the window's top-left cell.
struct Window {
    uint64_t hash;
    uint32_t stage, col, row;
};

// Settles what equal hashes only suggest, by comparing the tiles themselves. Both corners must
// leave a full view inside their maps, which holds for the ones collect_windows emits. The length
// is in bytes, so it counts cells only while a tile is one byte.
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
    // A map smaller than the view holds no window and would make wc zero or negative. A tile count
    // that doesn't match the size would send the indexing below out of range.
    if (w < VIEW_COLS || h < VIEW_ROWS || s.tiles.size() != size_t(w) * size_t(h)) return;
    // The hashes wrap modulo 2^64, which unsigned arithmetic defines, so taking a term out again
    // cancels it exactly.
    const uint64_t B1 = 1000003, B2 = 0x9e3779b97f4a7c15ull;
    uint64_t p1 = 1, p2 = 1;
    // p1 becomes B1 to the power VIEW_COLS and p2 becomes B2 to the power VIEW_ROWS: the weight a
    // term has gained by the time it leaves the window.
    for (int i = 0; i < VIEW_COLS; i++) p1 *= B1;
    for (int i = 0; i < VIEW_ROWS; i++) p2 *= B2;
    int wc = w - VIEW_COLS + 1;
    std::vector<uint64_t> row_hash(size_t(wc) * size_t(h));
    // run_right: equal codes from a cell rightward; run_down likewise.
    std::vector<int> run_right(size_t(w) * size_t(h)), run_down(size_t(w) * size_t(h));
    // Goes from the bottom right, since each cell extends the runs of its right and lower
    // neighbours. A row 5 5 7 gives run_right 2 1 1.
    for (int r = h - 1; r >= 0; r--)
        for (int c = w - 1; c >= 0; c--) {
            size_t i = size_t(c + r * w);
            run_right[i] = c + 1 < w && s.tiles[i] == s.tiles[i + 1] ? run_right[i + 1] + 1 : 1;
            run_down[i] = r + 1 < h && s.tiles[i] == s.tiles[i + size_t(w)] ? run_down[i + size_t(w)] + 1 : 1;
        }
    // drawn[c + r * (w + 1)]: drawn tiles above and left of (c, r).
    std::vector<int> drawn(size_t(w + 1) * size_t(h + 1), 0);
    // Each entry is the sum to its left plus the sum above, less the part both contain, plus this
    // cell. Row 0 and column 0 stay zero, so windows at the map's edge need no special case.
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++)
            drawn[size_t(c + 1 + (r + 1) * (w + 1))] =
                drawn[size_t(c + (r + 1) * (w + 1))] + drawn[size_t(c + 1 + r * (w + 1))] -
                drawn[size_t(c + r * (w + 1))] + (s.tiles[size_t(c + r * w)] >= TILE_FIRST_DRAWN);
    for (int r = 0; r < h; r++) {
        uint64_t v = 0;
        for (int c = 0; c < w; c++) {
            // The + 1 gives code 0 a weight too, and the subtraction must take out the same code +
            // 1. At c = 21 the code of column 0 has been multiplied by B1 21 times, which is p1.
            v = v * B1 + s.tiles[size_t(c + r * w)] + 1;
            if (c >= VIEW_COLS) v -= p1 * (uint64_t(s.tiles[size_t(c - VIEW_COLS + r * w)]) + 1);
            // The first full row window ends at c = 20 and is stored for start column 0.
            if (c >= VIEW_COLS - 1) row_hash[size_t(c - VIEW_COLS + 1) + size_t(r) * size_t(wc)] = v;
        }
    }
    for (int c = 0; c < wc; c++) {
        uint64_t v = 0;
        int flat_rows = 0;   // rows of the window that are one code
        for (int r = 0; r < h; r++) {
            v = v * B2 + row_hash[size_t(c) + size_t(r) * size_t(wc)];
            // A run of at least VIEW_COLS from the window's left column means that the whole row
            // is one code. The count slides with the hash: the row that enters is added here, the
            // one that leaves is taken off below.
            flat_rows += run_right[size_t(c + r * w)] >= VIEW_COLS;
            if (r >= VIEW_ROWS) {
                v -= p2 * row_hash[size_t(c) + size_t(r - VIEW_ROWS) * size_t(wc)];
                flat_rows -= run_right[size_t(c + (r - VIEW_ROWS) * w)] >= VIEW_COLS;
            }
            if (r < VIEW_ROWS - 1) continue;
            int top = r - VIEW_ROWS + 1;
            // Every row is a single code, as with plain sky over plain ground. Such bands look
            // alike in any stage, so they don't count as a copy.
            if (flat_rows == VIEW_ROWS) continue;
            auto at = [&](int cc, int rr) { return drawn[size_t(cc + rr * (w + 1))]; };
            // The drawn tiles in the window, from four corner sums. With a 21 by 16 view the least
            // is 336 / 10 = 33, so 32 drawn tiles drop the window and 33 keep it.
            int n = at(c + VIEW_COLS, top + VIEW_ROWS) - at(c, top + VIEW_ROWS) - at(c + VIEW_COLS, top) + at(c, top);
            if (n < WINDOW_MIN_DRAWN) continue;
            // The same exemption for upright bands, where each column is one code from top to
            // bottom.
            bool flat_columns = true;
            for (int k = 0; k < VIEW_COLS && flat_columns; k++)
                flat_columns = run_down[size_t(c + k + top * w)] >= VIEW_ROWS;
            if (flat_columns) continue;
            out->push_back({v, index, uint32_t(c), uint32_t(top)});
        }
    }
}

}   // namespace

// Sorting brings equal hashes together, so only windows within one group are compared instead of
// all against all. Repeats inside a single stage are not reported, because a group keeps one
// window per stage.
std::vector<std::string> repeated_windows(const std::vector<Stage>& stages) {
    std::vector<Window> all;
    for (size_t i = 0; i < stages.size(); i++) collect_windows(stages[i], uint32_t(i), &all);
    // The order after the hash matters: stages must lie together for the firsts list to take one
    // each, and row before column makes that one the first in reading order.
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
                // Stages rise within firsts, so p is always from the earlier stage and q from the
                // later one. The message is then placed in the later stage.
                const Window &p = firsts[x], &q = firsts[y];
                if (!same_window(stages[p.stage], int(p.col), int(p.row), stages[q.stage], int(q.col), int(q.row)))
                    continue;
                found.push_back({p.stage, q.stage, p.col, p.row, q.col, q.row});
            }
        i = j;
    }
    // Puts the hits of one pair side by side with the later stage's first window in front, so the
    // loop below can keep the first and skip the rest.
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
        // One message per pair, however many windows they share. A view common to stages 0, 1 and
        // 2 still gives three: 0 with 1, 0 with 2 and 1 with 2.
        if (seen[f.a][f.b]) continue;
        seen[f.a][f.b] = true;
        out.push_back(at_cell(stages[f.b], int(f.bc), int(f.br),
                              "the 21 x 16 window of tiles from here repeats " + stages[f.a].name + " at cell (" +
                                  std::to_string(f.ac) + ", " + std::to_string(f.ar) +
                                  "); each stage is its own place"));
    }
    return out;
}

// Slots are grouped by position, ten to a character, so slot 13 counts for character 1. A last
// group with fewer than ten is still held to the full list of kinds.
std::vector<std::string> validate_stage_set(const std::vector<Stage>& slots) {
    std::vector<std::string> out;
    for (int character = 0; character * 10 < int(slots.size()); character++) {
        // Starts afresh for each character, so a kind placed for one doesn't count for another.
        // The codes index it directly, hence the extra element and the bound check before each
        // write.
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
