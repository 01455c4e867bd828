// The 2D drawing kit on top of draw_sprite. Everything draws at once and
// keeps no state.
#include "platform/draw2d.h"

#include "platform/sprite.h"

// Indexed by digit. Widths differ, here 9 px for the 4 and 8 px for the others, so the drawing
// code measures each glyph.
const RECT g_digits_small[10] = {
    {917, 1, 925, 11}, {927, 1, 935, 11}, {936, 1, 944, 11}, {946, 1, 954, 11},  {956, 1, 965, 11},
    {967, 1, 975, 11}, {977, 1, 985, 11}, {987, 1, 995, 11}, {997, 1, 1005, 11}, {1007, 1, 1015, 11},
};
const RECT g_digits_large[10] = {
    {1089, 730, 1106, 751}, {1108, 730, 1119, 750}, {1121, 730, 1137, 750}, {1139, 730, 1155, 750},
    {1157, 730, 1176, 750}, {1178, 730, 1194, 750}, {1197, 730, 1213, 750}, {1215, 730, 1232, 750},
    {1234, 730, 1251, 750}, {1255, 730, 1271, 750},
};
const RECT g_digits_huge[10] = {
    {347, 1692, 391, 1744}, {396, 1692, 426, 1743}, {428, 1692, 468, 1743}, {473, 1692, 513, 1743},
    {519, 1692, 565, 1743}, {571, 1692, 611, 1743}, {617, 1692, 657, 1743}, {663, 1692, 705, 1743},
    {711, 1692, 753, 1743}, {759, 1692, 799, 1743},
};
const RECT g_character_icons[2] = {{5, 297, 28, 319}, {258, 294, 287, 319}};
// Each panel is 640 by 480.
const RECT g_background_panels[4] = {
    {1405, 483, 2045, 963},
    {1405, 1, 2045, 481},
    {1405, 965, 2045, 1445},
    {1405, 1447, 2045, 1927},
};
const RECT g_fill_patch = {256, 1808, 1023, 2046};

namespace {

// Sizes the digit arrays of the callers, so digits_of must never let more places through.
constexpr int32_t MAX_DIGITS = 8;

int32_t width_of(const RECT& r) { return r.right - r.left; }
int32_t height_of(const RECT& r) { return r.bottom - r.top; }

// The digits a number shows, clamped to what the fonts can show: at most 8
// places and each digit 0..9, so a damaged value never indexes past a font.
int32_t digits_of(int32_t value, int32_t n, int32_t divisor, int32_t* digits) {
    // Must come before the split, which writes n entries. Nine places starting at divisor
    // 100000000 are cut to the leading eight.
    if (n > MAX_DIGITS) n = MAX_DIGITS;
    if (n < 0) n = 0;
    split_digits(value, n, divisor, digits);
    for (int32_t i = 0; i < n; ++i) {
        if (digits[i] < 0) digits[i] = 0;
        // A value too big for its places overflows only the first digit: 12345 with n 3 and
        // divisor 100 splits into 123, 4, 5 and shows 945.
        if (digits[i] > 9) digits[i] = 9;
    }
    return n;
}

void draw_glyph(int32_t x, int32_t y, const RECT& glyph) {
    const RECT dest = {x, y, x + width_of(glyph), y + height_of(glyph)};
    draw_sprite(&dest, &glyph, 0xFFFFFFFFu, nullptr);
}

}   // namespace

// The divisor should be the place value of the first digit, 10 to the power n - 1. For 305 with n
// 3 and divisor 100 the digits are 3, 0, 5. If n is larger than that, the divisor reaches 0 and
// the remaining places are 0.
void split_digits(int32_t value, int32_t n, int32_t divisor, int32_t* digits) {
    for (int32_t i = 0; i < n; ++i) {
        digits[i] = divisor != 0 ? value / divisor : 0;
        // A nonzero digit implies a nonzero divisor, so this remainder cannot divide by zero.
        if (digits[i] != 0) value = value % divisor;
        divisor = divisor / 10;
    }
}

void draw_number(int32_t x, int32_t y, int32_t value, int32_t n, int32_t divisor, const RECT* glyphs) {
    if (value < 0) return;
    int32_t digits[MAX_DIGITS];
    n = digits_of(value, n, divisor, digits);
    bool seen = false;
    int32_t cx = x;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t d = digits[i];
        if (d > 0) seen = true;
        // Leading zeros are left blank, but the last place is drawn even if it is zero, so the
        // value 0 shows one digit.
        if (d != 0 || seen || i == n - 1) draw_glyph(cx, y, glyphs[d]);
        // Blank places advance too, which keeps the columns in place: in the small font, 42 with
        // four places puts the 4 at x + 18.
        cx += width_of(glyphs[d]) + 1;
    }
}

void draw_number_small(int32_t x, int32_t y, int32_t value, int32_t n, int32_t divisor) {
    draw_number(x, y, value, n, divisor, g_digits_small);
}

void draw_number_large(int32_t x, int32_t y, int32_t value, int32_t n, int32_t divisor) {
    draw_number(x, y, value, n, divisor, g_digits_large);
}

void draw_number_huge_centered(int32_t y, int32_t value, int32_t n, int32_t divisor) {
    if (value < 0) return;
    int32_t digits[MAX_DIGITS];
    n = digits_of(value, n, divisor, digits);
    // The first pass measures and the second draws. Leading zeros take no room here, unlike in
    // draw_number, so the number is centred on what it shows.
    int32_t total = 0;
    bool seen = false;
    for (int32_t i = 0; i < n; ++i) {
        if (digits[i] > 0) seen = true;
        if (digits[i] != 0 || seen || i == n - 1) total += width_of(g_digits_huge[digits[i]]);
    }
    // For the value 10 the widths 30 and 44 make 74, which gives x = 283.
    int32_t x = (640 - total) >> 1;
    // Reset so that the second pass skips the same leading zeros as the first.
    seen = false;
    for (int32_t i = 0; i < n; ++i) {
        const RECT& glyph = g_digits_huge[digits[i]];
        if (digits[i] > 0) seen = true;
        if (digits[i] != 0 || seen || i == n - 1) {
            draw_glyph(x, y, glyph);
            x += width_of(glyph) + 2;
        }
    }
}

void draw_character_icon(int32_t x, int32_t y, int32_t character) {
    // Only two characters exist; any other value (a damaged score table) shows nothing.
    if (character < 0 || character > 1) return;
    draw_glyph(x, y, g_character_icons[character]);
}

void draw_background(int32_t panel) {
    // An unknown panel number falls back to panel 2.
    if (panel < 0 || panel > 3) panel = 2;
    // Reaches 2 px past each edge of the 640 by 480 screen, so the panel is stretched slightly.
    const RECT dest = {-2, -2, 642, 482};
    draw_sprite(&dest, &g_background_panels[panel], 0xFFFFFFFFu, nullptr);
}

void draw_background_0() { draw_background(0); }
void draw_background_1() { draw_background(1); }
void draw_background_2() { draw_background(2); }

void fill_rects(int32_t count, uint32_t colour, const RECT* rectangles) {
    for (int32_t i = 0; i < count; ++i) {
        const RECT& r = rectangles[i];
        // The source is as wide as the rectangle, so only the height is stretched. It stays inside
        // the fill patch for widths up to 767.
        const RECT src = {256, 1808, 256 + (r.right - r.left), 2046};
        draw_sprite(&r, &src, colour, nullptr);
    }
}

void draw_fade_overlay(int32_t alpha) {
    // The clamp must come before the shift: 256 moved up by 24 bits would leave the word and give
    // alpha 0. An alpha of 128 gives 0x80FFFFFF.
    if (alpha > 255) alpha = 255;
    if (alpha <= 0) return;
    const uint32_t colour = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
    // The patch is 238 px high, so each 240 px half of the screen is stretched very little.
    const RECT top = {0, 0, 640, 240};
    const RECT bottom = {0, 240, 640, 480};
    draw_sprite(&top, &g_fill_patch, colour, nullptr);
    draw_sprite(&bottom, &g_fill_patch, colour, nullptr);
}

void draw_sprite_centered(int32_t l, int32_t t, int32_t r, int32_t b, int32_t y, int32_t k, uint32_t colour,
                          TextureHandle texture) {
    const int32_t w = (r - l) * k;
    const int32_t h = (b - t) * k;
    // A source 100 px wide with k 2 becomes 200 px and starts at x = 220; one wider than the
    // screen starts at a negative x.
    const int32_t x = (640 - w) >> 1;
    const RECT dest = {x, y, x + w, y + h};
    const RECT src = {l, t, r, b};
    draw_sprite(&dest, &src, colour, texture);
}

void draw_sprite_scaled(int32_t x, int32_t y, int32_t k, uint32_t colour, const RECT* s, TextureHandle texture) {
    // Grows right and down from x, y, which stays the top-left corner at any k.
    const RECT dest = {x, y, x + k * (s->right - s->left), y + k * (s->bottom - s->top)};
    draw_sprite(&dest, s, colour, texture);
}

void draw_end_hook() {}
