/*
 * Keeps the score, gauge values and gauge positions in globals and draws them over the play field.
 * reset_hud places both gauges above the screen and installs a step function in each hook. The
 * slide-in steps then replace their own hook once the gauge has arrived, so the hooks act as two
 * small state machines. The drawing functions only read this state, and everything in a gauge
 * takes its height from that gauge's y.
 */
#include "world/hud.h"

#include "platform/colours.h"
#include "platform/draw2d.h"
#include "platform/sprite.h"
#include "world/fp.h"
#include "world/player.h"
#include "world/scene.h"

// Both hooks are null until reset_hud installs a step, so it has to run before either is called.
HudHook g_hud_hook_player = nullptr;
HudHook g_hud_hook_boss = nullptr;
int32_t g_score = 0;
int32_t g_hi_score = 0;
int32_t g_player_hp_max = PLAYER_HP_MAX;
int32_t g_special_stock = SPECIAL_STOCK_START;
int32_t g_boss_hp = 0;
int32_t g_boss_hp_max = 0;
int32_t g_boss_center_x = 0;
int32_t g_hud_player_x = HUD_PLAYER_X;
int32_t g_hud_player_y = -56;
int32_t g_hud_boss_x = HUD_BOSS_X;
int32_t g_hud_boss_y = -56;
int32_t g_hud_tick = 0;

namespace {

constexpr int32_t GAUGE_TOP = 16;
constexpr int32_t GAUGE_HIDDEN = -56;
constexpr int32_t BOSS_GAUGE_GONE = -48;
constexpr int32_t GAUGE_STEP = 2;

constexpr RECT HI_SCORE_LABEL = {917, 37, 978, 47};
// Cut from the same atlas strip as HI_SCORE_LABEL, starting 18 pixels further right.
constexpr RECT SCORE_LABEL = {935, 37, 978, 47};
constexpr RECT STAGE_LABEL = {917, 13, 971, 23};
constexpr RECT SPECIAL_LABEL = {889, 61, 915, 71};
constexpr RECT PLAY_CAPTION = {1030, 1, 1119, 11};
constexpr RECT PLAYER_GAUGE_LABEL = {963, 25, 997, 35};
constexpr RECT BOSS_GAUGE_LABEL = {917, 25, 961, 35};
constexpr RECT GAUGE_BACK = {718, 1050, 818, 1074};
constexpr RECT GAUGE_FRAME = {718, 1076, 818, 1100};
constexpr int32_t GAUGE_FILL_LEFT = 718, GAUGE_FILL_TOP = 1024, GAUGE_FILL_BOTTOM = 1048;

// Four groups of four frames; the first and third groups are the same pose.
constexpr RECT WALK_FRAMES[2][4] = {
    {{5, 297, 28, 340}, {34, 298, 59, 340}, {5, 297, 28, 340}, {102, 298, 127, 340}},
    {{258, 294, 287, 340}, {290, 295, 319, 340}, {258, 294, 287, 340}, {354, 295, 383, 340}},
};

void draw_at(int32_t x, int32_t y, const RECT& src) { draw_sprite_scaled(x, y, 1, OPAQUE, &src, nullptr); }

// Counts 0 to 15 and wraps: four walk frames held for four ticks each.
void advance_tick() { g_hud_tick = g_hud_tick >= 15 ? 0 : g_hud_tick + 1; }

}   // namespace

void add_score(int32_t points) {
    // 64-bit sum: the cap must hold however large the addition.
    const int64_t sum = int64_t{g_score} + points;
    g_score = sum > SCORE_CAP ? SCORE_CAP : static_cast<int32_t>(sum);
    if (g_hi_score < g_score) g_hi_score = g_score;
}

// Score, player HP and special stock carry over. With boss_hp 0 the boss gauge is still drawn, but
// it stays out of view at GAUGE_HIDDEN.
void reset_hud(int32_t boss_hp) {
    g_hud_player_x = HUD_PLAYER_X;
    g_hud_player_y = GAUGE_HIDDEN;
    g_hud_hook_player = hud_player_slide_in;
    g_boss_center_x = 0;
    g_boss_hp_max = boss_hp;
    g_boss_hp = boss_hp;
    g_hud_boss_x = HUD_BOSS_X;
    g_hud_boss_y = GAUGE_HIDDEN;
    g_hud_hook_boss = boss_hp != 0 ? hud_boss_slide_in : hud_no_boss;
}

void hud_player_slide_in() {
    g_hud_player_y += GAUGE_STEP;
    // Tested with >, so the hook changes one call after the gauge reaches 16: from -56 in steps of
    // 2, that is the 37th call.
    if (g_hud_player_y > GAUGE_TOP) {
        g_hud_player_y = GAUGE_TOP;
        g_hud_hook_player = hud_player_tick;
    }
    advance_tick();
}

void hud_player_tick() { advance_tick(); }

// Leaves g_hud_tick alone, since the player's hook already advances it and a second step would
// double the walking speed.
void hud_boss_slide_in() {
    g_hud_boss_y += GAUGE_STEP;
    if (g_hud_boss_y > GAUGE_TOP) {
        g_hud_boss_y = GAUGE_TOP;
        g_hud_hook_boss = hud_boss_slide_out;
    }
}

void hud_boss_slide_out() {
    // The gauge waits here while the boss has HP, then rises from 16 to -48 in 32 calls and stays
    // there.
    if (g_boss_hp > 0) return;
    g_hud_boss_y -= GAUGE_STEP;
    if (g_hud_boss_y < BOSS_GAUGE_GONE) g_hud_boss_y = BOSS_GAUGE_GONE;
}

void hud_no_boss() {}

void draw_hud() {
    draw_at(4, 63, HI_SCORE_LABEL);
    draw_hud_number8(76, 63, g_hi_score);
    draw_at(4, 76, SCORE_LABEL);
    draw_hud_number8(76, 76, g_score);
    draw_at(4, 89, STAGE_LABEL);
    draw_hud_stage(76, 89);
    draw_at(4, 102, SPECIAL_LABEL);
    draw_number_small(76, 102, g_special_stock, 2, 10);
    draw_player_gauge();
    draw_boss_gauge();
    if (g_scene == SCENE_PLAY) draw_at(4, 460, PLAY_CAPTION);
}

void draw_player_gauge() {
    const int32_t y = g_hud_player_y;
    draw_gauge(g_hud_player_x, y, g_player_hp_max, g_player_hp);
    draw_at(4, y + 8, PLAYER_GAUGE_LABEL);
    draw_number_small(132, y + 32, g_player_hp, 3, 100);
    draw_walk_frame(64, y - 8, g_hud_tick);
    draw_walk_frame(198, y - 8, g_hud_tick);
}

void draw_boss_gauge() {
    const int32_t y = g_hud_boss_y;
    draw_gauge(g_hud_boss_x, y, g_boss_hp_max, g_boss_hp);
    draw_at(406, y + 8, BOSS_GAUGE_LABEL);
    draw_number_small(492, y + 32, g_boss_hp, 4, 1000);
}

void draw_gauge(int32_t x, int32_t y, int32_t max, int32_t value) {
    // A gauge without a maximum (a map that places a boss but gives it no HP)
    // has no width to show: it is drawn empty rather than from a division by 0.
    const int32_t w = max > 0 ? fp_trunc(fp_mul(fp_div(100.0, max), value)) : 0;
    const RECT back_dest = {x, y, x + 100, y + 24};
    draw_sprite(&back_dest, &GAUGE_BACK, OPAQUE, nullptr);
    // The fill is one pixel wider than w, so a nearly dead boss still shows a sliver: 1 of 400
    // gives w = 0 and one pixel, 100 of 400 gives w = 25 and 26 pixels. Zero HP draws no fill.
    if (value > 0 && max > 0) {
        const RECT fill_src = {GAUGE_FILL_LEFT, GAUGE_FILL_TOP, GAUGE_FILL_LEFT + 1 + w, GAUGE_FILL_BOTTOM};
        const RECT fill_dest = {x, y, x + w + 1, y + 24};
        draw_sprite(&fill_dest, &fill_src, OPAQUE, nullptr);
    }
    // Drawn last so that the frame covers the edges of the fill.
    draw_sprite(&back_dest, &GAUGE_FRAME, OPAQUE, nullptr);
}

void draw_hud_number8(int32_t x, int32_t y, int32_t value) { draw_number_small(x, y, value, 8, 10000000); }

void draw_hud_stage(int32_t x, int32_t y) { draw_number_small(x, y, g_stage, 2, 10); }

void draw_walk_frame(int32_t x, int32_t y, int32_t frame) {
    // Tick 6 gives 6 >> 2 = 1, the second frame; the mask keeps the index within the four frames
    // for any tick.
    const RECT& src = WALK_FRAMES[g_character == 0 ? 0 : 1][(frame >> 2) & 3];
    draw_at(x, y, src);
}
