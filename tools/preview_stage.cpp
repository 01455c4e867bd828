// Renders a stage source as one picture, for looking over a design without
// the editor or the game: the tile layer from tiles.png, the spawn layer's
// icons from spawns.png, and the start view framed.
//
//   orvel-preview-stage STAGE.tmx TILESETDIR OUT.png [--half]
#include <cstdio>
#include <cstring>

#include "tools/content_image.h"
#include "tools/content_map.h"

namespace {
// Draws a part of src over dst by each source pixel's own alpha. Only the destination is clipped;
// the caller must keep the source rectangle inside src.
void blend_over(Image& dst, int dx, int dy, const Image& src, int sx, int sy, int w, int h) {
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            int x = dx + i, y = dy + j;
            if (x < 0 || y < 0 || x >= dst.width || y >= dst.height) continue;
            uint32_t s = src.pixels[size_t(sy + j) * size_t(src.width) + size_t(sx + i)];
            uint32_t& d = dst.pixels[size_t(y) * size_t(dst.width) + size_t(x)];
            // Alpha 0 keeps the old colour and 255 replaces it. The hidden wall's stripes have
            // alpha 192, so their red 192 over the background's 32 gives (192 * 192 + 32 * 63) /
            // 255 = 152.
            uint32_t a = s >> 24, out = 0xff000000;
            for (int sh = 0; sh < 24; sh += 8)
                out |= ((((s >> sh) & 255) * a + ((d >> sh) & 255) * (255 - a)) / 255) << sh;
            d = out;
        }
}

constexpr char kUsage[] =
    "usage: orvel-preview-stage STAGE.tmx TILESETDIR OUT.png [--half]\n"
    "  TILESETDIR holds tiles.png and spawns.png, which the build draws into\n"
    "  build/tilesets (cmake --build build --target orvel_tilesets)\n";
}   // namespace

int main(int argc, char** argv) {
    if (asks_for_help(argc, argv)) exit_with_usage(kUsage, true);
    if (argc < 4) exit_with_usage(kUsage, false);
    Stage s;
    s.name = argv[1];
    std::string text, error;
    Bytes a, b;
    Image tiles, spawns;
    // The stage is parsed but not put through validate_stage, so a draft that breaks the game's
    // rules can still be looked at.
    if (!load_text_file(argv[1], &text, &error, TMX_MAX_BYTES) || !parse_tmx(text, &s, &error)) {
        std::fprintf(stderr, "orvel-preview-stage: %s\n", error.empty() ? "cannot read the stage" : error.c_str());
        return 1;
    }
    std::string dir = argv[2];
    if (!load_file(dir + "/tiles.png", &a, &error) || !decode_png(a, &tiles) ||
        !load_file(dir + "/spawns.png", &b, &error) || !decode_png(b, &spawns)) {
        // The tilesets are built, not kept in the sources: the usual cause is a build without them.
        std::fprintf(stderr,
                     "orvel-preview-stage: cannot read the tilesets in %s%s%s\n"
                     "  (they are drawn by `cmake --build build --target orvel_tilesets` into build/tilesets)\n",
                     dir.c_str(), error.empty() ? "" : ": ", error.c_str());
        return 1;
    }
    // An opaque background, which shows wherever a cell has no tile and no icon.
    Image img = make_image(s.width * 32, s.height * 32, 0xff203048);
    for (int r = 0; r < s.height; r++)
        for (int c = 0; c < s.width; c++) {
            int t = s.tiles[size_t(c + r * s.width)], sp = s.spawns[size_t(c + r * s.width)];
            // Tile pictures start at code 64, so code 74 is cut from x = 320. Other values have no
            // picture in tiles.png and are passed over.
            if (t >= TILE_FIRST_DRAWN && t <= TILE_LAST)
                blend_over(img, c * 32, r * 32, tiles, 32 * (t - 64), 0, 32, 32);
            // Drawn after the tile so that the icon lies on top. Code 26 is in column 11 of row 1
            // of the sheet, at (352, 32).
            if (sp) blend_over(img, c * 32, r * 32, spawns, 32 * (sp % 15), 32 * (sp / 15), 32, 32);
        }
    // The start view: 640 by 480 from the start cell.
    for (int i = 0; i < 640; i++)
        for (int k = 0; k < 2; k++) {
            // The top and bottom edges, two pixels thick and inside the view: rows 0 and 1, then
            // 478 and 479.
            fill_rect(img, s.start_col * 32 + i, s.start_row * 32 + k, 1, 1, 0xffffff00);
            fill_rect(img, s.start_col * 32 + i, s.start_row * 32 + 478 + k, 1, 1, 0xffffff00);
        }
    for (int j = 0; j < 480; j++)
        for (int k = 0; k < 2; k++) {
            // The left and right edges in the same way: columns 0 and 1, then 638 and 639.
            fill_rect(img, s.start_col * 32 + k, s.start_row * 32 + j, 1, 1, 0xffffff00);
            fill_rect(img, s.start_col * 32 + 638 + k, s.start_row * 32 + j, 1, 1, 0xffffff00);
        }
    if (argc > 4 && !std::strcmp(argv[4], "--half")) {
        // Keeps the top left pixel of each 2 by 2 block, without averaging. Each frame edge starts
        // on an even pixel and is two thick, so it survives as one pixel.
        Image half = make_image(img.width / 2, img.height / 2, 0);
        for (int y = 0; y < half.height; y++)
            for (int x = 0; x < half.width; x++)
                half.pixels[size_t(y) * size_t(half.width) + size_t(x)] =
                    img.pixels[size_t(2 * y) * size_t(img.width) + size_t(2 * x)];
        // Takes the place of the full picture, so that one encode and save serves both sizes.
        img = half;
    }
    Bytes png;
    if (!encode_png(img, &png) || !save_file(argv[3], png)) {
        std::fprintf(stderr, "orvel-preview-stage: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
