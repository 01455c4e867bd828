/*
 * Binds the painter names to their functions in one constant table that all callers share. Each
 * name is the function's own name without the paint_ prefix, and no name occurs twice, so a search
 * by name has at most one match. A new painter needs both its declaration in the header and a row
 * here.
 */
#include "tools/atlas/painters.h"

namespace art {

const std::vector<Painter>& painters() {
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static const std::vector<Painter> table = {
        {"text", paint_text},
        {"split", paint_split},
        {"logo", paint_logo},
        {"keycap", paint_keycap},
        {"glyph_backspace", paint_glyph_backspace},
        {"glyph_blank", paint_glyph_blank},
        {"entry_indicator", paint_entry_indicator},
        {"gauge_fill", paint_gauge_fill},
        {"gauge_back", paint_gauge_back},
        {"gauge_frame", paint_gauge_frame},
        {"underlay", paint_underlay},
        {"figure", paint_figure},
        {"walker", paint_walker},
        {"flyer", paint_flyer},
        {"hopper", paint_hopper},
        {"riser", paint_riser},
        {"bobber", paint_bobber},
        {"pillar_block", paint_pillar_block},
        {"dropper", paint_dropper},
        {"rock", paint_rock},
        {"orb", paint_orb},
        {"beam", paint_beam},
        {"blade", paint_blade},
        {"goal", paint_goal},
        {"gem", paint_gem},
        {"gem_collected", paint_gem_collected},
        {"heal", paint_heal},
        {"debris", paint_debris},
        {"explosion", paint_explosion},
        {"flash_ring", paint_flash_ring},
        {"panel", paint_panel},
        {"floor_stage", paint_floor_stage},
        {"floor_select", paint_floor_select},
        {"tile", paint_tile},
        {"ending_tile", paint_ending_tile},
        {"fill_black", paint_fill_black},
    };
    // The reference stays valid until the program ends, since the table is static and never
    // changed.
    return table;
}

}   // namespace art
