// Draws the two tileset images that the stage sources use in the Tiled
// editor: tiles.png (codes 64..74, cut from the atlas) and spawns.png (codes
// 0..74 as labelled icons: objects, scan codes, rails and path markers).
//
//   orvel-make-tilesets OUTDIR --atlas PNG --font TTF
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/content_image.h"
#include "tools/content_map.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Indexed by spawn code, 0 to 38, so a new object code needs its label at the matching place: code
// 26 is "GOAL". spawn_icon reads it only for codes up to SPAWN_LAST_OBJECT.
const char* const SPAWN_LABELS[39] = {
    "",     "PLAY", "SCN>", "<SCN", "SCNv", "SCN^", "PTH<", "PTH^", "SINK", "WALK", "ARM^", "ARMv", "WHEL",
    "HOPa", "HOPb", "OWHL", "HEAL", "GEM",  "RSN>", "<RSN", "RSNv", "RSN^", "CWLK", "CFLP", "FLIP", "bRNG",
    "GOAL", "PILR", "bTNT", "FLYR", "OCLS", "ELEV", "BSNK", "SWNG", "RISE", "bWRP", "BOBR", "bBRT", "bGUN",
};

// The first match wins, and a code that no test claims falls through to red. Colours are
// 0xAARRGGBB.
uint32_t spawn_colour(int code) {
    if (code == SPAWN_PLAYER) return 0xff2f9a3a;
    if (code >= SPAWN_SCAN_RIGHT && code <= SPAWN_SCAN_UP) return 0xffb08a10;
    if (is_boss_code(code)) return 0xff7a2a9a;
    if (code == SPAWN_GOAL) return 0xffd0a020;
    if (code == SPAWN_HEAL_ITEM || code == SPAWN_SCORE_GEM) return 0xff2090b0;
    // This grouping is for the icon's colour alone: 27 and 33 are blue here, though
    // is_enemy_or_hazard_code lists them.
    if (code == 6 || code == 7 || code == 8 || code == 12 || code == 31 || code == 33 || code == 27) return 0xff3050a0;
    return 0xffa03030;   // enemies
}

// ok is set only when every FreeType step has succeeded. The handles can be set while ok is false,
// so main frees each by its own null test.
struct Font {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    bool ok = false;
};

// Mixes rgb into one pixel by alpha, 0 to 255, and skips points outside the image. The result is
// opaque even over a transparent pixel: white at alpha 128 over 0 gives 0xff808080.
void blend(Image& img, int x, int y, uint32_t rgb, int alpha) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height || alpha <= 0) return;
    uint32_t& p = img.pixels[size_t(y) * size_t(img.width) + size_t(x)];
    uint32_t out = 0xff000000;
    for (int sh = 0; sh < 24; sh += 8) {
        int a = int((p >> sh) & 255), b = int((rgb >> sh) & 255);
        out |= uint32_t((a * (255 - alpha) + b * alpha) / 255) << sh;
    }
    p = out;
}

// Text centred on cx with its baseline at y, white with a dark outline.
void draw_text(Image& img, Font& font, const char* text, int cx, int y) {
    if (!font.ok) return;
    // The width must be known before drawing, to centre the text. FreeType returns 0 on success
    // and gives advances in 1/64 pixel, hence the shift by 6.
    int width = 0;
    for (const char* c = text; *c; c++)
        if (!FT_Load_Char(font.face, FT_ULong(*c), FT_LOAD_DEFAULT)) width += int(font.face->glyph->advance.x >> 6);
    // The dark outline of the whole text goes down first; in a single pass, each letter's outline
    // would darken the white of the letter before it.
    for (int pass = 0; pass < 2; pass++) {
        int x = cx - width / 2;
        for (const char* c = text; *c; c++) {
            // A glyph that fails to load is left out here as in the width sum, so the rest stays
            // centred.
            if (FT_Load_Char(font.face, FT_ULong(*c), FT_LOAD_RENDER)) continue;
            FT_GlyphSlot g = font.face->glyph;
            for (unsigned j = 0; j < g->bitmap.rows; j++)
                for (unsigned i = 0; i < g->bitmap.width; i++) {
                    // Rows are pitch bytes apart, which can be more than the bitmap's width. Each
                    // byte is the pixel's coverage, used as alpha.
                    int a = g->bitmap.buffer[j * unsigned(g->bitmap.pitch) + i];
                    // bitmap_top counts upward from the baseline while image rows count downward,
                    // so it is subtracted.
                    int px = x + g->bitmap_left + int(i), py = y - g->bitmap_top + int(j);
                    if (pass == 0) {
                        for (int oy = -1; oy <= 1; oy++)
                            for (int ox = -1; ox <= 1; ox++) blend(img, px + ox, py + oy, 0x101010, a);
                    } else {
                        blend(img, px, py, 0xffffff, a);
                    }
                }
            x += int(g->advance.x >> 6);
        }
    }
}

// Steps one pixel at a time along the longer axis and stamps a 3 by 3 square at each step. From
// (4, 4) to (27, 27) that is 23 steps; a line of no length still stamps once, with 1 as the
// divisor.
void line(Image& img, int x0, int y0, int x1, int y1, uint32_t rgb) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int k = 0; k <= steps; k++) {
        int x = x0 + (x1 - x0) * k / (steps ? steps : 1), y = y0 + (y1 - y0) * k / (steps ? steps : 1);
        for (int oy = -1; oy <= 1; oy++)
            for (int ox = -1; ox <= 1; ox++) blend(img, x + ox, y + oy, rgb, 255);
    }
}

void spawn_icon(Image& img, Font& font, int code, int x, int y) {
    if (code == 0) return;   // empty: left transparent
    char number[8];
    std::snprintf(number, sizeof number, "%d", code);
    // The 28-pixel fill inside the 30-pixel dark square leaves a one-pixel frame. The number and
    // the label have their baselines at 13 and 26.
    if (code <= SPAWN_LAST_OBJECT) {
        fill_rect(img, x + 1, y + 1, 30, 30, 0xff101010);
        fill_rect(img, x + 2, y + 2, 28, 28, spawn_colour(code));
        draw_text(img, font, number, x + 16, y + 13);
        draw_text(img, font, SPAWN_LABELS[code], x + 16, y + 26);
        return;
    }
    if (code < RAIL_FIRST) {   // refused by the converter: a red cross
        line(img, x + 4, y + 4, x + 27, y + 27, 0xc02020);
        line(img, x + 27, y + 4, x + 4, y + 27, 0xc02020);
        return;
    }
    // Rails: a line from the centre toward each direction the code allows.
    static const int masks[13] = {15, 13, 14, 11, 7, 9, 5, 10, 6, 8, 4, 2, 1};
    // Bits of the mask: 1 right, 2 left, 4 down, 8 up. Code 66 takes masks[5] = 9, so right and
    // up. Code 74 lies past the table and gets no line, only its "STOP" text.
    int mask = code <= 73 ? masks[code - RAIL_FIRST] : 0;
    uint32_t rgb = code >= 70 ? 0x40c0ff : 0xc0c0c0;
    if (mask & 1) line(img, x + 16, y + 16, x + 31, y + 16, rgb);
    if (mask & 2) line(img, x + 16, y + 16, x, y + 16, rgb);
    if (mask & 4) line(img, x + 16, y + 16, x + 16, y + 31, rgb);
    if (mask & 8) line(img, x + 16, y + 16, x + 16, y, rgb);
    const char* path[5] = {"F", "G", "H", "I", "STOP"};
    draw_text(img, font, code >= 70 ? path[code - 70] : number, x + 16, y + 12);
}

constexpr char kUsage[] = "usage: orvel-make-tilesets OUTDIR --atlas PNG --font TTF\n";

}   // namespace

int main(int argc, char** argv) {
    if (asks_for_help(argc, argv)) exit_with_usage(kUsage, true);
    if (argc < 2) exit_with_usage(kUsage, false);
    std::string dir = argv[1], atlas_path, font_path;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--atlas"))
            atlas_path = argv[i + 1];
        else if (!std::strcmp(argv[i], "--font"))
            font_path = argv[i + 1];
    }
    // Only the atlas is required. Without a font the icons are still drawn, but bare of text.
    if (atlas_path.empty()) exit_with_usage(kUsage, false);
    Image atlas;
    Bytes png;
    std::string why;
    if (!load_file(atlas_path, &png, &why) || !decode_png(png, &atlas)) {
        // why stays empty when the file loaded but did not decode, so a general message stands in.
        // The temporary string lives until fprintf returns.
        std::fprintf(stderr, "orvel-make-tilesets: %s\n",
                     why.empty() ? ("cannot read " + atlas_path).c_str() : why.c_str());
        return 1;
    }
    Font font;
    // The order matters: each step needs the one before, and && stops at the first failure. Width
    // 0 with height 9 asks for glyphs 9 pixels high in proportion.
    font.ok = !font_path.empty() && !FT_Init_FreeType(&font.lib) &&
              !FT_New_Face(font.lib, font_path.c_str(), 0, &font.face) && !FT_Set_Pixel_Sizes(font.face, 0, 9);

    Image tiles = make_image(32 * TMX_TILES_COUNT, 32, 0);
    // The tiles lie side by side in the atlas from (512, 197), so code 64 + n lands in column n of
    // tiles.png. preview_stage relies on this order.
    blit(tiles, 0, 0, atlas, 512, 197, 32 * TMX_TILES_COUNT, 32);
    // The hidden wall is never drawn by the game; show it hatched.
    for (int j = 0; j < 32; j++)
        for (int i = 0; i < 32; i++)
            if ((i + j) % 8 < 2) tiles.pixels[size_t(j) * size_t(tiles.width) + size_t(32 * 10 + i)] = 0xc0c04040;
    // Column 10 is code 74, the hidden wall. The text comes after the hatching so that the stripes
    // do not cover it.
    draw_text(tiles, font, "HID", 32 * 10 + 16, 20);

    // Fifteen icons a row and five rows hold codes 0 to 74. Code 37 sits in column 7 of row 2, at
    // (224, 64); preview_stage finds its icons by the same sum.
    Image spawns = make_image(32 * 15, 32 * 5, 0);
    for (int code = 0; code < TMX_SPAWNS_COUNT; code++)
        spawn_icon(spawns, font, code, 32 * (code % 15), 32 * (code / 15));

    Bytes a, b;
    // Both images are encoded before either is saved, so an encoding failure leaves the old files
    // alone.
    bool ok = encode_png(tiles, &a) && encode_png(spawns, &b) && save_file(dir + "/tiles.png", a) &&
              save_file(dir + "/spawns.png", b);
    // The face goes before the library, since FT_Done_FreeType also destroys the faces that still
    // belong to it.
    if (font.face) FT_Done_Face(font.face);
    if (font.lib) FT_Done_FreeType(font.lib);
    if (!ok) {
        std::fprintf(stderr, "orvel-make-tilesets: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
