// The ending: the picture falls in and bounces seven times, the fanfare plays,
// the tile rows fade in, and after the caption a confirmation ends the game.
#include "frontend/ending.h"

#include <cstring>

#include "frontend/flow.h"
#include "platform/draw2d.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/figures.h"
#include "world/scene.h"

// One EndingPicture carries the whole sequence, and its behaviour pointer moves from ending_bounce
// to ending_fade_in to ending_finished, with each of the first two setting its successor.
// ending_update calls the current step once per frame and accepts a confirmation only when the
// step returns 1, which ending_finished alone does. ending_init has to run first, as it sets the
// pointer and the start height. Drawing reads the height, fade and timer from the same struct.
EndingPicture g_ending;

namespace {

constexpr int32_t BOUNCE_PHASES = 7;
constexpr int32_t T = ENDING_TABLE_END;

// Speeds added to y per frame; each table sums to 0 and ends with the terminator.
constexpr int32_t BOUNCE_0[] = {-30, -30, -30, -20, -20, -20, -20, -10, -10, -10, -10, -10, -5, -5, -5, -5, -5, -5, -1,
                                -1,  -1,  -1,  -1,  -1,  -1,  0,   0,   0,   0,   1,   1,   1,  1,  1,  1,  1,  5,  5,
                                5,   5,   5,   5,   10,  10,  10,  10,  10,  20,  20,  20,  20, 30, 30, 30, T};
// From this table on the picture starts at y 0, so the zero sum brings it back to 0 on the last
// speed. This one rises 141 pixels, BOUNCE_5 just 3.
constexpr int32_t BOUNCE_1[] = {-30, -20, -20, -10, -10, -10, -10, -5, -5, -5, -5, -5, -1, -1, -1, -1, -1, -1, 0,  0, 0,
                                0,   1,   1,   1,   1,   1,   1,   5,  5,  5,  5,  5,  10, 10, 10, 10, 20, 20, 30, T};
constexpr int32_t BOUNCE_2[] = {-20, -10, -10, -5, -5, -5, -1, -1, -1, -1, 0, 0, 0, 1, 1, 1, 1, 5, 5, 5, 10, 10, 20, T};
constexpr int32_t BOUNCE_3[] = {-10, -5, -5, -5, -1, -1, -1, -1, 0, 0, 0, 1, 1, 1, 1, 5, 5, 5, 10, T};
constexpr int32_t BOUNCE_4[] = {-5, -1, -1, -1, -1, 0, 0, 0, 1, 1, 1, 1, 5, T};
constexpr int32_t BOUNCE_5[] = {-1, -1, -1, 0, 0, 0, 1, 1, 1, T};
// Lands in its first frame, because y is already 0, so it adds no movement but one more impact
// sound.
constexpr int32_t BOUNCE_6[] = {0, 0, T};

const int32_t* const BOUNCE_TABLES[BOUNCE_PHASES] = {
    BOUNCE_0, BOUNCE_1, BOUNCE_2, BOUNCE_3, BOUNCE_4, BOUNCE_5, BOUNCE_6,
};

constexpr int32_t FADE_MAX = 255;
constexpr int32_t FADE_TIME = 500;

}   // namespace

void ending_init() {
    std::memset(&g_ending, 0, sizeof g_ending);
    g_ending.y = -480;
    g_ending.step_index = 0;
    g_ending.phase = 0;
    // Goes up by 1 per frame once the bounces are over, and ending_draw_tiles skips values up to
    // 0. The tiles therefore wait 50 frames and are opaque after 305.
    g_ending.fade = -50;
    g_ending.timer = 0;
    g_ending.dest = RECT{0, -480, 640, 0};
    g_ending.behaviour = ending_bounce;
}

// Adds one speed per call. BOUNCE_0 starts at -480, climbs 257 pixels and is back at -480 after
// its 54 speeds; the final 30 is then added 16 more times to reach 0. A table needs a positive
// last speed, or the picture would never land.
void ending_bounce_step(EndingPicture* picture, const int32_t* table) {
    int32_t v = table[picture->step_index];
    if (v == ENDING_TABLE_END) {
        // The last speed repeats until the landing.
        picture->step_index -= 1;
        v = table[picture->step_index];
    } else {
        picture->step_index += 1;
    }
    picture->y += v;
    if (picture->y >= 0) {
        picture->y = 0;
        // The next table is shorter, so an index kept from this one could point past its end.
        picture->step_index = 0;
        picture->phase += 1;
        request_sound(SOUND_IMPACT, SOUND_MODE_RESTART);
    }
}

int ending_bounce(EndingPicture* picture) {
    if (picture->phase >= 0 && picture->phase < BOUNCE_PHASES) {
        ending_bounce_step(picture, BOUNCE_TABLES[picture->phase]);
    } else if (picture->phase == BOUNCE_PHASES) {
        // Reached in the frame after the seventh landing, so the fanfare is requested one frame
        // after the last impact.
        picture->phase = 0;
        picture->behaviour = ending_fade_in;
        request_sound(SOUND_FANFARE, SOUND_MODE_RESTART);
    }
    return 0;
}

int ending_fade_in(EndingPicture* picture) {
    picture->y = 0;
    picture->fade += 1;
    if (picture->fade > FADE_MAX) picture->fade = FADE_MAX;
    picture->timer += 1;
    if (picture->timer > FADE_TIME) picture->timer = FADE_TIME;
    // The fade is full after 305 frames and the timer after 500, so the timer decides when the
    // step changes.
    if (picture->fade >= FADE_MAX && picture->timer >= FADE_TIME) picture->behaviour = ending_finished;
    return 0;
}

int ending_finished(EndingPicture*) { return 1; }

void ending_update() {
    poll_keys();
    int r = g_ending.behaviour(&g_ending);
    if ((key_pressed(KEY_ENTER) || key_pressed(KEY_Z)) && r == 1) finish_game();
}

void ending_draw_tiles(int32_t fade) {
    if (fade <= 0) return;
    uint32_t alpha = static_cast<uint32_t>(fade > 255 ? 255 : fade);
    uint32_t colour = (alpha << 24) | 0x00FFFFFFu;
    // Eight tiles 150 wide at steps of 80 overlap by 70 pixels and run from -40 to 670, past both
    // screen edges. Four atlas pictures, 152 apart, are used twice over.
    for (int32_t j = 0; j < 8; ++j) {
        int32_t x = -40 + 80 * j;
        int32_t i = j % 4;
        const RECT src{152 * i, 1404, 152 * i + 150, 1555};
        const RECT top{x, 0, x + 150, 150};
        const RECT bottom{x, 330, x + 150, 480};
        draw_sprite(&top, &src, colour, nullptr);
        draw_sprite(&bottom, &src, colour, nullptr);
    }
}

void ending_draw_end_caption(int32_t timer) {
    if (timer < FADE_TIME) return;
    const RECT caption{0, 1870, 150, 1925};
    draw_sprite_scaled(460, 420, 1, 0xFFFFFFFFu, &caption, nullptr);
}

void ending_render(EndingPicture* picture) {
    // Black shows above the picture until it has landed.
    if (g_device) render_clear(g_device, 0, nullptr, RENDER_CLEAR_TARGET, 0xFF000000u, 0.0f, 0);
    const RECT picture_src{1405, 1447, 2045, 1927};
    picture->dest = RECT{0, picture->y, 640, picture->y + 480};
    draw_sprite(&picture->dest, &picture_src, 0xFFFFFFFFu, nullptr);

    RECT src;
    get_figure_frame(&src, g_character, 4, 0);
    // The two figures are 32 by 64 and meet at x 320. Their height is taken from picture->y, so
    // they fall and bounce with the picture.
    const RECT hero{288, picture->y + 192, 320, picture->y + 256};
    draw_sprite(&hero, &src, 0xFFFFFFFFu, nullptr);
    get_figure_frame(&src, FIGURE_ROW_PARTNER + g_character, 4, 0);
    const RECT partner{320, picture->y + 192, 352, picture->y + 256};
    draw_sprite(&partner, &src, 0xFFFFFFFFu, nullptr);

    ending_draw_tiles(picture->fade);
    ending_draw_end_caption(picture->timer);
}

void ending_draw() { ending_render(&g_ending); }
