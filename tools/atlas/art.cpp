/*
 * Rasterises simple shapes into small RGBA canvases, as a flat colour or as ramp shades picked for
 * a light from the upper left; curved and polygonal shapes test each pixel's centre, at +0.5.
 * Shapes overwrite through Canvas::set, which drops coordinates outside the canvas, while paste
 * mixes with what is there through Canvas::blend. Outlines work from the alpha already drawn, so
 * they must follow the shapes they surround.
 */
#include "tools/atlas/art.h"

#include <algorithm>
#include <cmath>

namespace art {

const Rgba OUTLINE = rgb(0x140c1c);

Ramp ramp(uint32_t dark, uint32_t mid, uint32_t light, uint32_t shine) {
    return Ramp{{rgb(dark), rgb(mid), rgb(light), rgb(shine)}};
}

// t runs from 0 (all a) to 1 (all b), alpha included: 200 and 100 at t = 0.25 give 175.
Rgba mix(Rgba a, Rgba b, double t) {
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba darker(Rgba c, double f) { return Rgba{uint8_t(c.r * f), uint8_t(c.g * f), uint8_t(c.b * f), c.a}; }

// Hashes the id byte by byte, so equal ids give equal sequences. Changing a constant or the extra
// next() changes every image drawn from such a seed.
Rng::Rng(const std::string& id) : s(1469598103934665603ull) {
    for (unsigned char ch : id) s = (s ^ ch) * 1099511628211ull;
    // Zero is a fixed point of the xorshift steps: every later draw would be zero.
    if (s == 0) s = 1;
    next();
}

void Canvas::blend(int x, int y, Rgba c) {
    if (!inside(x, y) || c.a == 0) return;
    Rgba& d = px[size_t(y) * w + x];
    // An opaque source or an empty target needs no mixing; the copy keeps the source's own alpha.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    double sa = c.a / 255.0, da = d.a / 255.0;
    // Colours are stored unmultiplied, so the weighted sum is divided by the resulting alpha. That
    // is never zero here, since a source alpha of 0 has already returned.
    double oa = sa + da * (1 - sa);
    auto ch = [&](uint8_t s, uint8_t dd) { return uint8_t(std::lround((s * sa + dd * da * (1 - sa)) / oa)); };
    d = Rgba{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(std::lround(oa * 255))};
}

void fill_rect(Canvas& c, int x0, int y0, int x1, int y1, Rgba col) {
    for (int y = std::max(0, y0); y < std::min(c.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(c.w, x1); ++x) c.set(x, y, col);
}

static bool in_ellipse(double x, double y, double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return false;
    double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

void fill_ellipse(Canvas& c, double cx, double cy, double rx, double ry, Rgba col) {
    for (int y = int(std::floor(cy - ry)) - 1; y <= int(std::ceil(cy + ry)) + 1; ++y)
        for (int x = int(std::floor(cx - rx)) - 1; x <= int(std::ceil(cx + rx)) + 1; ++x)
            if (in_ellipse(x + 0.5, y + 0.5, cx, cy, rx, ry)) c.set(x, y, col);
}

void fill_circle(Canvas& c, double cx, double cy, double r, Rgba col) { fill_ellipse(c, cx, cy, r, r, col); }

// Even-odd test on flat x, y pairs, with the last point joined to the first. Areas covered twice
// by a self-crossing outline count as outside.
static bool in_polygon(const std::vector<double>& p, double x, double y) {
    bool in = false;
    size_t n = p.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        double xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        // The strict comparison on one side only counts a vertex shared by two edges once, and
        // skips horizontal edges, so yj - yi is never zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

void fill_polygon(Canvas& c, const std::vector<double>& xy, Rgba col) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (in_polygon(xy, x + 0.5, y + 0.5)) c.set(x, y, col);
}

// Distance to the nearest point of the segment; t_out receives that point's position, 0 at the
// start and 1 at the end. A zero-length segment is treated as a point.
static double seg_dist(double px, double py, double x0, double y0, double x1, double y1, double* t_out = nullptr) {
    double dx = x1 - x0, dy = y1 - y0;
    double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    if (t_out) *t_out = t;
    double qx = x0 + t * dx - px, qy = y0 + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// Ends are round because the distance is taken to the clamped segment. The limit is inclusive: a
// horizontal line of thickness 1 at y = 5.5 fills row 5, but at y = 5 it fills rows 4 and 5, both
// 0.5 away.
void draw_line(Canvas& c, double x0, double y0, double x1, double y1, double thick, Rgba col) {
    double r = thick / 2;
    int xa = int(std::floor(std::min(x0, x1) - r)) - 1, xb = int(std::ceil(std::max(x0, x1) + r)) + 1;
    int ya = int(std::floor(std::min(y0, y1) - r)) - 1, yb = int(std::ceil(std::max(y0, y1) + r)) + 1;
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x)
            if (seg_dist(x + 0.5, y + 0.5, x0, y0, x1, y1) <= r) c.set(x, y, col);
}

void draw_ring(Canvas& c, double cx, double cy, double r0, double r1, Rgba col) {
    for (int y = int(cy - r1) - 1; y <= int(cy + r1) + 1; ++y)
        for (int x = int(cx - r1) - 1; x <= int(cx + r1) + 1; ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d >= r0 && d <= r1) c.set(x, y, col);
        }
}

// Takes a surface normal's x and y on a unit sphere and returns a ramp index. The centre (0, 0)
// gives d = 0.67 and so index 2; index 3 needs a normal close to the light.
static int shade_index(double nx, double ny) {
    // Light from the upper left and a little toward the viewer.
    double nz2 = 1 - nx * nx - ny * ny;
    double nz = nz2 > 0 ? std::sqrt(nz2) : 0;
    double d = -0.48 * nx - 0.56 * ny + 0.67 * nz;
    if (d > 0.86) return 3;
    if (d > 0.50) return 2;
    if (d > 0.12) return 1;
    return 0;
}

void shade_ellipse(Canvas& c, double cx, double cy, double rx, double ry, const Ramp& r) {
    for (int y = int(std::floor(cy - ry)) - 1; y <= int(std::ceil(cy + ry)) + 1; ++y)
        for (int x = int(std::floor(cx - rx)) - 1; x <= int(std::ceil(cx + rx)) + 1; ++x) {
            double px = x + 0.5, py = y + 0.5;
            if (!in_ellipse(px, py, cx, cy, rx, ry)) continue;
            c.set(x, y, r.c[shade_index((px - cx) / rx, (py - cy) / ry)]);
        }
}

// Shades by edges: left or top is light, right or bottom dark, and a pixel with both stays mid. In
// a 3 by 3 block the rows become 3 2 1, 2 1 0, 1 0 0. The canvas border counts as an edge.
static void shade_mask(Canvas& c, const std::vector<uint8_t>& m, const Ramp& r) {
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < c.w && y < c.h && m[size_t(y) * c.w + x]; };
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (!in(x, y)) continue;
            Rgba col = r.c[1];
            bool lit = !in(x - 1, y) || !in(x, y - 1);
            bool dark = !in(x + 1, y) || !in(x, y + 1);
            if (lit && !dark) col = r.c[2];
            if (dark && !lit) col = r.c[0];
            // Comes last so that an upper-left corner gets the shine even when it is also a dark
            // edge, as on a single pixel.
            if (!in(x - 1, y) && !in(x, y - 1)) col = r.c[3];
            c.set(x, y, col);
        }
}

// The rectangle is clipped before shading, so a side cut off by the canvas is still shaded as an
// edge.
void shade_rect(Canvas& c, int x0, int y0, int x1, int y1, const Ramp& r) {
    std::vector<uint8_t> m(size_t(c.w) * c.h);
    for (int y = std::max(0, y0); y < std::min(c.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(c.w, x1); ++x) m[size_t(y) * c.w + x] = 1;
    shade_mask(c, m, r);
}

void shade_polygon(Canvas& c, const std::vector<double>& xy, const Ramp& r) {
    std::vector<uint8_t> m(size_t(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (in_polygon(xy, x + 0.5, y + 0.5)) m[size_t(y) * c.w + x] = 1;
    shade_mask(c, m, r);
}

void shade_limb(Canvas& c, double x0, double y0, double x1, double y1, double thick, const Ramp& r) {
    double rad = thick / 2;
    double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // A zero-length limb has no direction, so a horizontal normal is used and the dot is shaded
    // from left to right.
    double nx = len > 0 ? -dy / len : 1, ny = len > 0 ? dx / len : 0;   // across the limb
    int xa = int(std::floor(std::min(x0, x1) - rad)) - 1, xb = int(std::ceil(std::max(x0, x1) + rad)) + 1;
    int ya = int(std::floor(std::min(y0, y1) - rad)) - 1, yb = int(std::ceil(std::max(y0, y1) + rad)) + 1;
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            double px = x + 0.5, py = y + 0.5, t;
            double d = seg_dist(px, py, x0, y0, x1, y1, &t);
            if (d > rad) continue;
            double qx = px - (x0 + t * dx), qy = py - (y0 + t * dy);
            // The lower bound on the divisor avoids dividing by zero when thick is 0.
            double s = (qx * nx + qy * ny) / std::max(rad, 0.5);   // -1..1 across
            // Swapping the end points flips both the normal and s, so the product, and with it the
            // lit side, stays the same.
            double ex = nx * s, ey = ny * s;
            // The 0.9 keeps some of the viewer-facing light at the rim, and the cap at 2 keeps the
            // shine colour off limbs.
            c.set(x, y, r.c[std::min(2, shade_index(ex * 0.9, ey * 0.9))]);
        }
}

// Pixels are collected first and painted afterwards; painting during the scan would make new
// outline pixels count as filled and spread the outline right and down.
void outline(Canvas& c, Rgba col) {
    std::vector<uint8_t> add(size_t(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (!c.opaque(x, y) &&
                (c.opaque(x - 1, y) || c.opaque(x + 1, y) || c.opaque(x, y - 1) || c.opaque(x, y + 1)))
                add[size_t(y) * c.w + x] = 1;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (add[size_t(y) * c.w + x]) c.set(x, y, col);
}

void outline_wide(Canvas& c, int n, Rgba col) {
    std::vector<uint8_t> add(size_t(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (c.opaque(x, y)) continue;
            bool near = false;
            // The n * n + n limit rounds the reach: n = 1 includes diagonals, while n = 2 takes
            // (2, 1) but not (2, 2). Only neighbours with alpha above 100 count, so faint pixels
            // grow no border.
            for (int dy = -n; dy <= n && !near; ++dy)
                for (int dx = -n; dx <= n && !near; ++dx)
                    if (dx * dx + dy * dy <= n * n + n && c.get(x + dx, y + dy).a > 100) near = true;
            if (near) add[size_t(y) * c.w + x] = 1;
        }
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (add[size_t(y) * c.w + x]) c.set(x, y, col);
}

Canvas flip_x(const Canvas& c) {
    Canvas o(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) o.set(c.w - 1 - x, y, c.get(x, y));
    return o;
}

Canvas flip_y(const Canvas& c) {
    Canvas o(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) o.set(x, c.h - 1 - y, c.get(x, y));
    return o;
}

void paste(Canvas& dst, const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) dst.blend(x + i, y + j, src.get(i, j));
}

// Multiplying before dividing keeps the integer mapping in range: from 16 to 32 wide, x = 31 reads
// column 15.
Canvas scale_to(const Canvas& src, int w, int h) {
    Canvas o(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) o.set(x, y, src.get(x * src.w / w, y * src.h / h));
    return o;
}

}   // namespace art
