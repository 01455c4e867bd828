// The 2D quads of one view of a recorded play, as the game drew them, kept in
// a small text file so that the drawing benchmark sees the same work while the
// stages and their recordings change. The game places its quads on whole
// pixels and whole atlas texels (moved half a pixel back for bilinear
// filtering), so each quad is one line of whole numbers after the view's name:
//   view NAME
//   q COLOUR  X Y U V  X Y U V  X Y U V  X Y U V
// COLOUR in hex, the four corners in fan order, screen pixels and atlas texels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/headless_render.h"

struct ViewQuads {
    std::string name;                            // e.g. "0-8 frame 1388"
    std::vector<HeadlessScreenVertex> corners;   // four per quad, as drawn with point filtering
};

// The draws of a frame as a view; false (and why) when one of them is not such a quad.
bool view_from_draws(const std::string& name, const std::vector<HeadlessDraw>& draws, ViewQuads* view,
                     std::string* why);
bool write_view(const std::string& path, const ViewQuads& view);
bool read_view(const std::string& path, ViewQuads* view, std::string* why);
// The quads as the game sends them with the given filter (bilinear: half a pixel back).
std::vector<HeadlessDraw> view_draws(const ViewQuads& view, bool bilinear);
