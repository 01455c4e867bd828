// Text images, key caps, name-entry marks and the gauges.
#include <cmath>
#include <cstring>

#include "tools/atlas/painters.h"
#include "tools/atlas/text.h"

namespace art {

namespace {

const char* SANS_BOLD = "DejaVuSans-Bold.ttf";
const char* SANS_BOLD_OBLIQUE = "DejaVuSans-BoldOblique.ttf";
const char* CONDENSED_BOLD = "DejaVuSansCondensed-Bold.ttf";

const Rgba EDGE = rgb(0x10081c);
const Rgba EDGE_WARM = rgb(0x2a0a08);

struct NamedStyle {
    const char* name;
    TextStyle style;
};

const NamedStyle STYLES[] = {
    {"hud", {SANS_BOLD, ramp(0xc8a040, 0xf0d870, 0xfff4c0, 0xffffff), EDGE, 1, false, true}},
    {"hud_dim", {SANS_BOLD, ramp(0x8890a8, 0xb0b8d0, 0xd8e0f0, 0xf4f8ff), EDGE, 1, false, true}},
    {"hud_boss", {SANS_BOLD, ramp(0xa01818, 0xe03828, 0xff8050, 0xffd0a0), EDGE_WARM, 1, false}},
    {"digit_small", {SANS_BOLD, ramp(0xc8a040, 0xf0d870, 0xfff4c0, 0xffffff), EDGE, 1, false}},
    {"digit_large", {SANS_BOLD, ramp(0xd07010, 0xf0b020, 0xffe060, 0xfffad0), EDGE, 1, false}},
    {"digit_huge", {SANS_BOLD, ramp(0xc04010, 0xf09018, 0xffd848, 0xfff8c8), EDGE, 2, true}},
    {"menu", {SANS_BOLD, ramp(0x4878c8, 0x80b8f0, 0xc8ecff, 0xffffff), EDGE, 1, true, false, true, 0.75}},
    {"banner", {SANS_BOLD_OBLIQUE, ramp(0xd03010, 0xf08018, 0xffd040, 0xfff8c0), EDGE_WARM, 3, true}},
    {"title", {SANS_BOLD, ramp(0xd09020, 0xf0c848, 0xfff0a0, 0xffffff), EDGE, 2, true, false, true}},
    {"label", {SANS_BOLD, ramp(0x4890c0, 0x88d0f0, 0xd0f4ff, 0xffffff), EDGE, 1, true, true, true}},
    {"choice", {SANS_BOLD, ramp(0x40a040, 0x78d060, 0xc8f4a0, 0xffffff), EDGE, 1, true, true, true}},
    {"glyph", {SANS_BOLD, ramp(0x6888d0, 0xa0c0f0, 0xe0ecff, 0xffffff), EDGE, 1, false}},
    {"glyph_end", {CONDENSED_BOLD, ramp(0xc06020, 0xf0a040, 0xffe090, 0xffffff), EDGE, 1, false}},
    {"plate", {CONDENSED_BOLD, ramp(0xc8a040, 0xf0d870, 0xfff4c0, 0xffffff), EDGE, 1, false, true}},
    {"caption", {SANS_BOLD_OBLIQUE, ramp(0xb06018, 0xe8a030, 0xffe080, 0xffffff), EDGE_WARM, 2, true}},
};

const TextStyle& style_named(const std::string& name) {
    for (const NamedStyle& s : STYLES)
        if (name == s.name) return s.style;
    return STYLES[0].style;
}

std::string join(const Args& a, size_t from) {
    std::string s;
    for (size_t i = from; i < a.size(); ++i) {
        if (i > from) s += ' ';
        s += a[i];
    }
    return s;
}

}   // namespace

// Menu words sit on a dark rounded plate, so they read over the bright world
// in the pause menu as well as on the title backdrop.
void menu_plate(Canvas& c) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            int dx = std::min(x, c.w - 1 - x), dy = std::min(y, c.h - 1 - y);
            if (dx + dy < 3) continue;   // cut corners
            bool rim = dx == 0 || dy == 0 || dx + dy == 3;
            c.set(x, y, rim ? rgb(0x7890d0, 220) : rgb(y < c.h / 2 ? 0x1c2450 : 0x141a3c, 190));
        }
}

void paint_text(Canvas& c, const std::string&, const Args& a) {
    if (a.size() < 2) return;
    if (a[0] == "menu") {   // inside the plate's rim
        menu_plate(c);
        paste(c, render_text(join(a, 1), c.w - 8, c.h, style_named(a[0])), 4, 0);
        return;
    }
    paste(c, render_text(join(a, 1), c.w, c.h, style_named(a[0])), 0, 0);
}

// "split <x> <style> LEFT|RIGHT": two texts side by side, the second starting
// at column x, so that the right part reads on its own.
void paint_split(Canvas& c, const std::string&, const Args& a) {
    if (a.size() < 3) return;
    int x = std::stoi(a[0]);
    std::string s = join(a, 2);
    size_t bar = s.find('|');
    std::string left = s.substr(0, bar), right = bar == std::string::npos ? "" : s.substr(bar + 1);
    const TextStyle& st = style_named(a[1]);
    paste(c, render_text(left, x, c.h, st), 0, 0);
    paste(c, render_text(right, c.w - x, c.h, st), x, 0);
}

void paint_logo(Canvas& c, const std::string&, const Args& a) {
    std::string text = join(a, 0);
    // Big letters with a thick two-tone rim and a shine band.
    Canvas m = render_mask(text, c.w - 14, c.h - 12, SANS_BOLD_OBLIQUE);
    Ramp body = ramp(0xb02810, 0xe86818, 0xffb830, 0xfff0a0);
    int top = c.h, bottom = 0;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.opaque(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Canvas t(c.w, c.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            if (!m.opaque(x, y)) continue;
            double v = bottom > top ? double(y - top) / (bottom - top) : 0;
            Rgba col = v < 0.18 ? body.c[3] : v < 0.45 ? body.c[2] : v < 0.72 ? body.c[1] : body.c[0];
            // a thin light seam across the middle
            if (std::abs(v - 0.47) < 0.035) col = rgb(0xfff8e0);
            t.set(x + 7, y + 6, col);
        }
    Canvas ring = t;
    outline_wide(ring, 2, rgb(0x3a1040));
    outline_wide(ring, 4, rgb(0xf0e8ff));
    outline_wide(ring, 6, EDGE);
    Canvas shadow(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (ring.opaque(x, y)) shadow.set(x + 2, y + 2, rgb(0x08040c, 200));
    paste(c, shadow, 0, 0);
    paste(c, ring, 0, 0);
}

void paint_keycap(Canvas& c, const std::string&, const Args& a) {
    std::string label = join(a, 0);
    Ramp cap = ramp(0x5a6078, 0x9aa0b8, 0xc8cce0, 0xeef0fa);
    int w = c.w, h = c.h;
    // base (the key's side), then the top face
    Canvas k(w, h);
    fill_rect(k, 2, 3, w - 2, h - 1, cap.c[0]);
    fill_rect(k, 1, 4, w - 1, h - 2, cap.c[0]);
    shade_rect(k, 3, 2, w - 3, h - 7, cap);
    fill_rect(k, 2, 3, 3, h - 8, cap.c[1]);
    fill_rect(k, w - 3, 3, w - 2, h - 8, cap.c[1]);
    outline(k, EDGE);
    paste(c, k, 0, 0);
    TextStyle st{SANS_BOLD, ramp(0x10142a, 0x202848, 0x283058, 0x303868), rgb(0xffffff, 0), 0, false};
    int pad = label.size() > 1 ? 8 : 7;
    Canvas t = render_text(label, w - 2 * pad, h - 14, st);
    paste(c, t, pad, 5);
}

void paint_glyph_backspace(Canvas& c, const std::string&, const Args&) {
    paste(c, render_text("\xE2\x86\x90", c.w, c.h, style_named("glyph")), 0, 0);   // U+2190 left arrow
}

void paint_glyph_blank(Canvas& c, const std::string&, const Args&) {
    // A faint slot: an underline with short ends, the mark of an empty cell.
    Rgba col = rgb(0xa0c0f0, 150);
    fill_rect(c, 3, c.h - 5, c.w - 3, c.h - 3, col);
    fill_rect(c, 3, c.h - 8, 5, c.h - 5, col);
    fill_rect(c, c.w - 5, c.h - 8, c.w - 3, c.h - 5, col);
}

void paint_entry_indicator(Canvas& c, const std::string&, const Args&) {
    // An upward caret at the bottom of the cell.
    Canvas k(c.w, c.h);
    double cx = c.w / 2.0;
    shade_polygon(k, {cx, double(c.h - 10), double(c.w - 3), double(c.h - 3), 3.0, double(c.h - 3)},
                  ramp(0xd07010, 0xf0b020, 0xffe060, 0xfffad0));
    outline(k, EDGE);
    paste(c, k, 0, 0);
}

void paint_gauge_fill(Canvas& c, const std::string&, const Args&) {
    // Red at the low end to green at the full end, shaded top to bottom.
    for (int x = 0; x < c.w; ++x) {
        double t = double(x) / (c.w - 1);
        Rgba base =
            t < 0.5 ? mix(rgb(0xe83020), rgb(0xf0d030), t * 2) : mix(rgb(0xf0d030), rgb(0x40d050), (t - 0.5) * 2);
        for (int y = 0; y < c.h; ++y) {
            double f = y < 5 ? 1.35 : y < 9 ? 1.15 : y < 16 ? 1.0 : y < 20 ? 0.8 : 0.62;
            Rgba col{uint8_t(std::min(255.0, base.r * f)), uint8_t(std::min(255.0, base.g * f)),
                     uint8_t(std::min(255.0, base.b * f)), 255};
            if (y == 6) col = mix(col, rgb(0xffffff), 0.5);
            c.set(x, y, col);
        }
    }
}

void paint_gauge_back(Canvas& c, const std::string&, const Args&) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            Rgba col = rgb(0x1c1830);
            if (y < 3 || y >= c.h - 3 || x < 3 || x >= c.w - 3)
                col = rgb(0x100c1c);
            else if (((x + y) / 3) % 2 == 0)
                col = rgb(0x262040);
            c.set(x, y, col);
        }
}

void paint_gauge_frame(Canvas& c, const std::string&, const Args&) {
    Ramp steel = ramp(0x5a5070, 0x9890b0, 0xd0c8e0, 0xffffff);
    Canvas k(c.w, c.h);
    // a rim of 3 pixels with an open middle
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            bool rim = y < 3 || y >= c.h - 3 || x < 3 || x >= c.w - 3;
            if (!rim) continue;
            Rgba col = steel.c[1];
            if (y == 0 || x == 0)
                col = steel.c[3];
            else if (y == 1 || x == 1)
                col = steel.c[2];
            else if (y == c.h - 1 || x == c.w - 1)
                col = EDGE;
            else if (y == c.h - 2 || x == c.w - 2)
                col = steel.c[0];
            k.set(x, y, col);
        }
    // tick marks every quarter
    for (int q = 1; q < 4; ++q) {
        int x = q * c.w / 4;
        fill_rect(k, x, 3, x + 1, 7, steel.c[0]);
        fill_rect(k, x, c.h - 7, x + 1, c.h - 3, steel.c[0]);
    }
    paste(c, k, 0, 0);
}

// Fills what the images under it left empty; "fill_hl" continues the gauge
// fill's colours, so the name-entry highlight read from it is one solid box.
void paint_underlay(Canvas& c, const std::string& id, const Args& a) {
    Canvas fill(101, 24);
    paint_gauge_fill(fill, id, a);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) c.set(x, y, fill.get(std::min(x, 100), 12));
}

}   // namespace art
