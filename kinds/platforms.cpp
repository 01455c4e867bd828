/*
 * Moves platforms and takes along a player who stands on them. platform_update runs the body's
 * current mover, which shifts the platform, calls carry_player with the distance moved, and then
 * settles the velocity or the mover for the next update. The elevator changes its mover twice,
 * from waiting to a delay to path following, while the other platforms keep theirs. carry_player
 * writes the player's position and state and also the global camera scroll.
 */
#include "kinds/platforms.h"

#include "platform/app.h"
#include "platform/colours.h"
#include "platform/sprite.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/input.h"
#include "world/map.h"
#include "world/player.h"

namespace {

constexpr RECT PLATFORM_CELL = {640, 197, 672, 229};
// How far below a platform's bottom edge the player's feet are still caught.
constexpr int32_t CATCH_DEPTH = 15;

}   // namespace

int carry_player(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t w, int32_t h) {
    ActorBody* p = find_player();
    if (!p) return 0;
    const int32_t feet = p->y + p->h - 1;
    if (x > p->x + p->w - 1 || x + w - 1 < p->x) return 0;
    if (feet < y || feet > y + h + CATCH_DEPTH) return 0;

    // The feet end up at y - 1, one pixel above the catch range, so the player is caught again
    // only after sinking at least a pixel relative to the platform.
    p->y = y - p->h;
    p->fall_index = FALL_INDEX_FALL;
    g_double_jump_ready = 0;
    p->move_fn = player_move_ground;
    // The platform decides the vertical camera for a player it holds.
    g_scroll_v_state = SCROLL_NONE;
    g_scroll_v_speed = 0;
    // Being caught ends the hit state: keyboard control returns and the invincible time starts.
    if (p->state_fn == player_hit) {
        p->state_fn = player_normal;
        p->input_fn = read_keyboard_input;
        g_invincible_timer = INVINCIBLE_TIME;
    }
    // The jump starts from the platform's top. Clearing the bit uses up the press, and the 0 tells
    // the caller that the rider has gone; this update's dx is not applied.
    if (p->input & INPUT_JUMP) {
        p->input &= ~uint32_t{INPUT_JUMP};
        p->fall_index = FALL_INDEX_JUMP;
        g_double_jump_ready = 1;
        p->move_fn = player_move_air;
        return 0;
    }
    // The view follows a sinking platform only below 320 and a rising one only above 160, at the
    // platform's own speed.
    if (dy > 0 && y > 320) {
        g_scroll_v_state = SCROLL_DOWN;
        g_scroll_v_speed = dy;
    }
    if (dy < 0 && y < 160) {
        g_scroll_v_state = SCROLL_UP;
        g_scroll_v_speed = dy;
    }
    // A walking player moves by its own speed alone.
    if (p->vx >= 1.0 || p->vx <= -1.0) return 1;

    // The probe (1 for right, 2 for left, 0 for no movement) runs after the shift, so it tests the
    // place the player was carried to.
    p->x += dx;
    g_wall_probes[dx == 0 ? 0 : dx > 0 ? 1 : 2](p);
    if (p->x > 320 && dx > 0) {
        g_scroll_h_state = SCROLL_RIGHT;
        g_scroll_h_speed = dx;
    }
    if (p->x < 288 && dx < 0) {
        g_scroll_h_state = SCROLL_LEFT;
        g_scroll_h_speed = dx;
    }
    return 1;
}

void spawn_path_platform_left(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, platform_path_left_init);
}

void spawn_path_platform_up(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, platform_path_up_init);
}

void spawn_platform_sinking(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, platform_sinking_init);
}

void spawn_platform_elevator(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, platform_elevator_init);
}

int platform_init(GameObject* record, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t w, int32_t h,
                  PlatformMover mover) {
    record->update_priority = 2;
    record->draw_layer = 3;
    record->update = platform_update;
    record->draw = platform_draw;
    PlatformBody* body = object_body<PlatformBody>(record);
    body->x = x;
    body->y = y;
    body->vx = vx;
    body->vy = vy;
    body->w = w;
    body->h = h;
    body->counter = 0;
    body->mover = mover;
    return is_off_screen(x, y, w, h);
}

int platform_path_left_init(GameObject* record, int32_t x, int32_t y) {
    return platform_init(record, x, y, -PLATFORM_SPEED, 0, 128, 32, platform_follow_path);
}

int platform_path_up_init(GameObject* record, int32_t x, int32_t y) {
    return platform_init(record, x, y, 0, -PLATFORM_SPEED, 128, 32, platform_follow_path);
}

int platform_sinking_init(GameObject* record, int32_t x, int32_t y) {
    return platform_init(record, x, y, 0, 0, 192, 32, platform_sinking_move);
}

int platform_elevator_init(GameObject* record, int32_t x, int32_t y) {
    return platform_init(record, x, y, 0, 0, 448, 32, platform_elevator_wait);
}

void platform_update(GameObject* record) {
    PlatformBody* body = object_body<PlatformBody>(record);
    body->mover(body);
    record->active = rect_in_active_area(body->x, body->y, body->w, body->h);
}

void draw_platform_cells(int32_t x, int32_t y, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const RECT dest = {x + 32 * i, y, x + 32 * i + 32, y + 32};
        draw_sprite(&dest, &PLATFORM_CELL, OPAQUE, nullptr);
    }
}

void platform_draw(GameObject* record) {
    PlatformBody* body = object_body<PlatformBody>(record);
    shift_point_by_scroll(&body->x, &body->y);
    draw_platform_cells(body->x, body->y, body->w / 32);
}

// Each marker sets both axes, so a turn cancels the old direction. Other bytes leave the velocity
// as it is.
void platform_steer_by_marker(int32_t* vx, int32_t* vy, int32_t speed, int32_t byte) {
    switch (byte) {
    case PATH_MARKER_UP:
        *vx = 0;
        *vy = -speed;
        break;
    case PATH_MARKER_DOWN:
        *vx = 0;
        *vy = speed;
        break;
    case PATH_MARKER_LEFT:
        *vx = -speed;
        *vy = 0;
        break;
    case PATH_MARKER_RIGHT:
        *vx = speed;
        *vy = 0;
        break;
    case PATH_MARKER_STOP:
        *vx = 0;
        *vy = 0;
        break;
    default: break;
    }
}

// Markers are read at the platform's top-left corner. At speed 2 a 32 px cell takes 16 updates; a
// speed that does not divide 32 would step over grid points and miss markers.
void platform_follow_path(PlatformBody* body) {
    body->x += body->vx;
    body->y += body->vy;
    carry_player(body->x, body->y, body->vx, body->vy, body->w, body->h);
    // The new velocity applies from the next update.
    if (is_on_grid(body->x, body->y)) {
        const int32_t byte = static_cast<int8_t>(get_layer_byte(body->x, body->y, g_spawn_layer));
        platform_steer_by_marker(&body->vx, &body->vy, PLATFORM_SPEED, byte);
    }
}

// The counter pairs each step down with a step up. Three ridden updates leave it at -3 and cause
// three moves of 2 px down, each made one update later; the next three unridden updates bring it
// back to 0 and cause three moves up, so the platform stops where it began.
void platform_sinking_move(PlatformBody* body) {
    body->y += body->vy;
    if (carry_player(body->x, body->y, 0, body->vy, body->w, body->h) == 1) {
        body->vy = PLATFORM_SPEED;
        body->counter -= 1;
    } else if (body->counter < 0) {
        body->counter += 1;
        body->vy = -PLATFORM_SPEED;
    } else {
        body->counter = 0;
        body->vy = 0;
    }
}

void platform_elevator_wait(PlatformBody* body) {
    if (carry_player(body->x, body->y, 0, 0, body->w, body->h) == 1) {
        body->counter = ELEVATOR_DELAY;
        body->mover = platform_elevator_delay;
    }
}

// Counts on even if the rider leaves. With the counter at 50, fifty calls count down, the 51st
// sets the upward velocity, and the first move comes in the update after that.
void platform_elevator_delay(PlatformBody* body) {
    carry_player(body->x, body->y, 0, 0, body->w, body->h);
    if (body->counter > 0) {
        body->counter -= 1;
    } else {
        body->vy = -PLATFORM_SPEED;
        body->mover = platform_follow_path;
    }
}
