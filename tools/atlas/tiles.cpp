// The terrain tiles, codes 64..73. Each solid kind is a texture that wraps at
// the cell's size, so a mass of one kind reads as one surface: joints, facets,
// streaks and cracks run on across cell borders and nothing outlines a cell.
// Only the breakable block is drawn as a block of its own, since it is one;
// the grassy ledge is made to stand alone at the edge of a drop.
#include <cmath>
#include <tuple>

#include "tools/atlas/painters.h"

namespace art {

namespace {

constexpr int T = 32;   // the cell

int wrap(int v) { return ((v % T) + T) % T; }

uint32_t mix_hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x27d4eb2du + uint32_t(y) * 0x165667b1u + seed * 0x9e3779b9u;
    h = (h ^ (h >> 15)) * 0x85ebca6bu;
    h = (h ^ (h >> 13)) * 0xc2b2ae35u;
    return h ^ (h >> 16);
}

double unit_hash(int x, int y, uint32_t seed) { return double(mix_hash(x, y, seed) & 0xffff) / 65535.0; }

// Value noise on a lattice of `step` pixels that wraps at the cell.
double wrapped_noise(int x, int y, int step, uint32_t seed) {
    const int n = T / step;
    const double fx = double(wrap(x)) / step, fy = double(wrap(y)) / step;
    const int ix = int(fx), iy = int(fy);
    auto s = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = s(fx - ix), ty = s(fy - iy);
    auto v = [&](int i, int j) { return unit_hash(i % n, j % n, seed); };
    const double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
    const double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Rough noise in [0, 1]: three octaves down to 4 pixels.
double rough(int x, int y, uint32_t seed) {
    return 0.5 * wrapped_noise(x, y, 16, seed) + 0.3 * wrapped_noise(x, y, 8, seed + 1) +
           0.2 * wrapped_noise(x, y, 4, seed + 2);
}

// Cells of a jittered kx by ky grid of seeds that wraps: the nearest seed's
// id, and how far the pixel is from the border with the next nearest.
struct Facet {
    int id;
    double edge;
};

Facet wrapped_facet(int x, int y, int kx, int ky, uint32_t seed) {
    const double w = double(T) / kx, h = double(T) / ky;
    double d1 = 1e9, d2 = 1e9;
    int id = 0;
    for (int j = 0; j < ky; ++j)
        for (int i = 0; i < kx; ++i) {
            const double sx = (i + 0.2 + 0.6 * unit_hash(i, j, seed)) * w;
            const double sy = (j + 0.2 + 0.6 * unit_hash(i, j, seed + 7)) * h;
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    const double dx = x + 0.5 - (sx + ox * T), dy = y + 0.5 - (sy + oy * T);
                    const double d = std::sqrt(dx * dx + dy * dy);
                    if (d < d1) {
                        d2 = d1;
                        d1 = d;
                        id = i + j * kx;
                    } else if (d < d2) {
                        d2 = d;
                    }
                }
        }
    return {id, d2 - d1};
}

Rgba pick(const uint32_t* shades, int n, double t) {
    int i = int(t * n);
    return rgb(shades[i < 0 ? 0 : i >= n ? n - 1 : i]);
}

// Sinking ground: wet mud in slow wavy layers, glints of water, a bubble.
void tile_mud(Canvas& c) {
    const uint32_t shades[] = {0x4e301a, 0x5e3a20, 0x6e4628, 0x7e5432, 0x94663c};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const double layer = std::sin(6.2831853 * (y / 16.0 + 0.18 * std::sin(6.2831853 * x / 32.0)));
            double t = 0.45 + 0.22 * layer + 0.45 * (rough(x, y, 65) - 0.5);
            Rgba col = pick(shades, 5, t);
            if (wrapped_noise(x, y, 4, 650) > 0.86 && layer > 0.3) col = rgb(0xb48a5c);   // wet glint
            c.set(x, y, col);
        }
    for (auto [bx, by, r] : {std::tuple{22, 19, 2.6}}) {
        draw_ring(c, bx, by, r - 0.9, r + 0.3, rgb(0x3c2414));
        c.set(bx - 1, by - 1, rgb(0xe0c098));
        c.set(bx, by - int(r), rgb(0xc8a070));
    }
}

// Breakable: a block of its own, bevelled, split by a crack from corner to corner.
void tile_breakable(Canvas& c) {
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const double t = rough(x, y, 66);
            Rgba col = t < 0.4 ? rgb(0xb0702c) : t < 0.6 ? rgb(0xc4823a) : rgb(0xd49448);
            if (x < 2 || y < 2) col = rgb(0xf0c078);
            if (x > 29 || y > 29) col = rgb(0x7a4418);
            if (x == 0 || y == 0 || x == 31 || y == 31) col = rgb(0x3a1e0a);
            c.set(x, y, col);
        }
    const Rgba crack = rgb(0x2a1406), lit = rgb(0xf4c888);
    const double pts[][2] = {{3, 5}, {10, 11}, {14, 10}, {17, 17}, {23, 20}, {28, 28}};
    for (int i = 0; i + 1 < 6; ++i) {
        draw_line(c, pts[i][0] + 0.8, pts[i][1] + 0.8, pts[i + 1][0] + 0.8, pts[i + 1][1] + 0.8, 1.0, lit);
        draw_line(c, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], 1.5, crack);
    }
    draw_line(c, 14, 10, 20, 4, 1.2, crack);
    draw_line(c, 17, 17, 9, 24, 1.2, crack);
    draw_line(c, 23, 20, 28, 13, 1.0, crack);
}

// Ice: pale and glossy, long diagonal sheens that run on from cell to cell.
void tile_ice(Canvas& c) {
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const double t = rough(x, y, 67);
            Rgba col = t < 0.38 ? rgb(0x78b8e8) : t < 0.55 ? rgb(0x90cef4) : t < 0.7 ? rgb(0xa8dcf8) : rgb(0xc0e8fc);
            const int d = wrap(x + y);
            if (d >= 4 && d < 7) col = mix(col, rgb(0xffffff), 0.75);
            if (d == 8 || d == 20) col = mix(col, rgb(0xffffff), 0.45);
            const Facet f = wrapped_facet(x, y, 2, 2, 670);
            if (f.edge < 0.7 && wrapped_noise(x, y, 8, 671) > 0.62) col = rgb(0x5c98d0);   // hairline cracks
            if (mix_hash(x, y, 672) % 97 == 0) col = rgb(0xffffff);                        // frost glitter
            c.set(x, y, col);
        }
}

// Steel: tread plate, raised lozenges in rows, laid in courses with one seam.
void tile_steel(Canvas& c) {
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            Rgba col = wrapped_noise(x, y, 8, 68) < 0.5 ? rgb(0x4c5a7a) : rgb(0x546282);
            const int cx = x % 8, cy = y % 8;
            const bool tilt = ((x / 8) + (y / 8)) % 2 == 0;
            const int a = tilt ? cx - cy : cx + cy - 7;
            if (std::abs(a) <= 1 && cx > 0 && cx < 7 && cy > 0 && cy < 7)
                col = (tilt ? a < 0 : a > 0) || cy < 3 ? rgb(0xa8bce0) : rgb(0x2e3852);
            if (y == 31) col = rgb(0x262e44);
            if (y == 0) col = rgb(0x98a8cc);
            if (y == 1 || y == 30) col = rgb(0x3e4a66);
            c.set(x, y, col);
        }
    for (int rx : {4, 20}) {
        fill_circle(c, rx + 0.5, 3.5, 1.6, rgb(0x8496bc));
        c.set(rx, 3, rgb(0xe0e8f8));
        c.set(rx + 1, 4, rgb(0x262e44));
    }
}

// Grey stone: rough-cut blocks, wider than high, laid without courses; the
// joints wander across cell borders, each block lit from the upper left.
void tile_stone(Canvas& c) {
    const uint32_t tints[] = {0x9a9488, 0xa8a294, 0xb2ac9e, 0x908a80, 0xa09a8c, 0xb8b2a4};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const Facet f = wrapped_facet(x, y, 2, 3, 69);
            const int up = wrapped_facet(x - 1, y - 1, 2, 3, 69).id, down = wrapped_facet(x + 1, y + 1, 2, 3, 69).id;
            const double t = rough(x, y, 690);
            Rgba col = rgb(tints[unsigned(f.id * 5 + 1) % 6]);
            if (t > 0.7) col = mix(col, rgb(0xd0cabc), 0.4);
            if (t < 0.3) col = mix(col, rgb(0x746e64), 0.4);
            if (up != f.id) col = mix(col, rgb(0xe6e0d2), 0.6);
            if (down != f.id) col = rgb(0x6e685e);
            if (f.edge < 1.0) col = rgb(0x4a4640);
            c.set(x, y, col);
        }
}

// Red brick: running bond, 16 by 8, mortar off the cell grid, every brick its own shade.
void tile_brick(Canvas& c) {
    const uint32_t shades[] = {0xa84030, 0xb84a38, 0x98382a, 0xc0543e, 0xac4434};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const int by = wrap(y - 3), row = by / 8, in_y = by % 8;
            const int bx = wrap(x - 5 - (row % 2) * 8), col_i = bx / 16, in_x = bx % 16;
            Rgba col = rgb(shades[mix_hash(col_i, row, 70) % 5]);
            const double t = rough(x, y, 70);
            if (t > 0.72) col = mix(col, rgb(0xe07860), 0.2);
            if (t < 0.26) col = mix(col, rgb(0x6a2418), 0.2);
            if (in_y == 1) col = mix(col, rgb(0xf09878), 0.45);
            if (in_y == 6) col = mix(col, rgb(0x50180c), 0.35);
            if (in_y == 7 || in_x == 15) col = t > 0.5 ? rgb(0x8a7c72) : rgb(0x786a60);
            c.set(x, y, col);
        }
}

// The grassy ledge: the edge of a drop. A flat sod top that meets the floor
// beside it, grass hanging over both sides, and an earth face beneath that
// darkens into the shadow of its own overhang.
void tile_ledge(Canvas& c) {
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const double t = rough(x, y, 71);
            Rgba col = t < 0.4 ? rgb(0x5a3a22) : t < 0.62 ? rgb(0x6c4628) : rgb(0x7c5432);
            if (mix_hash(x / 3, y / 3, 710) % 23 == 0) col = rgb(0x9a8470);   // pebbles
            const int under = 25 + int(mix_hash(x / 2, 0, 714) % 4);          // the ragged underside
            if (y >= under) col = mix(col, rgb(0x1e120a), 0.5 + 0.08 * (y - under));
            c.set(x, y, col);
        }
    const Rgba root = rgb(0x2e1c10);
    draw_line(c, 11, 8, 12, 19, 1.0, root);
    draw_line(c, 12, 19, 10, 24, 1.0, root);
    draw_line(c, 20, 8, 21, 16, 1.0, root);
    draw_line(c, 21, 16, 24, 22, 1.0, root);
    for (int x = 0; x < T; ++x) {
        const int sod = 6 + int(mix_hash(x, 0, 711) % 2);
        for (int y = 0; y < sod; ++y)
            c.set(x, y, y < 2 ? rgb(0xa8e878) : y < 4 ? rgb(0x6cc450) : y < sod - 1 ? rgb(0x48a040) : rgb(0x2c6c30));
        // Blades over the sides, longest at the very edge.
        const int side = std::min(x, T - 1 - x);
        if (side > 5 || mix_hash(x, 1, 712) % 3 == 0) continue;
        const int len = 4 + int(mix_hash(x, 2, 713) % 5) + (5 - side) * 2;
        for (int y = sod; y < sod + len && y < T; ++y) c.set(x, y, y < sod + len - 2 ? rgb(0x48a040) : rgb(0x2c6c30));
    }
}

// Blue crystal: a mass of facets, each lit by its own slant, edges catching the light.
void tile_crystal(Canvas& c) {
    const uint32_t shades[] = {0x22296a, 0x2e3a8e, 0x3c4eb0, 0x5068cc, 0x6a88e4};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const Facet f = wrapped_facet(x, y, 3, 3, 72);
            const double slant = unit_hash(f.id, 0, 720);
            // Light from the upper left across each facet.
            const double across = (wrap(x) + wrap(y)) / 64.0 - 0.5;
            Rgba col = pick(shades, 5, slant * 0.9 + 0.1 - across * (slant - 0.4));
            if (f.edge < 1.0)
                col = rgb(0x161c4c);
            else if (f.edge < 2.0 && slant > 0.5)
                col = rgb(0xa8c4ff);
            if (mix_hash(x, y, 721) % 257 == 0) col = rgb(0xf0f8ff);   // glints
            c.set(x, y, col);
        }
}

// Dark basalt: rough rock split by a few cracks that run from cell to cell.
void tile_basalt(Canvas& c) {
    const uint32_t shades[] = {0x2a2434, 0x332c40, 0x3c344a, 0x463e56, 0x524964};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const double t = rough(x, y, 73);
            Rgba col = pick(shades, 5, (t - 0.2) * 1.6);
            const Facet f = wrapped_facet(x, y, 2, 2, 730);
            const bool crack = wrapped_noise(x, y, 16, 731) > 0.5;
            if (f.edge < 1.0 && crack)
                col = rgb(0x1c1824);
            else if (f.edge < 2.0 && crack)
                col = mix(col, rgb(0x665c7c), 0.35);
            if (mix_hash(x, y, 732) % 41 == 0) col = mix(col, rgb(0x6c6284), 0.5);   // glassy grains
            c.set(x, y, col);
        }
}

// Decor: tufts of grass and two flowers standing on the cell's bottom line.
void tile_decor(Canvas& c) {
    Canvas k(T, T);
    Ramp leaf = ramp(0x2c6c34, 0x48a048, 0x78c858, 0xb0e880);
    for (int i = 0; i < 7; ++i) {
        double x = 3 + i * 4.3;
        shade_limb(k, x, 31, x + (i % 2 ? 2 : -2), 31 - 8 - (i * 5 % 7), 2.2, leaf);
    }
    fill_circle(k, 9, 17, 2.6, rgb(0xffe040));
    k.set(9, 17, rgb(0xd06020));
    fill_circle(k, 23, 15, 2.6, rgb(0xff7090));
    k.set(23, 15, rgb(0xfff0a0));
    outline(k, rgb(0x143018));
    paste(c, k, 0, 0);
}

using TileFn = void (*)(Canvas&);
// Codes 64..73 in order.
constexpr TileFn kTiles[] = {tile_decor, tile_mud,   tile_breakable, tile_ice,     tile_steel,
                             tile_stone, tile_brick, tile_ledge,     tile_crystal, tile_basalt};

}   // namespace

// "tile <code>": the image of a terrain code, 64..73 (73 for any other).
void paint_tile(Canvas& c, const std::string&, const Args& a) {
    const int code = a.empty() ? 73 : std::stoi(a[0]);
    const int i = code >= 64 && code <= 73 ? code - 64 : 9;
    kTiles[i](c);
}

}   // namespace art
