// Name entry: a cursor on a 4 by 10 grid of glyphs spells a name of up to ten
// glyphs for the finished game's row of the ranking.
#include "frontend/name_entry.h"

#include "frontend/flow.h"
#include "frontend/ranking.h"
#include "platform/draw2d.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "platform/sprite.h"

// Each update polls the keys, moves a grid position with wrap-around, derives a glyph code from
// its row and column, and on confirmation passes that code to the function that edits the name
// buffer. Finishing copies the buffer into the ranking row g_entry_rank and opens the ranking
// screen. Drawing reads the same globals without changing them. Finishing resets the grid position
// but not the name or its cursor, so name_entry_reset has to run before a new entry.
int32_t g_entry_name[10];
int32_t g_entry_cursor;
int32_t g_grid_row, g_grid_column, g_grid_code;

namespace {

constexpr int32_t GRID_ROWS = 4;
constexpr int32_t GRID_COLUMNS = 10;
constexpr int32_t NAME_CELLS = 10;

// The glyphs in grid reading order.
constexpr RECT GLYPHS[GLYPH_COUNT] = {
    {1089, 653, 1109, 674}, {1112, 653, 1129, 674}, {1131, 653, 1149, 674}, {1151, 653, 1171, 674},
    {1173, 653, 1187, 674}, {1189, 653, 1203, 674}, {1205, 653, 1226, 674}, {1228, 653, 1247, 674},
    {1256, 653, 1272, 674}, {1275, 653, 1288, 674},   // A..J
    {1291, 653, 1309, 674}, {1311, 653, 1325, 674}, {1328, 653, 1353, 674}, {1356, 653, 1375, 674},
    {1378, 653, 1399, 674}, {1089, 678, 1106, 699}, {1108, 678, 1130, 701}, {1132, 678, 1149, 698},
    {1151, 678, 1168, 698}, {1148, 706, 1166, 727},   // K..S, backspace
    {1170, 678, 1186, 698}, {1189, 678, 1209, 698}, {1214, 678, 1233, 698}, {1235, 678, 1263, 698},
    {1265, 678, 1283, 698}, {1286, 678, 1304, 698}, {1307, 678, 1325, 698}, {1089, 706, 1106, 727},
    {1205, 706, 1224, 727}, {1173, 706, 1202, 727},   // T..Z, symbol, blank, END
    {1089, 730, 1106, 751}, {1108, 730, 1119, 750}, {1121, 730, 1137, 750}, {1139, 730, 1155, 750},
    {1157, 730, 1176, 750}, {1178, 730, 1194, 750}, {1197, 730, 1213, 750}, {1215, 730, 1232, 750},
    {1234, 730, 1251, 750}, {1255, 730, 1271, 750},   // digits 0..9
};

}   // namespace

void lookup_glyph_rect(int32_t code, RECT* out) {
    if (code < 0 || code >= GLYPH_COUNT) code = GLYPH_BLANK;
    *out = GLYPHS[code];
}

// Any draw value other than 1 leaves the cell empty, which ranking rows use to skip blanks. The
// destination takes the size of the source, so a glyph is not scaled: code 0 comes out 20 by 21.
void draw_glyph(int32_t code, int32_t x, int32_t y, int32_t draw, uint32_t colour) {
    if (draw != 1) return;
    RECT src;
    lookup_glyph_rect(code, &src);
    const RECT dest{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
    draw_sprite(&dest, &src, colour, nullptr);
}

// The cells need the blank code rather than zero, because code 0 is the letter A.
void name_entry_reset() {
    g_entry_cursor = 0;
    for (int32_t& cell : g_entry_name) cell = GLYPH_BLANK;
}

// Returns 1 for END alone, which tells the caller to finish. The symbol and the blank are stored
// like letters.
int name_entry_apply_code(int32_t code) {
    if (code == GLYPH_END) return 1;
    if (code == GLYPH_BACKSPACE) {
        // The glyph now under the cursor stays until the next one replaces it.
        g_entry_name[g_entry_cursor] = GLYPH_BLANK;
        // With A and B typed the cursor is at cell 2: the first backspace clears cell 2 and moves
        // to B, the second clears B and moves to A.
        if (g_entry_cursor > 0) g_entry_cursor -= 1;
        return 0;
    }
    g_entry_name[g_entry_cursor] = code;
    // The cursor stays on the tenth cell, so further glyphs replace that one instead of running
    // past the array.
    if (g_entry_cursor < NAME_CELLS - 1) g_entry_cursor += 1;
    return 0;
}

void name_entry_update() {
    poll_keys();
    int moved = 1;
    if (key_pressed(KEY_RIGHT)) {
        g_grid_column = g_grid_column >= GRID_COLUMNS - 1 ? 0 : g_grid_column + 1;
    } else if (key_pressed(KEY_LEFT)) {
        g_grid_column = g_grid_column <= 0 ? GRID_COLUMNS - 1 : g_grid_column - 1;
    } else if (key_pressed(KEY_DOWN)) {
        g_grid_row = g_grid_row >= GRID_ROWS - 1 ? 0 : g_grid_row + 1;
    } else if (key_pressed(KEY_UP)) {
        g_grid_row = g_grid_row <= 0 ? GRID_ROWS - 1 : g_grid_row - 1;
    } else {
        moved = 0;
    }
    if (moved) request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    // Computed after the move and before the confirmation, so a move and Enter in one update pick
    // the new cell. Row 2, column 9 gives 29, which is END.
    g_grid_code = g_grid_row * GRID_COLUMNS + g_grid_column;

    int finished = 0;
    if (key_pressed(KEY_ENTER) || key_pressed(KEY_Z)) {
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
        finished = name_entry_apply_code(g_grid_code);
    }
    // Escape ends the entry just as END does: the name typed so far is kept.
    if (key_pressed(KEY_ESCAPE)) finished = 1;
    if (!finished) return;

    g_grid_code = g_grid_row = g_grid_column = 0;
    // g_entry_rank may be as high as RANKING_ROWS, since the table has one row beyond the ten on
    // show.
    for (int32_t j = 0; j < NAME_CELLS; ++j) g_ranking[g_entry_rank].entry.name[j] = g_entry_name[j];
    ranking_begin();
}

void name_entry_draw_indicators(int32_t cursor, int32_t x, int32_t y) {
    const RECT src{1335, 678, 1354, 698};
    for (int32_t i = 0; i < NAME_CELLS; ++i) {
        // The mark under the cursor drops by 8 pixels; the others stay in line.
        int32_t top = i == cursor ? y + 8 : y;
        const RECT dest{x + 30 * i, top, x + 30 * i + 16, top + 20};
        draw_sprite(&dest, &src, 0xFFFFFFFFu, nullptr);
    }
}

void name_entry_draw() {
    draw_background_2();

    for (int32_t r = 0; r < GRID_ROWS; ++r) {
        for (int32_t c = 0; c < GRID_COLUMNS; ++c) {
            int32_t code = 10 * r + c;
            int32_t x = 250 + 30 * c, y = 300 + 30 * r;
            if (code == g_grid_code) {
                // The highlight goes under the glyph, which shows on top of it.
                RECT glyph;
                lookup_glyph_rect(code, &glyph);
                int32_t w = glyph.right - glyph.left, h = glyph.bottom - glyph.top;
                // Source and destination are both 4 pixels larger than the glyph each way, so the
                // highlight keeps its scale. For the 20 by 21 letter A it is 24 by 25.
                const RECT src{718, 1024, 722 + w, 1028 + h};
                const RECT dest{x - 2, y - 2, x + w + 2, y + h + 2};
                draw_sprite(&dest, &src, 0x80FFFFFFu, nullptr);
            }
            draw_glyph(code, x, y, 1, 0xFFFFFFFFu);
        }
    }

    const RECT place_label{1089, 627, 1171, 648};
    const RECT score_label{1275, 628, 1370, 648};
    const RECT name_label{1181, 627, 1266, 648};
    draw_sprite_scaled(10, 100, 1, 0xFFFFFFFFu, &place_label, nullptr);
    draw_number_large(110, 100, g_entry_rank + 1, 2, 10);
    draw_sprite_scaled(250, 100, 1, 0xFFFFFFFFu, &score_label, nullptr);
    draw_number_large(350, 100, g_entry_score, 8, 10000000);
    draw_sprite_scaled(10, 150, 1, 0xFFFFFFFFu, &name_label, nullptr);

    // Cells are a fixed 30 pixels apart, unlike the ranking rows, so that the marks drawn next
    // line up with them.
    for (int32_t j = 0; j < NAME_CELLS; ++j) draw_glyph(g_entry_name[j], 150 + 30 * j, 150, 1, 0xFFFFFFFFu);
    name_entry_draw_indicators(g_entry_cursor, 150, 158);
    draw_end_hook();
}
