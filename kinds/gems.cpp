/*
 * Runs a dropped gem through a chain of states: it flies out or rises, pauses, chases the player,
 * then floats up and vanishes once collected. The update calls the body's state pointer, and a
 * state moves on by replacing that pointer, so the next state first runs on the following update.
 * A second pointer selects the spinning or the collected image. The two kinds of drop differ in
 * their first states, timing and chase speed, and meet in the same chase.
 */
#include "kinds/gems.h"

#include "platform/keys.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/kinds.h"

namespace {

constexpr int32_t BURST_UPDATES = 6;
constexpr int32_t BURST_STEP = 32;
constexpr int32_t BURST_PAUSE = 4;
constexpr int32_t BURST_HOMING_SPEED = 32;
constexpr int32_t RISE_STEP = 4;
constexpr int32_t RISE_HEIGHT = 48;
constexpr int32_t RISE_PAUSE = 8;
constexpr int32_t RISE_HOMING_SPEED = 16;
constexpr int32_t COLLECTED_UPDATES = 16;
constexpr int32_t COLLECTED_RISE = 4;
// y grows downward, so 270 degrees points straight up and the other two lean 30 degrees to either
// side.
constexpr int32_t ANGLE_UP_RIGHT = 300;
constexpr int32_t ANGLE_UP_LEFT = 240;
constexpr int32_t ANGLE_UP = 270;

constexpr RECT COLLECTED_IMAGE = {113, 499, 145, 531};

void spin(ScoreGemDropBody* body) {
    body->anim += 1;
    if (body->anim > 3) body->anim = 0;
}

void draw_at(ScoreGemDropBody* body, const RECT& image) {
    // Drawing moves the stored position with the scroll. The chase and collected states build on x
    // and y directly, so they need this shift as well as the one applied to the origin.
    shift_point_by_scroll(&body->x, &body->y);
    const RECT dest = {body->x, body->y, body->x + body->w, body->y + body->h};
    draw_sprite(&dest, &image, 0xFFFFFFFFu, nullptr);
}

void start_common(GameObject* record, ScoreGemDropBody* body, int32_t x, int32_t y) {
    record->update = score_gem_drop_update;
    record->draw = score_gem_drop_draw;
    record->draw_layer = SCORE_GEM_DRAW_LAYER;
    *body = ScoreGemDropBody{};
    body->alive = 1;
    body->origin_x = x;
    body->origin_y = y;
    body->radius = 0;
    body->anim = 0;
    body->w = 32;
    body->h = 32;
    body->draw = score_gem_drop_spin_draw;
}

}   // namespace

void score_gem_drop(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    if (g_opt_score_items != 1) return;
    spawn_object(x, y, kind, cell, score_gem_drop_init);
}

void score_gem_drop_three(int32_t x, int32_t y) {
    score_gem_drop(x, y, KIND_SCORE_GEM, 0);
    score_gem_drop(x + 48, y + 48, KIND_SCORE_GEM, 0);
    score_gem_drop(x - 48, y + 48, KIND_SCORE_GEM, 0);
}

void score_gem_drop_rising(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    if (g_opt_score_items != 1) return;
    spawn_object(x, y, kind, cell, score_gem_drop_rising_init);
}

int score_gem_drop_init(GameObject* record, int32_t x, int32_t y) {
    const ActorBody* player = find_player();
    // Checked before the record is touched, because the burst direction depends on where the
    // player is. The rising drop has no such need.
    if (!player) return 0;
    ScoreGemDropBody* body = object_body<ScoreGemDropBody>(record);
    start_common(record, body, x, y);
    body->timer = BURST_UPDATES;
    body->homing_speed = BURST_HOMING_SPEED;
    // The gem flies away from the player: with the gem at x 200 and the player at 100, 115 is less
    // than 200, so it goes up and to the right.
    body->angle = player->x + 15 < x ? ANGLE_UP_RIGHT : ANGLE_UP_LEFT;
    body->state = score_gem_drop_burst;
    polar_offset(&body->x, &body->y, body->origin_x, body->origin_y, body->angle, body->radius);
    return 1;
}

int score_gem_drop_rising_init(GameObject* record, int32_t x, int32_t y) {
    ScoreGemDropBody* body = object_body<ScoreGemDropBody>(record);
    start_common(record, body, x, y);
    body->timer = 0;
    body->angle = ANGLE_UP;
    body->homing_speed = RISE_HOMING_SPEED;
    body->state = score_gem_drop_rise;
    polar_offset(&body->x, &body->y, body->origin_x, body->origin_y, body->angle, body->radius);
    return 1;
}

void score_gem_drop_update(GameObject* record) {
    ScoreGemDropBody* body = object_body<ScoreGemDropBody>(record);
    body->state(body);
    if (body->alive == 0) record->active = 0;
}

void score_gem_drop_draw(GameObject* record) {
    ScoreGemDropBody* body = object_body<ScoreGemDropBody>(record);
    shift_point_by_scroll(&body->origin_x, &body->origin_y);
    body->draw(body);
}

void score_gem_drop_burst(ScoreGemDropBody* body) {
    polar_offset(&body->x, &body->y, body->origin_x, body->origin_y, body->angle, body->radius);
    // The radius grows after the position is set, so the six updates place the gem at 0, 32, 64,
    // 96, 128 and 160 px. The final 192 is never used.
    body->radius += BURST_STEP;
    body->timer -= 1;
    if (body->timer <= 0) {
        body->timer = BURST_PAUSE;
        body->state = score_gem_drop_burst_pause;
    }
    spin(body);
}

void score_gem_drop_burst_pause(ScoreGemDropBody* body) {
    body->timer -= 1;
    if (body->timer <= 0) body->state = score_gem_drop_home;
    spin(body);
}

void score_gem_drop_rise(ScoreGemDropBody* body) {
    polar_offset(&body->x, &body->y, body->origin_x, body->origin_y, ANGLE_UP, body->radius);
    body->radius += RISE_STEP;
    // The gem is placed at 0 to 44 px over twelve updates; reaching 48 switches the state before
    // that height is applied.
    if (body->radius >= RISE_HEIGHT) {
        body->timer = RISE_PAUSE;
        body->state = score_gem_drop_rise_pause;
    }
    spin(body);
}

void score_gem_drop_rise_pause(ScoreGemDropBody* body) {
    body->timer -= 1;
    if (body->timer <= 0) body->state = score_gem_drop_home;
    spin(body);
}

void score_gem_drop_home(ScoreGemDropBody* body) {
    // The object pass only runs with a player in play; without one the gem
    // waits where it is.
    const ActorBody* player = find_player();
    if (player) {
        move_toward_point(&body->x, &body->y, &body->heading, body->homing_speed, player->x, player->y);
    }
    spin(body);
    // Tested after the move, so a gem that arrives in this update is collected at once. Replacing
    // the state here also ensures the points are added only once.
    if (overlaps_player(body->x, body->y, body->w, body->h) == 1) {
        body->timer = COLLECTED_UPDATES;
        body->state = score_gem_drop_collected;
        body->draw = score_gem_drop_collected_draw;
        add_score(SCORE_GEM_POINTS);
        request_sound(SOUND_GEM, SOUND_MODE_RESTART);
    }
}

void score_gem_drop_collected(ScoreGemDropBody* body) {
    if (body->timer > 0) {
        // Sixteen updates of 4 px lift the gem 64 px, and the update that brings the timer to 0
        // also ends it.
        body->timer -= 1;
        body->y -= COLLECTED_RISE;
    }
    if (body->timer <= 0) body->alive = 0;
}

void score_gem_drop_spin_draw(ScoreGemDropBody* body) {
    // Frames are 32 px wide with a 33 px pitch: anim 0 to 3 gives left edges 146, 179, 212 and
    // 245.
    const RECT frame = {146 + 33 * body->anim, 499, 178 + 33 * body->anim, 531};
    draw_at(body, frame);
}

void score_gem_drop_collected_draw(ScoreGemDropBody* body) { draw_at(body, COLLECTED_IMAGE); }
