// The search's distance model: how far each cell of a stage is from its
// target (the goal, or the boss) for a body two cells tall.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/content_map.h"

namespace search {

struct DistanceField {
    int width = 0, height = 0;
    // Pixels from each cell to the target through cells the player's body fits;
    // -1 where unreachable.
    std::vector<int32_t> distance;
    int32_t at(int col, int row) const { return distance[size_t(col + row * width)]; }
};

DistanceField build_distance(const Stage& stage);

// The distance of a point in map pixels, from the cells around it: continuous,
// so that every pixel of progress counts.
double distance_at(const DistanceField& field, int32_t px, int32_t py);

}   // namespace search
