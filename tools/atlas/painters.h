// The painters of the atlas: each draws one manifest image into a canvas of
// the image's own size. args are the words of the manifest's art column after
// the painter's name.
#pragma once
#include <string>
#include <vector>

#include "tools/atlas/art.h"

namespace art {

using Args = std::vector<std::string>;
using PaintFn = void (*)(Canvas& c, const std::string& id, const Args& args);

// One row of the lookup table: the word that opens a manifest's art column, and the function that
// draws for it.
struct Painter {
    // Not owned: the rows in registry.cpp point at string literals, which last as long as the
    // program. Compare the text, not the pointer.
    const char* name;
    // A plain function pointer, so a lambda with captures will not fit and the image's settings
    // have to arrive through the arguments.
    PaintFn fn;
};

// Text and interface images (text_art.cpp).
void paint_text(Canvas& c, const std::string& id, const Args& a);
void paint_split(Canvas& c, const std::string& id, const Args& a);
void paint_logo(Canvas& c, const std::string& id, const Args& a);
void paint_keycap(Canvas& c, const std::string& id, const Args& a);
void paint_glyph_backspace(Canvas& c, const std::string& id, const Args& a);
void paint_glyph_blank(Canvas& c, const std::string& id, const Args& a);
void paint_entry_indicator(Canvas& c, const std::string& id, const Args& a);
void paint_gauge_fill(Canvas& c, const std::string& id, const Args& a);
void paint_gauge_back(Canvas& c, const std::string& id, const Args& a);
void paint_gauge_frame(Canvas& c, const std::string& id, const Args& a);
void paint_underlay(Canvas& c, const std::string& id, const Args& a);

// Humanoid figures (figures.cpp).
void paint_figure(Canvas& c, const std::string& id, const Args& a);

// Enemies, items and projectiles (creatures.cpp).
void paint_walker(Canvas& c, const std::string& id, const Args& a);
void paint_flyer(Canvas& c, const std::string& id, const Args& a);
void paint_hopper(Canvas& c, const std::string& id, const Args& a);
void paint_riser(Canvas& c, const std::string& id, const Args& a);
void paint_bobber(Canvas& c, const std::string& id, const Args& a);
void paint_pillar_block(Canvas& c, const std::string& id, const Args& a);
void paint_dropper(Canvas& c, const std::string& id, const Args& a);
void paint_rock(Canvas& c, const std::string& id, const Args& a);
void paint_orb(Canvas& c, const std::string& id, const Args& a);
void paint_beam(Canvas& c, const std::string& id, const Args& a);
void paint_blade(Canvas& c, const std::string& id, const Args& a);
void paint_goal(Canvas& c, const std::string& id, const Args& a);
void paint_gem(Canvas& c, const std::string& id, const Args& a);
void paint_gem_collected(Canvas& c, const std::string& id, const Args& a);
void paint_heal(Canvas& c, const std::string& id, const Args& a);
void paint_debris(Canvas& c, const std::string& id, const Args& a);

// Effects (effects.cpp).
void paint_explosion(Canvas& c, const std::string& id, const Args& a);
void paint_flash_ring(Canvas& c, const std::string& id, const Args& a);

// Scenery (scenes.cpp).
void paint_panel(Canvas& c, const std::string& id, const Args& a);
void paint_floor_stage(Canvas& c, const std::string& id, const Args& a);
// Ignores its arguments. The disc is scaled by the canvas width in both directions, so it stays
// round on a canvas that is not square.
void paint_floor_select(Canvas& c, const std::string& id, const Args& a);
// Takes one number that picks the material, 69 when it is absent, and draws only in the top left
// 32 by 32 pixels whatever the canvas size.
void paint_tile(Canvas& c, const std::string& id, const Args& a);
// Takes one index that picks the colours and wraps after four, so 5 draws the same wreath as 1.
void paint_ending_tile(Canvas& c, const std::string& id, const Args& a);
void paint_fill_black(Canvas& c, const std::string& id, const Args& a);

// Hands back the same table on every call. A painter declared above can be reached by name through
// it only once it has a row in registry.cpp.
const std::vector<Painter>& painters();

}   // namespace art
