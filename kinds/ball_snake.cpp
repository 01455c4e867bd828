/*
 * Runs a chain of balls stored in one pooled object, each ball a small state machine driven by its
 * state and draw pointers. All balls share the body's trail arrays and hit flag. The update steps
 * them in array order, so the head records a trail slot before any follower can read it. Any
 * moving ball can raise the flag, but only the head's state acts on it, switching every ball to
 * dying. Drawing also applies the camera scroll to the balls and the trail, so positions depend on
 * the draw running as well as the update.
 */
#include "kinds/ball_snake.h"

#include <cstring>
#include "kinds/enemy.h"
#include "kinds/flyer.h"
#include "kinds/gems.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/kinds.h"

namespace {

constexpr RECT BALL_IMAGE = {539, 456, 566, 483};
constexpr int32_t BALL_SIZE = 64;
constexpr int32_t SPEED = 8;

// The head is the first segment of the array that holds every segment.
BallSnakeBody* snake_of(BallSnakeSegment* head) { return reinterpret_cast<BallSnakeBody*>(head); }

// Only ever raises the shared flag. The head reacts to it, in the same update for its own hit and
// in the next one for a follower's.
void hurt_and_test_hit(BallSnakeSegment* segment) {
    enemy_hurt_player(segment->x, segment->y, segment->w, segment->h);
    if (enemy_hit_once(segment->x, segment->y, segment->w, segment->h)) *segment->flag = 1;
}

}   // namespace

void spawn_ball_snake(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, ball_snake_init);
}

int ball_snake_init(GameObject* record, int32_t x, int32_t y) {
    BallSnakeBody* body = object_body<BallSnakeBody>(record);
    // Also zeroes the trail, since the draw shifts all its slots, including those the head has not
    // written yet.
    std::memset(static_cast<void*>(body), 0, sizeof *body);
    record->draw_layer = 8;
    record->update = ball_snake_update;
    record->draw = ball_snake_draw;
    body->hit = 0;
    // The segments keep pointers into this body, so it must stay at the same address for as long
    // as the snake lives.
    for (int32_t i = 0; i < BALL_SNAKE_SEGMENT_COUNT; ++i)
        ball_snake_segment_init(&body->segments[i], i, x, y, body->trail_x, body->trail_y, &body->hit);
    return is_off_screen(x, y, BALL_SIZE, BALL_SIZE);
}

void ball_snake_segment_init(BallSnakeSegment* segment, int32_t i, int32_t x, int32_t y, int32_t* trail_x,
                             int32_t* trail_y, int32_t* flag) {
    segment->x = x;
    segment->y = y;
    segment->speed = SPEED;
    segment->w = BALL_SIZE;
    segment->h = BALL_SIZE;
    // Ball i starts 4 * i updates late and then reads one slot per update, so it stays that far
    // behind the head. The last ball lags 4 * 9 = 36 updates, less than the 40 trail slots, so the
    // head never overwrites a slot before that ball has read it.
    segment->start_delay = 4 * i;
    // Later balls wait longer, which staggers the bursts: 8 for the head, 12 for the next ball, 44
    // for the last.
    segment->death_delay = 4 * i + 8;
    segment->trail_index = 0;
    segment->heading = heading_away_from_player(y);
    segment->trail_x = trail_x;
    segment->trail_y = trail_y;
    segment->flag = flag;
    segment->state = i == 0 ? ball_snake_head_move : ball_snake_follower_move;
    segment->draw = ball_snake_segment_draw;
}

// No active-area test: only a hit ends the snake.
void ball_snake_update(GameObject* record) {
    BallSnakeBody* body = object_body<BallSnakeBody>(record);
    for (BallSnakeSegment& s : body->segments) s.state(&s);
    // The record is released only when every ball has burst; one still counting down keeps the
    // whole object alive.
    for (const BallSnakeSegment& s : body->segments)
        if (s.state != ball_snake_segment_done) return;
    record->active = 0;
}

void ball_snake_draw(GameObject* record) {
    BallSnakeBody* body = object_body<BallSnakeBody>(record);
    for (BallSnakeSegment& s : body->segments) s.draw(&s);
    // The recorded path stays fixed on the map.
    for (int32_t i = 0; i < BALL_SNAKE_TRAIL; ++i) shift_point_by_scroll(&body->trail_x[i], &body->trail_y[i]);
}

void ball_snake_head_move(BallSnakeSegment* head) {
    if (head->start_delay > 0) {
        head->start_delay -= 1;
        return;
    }
    steer_toward_player(&head->x, &head->y, &head->heading, head->speed);
    // Wraps before the access, so the index may rest at BALL_SNAKE_TRAIL between updates without
    // being used there.
    if (head->trail_index >= BALL_SNAKE_TRAIL) head->trail_index = 0;
    head->trail_x[head->trail_index] = head->x;
    head->trail_y[head->trail_index] = head->y;
    head->trail_index += 1;
    hurt_and_test_hit(head);
    if (*head->flag != 1) return;

    BallSnakeBody* body = snake_of(head);
    // Takes in balls still waiting at the spawn point too. The followers come later in the update
    // loop, so they run their first dying step in this same update, the head in the next.
    for (BallSnakeSegment& s : body->segments) {
        s.state = ball_snake_segment_dying;
        explode_silent(s.x, s.y);
    }
    score_gem_drop(head->x, head->y, KIND_SCORE_GEM, 0);
    request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
}

void ball_snake_follower_move(BallSnakeSegment* segment) {
    if (segment->start_delay > 0) {
        segment->start_delay -= 1;
        return;
    }
    if (segment->trail_index >= BALL_SNAKE_TRAIL) segment->trail_index = 0;
    segment->x = segment->trail_x[segment->trail_index];
    segment->y = segment->trail_y[segment->trail_index];
    segment->trail_index += 1;
    hurt_and_test_hit(segment);
}

void ball_snake_segment_dying(BallSnakeSegment* segment) {
    if (segment->death_delay > 0) {
        segment->death_delay -= 1;
        return;
    }
    segment->state = ball_snake_segment_done;
    segment->draw = ball_snake_segment_gone_draw;
    explode(segment->x, segment->y);
}

void ball_snake_segment_done(BallSnakeSegment*) {}

void ball_snake_segment_draw(BallSnakeSegment* segment) {
    shift_point_by_scroll(&segment->x, &segment->y);
    const RECT dest = {segment->x, segment->y, segment->x + BALL_SIZE, segment->y + BALL_SIZE};
    // The flag is shared, so one hit turns the whole chain red, and each ball stays red until it
    // bursts.
    draw_sprite(&dest, &BALL_IMAGE, *segment->flag == 1 ? 0xFFFF0000u : 0xFFFFFFFFu, nullptr);
}

void ball_snake_segment_gone_draw(BallSnakeSegment* segment) { shift_point_by_scroll(&segment->x, &segment->y); }
