/*
 * Runs two attack objects. A ring lays out twenty places on a circle around the player's position
 * at spawn time; its update steps the balls through steer, home and hold, then tests whether all
 * are ready, and if so replaces them with bullets and ends. A pillar wave is a row of separate
 * objects that share one motion and differ in their delay, so the row rises as a travelling wave.
 * Positions are kept in screen space and shifted with the scroll by the draw functions, so drawing
 * is part of keeping them right.
 */
#include "kinds/bosses/orb_ring.h"

#include <cstdlib>

#include "kinds/bullets.h"
#include "platform/colours.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/fp.h"
#include "world/kinds.h"

// Up 234 pixels, a two-update hold, then down ever faster.
const int32_t PILLAR_RISE_TABLE[PILLAR_RISE_STEPS] = {-32, -32, -24, -24, -24, -24, -16, -16, -16, -8, -8, -4, -4, -2,
                                                      0,   0,   2,   4,   4,   8,   8,   16,  16,  16, 24, 24, 24, 24};

namespace {

constexpr int32_t BALL_STEER_TIME = 30;
constexpr int32_t BALL_HOLD_TIME = 30;
constexpr int32_t BALL_SPEED = 16;
// One step at BALL_SPEED, so a ball that passes its place by less than a step still counts as
// arrived.
constexpr int32_t BALL_ARRIVED = 16;
constexpr RECT BALL_IMAGE{539, 456, 566, 483};
constexpr RECT PILLAR_IMAGE_LEFT{662, 482, 722, 574};
constexpr RECT PILLAR_IMAGE_RIGHT{728, 482, 788, 574};

}   // namespace

void spawn_orb_ring(int32_t x, int32_t y, int32_t kind, int32_t cell) { spawn_object(x, y, kind, cell, orb_ring_init); }

int orb_ring_init(GameObject* record, int32_t x, int32_t y) {
    // Without a player there is no centre to aim at, so the init returns 0 before it touches the
    // record.
    const ActorBody* player = find_player();
    if (!player) return 0;
    record->update = orb_ring_update;
    record->draw = orb_ring_draw;
    OrbRingBody* body = object_body<OrbRingBody>(record);
    *body = OrbRingBody{};
    body->alive = 1;
    // A ball is 64 wide and high, so these offsets centre the circle of ball middles on player x +
    // 16 and player y.
    const int32_t cx = player->x - 16, cy = player->y - 32;
    for (int32_t i = 0; i < ORB_RING_BALLS; ++i) {
        int32_t tx = 0, ty = 0;
        // Twenty steps of 18 degrees make 360, so the count and the spacing have to change
        // together to keep the circle closed.
        polar_offset(&tx, &ty, cx, cy, ORB_RING_SPACING * i, ORB_RING_RADIUS);
        orb_ring_ball_init(&body->balls[i], x, y, tx, ty, ORB_RING_SPACING * i);
    }
    return 1;
}

void orb_ring_ball_init(RingBall* ball, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t angle) {
    ball->ready = 0;
    ball->x = x;
    ball->y = y;
    ball->w = 64;
    ball->h = 64;
    ball->target_x = tx;
    ball->target_y = ty;
    // Degrees to radians: ball 5 has 90, which becomes about 1.57.
    ball->heading = fp_div(fp_mul(angle, PI_APPROX), 180.0);
    ball->timer = BALL_STEER_TIME;
    ball->speed = BALL_SPEED;
    ball->step_fn = orb_ring_ball_steer;
}

void orb_ring_update(GameObject* record) {
    // Released by the dying warper earlier in this pass: it fires no more.
    if (record->active == 0) return;
    OrbRingBody* body = object_body<OrbRingBody>(record);
    for (RingBall& ball : body->balls) ball.step_fn(&ball);
    orb_ring_check_fire(body);
    if (body->alive == 0) record->active = 0;
}

void orb_ring_draw(GameObject* record) {
    OrbRingBody* body = object_body<OrbRingBody>(record);
    for (RingBall& ball : body->balls) {
        shift_point_by_scroll(&ball.x, &ball.y);
        // The target has to scroll with the ball; otherwise a moving camera would pull the ring
        // away from the place it was laid out for.
        shift_point_by_scroll(&ball.target_x, &ball.target_y);
        const RECT dst{ball.x, ball.y, ball.x + ball.w, ball.y + ball.h};
        draw_sprite(&dst, &BALL_IMAGE, OPAQUE, nullptr);
    }
}

// Fans out along its starting heading while curving toward its place.
void orb_ring_ball_steer(RingBall* ball) {
    steer_toward_point(&ball->x, &ball->y, &ball->heading, ball->speed, ball->target_x, ball->target_y);
    ball->timer -= 1;
    if (ball->timer <= 0) {
        ball->speed = BALL_SPEED;
        ball->step_fn = orb_ring_ball_home;
    }
}

void orb_ring_ball_home(RingBall* ball) {
    move_toward_point(&ball->x, &ball->y, &ball->heading, ball->speed, ball->target_x, ball->target_y);
    if (std::abs(ball->target_x - ball->x) <= BALL_ARRIVED && std::abs(ball->target_y - ball->y) <= BALL_ARRIVED) {
        ball->step_fn = orb_ring_ball_hold;
        ball->timer = BALL_HOLD_TIME;
        request_sound(SOUND_LATCH, SOUND_MODE_RESTART);
    }
}

void orb_ring_ball_hold(RingBall* ball) {
    // Closes the last gap of up to 16 pixels per axis that orb_ring_ball_home leaves.
    ball->x = ball->target_x;
    ball->y = ball->target_y;
    // Thirty updates count down to 0 and the next one sets ready, which then stays set while
    // slower balls catch up.
    if (ball->timer > 0)
        ball->timer -= 1;
    else
        ball->ready = 1;
}

// The last ball to become ready decides the moment; each fires back across the centre.
void orb_ring_check_fire(OrbRingBody* body) {
    for (const RingBall& ball : body->balls)
        if (!ball.ready) return;
    for (int32_t j = 0; j < ORB_RING_BALLS; ++j) {
        // The angle is passed through a global, so it must be set right before the spawn it
        // belongs to.
        g_spawn_param = ORB_RING_SPACING * j;
        request_sound(SOUND_IMPACT, SOUND_MODE_RESTART);
        spawn_enemy_bullet_reversed(body->balls[j].x, body->balls[j].y, KIND_ENEMY_BULLET, 0);
    }
    body->alive = 0;
}

void spawn_rising_pillar_wave(int32_t x0, int32_t dx, int32_t look) {
    for (int32_t i = 0; i < PILLAR_WAVE_SIZE; ++i) {
        GameObject* record = spawn_object(x0 + i * dx, PILLAR_START_Y, KIND_RISING_PILLAR, 0, rising_pillar_init);
        // A failed spawn leaves a gap; the pillars after it keep their own place and delay because
        // both come from i.
        if (!record) continue;
        RisingPillarBody* body = object_body<RisingPillarBody>(record);
        // Set after the spawn because rising_pillar_init clears both fields. Delays run from 10
        // for the first pillar to 78 for the last.
        body->delay = 4 * i + 10;
        body->look = look;
    }
}

int rising_pillar_init(GameObject* record, int32_t x, int32_t y) {
    record->update = rising_pillar_update;
    record->draw = rising_pillar_draw;
    RisingPillarBody* body = object_body<RisingPillarBody>(record);
    *body = RisingPillarBody{};
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->rise_index = 0;
    body->w = 64;
    body->h = 128;
    body->delay = 0;
    body->colour = OPAQUE;
    body->step_fn = rising_pillar_wait;
    return 1;
}

void rising_pillar_update(GameObject* record) {
    if (record->active == 0) return;   // released by the dying warper
    RisingPillarBody* body = object_body<RisingPillarBody>(record);
    body->step_fn(body);
    if (body->alive == 0) record->active = 0;
}

void rising_pillar_draw(GameObject* record) {
    RisingPillarBody* body = object_body<RisingPillarBody>(record);
    shift_point_by_scroll(&body->x, &body->y);
    const RECT dst{body->x, body->y, body->x + body->w, body->y + body->h};
    draw_sprite(&dst, body->look == 1 ? &PILLAR_IMAGE_LEFT : &PILLAR_IMAGE_RIGHT, body->colour, nullptr);
}

void rising_pillar_wait(RisingPillarBody* body) {
    body->delay -= 1;
    if (body->delay <= 0) {
        body->step_fn = rising_pillar_rise;
        request_sound(SOUND_RISE, SOUND_MODE_RESTART);
    }
    rising_pillar_contact(body);
}

void rising_pillar_rise(RisingPillarBody* body) {
    // Past the table's end the last entry, 24, repeats. From 512 the table leads up to 278 and
    // back to 448, and with no scrolling the fifth repeat gives 568, which is past 544.
    if (body->rise_index > PILLAR_RISE_STEPS - 1) body->rise_index = PILLAR_RISE_STEPS - 1;
    body->y += PILLAR_RISE_TABLE[body->rise_index];
    body->rise_index += 1;
    if (body->y > PILLAR_GONE_BELOW) {
        body->alive = 0;
        request_sound(SOUND_DROP_AWAY, SOUND_MODE_RESTART);
    }
    rising_pillar_contact(body);
}

// Shots score on a pillar but never destroy it.
void rising_pillar_contact(RisingPillarBody* body) {
    hurt_player_on_contact(body->x + 20, body->y + 20, body->w - 20, body->h - 20, CONTACT_DAMAGE);
    int32_t shots = 1;
    const int hit = hit_by_player_shots(body->x, body->y, body->w, body->h, &shots);
    body->colour = hit ? HIT_TINT : OPAQUE;
}
