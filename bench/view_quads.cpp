/*
 * Turns the screen quads of a drawn frame into lines of whole numbers, and such lines back into
 * draws. view_from_draws checks and gathers the corners, write_view and read_view carry them
 * through a text file, and view_draws rebuilds a fan from every four. The functions share no state
 * but the ViewQuads handed between them. Its corners stand in groups of four at their
 * point-filtered places, so the half pixel is taken off on the way in and put back for bilinear
 * drawing.
 */
#include "bench/view_quads.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr float ATLAS_SIDE = 2048.0f;   // the game's texel coordinates are over this

// Below 1e6 a float still holds whole numbers exactly, so the casts to long in write_view lose
// nothing.
bool whole(float f) { return std::isfinite(f) && std::fabs(f) < 1e6f && f == std::floor(f); }

}   // namespace

bool view_from_draws(const std::string& name, const std::vector<HeadlessDraw>& draws, ViewQuads* view,
                     std::string* why) {
    view->name = name;
    view->corners.clear();
    for (const HeadlessDraw& d : draws) {
        // Draws of other vertex formats are passed over, not refused, so a frame that has them
        // still gives a view.
        if (d.fvf != RENDER_FVF_SCREEN) continue;
        if (d.type != RENDER_PT_TRIANGLEFAN || d.primitive_count != 2 || d.screen.size() != 4) {
            *why = "a screen draw that is not a quad";
            return false;
        }
        // Bilinear filtering draws half a pixel back; both filters come from the point positions.
        const float shift = whole(d.screen[0].x) ? 0.0f : 0.5f;
        // The first corner decides for all four: x = 99.5 is not whole, so 0.5 is added to every
        // corner.
        for (HeadlessScreenVertex v : d.screen) {
            v.x += shift;
            v.y += shift;
            // Depth, rhw and separate corner colours have no place in the file, so a quad must
            // have the values read_view fills in.
            if (v.z != 0.0f || v.rhw != 1.0f || v.diffuse != d.screen[0].diffuse || !whole(v.x) || !whole(v.y) ||
                !whole(v.u * ATLAS_SIDE) || !whole(v.v * ATLAS_SIDE)) {
                *why = "a quad off whole pixels or texels";
                return false;
            }
            view->corners.push_back(v);
        }
    }
    return true;
}

bool write_view(const std::string& path, const ViewQuads& view) {
    std::ofstream out(path);
    out << "# The 2D quads the game drew, one a line: colour, then x y u v of the four corners\n"
        << "# (screen pixels as drawn with point filtering, atlas texels).\n"
        << "view " << view.name << "\n";
    for (size_t i = 0; i + 4 <= view.corners.size(); i += 4) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "%08x", view.corners[i].diffuse);
        out << "q " << colour;
        for (size_t k = i; k < i + 4; ++k) {
            const HeadlessScreenVertex& v = view.corners[k];
            out << ' ' << static_cast<long>(v.x) << ' ' << static_cast<long>(v.y) << ' '
                << static_cast<long>(v.u * ATLAS_SIDE) << ' ' << static_cast<long>(v.v * ATLAS_SIDE);
        }
        out << '\n';
    }
    return static_cast<bool>(out);
}

bool read_view(const std::string& path, ViewQuads* view, std::string* why) {
    std::ifstream in(path);
    if (!in) {
        *why = path + ": cannot read";
        return false;
    }
    view->corners.clear();
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("view ", 0) == 0) {
            view->name = line.substr(5);
            continue;
        }
        std::istringstream words(line);
        std::string tag, colour;
        words >> tag >> colour;
        HeadlessScreenVertex corners[4];
        // Exactly eight lower-case hex digits, so the std::stoul below cannot throw.
        bool ok = tag == "q" && colour.size() == 8 && colour.find_first_not_of("0123456789abcdef") == std::string::npos;
        for (HeadlessScreenVertex& v : corners) {
            long x = 0, y = 0, u = 0, t = 0;
            ok = ok && static_cast<bool>(words >> x >> y >> u >> t) && std::labs(x) < 100000 && std::labs(y) < 100000 &&
                 std::labs(u) < 100000 && std::labs(t) < 100000;
            // Dividing by 2048 is exact in binary: texel 297 becomes 0.14501953125, and
            // multiplying gives 297 again.
            v = {static_cast<float>(x),
                 static_cast<float>(y),
                 0.0f,
                 1.0f,
                 ok ? static_cast<uint32_t>(std::stoul(colour, nullptr, 16)) : 0u,
                 static_cast<float>(static_cast<double>(u) / ATLAS_SIDE),
                 static_cast<float>(static_cast<double>(t) / ATLAS_SIDE)};
        }
        // A word after the sixteenth number spoils the line too.
        std::string extra;
        if (!ok || (words >> extra)) {
            *why = path + ":" + std::to_string(number) + ": not a quad line";
            return false;
        }
        view->corners.insert(view->corners.end(), corners, corners + 4);
    }
    return true;
}

std::vector<HeadlessDraw> view_draws(const ViewQuads& view, bool bilinear) {
    std::vector<HeadlessDraw> out;
    for (size_t i = 0; i + 4 <= view.corners.size(); i += 4) {
        HeadlessDraw d{RENDER_PT_TRIANGLEFAN, 2, RENDER_FVF_SCREEN, sizeof(HeadlessScreenVertex), {}, {}};
        d.screen.assign(view.corners.begin() + static_cast<long>(i), view.corners.begin() + static_cast<long>(i) + 4);
        if (bilinear)
            for (HeadlessScreenVertex& v : d.screen) {
                // The reverse of the shift in view_from_draws: 100 goes out as 99.5.
                v.x -= 0.5f;
                v.y -= 0.5f;
            }
        out.push_back(std::move(d));
    }
    return out;
}
