// Text images: DejaVu glyphs through FreeType, fitted into a rectangle,
// filled with a banded gradient and ringed with a dark outline.
#pragma once
#include <string>

#include "tools/atlas/art.h"

namespace art {

struct TextStyle {
    const char* font;       // file name in the font directory
    Ramp fill;              // c[3] at the top down to c[0] at the bottom
    Rgba edge;              // outline colour
    int edge_px;            // outline width
    bool shadow;            // a dark copy one pixel down and right
    bool left = false;      // flush left (labels drawn from a fixed x) instead of centred
    bool uniform = false;   // size from the full capital set, so a family of labels matches
    double height = 1.0;    // share of the rectangle's height the letters may take
};

bool text_init(const std::string& font_dir);
void text_done();
// True once a font could not be opened: the atlas would lack its text.
bool text_failed();
// The text centred in a w x h canvas, as large as fits.
Canvas render_text(const std::string& utf8, int w, int h, const TextStyle& st);
// The glyph mask alone (1 = ink), as large as fits in w x h, centred.
Canvas render_mask(const std::string& utf8, int w, int h, const char* font);

}   // namespace art
