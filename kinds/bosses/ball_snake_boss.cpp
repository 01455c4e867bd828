/*
 * Runs a chain of balls in one pooled object, where the head steers and writes a circular trail
 * that the followers read after a delay. Any moving ball that is shot clears the shared alive
 * flag, and the update acts on it once all balls have stepped, bursting the chain, dropping a gem
 * and releasing the record. The break-up function is the second way to end it and skips the gem.
 * Drawing also shifts the balls and the trail by the camera scroll.
 */
#include "kinds/bosses/ball_snake_boss.h"

#include "kinds/bullets.h"
#include "kinds/gems.h"
#include "platform/colours.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/fp.h"
#include "world/kinds.h"

namespace {

constexpr RECT BALL_IMAGE = {539, 456, 566, 483};

// Uses the silent explosion for each ball; both callers then request a single sound for the whole
// chain.
void explode_all(BossBallSnakeBody* body) {
    for (const BossBallSnakeSegment& s : body->segments) explode_silent(s.x, s.y);
}

}   // namespace

void spawn_boss_ball_snake(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, boss_ball_snake_init);
}

int boss_ball_snake_init(GameObject* record, int32_t x, int32_t y) {
    record->draw_layer = 8;
    record->update = boss_ball_snake_update;
    record->draw = boss_ball_snake_draw;
    BossBallSnakeBody* body = object_body<BossBallSnakeBody>(record);
    body->alive_flag = 1;
    // The head writes each slot before a follower reads it; cleared all the same,
    // since the draw shifts every slot and a stale word could overflow there.
    for (int32_t k = 0; k < BOSS_SNAKE_TRAIL; ++k) body->trail_x[k] = body->trail_y[k] = 0;
    // Each ball receives pointers to the body's trail and flag, so the body must not move while
    // the snake exists.
    for (int32_t i = 0; i < BOSS_SNAKE_SEGMENTS; ++i)
        boss_ball_snake_segment_init(&body->segments[i], i, x, y, body->trail_x, body->trail_y, &body->alive_flag);
    return 1;
}

void boss_ball_snake_segment_init(BossBallSnakeSegment* segment, int32_t index, int32_t x, int32_t y, int32_t* trail_x,
                                  int32_t* trail_y, int32_t* alive_flag) {
    segment->alive_flag = alive_flag;
    segment->x = x;
    segment->y = y;
    segment->speed = BOSS_SNAKE_SPEED;
    segment->w = 64;
    segment->h = 64;
    // With a step of 4, ball 19 waits 76 updates and reads slot 0 on the 77th. The head reuses
    // that slot on the 81st, so the 80-slot trail is long enough. More balls or a larger step need
    // a longer trail.
    segment->delay = BOSS_SNAKE_DELAY_STEP * index;
    segment->trail_index = 0;
    // Converts degrees to radians: a parameter of 90 becomes about 1.57. The global is read while
    // init runs, so it must hold the heading by then.
    segment->heading = fp_div(fp_mul(g_spawn_param, PI_APPROX), 180.0);
    segment->trail_x = trail_x;
    segment->trail_y = trail_y;
    segment->state_fn = index == 0 ? boss_ball_snake_head_move : boss_ball_snake_follower_move;
    segment->draw_fn = boss_ball_snake_segment_draw;
}

void boss_ball_snake_update(GameObject* record) {
    // Broken up from outside earlier in this pass (the boss's defeat): the
    // snake has burst and takes no more hits before it is released.
    if (record->active == 0) return;
    BossBallSnakeBody* body = object_body<BossBallSnakeBody>(record);
    for (BossBallSnakeSegment& s : body->segments) s.state_fn(&s);
    // Tested after the loop, so hits on several balls in one update still give one burst, one gem
    // and one sound. Balls still waiting at the spawn point burst there.
    if (body->alive_flag == 0) {
        explode_all(body);
        score_gem_drop(body->segments[0].x, body->segments[0].y, KIND_SCORE_GEM, 0);
        record->active = 0;
        request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
    }
}

void boss_ball_snake_break_up(GameObject* record) {
    // This is what makes boss_ball_snake_update return early if it runs later in the same pass.
    // The function does not test the flag itself, so a second call would repeat the explosions.
    record->active = 0;
    explode_all(object_body<BossBallSnakeBody>(record));
    request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
}

void boss_ball_snake_head_move(BossBallSnakeSegment* segment) {
    if (segment->delay > 0) {
        segment->delay -= 1;
        return;
    }
    steer_toward_player(&segment->x, &segment->y, &segment->heading, segment->speed);
    // The wrap comes before the access. Head and followers wrap alike, so a follower's index
    // repeats the head's from its delay ago.
    if (segment->trail_index > BOSS_SNAKE_TRAIL - 1) segment->trail_index = 0;
    segment->trail_x[segment->trail_index] = segment->x;
    segment->trail_y[segment->trail_index] = segment->y;
    segment->trail_index += 1;
    boss_ball_snake_segment_combat(segment);
}

// Until its delay is spent a ball waits on the spawn point, harmless and unhittable.
void boss_ball_snake_follower_move(BossBallSnakeSegment* segment) {
    if (segment->delay > 0) {
        segment->delay -= 1;
        return;
    }
    if (segment->trail_index > BOSS_SNAKE_TRAIL - 1) segment->trail_index = 0;
    segment->x = segment->trail_x[segment->trail_index];
    segment->y = segment->trail_y[segment->trail_index];
    segment->trail_index += 1;
    boss_ball_snake_segment_combat(segment);
}

void boss_ball_snake_segment_combat(BossBallSnakeSegment* segment) {
    // The contact box is smaller than the ball: it spans 12 to 56 of the 64 pixels on both axes,
    // while the box for shots below covers the full ball.
    hurt_player_on_contact(segment->x + 12, segment->y + 12, 44, 44, CONTACT_DAMAGE);
    // Scratch counter for the call; its value is not read afterwards, only the return value
    // counts.
    int32_t one = 1;
    if (hit_by_player_shots(segment->x, segment->y, 64, 64, &one)) *segment->alive_flag = 0;
}

void boss_ball_snake_draw(GameObject* record) {
    BossBallSnakeBody* body = object_body<BossBallSnakeBody>(record);
    for (BossBallSnakeSegment& s : body->segments) s.draw_fn(&s);
    // The followers keep to the head's track while the camera moves.
    for (int32_t k = 0; k < BOSS_SNAKE_TRAIL; ++k) shift_point_by_scroll(&body->trail_x[k], &body->trail_y[k]);
}

void boss_ball_snake_segment_draw(BossBallSnakeSegment* segment) {
    shift_point_by_scroll(&segment->x, &segment->y);
    const RECT dest = {segment->x, segment->y, segment->x + 64, segment->y + 64};
    draw_sprite(&dest, &BALL_IMAGE, OPAQUE, nullptr);
}
