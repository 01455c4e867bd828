/*
 * Measures walking distance backwards, from the goal and boss cells outward, so one flood fill per
 * stage serves every later query. build_distance fills the grid once; distance_at then only reads
 * it, blending the nearby cells into a value that changes pixel by pixel.
 */
#include "tools/search_stage_distance.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace search {

namespace {

bool is_solid(const Stage& s, int col, int row) {
    if (col < 0 || col >= s.width || row < 0) return true;
    // Below the map is open, unlike the sides and the top, which count as walls.
    if (row >= s.height) return false;
    return s.tiles[size_t(col + row * s.width)] > TILE_FIRST_DRAWN;
}

}   // namespace

DistanceField build_distance(const Stage& s) {
    DistanceField w;
    w.width = s.width;
    w.height = s.height;
    w.distance.assign(size_t(s.width) * size_t(s.height), -1);
    std::deque<int> queue;
    for (int i = 0; i < s.width * s.height; ++i) {
        const int code = s.spawns[size_t(i)];
        if (code == SPAWN_GOAL || is_boss_code(code)) {
            // All targets start at 0 together, so each cell gets the distance to its nearest one.
            w.distance[size_t(i)] = 0;
            queue.push_back(i);
        }
    }
    // A cell counts when it and the cell above it are open: the player is two cells tall.
    auto open = [&](int c, int r) { return !is_solid(s, c, r) && !is_solid(s, c, r - 1); };
    while (!queue.empty()) {
        const int i = queue.front();
        queue.pop_front();
        const int c = i % s.width, r = i / s.width;
        const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto& d : step) {
            const int nc = c + d[0], nr = r + d[1];
            if (nc < 0 || nc >= s.width || nr < 0 || nr >= s.height) continue;
            const size_t n = size_t(nc + nr * s.width);
            if (w.distance[n] >= 0 || !open(nc, nr)) continue;
            // Every step costs one 32-pixel cell, so the first visit is already the shortest and
            // no cell is revisited.
            w.distance[n] = w.distance[size_t(i)] + 32;
            queue.push_back(int(n));
        }
    }
    return w;
}

double distance_at(const DistanceField& w, int32_t px, int32_t py) {
    // Stays this large when no cell around the point is reachable.
    double best = 1e9;
    const int c0 = px >> 5, r0 = py >> 5;
    for (int r = r0 - 1; r <= r0 + 1; ++r)
        for (int c = c0 - 1; c <= c0 + 1; ++c) {
            if (c < 0 || c >= w.width || r < 0 || r >= w.height) continue;
            const int32_t d = w.distance[size_t(c + r * w.width)];
            if (d < 0) continue;
            const double dx = px - (c * 32 + 16), dy = py - (r * 32 + 16);
            // Example: at (40, 16), a target cell centred on (16, 16) gives 0 + 24, its right
            // neighbour 32 + 8; 24 wins.
            best = std::min(best, d + std::sqrt(dx * dx + dy * dy));
        }
    return best;
}

}   // namespace search
