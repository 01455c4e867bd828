// Explosion frames and the flash ring.
#include <cmath>

#include "tools/atlas/painters.h"

namespace art {

void paint_explosion(Canvas& c, const std::string&, const Args& a) {
    // The frame has to be the first argument here, and std::stoi throws when that is not a number.
    int f = a.empty() ? 0 : std::stoi(a[0]);
    // Runs from 0 to 1 over frames 0 to 11.
    double p = f / 11.0;
    Rng rng(uint64_t(77));   // the same puffs in every frame, so they evolve
    const int N = 10;
    struct Puff {
        double ang, dist, size;
    };
    Puff puffs[N];
    for (Puff& q : puffs) {
        // The order of the three draws fixes the look of each puff. Swapping them, or adding one,
        // changes every frame.
        q.ang = rng.unit() * 6.28318;
        q.dist = 0.35 + 0.65 * rng.unit();
        q.size = 0.6 + 0.5 * rng.unit();
    }
    Ramp hot = ramp(0xc02808, 0xf07010, 0xffc830, 0xfffce0);
    Ramp warm = ramp(0x802010, 0xc05018, 0xf09030, 0xffd070);
    Ramp smoke = ramp(0x3a3444, 0x5c5668, 0x847e90, 0xaaa4b4);
    double cx = 48, cy = 50;
    Canvas k(96, 96);
    // The ball's radius is 12, 21 and 30 in the first three frames.
    if (f <= 2) {
        // the flash: one hot ball, growing
        double r = 12 + 9 * f;
        shade_ellipse(k, cx, cy, r, r, hot);
        fill_circle(k, cx - r * 0.25, cy - r * 0.25, r * 0.45, hot.c[3]);
        outline(k, rgb(0x5a1008));
    } else {
        // The puffs drift apart from about 14 in frame 3 to the full 36 from frame 9 on.
        double spread = 10 + 26 * std::min(1.0, (p - 0.18) * 1.6);
        // Full size up to frame 6, then 0.12 less per frame, down to 0.4 in frame 11.
        double grow = f < 7 ? 1.0 : 1.0 - (f - 6) * 0.12;
        for (int i = 0; i < N; ++i) {
            const Puff& q = puffs[i];
            double px = cx + std::cos(q.ang) * q.dist * spread;
            double py = cy + std::sin(q.ang) * q.dist * spread - (f - 3) * 1.6;
            double r = (9 + 7 * q.size) * grow * (f < 5 ? 0.8 + 0.1 * f : 1.0);
            if (r < 2) continue;
            // Frames 3 and 4 are all fire. In 5 to 7 every third puff has turned to smoke, and
            // from 8 on all have.
            const Ramp& rp = f < 5 ? hot : f < 8 ? (i % 3 == 0 ? smoke : warm) : smoke;
            shade_ellipse(k, px, py, r, r, rp);
        }
        if (f < 7) {   // the glowing heart fades out
            double r = 20 - 2.5 * (f - 3);
            shade_ellipse(k, cx, cy - (f - 3), r, r * 0.9, f < 5 ? hot : warm);
        }
        outline(k, f < 8 ? rgb(0x4a1008) : rgb(0x1c1824));
        if (f >= 3 && f <= 7) {   // sparks flying out
            // Restarting from one seed keeps each spark on its own line, 4.5 pixels further out
            // per frame.
            Rng s(uint64_t(91));
            for (int i = 0; i < 10; ++i) {
                double ang = s.unit() * 6.28318, d = 28 + (f - 3) * 4.5 + s.unit() * 6;
                int sx = int(cx + std::cos(ang) * d), sy = int(cy + std::sin(ang) * d);
                // The limit of 92 leaves room for the 3 pixels a spark covers.
                if (sx < 2 || sy < 2 || sx > 92 || sy > 92) continue;
                fill_rect(k, sx, sy, sx + 2, sy + 2, hot.c[3]);
                k.set(sx + 2, sy + 1, hot.c[2]);
            }
        }
    }
    // The last frames thin out.
    int alpha = f < 9 ? 255 : 255 - (f - 8) * 35;
    for (Rgba& px : k.px)
        if (px.a) px.a = uint8_t(px.a * alpha / 255);
    paste(c, k, 0, 0);
}

// Writes straight to the target, every pixel once, so it needs no canvas of its own.
void paint_flash_ring(Canvas& c, const std::string&, const Args&) {
    double cx = c.w / 2.0, cy = c.h / 2.0, R = c.w / 2.0 - 3;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The bands are symmetric about a circle 12 inside R, so the outermost ends at R, 3
            // pixels from the sides.
            double e = std::abs(d - (R - 12));   // distance from the ring's middle
            Rgba col{};
            if (e < 3)
                col = rgb(0xffffff);
            else if (e < 6)
                col = rgb(0xc8f4ff, 230);
            else if (e < 9)
                col = rgb(0x70c8ff, 170);
            else if (e < 12)
                col = rgb(0x4080f0, 90);
            else if (d < R - 12)
                col = rgb(0xc0e8ff, d < R - 40 ? 28 : 48);   // faint glow inside
            c.set(x, y, col);
        }
}

}   // namespace art
