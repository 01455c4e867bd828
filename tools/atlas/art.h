// Shared drawing kit of the atlas painter: small RGBA canvases, shaded shapes,
// dark outlines and a deterministic random source.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba rgb(uint32_t hex, uint8_t a = 255) {
    return Rgba{uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), a};
}

// Four shades of one hue, darkest first; the outline colour goes with it.
struct Ramp {
    Rgba c[4];
};
Ramp ramp(uint32_t dark, uint32_t mid, uint32_t light, uint32_t shine);
Rgba mix(Rgba a, Rgba b, double t);
Rgba darker(Rgba c, double f);

extern const Rgba OUTLINE;   // the one near-black outline of every sprite

struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgba> px;
    Canvas() = default;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_)) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgba get(int x, int y) const { return inside(x, y) ? px[size_t(y) * w + x] : Rgba{}; }
    void set(int x, int y, Rgba c) {
        if (inside(x, y)) px[size_t(y) * w + x] = c;
    }
    // Alpha-over blending of c onto the pixel.
    void blend(int x, int y, Rgba c);
    bool opaque(int x, int y) const { return get(x, y).a > 0; }
};

// Deterministic random source (xorshift), seeded from an image's id.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) { next(); }
    explicit Rng(const std::string& id);
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    double unit() { return double(next() >> 11) / double(1ull << 53); }
};

// Filled shapes in one colour.
void fill_rect(Canvas& c, int x0, int y0, int x1, int y1, Rgba col);   // x1, y1 exclusive
void fill_ellipse(Canvas& c, double cx, double cy, double rx, double ry, Rgba col);
void fill_circle(Canvas& c, double cx, double cy, double r, Rgba col);
void fill_polygon(Canvas& c, const std::vector<double>& xy, Rgba col);
void draw_line(Canvas& c, double x0, double y0, double x1, double y1, double thick, Rgba col);
void draw_ring(Canvas& c, double cx, double cy, double r0, double r1, Rgba col);

// Shaded shapes: the ramp index follows a light from the upper left.
void shade_ellipse(Canvas& c, double cx, double cy, double rx, double ry, const Ramp& r);
void shade_rect(Canvas& c, int x0, int y0, int x1, int y1, const Ramp& r);
void shade_limb(Canvas& c, double x0, double y0, double x1, double y1, double thick, const Ramp& r);
void shade_polygon(Canvas& c, const std::vector<double>& xy, const Ramp& r);

// Dark outline on every empty pixel that touches a filled one (4-neighbours),
// kept inside the canvas.
void outline(Canvas& c, Rgba col = OUTLINE);
// Dilate by n pixels (8-neighbours) in col, under the existing pixels.
void outline_wide(Canvas& c, int n, Rgba col);
// Mirror left-right / top-bottom.
Canvas flip_x(const Canvas& c);
Canvas flip_y(const Canvas& c);
// Paste src onto dst at (x, y) with alpha-over.
void paste(Canvas& dst, const Canvas& src, int x, int y);
// Nearest-neighbour scale of src into a w x h canvas.
Canvas scale_to(const Canvas& src, int w, int h);

}   // namespace art
