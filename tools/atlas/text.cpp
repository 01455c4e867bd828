/*
 * Turns a UTF-8 string into a one-bit ink mask with FreeType and paints that mask into a Canvas.
 * Both render functions call fit, which has fit_with rasterise the text at one size after another
 * until the mask fits. The library handle, font directory and opened faces are shared globals, so
 * text_init has to run before any rendering and text_done after the last. A font that cannot be
 * opened gives an empty mask and sets the flag behind text_failed.
 */
#include "tools/atlas/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace art {

namespace {

FT_Library g_ft = nullptr;
std::string g_dir;
std::map<std::string, FT_Face> g_faces;
bool g_failed = false;

FT_Face face_for(const char* file) {
    auto it = g_faces.find(file);
    if (it != g_faces.end()) return it->second;
    FT_Face f = nullptr;
    std::string path = g_dir + "/" + file;
    if (FT_New_Face(g_ft, path.c_str(), 0, &f) != 0) {
        std::fprintf(stderr, "orvel-paint-atlas: cannot open font %s\n", path.c_str());
        g_failed = true;
        g_faces[file] = nullptr;   // reported once
        return nullptr;
    }
    g_faces[file] = f;
    return f;
}

// The lead byte tells how many continuation bytes follow, and each of those adds six bits: E2 86
// 90 starts as 2, becomes 0x86, then 0x2190.
std::vector<uint32_t> decode_utf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        uint32_t cp = c;
        int n = 0;
        if (c >= 0xF0) {
            cp = c & 0x07;
            n = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            n = 2;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            n = 1;
        }
        ++i;
        for (int k = 0; k < n && i < s.size(); ++k, ++i) cp = (cp << 6) | (s[i] & 0x3F);
        out.push_back(cp);
    }
    return out;
}

struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> m;
};

// Renders the string at a pixel size and horizontal scale into a tight ink box.
Mask raster(FT_Face face, const std::vector<uint32_t>& cps, int size, double xscale) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    // 16.16 fixed point: only the x axis is scaled, so a squeeze of 0.8 (52429) narrows letters
    // and advances but keeps their height.
    FT_Matrix mat{FT_Fixed(std::lround(xscale * 65536)), 0, 0, 0x10000};
    FT_Set_Transform(face, &mat, nullptr);
    struct Ink {
        int x, y;
        FT_Bitmap bm;
        std::vector<uint8_t> rows;
    };
    std::vector<Ink> inks;
    long pen = 0;
    int minx = 1 << 30, miny = 1 << 30, maxx = -(1 << 30), maxy = -(1 << 30);
    for (uint32_t cp : cps) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        Ink ink;
        ink.x = int(pen >> 6) + g->bitmap_left;
        ink.y = -g->bitmap_top;
        ink.bm = g->bitmap;
        int bw = int(g->bitmap.width), bh = int(g->bitmap.rows);
        // The glyph slot is reused by the next load, so the pixels are copied out here; later code
        // takes only the sizes from ink.bm.
        ink.rows.assign(size_t(bw) * bh, 0);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const unsigned char* row = g->bitmap.buffer + y * g->bitmap.pitch;
                // Mono bitmaps pack eight pixels per byte, leftmost in the highest bit: x = 10 is
                // byte 1, shifted by 5.
                ink.rows[size_t(y) * bw + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            }
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (ink.rows[size_t(y) * bw + x]) {
                    minx = std::min(minx, ink.x + x);
                    maxx = std::max(maxx, ink.x + x);
                    miny = std::min(miny, ink.y + y);
                    maxy = std::max(maxy, ink.y + y);
                }
        pen += g->advance.x;
        inks.push_back(std::move(ink));
    }
    FT_Set_Transform(face, nullptr, nullptr);
    Mask out;
    // Without ink, as for a lone space, the bounds keep their starting values and the mask stays 0
    // x 0.
    if (maxx < minx) return out;
    out.w = maxx - minx + 1;
    out.h = maxy - miny + 1;
    out.m.assign(size_t(out.w) * out.h, 0);
    for (const Ink& ink : inks) {
        int bw = int(ink.bm.width), bh = int(ink.bm.rows);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (ink.rows[size_t(y) * bw + x]) out.m[size_t(ink.y + y - miny) * out.w + (ink.x + x - minx)] = 1;
    }
    return out;
}

struct Fitted {
    Mask m;
    double xscale = 1.0;
};

Fitted fit_with(const std::string& utf8, int inner_w, int inner_h, const char* font, bool uniform) {
    Fitted best;
    FT_Face face = face_for(font);
    if (!face || inner_w <= 0 || inner_h <= 0) return best;
    auto cps = decode_utf8(utf8);
    auto ref = decode_utf8("HO");
    // Walks down from the largest size and stops at the first that fits; if none does, the mask is
    // empty and xscale stays 1.0.
    for (int size = inner_h * 2; size >= 4; --size) {
        // The same two capitals gate the size for every string, so labels in equal rectangles
        // start from one size whatever their letters; a text too wide still goes smaller.
        if (uniform) {
            Mask r = raster(face, ref, size, 1.0);
            if (r.h == 0 || r.h > inner_h) continue;
        }
        Mask m = raster(face, cps, size, 1.0);
        // a family sized by its capitals lets a tail (Q, J) reach into the margin
        int room = uniform ? inner_h + 2 : inner_h;
        if (m.h == 0 || m.h > room) continue;
        if (m.w <= inner_w) return {m, 1.0};
        // squeeze a little rather than shrink, but not so much that it blurs
        double floor = size <= 8 ? 0.5 : 0.8;
        // Starts at the exact ratio and steps down, since whole pixels can leave the result too
        // wide: 100 into 90 tries 0.90, 0.88 and on towards the floor, while 200 into 90 goes
        // straight to the next size.
        for (double xs = double(inner_w) / m.w; xs >= floor; xs -= 0.02) {
            Mask n = raster(face, cps, size, xs);
            if (n.w <= inner_w && n.h <= room) return {n, xs};
        }
    }
    return best;
}

// Squeezed text reads better in the condensed cut of the same face.
Mask fit(const std::string& utf8, int inner_w, int inner_h, const char* font, bool uniform = false) {
    Fitted a = fit_with(utf8, inner_w, inner_h, font, uniform);
    if (a.xscale < 0.9 && std::string(font) == "DejaVuSans-Bold.ttf") {
        Fitted b = fit_with(utf8, inner_w, inner_h, "DejaVuSansCondensed-Bold.ttf", uniform);
        // The condensed cut wins only if it is no shorter and less squeezed; should it fail to
        // open, its height of 0 keeps the first result.
        if (b.m.h >= a.m.h && b.xscale > a.xscale) return b.m;
    }
    return a.m;
}

}   // namespace

bool text_init(const std::string& font_dir) {
    g_dir = font_dir;
    return FT_Init_FreeType(&g_ft) == 0;
}

bool text_failed() { return g_failed; }

void text_done() {
    for (auto& [k, f] : g_faces)
        if (f) FT_Done_Face(f);
    g_faces.clear();
    if (g_ft) FT_Done_FreeType(g_ft);
    g_ft = nullptr;
}

Canvas render_mask(const std::string& utf8, int w, int h, const char* font) {
    Canvas c(w, h);
    Mask m = fit(utf8, w, h, font);
    int ox = (w - m.w) / 2, oy = (h - m.h) / 2;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.m[size_t(y) * m.w + x]) c.set(ox + x, oy + y, Rgba{255, 255, 255, 255});
    return c;
}

Canvas render_text(const std::string& utf8, int w, int h, const TextStyle& st) {
    int pad = st.edge_px;
    int sh = st.shadow ? 1 : 0;
    Canvas c(w, h);
    // The outline takes edge_px on each side and the shadow one pixel more: h = 24, edge 1, a
    // shadow and height 0.75 leave int(21 * 0.75) = 15 rows for the letters.
    Mask m = fit(utf8, w - 2 * pad - sh, int((h - 2 * pad - sh) * st.height), st.font, st.uniform);
    if (m.w == 0) return c;
    int ox = st.left ? pad : pad + (w - 2 * pad - sh - m.w) / 2, oy = pad + (h - 2 * pad - sh - m.h) / 2;
    for (int y = 0; y < m.h; ++y) {
        double t = m.h > 1 ? double(y) / (m.h - 1) : 0;
        // Ten rows split into 3, 2, 3 and 2, from c[3] down to c[0].
        Rgba col = t < 0.30 ? st.fill.c[3] : t < 0.55 ? st.fill.c[2] : t < 0.82 ? st.fill.c[1] : st.fill.c[0];
        for (int x = 0; x < m.w; ++x)
            if (m.m[size_t(y) * m.w + x]) c.set(ox + x, oy + y, col);
    }
    if (pad > 0) outline_wide(c, pad, st.edge);
    if (sh) {
        Canvas s(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (c.opaque(x, y)) s.set(x + 1, y + 1, darker(st.edge, 0.5));
        paste(s, c, 0, 0);
        c = s;
    }
    return c;
}

}   // namespace art
