// Background panels, the floors and the ending's border tiles.
#include <cmath>

#include "tools/atlas/painters.h"

namespace art {

namespace {

// Mixes a position and a seed into a number that depends on nothing else, so a texture built from
// it comes out the same on each run. The arithmetic is unsigned, so it wraps instead of
// overflowing.
uint32_t hash2(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Vertical sky in bands of a few colours (pixel-art banding, no smooth blend).
void sky(Canvas& c, int y0, int y1, const std::vector<uint32_t>& bands) {
    // The list must hold at least one colour, since the index below is clamped to n - 1.
    int n = int(bands.size());
    for (int y = y0; y < y1; ++y) {
        double t = double(y - y0) / std::max(1, y1 - y0);
        // With 300 rows and 7 bands a band is about 43 rows high. Row 40 gives t * n = 0.93, so i
        // is 0 and the remainder passes 0.85: odd pixels of rows 37 to 42 already take band 1.
        int i = std::min(n - 1, int(t * n));
        // a dithered seam between bands
        double within = t * n - i;
        for (int x = 0; x < c.w; ++x) {
            int k = i;
            if (within > 0.85 && i + 1 < n && ((x + y) & 1)) k = i + 1;
            c.set(x, y, rgb(bands[size_t(k)]));
        }
    }
}

// A ridge line: everything below height(x) gets the ramp, lit on its top edge.
template <class F>
void ridge(Canvas& c, F height, const Ramp& r, int bottom) {
    for (int x = 0; x < c.w; ++x) {
        // This stays unclamped because shading depth is measured from it. A crest above the canvas
        // then keeps its lit rows out of view instead of sliding them down to row 0.
        int top = int(height(double(x)));
        for (int y = std::max(0, top); y < bottom && y < c.h; ++y) {
            // Body colour; the tests below replace it by depth: two rows of highlight, three of
            // the lighter shade, and past 40 rows a regular one-in-eleven speckle.
            Rgba col = r.c[1];
            if (y - top < 2)
                col = r.c[3];
            else if (y - top < 5)
                col = r.c[2];
            else if ((y - top) > 40 && ((x * 7 + y * 3) % 11 == 0))
                col = r.c[0];
            c.set(x, y, col);
        }
    }
}

void cloud(Canvas& c, double cx, double cy, double s, Rgba light, Rgba shade) {
    Canvas k(c.w, c.h);
    fill_ellipse(k, cx, cy, 34 * s, 12 * s, shade);
    fill_ellipse(k, cx - 18 * s, cy - 5 * s, 16 * s, 11 * s, light);
    fill_ellipse(k, cx + 6 * s, cy - 10 * s, 20 * s, 14 * s, light);
    fill_ellipse(k, cx + 26 * s, cy - 2 * s, 14 * s, 9 * s, light);
    // Drawn after the light puffs so that it covers their lower parts and gives the cloud a flat,
    // shaded underside.
    fill_ellipse(k, cx, cy + 4 * s, 32 * s, 6 * s, shade);
    paste(c, k, 0, 0);
}

void stars(Canvas& c, int y1, uint32_t seed, int count) {
    Rng r{uint64_t(seed)};
    for (int i = 0; i < count; ++i) {
        // The order of draws (x, y, kind) fixes the star field for a seed; an extra draw in this
        // loop would move the stars that follow.
        int x = r.below(c.w), y = r.below(y1);
        int kind = r.below(10);
        Rgba col = rgb(kind < 6 ? 0xc8d0ff : kind < 9 ? 0xffffff : 0xfff0a0);
        c.set(x, y, col);
        if (kind == 9) {
            c.set(x - 1, y, darker(col, 0.7));
            c.set(x + 1, y, darker(col, 0.7));
            c.set(x, y - 1, darker(col, 0.7));
            c.set(x, y + 1, darker(col, 0.7));
        }
    }
}

// Paints from back to front. The final field pass recognises the near hills by their exact
// colours, so it has to run after them and after the trees.
void panel_side(Canvas& c) {
    sky(c, 0, 300, {0x2850a8, 0x3868c0, 0x4880d0, 0x5c98dc, 0x78b0e4, 0x98c8ec, 0xb8dcf0});
    // sun
    fill_circle(c, 500, 70, 30, rgb(0xfff4c0));
    fill_circle(c, 500, 70, 24, rgb(0xffffff));
    cloud(c, 300, 48, 1.3, rgb(0xffffff), rgb(0xc8d8f0));
    cloud(c, 200, 150, 0.9, rgb(0xffffff), rgb(0xc8d8f0));
    cloud(c, 580, 160, 1.0, rgb(0xf4f8ff), rgb(0xc0d0ec));
    // far mountains with snow caps
    ridge(
        c,
        [](double x) {
            // Stays between y 78 and 232. Subtracting the absolute sine leaves a sharp upward
            // crease wherever that sine crosses zero, which gives pointed peaks among the smooth
            // waves.
            return 170 + 40 * std::sin(x * 0.011) + 22 * std::sin(x * 0.031 + 1.3) -
                   30 * std::abs(std::sin(x * 0.006 + 0.4));
        },
        ramp(0x4c5890, 0x6070a8, 0x8898c8, 0xe8f0ff), 480);
    // a castle on the ridge
    {
        Ramp stone = ramp(0x384070, 0x4a5488, 0x6470a0, 0x8898c0);
        shade_rect(c, 408, 150, 470, 230, stone);
        for (int tx : {400, 432, 464}) {
            // Towers go over the wall already drawn; the outer two, at 400 and 464, straddle its
            // ends at 408 and 470.
            shade_rect(c, tx, 128, tx + 16, 232, stone);
            fill_polygon(c, {double(tx - 3), 128.0, double(tx + 19), 128.0, double(tx + 8), 104.0}, rgb(0xa03048));
            fill_rect(c, tx + 6, 150, tx + 10, 158, rgb(0xf8e890));
        }
        for (int x = 408; x < 470; x += 8) fill_rect(c, x, 146, x + 4, 150, stone.c[1]);
        // The near hills rise to about y 220 at these columns and are painted later, so they hide
        // the foot of the gate.
        fill_rect(c, 434, 196, 444, 232, rgb(0x1c2040));
    }
    // near hills
    ridge(
        c, [](double x) { return 236 + 16 * std::sin(x * 0.02 + 2) + 9 * std::sin(x * 0.05); },
        ramp(0x2c7040, 0x3c8c48, 0x58ac58, 0x9cd870), 480);
    // trees along the hills
    Rng r{uint64_t(5)};
    for (int i = 0; i < 22; ++i) {
        double x = 12 + i * 29 + r.below(12);
        // Repeats the near hills' height formula, raised by 2. Change both together, or the trunks
        // will float above the hill or sink into it.
        double top = 236 + 16 * std::sin(x * 0.02 + 2) + 9 * std::sin(x * 0.05) - 2;
        // Each tree gets its own canvas so that the outline follows trunk and crown together and
        // not the scenery behind them.
        Canvas t(c.w, c.h);
        fill_rect(t, int(x) - 2, int(top) - 8, int(x) + 2, int(top) + 4, rgb(0x5a3820));
        shade_ellipse(t, x, top - 16, 9, 12, ramp(0x1c5030, 0x2c6c38, 0x4c9448, 0x80c060));
        outline(t, rgb(0x10281c));
        paste(c, t, 0, 0);
    }
    // fields below: bands that widen toward the viewer, with hedges between
    for (int y = 280; y < 480; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (c.get(x, y).a == 0) continue;
            Rgba cur = c.get(x, y);
            // Only the hill ramp's body (0x3c8c48) and speckle (0x2c7040) pass, matched on red and
            // green. A change to that ramp must be repeated here, or the fields vanish. The crown
            // colour 0x2c6c38 differs from the speckle in green, so it is kept.
            if (!(cur.g == 0x8c && cur.r == 0x3c) && !(cur.g == 0x70 && cur.r == 0x2c)) continue;   // keep trees
            // Depth by perspective: 25 at row 280, about 7 at the bottom. Depths 20 to 24 fill
            // some 17 rows, while 8 to 12 fill over 80. Starting at row 280 keeps the divisor well
            // above zero.
            double z = 2000.0 / (y - 200);
            int band = int(z / 4);
            Rgba col = band % 3 == 0 ? rgb(0x3c8c48) : band % 3 == 1 ? rgb(0x48a050) : rgb(0x6a9c40);
            // The lowest unit of depth in each band, its near edge, becomes the hedge; for depths
            // 8 to 9 that is rows 423 to 450.
            if (int(z) % 4 == 0) col = rgb(0x2c6c38);
            c.set(x, y, col);
        }
}

void panel_forward(Canvas& c) {
    sky(c, 0, 250, {0x1c1040, 0x2c1858, 0x482068, 0x702870, 0xa03870, 0xd05860, 0xf08858, 0xffb860});
    stars(c, 110, 11, 120);
    // the sun sinking at the vanishing point
    for (int y = 150; y < 250; ++y)
        for (int x = 240; x < 400; ++x) {
            double d = std::hypot(x + 0.5 - 320, y + 0.5 - 236);
            // Cuts slits into the lower sun by leaving the sky untouched in alternate groups of
            // four rows. The slits thicken downward: two rows at 208, three at 224, all four at
            // 232.
            if (d < 64 && !(y > 200 && (y / 4) % 2 == 0 && y % 4 < (y - 196) / 12 + 1))
                c.set(x, y, d < 56 ? rgb(y < 200 ? 0xfff0a0 : 0xffc870) : rgb(0xffe090));
        }
    // mesas on the horizon, dark against the glow
    ridge(
        c,
        [](double x) {
            // The low default between x 230 and 420 leaves an opening for the sun. The integer
            // divisions below add flat steps, such as a drop of 10 pixels for columns 46 to 91.
            double h = 228;
            if (x < 230)
                h = 182 + 10 * std::sin(x * 0.05) + ((int(x) / 46) % 2 ? 10 : 0);
            else if (x > 420)
                h = 190 + 8 * std::sin(x * 0.07) + ((int(x) / 38) % 2 ? 0 : 14);
            return h;
        },
        ramp(0x2a1438, 0x3c1c48, 0x5a2858, 0xa04868), 480);
    // the plain in front: furrows rushing to the vanishing point
    for (int y = 237; y < 480; ++y)
        for (int x = 0; x < c.w; ++x) {
            Rgba cur = c.get(x, y);
            // The ridge was filled down to the bottom, so the plain repaints it. Mesa colours,
            // told by their red value, survive only in rows 237 to 239, where they meet the
            // horizon.
            bool mesa = cur.a && (cur.r == 0x3c || cur.r == 0x5a || cur.r == 0xa0 || cur.r == 0x2a) && y < 240;
            if (mesa) continue;
            double z = 3000.0 / (y - 232);
            // Horizontal offset per row below the vanishing point at (320, 232). It is constant
            // along any line through that point, so a test on it draws a converging stripe.
            double lane = (x - 320.0) / (y - 232.0);
            Rgba col = int(z / 12) % 2 ? rgb(0x5a2848) : rgb(0x4c2244);
            // Marks the lanes at multiples of 0.5. Adding 100.25 keeps fmod's input positive, as
            // lane reaches -64 at row 237, and puts lane 0 at the middle of the period. The
            // tolerance grows toward the horizon so that far lines do not vanish.
            if (std::abs(std::fmod(lane + 100.25, 0.5) - 0.25) < 0.02 * (1 + 8.0 / (y - 232))) col = rgb(0x783a5c);
            if (std::abs(lane) < 0.12) col = int(z / 12) % 2 ? rgb(0x8a4a60) : rgb(0x7a4058);
            c.set(x, y, col);
        }
}

void panel_front(Canvas& c) {
    // deep night blue with a soft diagonal weave and a faint orbit emblem
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            double v = std::hypot(x - 320.0, (y - 240.0) * 1.3) / 420.0;
            // The corners lie beyond distance 1, so the blend is capped there.
            Rgba col = mix(rgb(0x2a2660), rgb(0x0c0a20), std::min(1.0, v));
            if (((x + y) / 8) % 2 == 0) col = mix(col, rgb(0x383478), 0.18);
            // The 1024 keeps x - y from going negative, where integer division rounds toward zero
            // and would make one stripe double width. As a multiple of 16 it leaves the pattern's
            // phase alone.
            if (((x - y + 1024) / 8) % 2 == 0) col = mix(col, rgb(0x000000), 0.10);
            c.set(x, y, col);
        }
    stars(c, 480, 29, 160);
    for (int i = 0; i < 3; ++i) {
        double rx = 250 - i * 40, ry = 70 + i * 20;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                double ang = i * 1.05;
                double dx = x - 320.0, dy = y - 250.0;
                double u = dx * std::cos(ang) + dy * std::sin(ang), w = -dx * std::sin(ang) + dy * std::cos(ang);
                // Equals 1 on the ellipse in its rotated axes. The fixed tolerance below makes the
                // line thicker at the long ends: about 3.75 pixels each way at radius 250, about 1
                // at radius 70.
                double e = (u * u) / (rx * rx) + (w * w) / (ry * ry);
                // Blends with what is already there, so stars show through and crossings of two
                // orbits come out brighter.
                if (std::abs(e - 1) < 0.03) c.set(x, y, mix(c.get(x, y), rgb(0x8078d0), 0.35));
            }
    }
    fill_circle(c, 320, 250, 26, mix(rgb(0x2a2660), rgb(0x8078d0), 0.35));
    fill_circle(c, 312, 242, 10, mix(rgb(0x2a2660), rgb(0xc0b8ff), 0.35));
}

void panel_ending(Canvas& c) {
    sky(c, 0, 260, {0x4060c0, 0x5878d0, 0x7890e0, 0xa0a8e8, 0xd0b8e0, 0xf8c8c0, 0xffd8a8, 0xffe8b0});
    // rising sun behind the hill with rays
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < c.w; ++x) {
            double dx = x - 320.0, dy = y - 250.0;
            double ang = std::atan2(dy, dx);
            // Above the centre the angle is negative, and adding 7 keeps fmod positive. A ray
            // fills 0.09 of every 0.26 radians, roughly a third of the sky.
            if (dy < 0 && std::fmod(ang + 7.0, 0.26) < 0.09) c.set(x, y, mix(c.get(x, y), rgb(0xfff4d0), 0.35));
        }
    fill_circle(c, 320, 246, 70, rgb(0xffe8a0));
    fill_circle(c, 320, 246, 60, rgb(0xfff8d8));
    cloud(c, 120, 100, 1.2, rgb(0xfff4f8), rgb(0xf0c8d8));
    cloud(c, 530, 80, 1.0, rgb(0xfff4f8), rgb(0xf0c8d8));
    ridge(
        c, [](double x) { return 232 + 20 * std::sin(x * 0.018) + 8 * std::sin(x * 0.05 + 1); },
        ramp(0x50609c, 0x6878b0, 0x8898c8, 0xc0c8e8), 480);
    // meadows in front of the mountains, then trees at the sides
    ridge(
        c, [](double x) { return 300 + 14 * std::sin(x * 0.013 + 0.5) + 6 * std::sin(x * 0.041); },
        ramp(0x2a6c3c, 0x3c8848, 0x58a458, 0x90d078), 480);
    for (int i = 0; i < 9; ++i) {
        // Five trees at x 20 to 188 and four at 450 to 594 leave the middle free for the hill.
        double x = i < 5 ? 20 + i * 42 : 450 + (i - 5) * 48;
        // Must match the meadow's height formula above, which the trunks stand on.
        double top = 300 + 14 * std::sin(x * 0.013 + 0.5) + 6 * std::sin(x * 0.041);
        Canvas t(c.w, c.h);
        fill_rect(t, int(x) - 3, int(top) - 14, int(x) + 3, int(top) + 6, rgb(0x5a3820));
        shade_ellipse(t, x, top - 30, 16, 22, ramp(0x1c5030, 0x2c6c38, 0x4c9448, 0x80c060));
        outline(t, rgb(0x10281c));
        paste(c, t, 0, 0);
    }
    // the hill the two stand on: flat top at y 256 around the middle
    ridge(
        c,
        [](double x) {
            double d = std::abs(x - 320);
            // Beyond the flat part the slope steepens as a parabola: 130 pixels from the middle
            // gives 256 + 3600 / 60 = 316.
            return d < 70 ? 256.0 : 256.0 + (d - 70) * (d - 70) / 60.0;
        },
        ramp(0x2c7c3c, 0x40a048, 0x68c058, 0xa8e880), 480);
    // flowers on the hill
    Rng r{uint64_t(41)};
    for (int i = 0; i < 140; ++i) {
        int x = r.below(640), y = 270 + r.below(210);
        double d = std::abs(x - 320.0);
        // Same curve as the hill, capped at 310. Without the cap no flower could grow at the far
        // sides, where the hill has dropped below the canvas; with it they stand on the meadow
        // from y 316 down.
        double top = std::min(d < 70 ? 256.0 : 256.0 + (d - 70) * (d - 70) / 60.0, 310.0);
        if (y < top + 6) continue;
        uint32_t cols[] = {0xffffff, 0xffe040, 0xff7090, 0xa0c0ff};
        Rgba col = rgb(cols[r.below(4)]);
        c.set(x, y, col);
        c.set(x - 1, y, col);
        c.set(x + 1, y, col);
        c.set(x, y - 1, col);
        c.set(x, y + 1, rgb(0xffe860));
    }
}

}   // namespace

void paint_panel(Canvas& c, const std::string&, const Args& a) {
    // No argument means panel 0, and a number other than 0, 1 or 2 selects the ending. Text that
    // is not a number makes stoi throw.
    int n = a.empty() ? 0 : std::stoi(a[0]);
    if (n == 0)
        panel_side(c);
    else if (n == 1)
        panel_forward(c);
    else if (n == 2)
        panel_front(c);
    else
        panel_ending(c);
    for (Rgba& p : c.px) p.a = 255;   // panels are opaque
}

// "floor_stage <left> <top>": the canvas's atlas origin, so the pattern keeps
// its phase to atlas (0, 1024) where the game's windows start.
void paint_floor_stage(Canvas& c, const std::string&, const Args& a) {
    int ox = a.size() > 0 ? std::stoi(a[0]) : 0, oy = a.size() > 1 ? std::stoi(a[1]) : 1024;
    // One 32-pixel cell repeated, so every window of it slides seamlessly.
    Canvas cell(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool light = ((x / 16) + (y / 16)) % 2 == 0;
            Rgba col = light ? rgb(0xc8b490) : rgb(0xb09c7c);
            // Out of 100 hash values, 8 lighten the pixel and 6 darken it. The joints are tested
            // afterwards, so grain never breaks them.
            uint32_t h = hash2(x, y, 7) % 100;
            if (h < 8)
                col = light ? rgb(0xd8c8a4) : rgb(0xc0ac8a);
            else if (h < 14)
                col = light ? rgb(0xb8a480) : rgb(0x9c8a6c);
            // The joint lies only on the first row and column of each 16-pixel tile; the neighbour
            // supplies the opposite side, so repeated cells show no doubled line.
            if (x % 16 == 0 || y % 16 == 0)
                col = rgb(0x7c6c58);
            else if (x % 16 == 1 || y % 16 == 1)
                col = mix(col, rgb(0xf0e4c8), 0.45);
            cell.set(x, y, col);
        }
    // The double modulo keeps the index in 0 to 31 for origins above or left of the reference: oy
    // 1000 at y 0 gives -24, then 8.
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            c.set(x, y, cell.get(((x + ox) % 32 + 32) % 32, ((y + oy - 1024) % 32 + 32) % 32));
}

void paint_floor_select(Canvas& c, const std::string&, const Args&) {
    double cx = c.w / 2.0, cy = c.h / 2.0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // Distance as a share of half the width, so the disc stays round and scales with the
            // canvas.
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / (c.w / 2.0);
            double ang = std::atan2(y + 0.5 - cy, x + 0.5 - cx);
            Rgba col = ((x / 24 + y / 24) % 2) ? rgb(0x241c40) : rgb(0x2c2450);   // ground
            if (d < 0.96) {
                col = rgb(0x6a6490);
                // Cuts the disc into 16 sectors of 22.5 degrees; odd ones are darker. The tests
                // that follow overwrite in turn, so the rims, gold rings and hub must come after
                // the sectors.
                int seg = int(std::floor((ang + 3.14159) / (3.14159 / 8)));
                if (seg % 2) col = rgb(0x5c5680);
                if (d > 0.86) col = rgb(0x8a82b0);
                if (d > 0.92) col = rgb(0xb0a8d8);
                if (std::abs(d - 0.55) < 0.02 || std::abs(d - 0.30) < 0.02) col = rgb(0xf0d070);
                if (d < 0.12) col = rgb(0xf0d070);
                if (d < 0.08) col = rgb(0xfff0b0);
            } else if (d < 0.99) {
                col = rgb(0x140c28);
            }
            c.set(x, y, col);
        }
}

void paint_ending_tile(Canvas& c, const std::string&, const Args& a) {
    int i = a.empty() ? 0 : std::stoi(a[0]);
    const Ramp rings[4] = {ramp(0x9c6010, 0xd8a030, 0xf8d870, 0xfffae0), ramp(0x9c2040, 0xd84868, 0xf890a8, 0xffe0e8),
                           ramp(0x2040a0, 0x4870d0, 0x88b0f0, 0xe0f0ff), ramp(0x206830, 0x40a048, 0x88d070, 0xe0ffd0)};
    // Indices from 4 up wrap round, so 6 uses the third ramp. The index must not be negative.
    const Ramp& r = rings[i % 4];
    Canvas k(c.w, c.h);
    double cx = c.w / 2.0, cy = c.h / 2.0;
    // a wreath: a ring of petals around a medallion with a star
    for (int p = 0; p < 14; ++p) {
        double ang = p * 6.28318 / 14;
        // Neighbouring centres are about 20.5 pixels apart and a petal is 22 wide, so the ring
        // closes. It reaches 57 pixels from the centre, before the outline.
        shade_ellipse(k, cx + std::cos(ang) * 46, cy + std::sin(ang) * 46, 11, 11, r);
    }
    shade_ellipse(k, cx, cy, 36, 36, ramp(0x5a4020, 0x8a6030, 0xb88848, 0xe0b870));
    shade_ellipse(k, cx, cy, 31, 31, r);
    std::vector<double> star;
    for (int p = 0; p < 10; ++p) {
        // Starts straight up, since y grows downward, and steps 36 degrees, alternating radius 25
        // for tips and 11 for notches.
        double ang = -1.5708 + p * 3.14159 / 5, rad = p % 2 ? 11 : 25;
        star.push_back(cx + std::cos(ang) * rad);
        star.push_back(cy + std::sin(ang) * rad);
    }
    shade_polygon(k, star, ramp(0xc09020, 0xf0d040, 0xfff4a0, 0xffffff));
    outline(k, OUTLINE);
    paste(c, k, 0, 0);
}

void paint_fill_black(Canvas& c, const std::string&, const Args&) {
    for (Rgba& p : c.px) p = Rgba{0, 0, 0, 255};
}

}   // namespace art
