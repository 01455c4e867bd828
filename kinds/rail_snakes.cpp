/*
 * Moves a chain of orbs along directions coded in the map's spawn layer. The head picks a heading
 * at grid points and stores its cell; each follower compares its own cell with the one its
 * predecessor stored to see which way to go. The orbs are moved in array order, and a follower
 * relies on its predecessor having been moved already in this update. All orbs share one hit-point
 * count in the body, which is checked after the whole chain has moved.
 */
#include "kinds/rail_snakes.h"

#include <cstring>
#include "kinds/enemy.h"
#include "kinds/gems.h"
#include "platform/app.h"
#include "platform/archive.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/kinds.h"
#include "world/map.h"

namespace {

constexpr RECT ORB_IMAGE = {539, 456, 566, 483};
constexpr int32_t ORB_SIZE = 64;
constexpr int32_t SPEED = 8;

// Allowed directions of rail codes 61..73.
constexpr int32_t RAIL_MASKS[RAIL_CODE_LAST - RAIL_CODE_FIRST + 1] = {15, 13, 14, 11, 7, 9, 5, 10, 6, 8, 4, 2, 1};

// Each row starts one place further on in the circle right, left, down, up. The first allowed
// entry wins, so the random row decides the turn.
constexpr int32_t PREFERENCE[4][4] = {
    {RAIL_DIR_RIGHT, RAIL_DIR_LEFT, RAIL_DIR_DOWN, RAIL_DIR_UP},
    {RAIL_DIR_LEFT, RAIL_DIR_DOWN, RAIL_DIR_UP, RAIL_DIR_RIGHT},
    {RAIL_DIR_DOWN, RAIL_DIR_UP, RAIL_DIR_RIGHT, RAIL_DIR_LEFT},
    {RAIL_DIR_UP, RAIL_DIR_RIGHT, RAIL_DIR_LEFT, RAIL_DIR_DOWN},
};

int32_t reverse_of(int32_t direction) {
    switch (direction) {
    case RAIL_DIR_RIGHT: return RAIL_DIR_LEFT;
    case RAIL_DIR_LEFT: return RAIL_DIR_RIGHT;
    case RAIL_DIR_DOWN: return RAIL_DIR_UP;
    case RAIL_DIR_UP: return RAIL_DIR_DOWN;
    default: return 0;
    }
}

void set_velocity(RailSnakeSegment* segment, int32_t dx, int32_t dy) {
    segment->dx = dx;
    segment->dy = dy;
}

}   // namespace

void spawn_rail_snake_right(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, rail_snake_right_init);
}
void spawn_rail_snake_left(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, rail_snake_left_init);
}
void spawn_rail_snake_down(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, rail_snake_down_init);
}
void spawn_rail_snake_up(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, rail_snake_up_init);
}

// Velocity and direction have to agree, since the direction is what the first rail cell uses to
// rule out turning back.
int rail_snake_right_init(GameObject* record, int32_t x, int32_t y) {
    return rail_snake_init(record, x, y, SPEED, 0, RAIL_DIR_RIGHT);
}
int rail_snake_left_init(GameObject* record, int32_t x, int32_t y) {
    return rail_snake_init(record, x, y, -SPEED, 0, RAIL_DIR_LEFT);
}
int rail_snake_down_init(GameObject* record, int32_t x, int32_t y) {
    return rail_snake_init(record, x, y, 0, SPEED, RAIL_DIR_DOWN);
}
int rail_snake_up_init(GameObject* record, int32_t x, int32_t y) {
    return rail_snake_init(record, x, y, 0, -SPEED, RAIL_DIR_UP);
}

int rail_snake_init(GameObject* record, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t direction) {
    RailSnakeBody* body = object_body<RailSnakeBody>(record);
    // rail_snake_segment_init does not set cell, so its starting 0 comes from this clear.
    std::memset(static_cast<void*>(body), 0, sizeof *body);
    record->draw_layer = 6;
    record->update = rail_snake_update;
    record->draw = rail_snake_draw;
    body->hp = 1;
    for (int32_t i = 0; i < RAIL_SNAKE_SEGMENT_COUNT; ++i)
        rail_snake_segment_init(&body->segments[i], i, x, y, dx, dy, direction, &body->hp);
    // All ten start stacked on the spawn point.
    for (const RailSnakeSegment& s : body->segments)
        if (!is_off_screen(s.x, s.y, s.w, s.h)) return 0;
    return 1;
}

void rail_snake_segment_init(RailSnakeSegment* segment, int32_t index, int32_t x, int32_t y, int32_t dx, int32_t dy,
                             int32_t direction, int32_t* hp) {
    segment->x = x;
    segment->y = y;
    segment->w = ORB_SIZE;
    segment->h = ORB_SIZE;
    segment->hp = hp;
    segment->dx = 0;
    segment->dy = 0;
    segment->direction = 0;
    // Followers start at rest and get their velocity in rail_snake_follower_move.
    if (index == 0) {
        segment->dx = dx;
        segment->dy = dy;
        segment->direction = direction;
        segment->move = rail_snake_head_move;
    } else {
        segment->move = rail_snake_follower_move;
    }
    segment->draw = rail_snake_segment_draw;
}

void rail_snake_update(GameObject* record) {
    RailSnakeBody* body = object_body<RailSnakeBody>(record);
    for (RailSnakeSegment& s : body->segments) s.move(&s);

    bool any_in_area = false;
    for (const RailSnakeSegment& s : body->segments)
        if (rect_in_active_area(s.x, s.y, s.w, s.h)) any_in_area = true;
    if (!any_in_area) record->active = 0;

    // The whole snake goes at once: ten silent explosions, but one gem, at the head, and one
    // sound.
    if (body->hp <= 0) {
        for (const RailSnakeSegment& s : body->segments) explode_silent(s.x, s.y);
        score_gem_drop(body->segments[0].x, body->segments[0].y, KIND_SCORE_GEM, 0);
        record->active = 0;
        request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
    }
}

void rail_snake_draw(GameObject* record) {
    RailSnakeBody* body = object_body<RailSnakeBody>(record);
    for (RailSnakeSegment& s : body->segments) s.draw(&s);
}

void rail_snake_head_move(RailSnakeSegment* head) {
    // At 8 px per update a 32 px cell takes four updates, so the head lands exactly on grid
    // points; a speed that does not divide 32 would run past rail codes.
    if (is_on_grid(head->x, head->y)) {
        rail_snake_choose_direction(head);
        head->cell = cell_index_at(head->x, head->y);
    }
    head->x += head->dx;
    head->y += head->dy;
    rail_snake_segment_collide(head);
}

// Only rail codes draw a random number, so the rails met decide the draws.
void rail_snake_choose_direction(RailSnakeSegment* head) {
    const int32_t code = static_cast<int8_t>(get_layer_byte(head->x, head->y, g_spawn_layer));
    if (code < RAIL_CODE_FIRST || code > RAIL_CODE_LAST) return;
    // Turning back is ruled out. Code 61 met while heading right gives 15 & ~2 = 13, leaving
    // right, down and up: row 0 picks right, rows 1 and 2 down, row 3 up. If nothing is left, as
    // with code 72 (left only) met while heading right, the loop finds no match and the heading
    // stays.
    const int32_t allowed = RAIL_MASKS[code - RAIL_CODE_FIRST] & ~reverse_of(head->direction);
    const int32_t r = random_below(4);
    for (int32_t direction : PREFERENCE[r]) {
        if (allowed & direction) {
            head->direction = direction;
            break;
        }
    }
    switch (head->direction) {
    case RAIL_DIR_RIGHT: set_velocity(head, SPEED, 0); break;
    case RAIL_DIR_LEFT: set_velocity(head, -SPEED, 0); break;
    case RAIL_DIR_DOWN: set_velocity(head, 0, SPEED); break;
    case RAIL_DIR_UP: set_velocity(head, 0, -SPEED); break;
    default: break;
    }
}

// A follower steers by the cell its predecessor stored at its last grid point.
void rail_snake_follower_move(RailSnakeSegment* segment) {
    // Valid because only orbs from index 1 up are given this mover.
    const RailSnakeSegment* ahead = segment - 1;
    if (is_on_grid(segment->x, segment->y)) {
        if (ahead->dx != 0 || ahead->dy != 0) {
            segment->cell = cell_index_at(segment->x, segment->y);
            // A difference of 1 is a step sideways, one of g_map_width a step up or down: an orb
            // in cell 41 behind a predecessor in 42 gets -1 and goes right. A difference of 0
            // keeps the velocity, which holds a stacked orb at rest until its predecessor is a
            // cell away. From a spawn on a grid point, orb 1 sets off in the fifth update and each
            // later orb four updates after the one before.
            const int64_t d = int64_t{segment->cell} - ahead->cell;
            if (d == 1)
                set_velocity(segment, -SPEED, 0);
            else if (d == -1)
                set_velocity(segment, SPEED, 0);
            else if (d == g_map_width)
                set_velocity(segment, 0, -SPEED);
            else if (d == -int64_t{g_map_width})
                set_velocity(segment, 0, SPEED);
        } else {
            // The predecessor has not set off yet, so this orb waits too.
            set_velocity(segment, 0, 0);
        }
    }
    segment->x += segment->dx;
    segment->y += segment->dy;
    rail_snake_segment_collide(segment);
}

void rail_snake_segment_collide(RailSnakeSegment* segment) {
    hit_by_player_shots(segment->x, segment->y, segment->w, segment->h, segment->hp);
    enemy_hurt_player(segment->x, segment->y, segment->w, segment->h);
}

// The scroll is added to the stored position itself, so the next move continues from the shifted
// place.
void rail_snake_segment_draw(RailSnakeSegment* segment) {
    shift_point_by_scroll(&segment->x, &segment->y);
    const RECT dest = {segment->x, segment->y, segment->x + ORB_SIZE, segment->y + ORB_SIZE};
    draw_sprite(&dest, &ORB_IMAGE, 0xFFFFFFFFu, nullptr);
}
