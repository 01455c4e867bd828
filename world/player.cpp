/*
 * Runs the player figure: movement, attacks, being hit, the walk after a boss and the ending.
 * player_update calls the body's state function, which decides what an update does; in the normal
 * state that calls a move function, which only decides how vx changes. Height has no stored speed:
 * fall_index walks through g_fall_table, and a jump simply sets the index back. Steps that pass
 * the scroll limits leave a speed and a direction in the g_scroll globals. States that do not read
 * input write body->input themselves, because the animation depends on it.
 */
#include "world/player.h"

#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/attacks.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/figures.h"
#include "world/fp.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/scene.h"
#include "world/special_attack.h"

int32_t g_player_hp = PLAYER_HP_MAX;
// Counts down once per update in player_normal; while it is above 0 the figure is drawn half
// transparent.
int32_t g_invincible_timer = 0;
int32_t g_double_jump_ready = 1;
ActorFn g_partner_closing_state = nullptr;
ActorFn g_partner_closing_draw = nullptr;

namespace {

constexpr int32_t PLAYER_W = 32;
constexpr int32_t PLAYER_H = 64;
constexpr int32_t FALL_OUT_Y = 544;
constexpr double RUN_SPEED = 8.0;
constexpr double SINKING_SPEED = 4.0;
// From rest, the push takes about 40 updates to reach RUN_SPEED.
constexpr double ICE_PUSH = 0.2;
constexpr double ICE_FRICTION = 0.1;
constexpr double AIR_PUSH = 0.5;
constexpr double AIR_START = 2.0;
constexpr int32_t BOSS_REACH = 64;
constexpr int32_t ENDING_WAIT = 50;

bool has(uint32_t word, uint32_t bits) { return (word & bits) != 0; }

// The ground and sinking modes: a fixed speed while a direction is held.
void move_at_fixed_speed(ActorBody* body, double speed) {
    body->vmax = speed;
    body->vmin = -speed;
    // Cleared every update, so the player stops at once when the direction is released.
    body->vx = 0.0;
    body->ax = 0.0;
    if (has(body->input, INPUT_RIGHT)) {
        body->vx = speed;
        body->facing = FACING_RIGHT;
        body->anim_frame += 1;
    }
    // Tested after right, so left wins if both bits are set.
    if (has(body->input, INPUT_LEFT)) {
        body->vx = -speed;
        body->facing = FACING_LEFT;
        body->anim_frame += 1;
    }
}

// The contact of this update's vertical step: solid floor or ceiling cancels
// the air jump, a jump just started from the ground makes it available.
void update_double_jump(const ActorBody* body, uint32_t flags) {
    if (has(flags, PROBE_STOP)) g_double_jump_ready = 0;
    // Tested second, so a jump started in this update wins over the floor contact that has just
    // cancelled the air jump.
    if (body->fall_index == 0) g_double_jump_ready = 1;
}

}   // namespace

int player_init(GameObject* record, int32_t x, int32_t y) {
    record->update_priority = 1;
    record->draw_layer = 12;
    record->update = player_update;
    record->draw = player_draw;
    ActorBody* body = object_body<ActorBody>(record);
    *body = ActorBody{};
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->fall_index = FALL_INDEX_FALL;
    body->self = body;
    body->vx = 0.0;
    body->ax = 0.0;
    body->vmax = RUN_SPEED;
    body->vmin = -RUN_SPEED;
    body->w = PLAYER_W;
    body->h = PLAYER_H;
    body->facing = FACING_RIGHT;
    body->input = 0;
    body->anim_frame = 0;
    // The gauge and the fall-out check use g_player_hp, not this field.
    body->hp = 0;
    body->input_fn = read_keyboard_input;
    // Stays in force until the first landing, because the mode does not change in the air.
    body->move_fn = player_move_ground;
    body->state_fn = player_normal;
    body->draw_fn = player_draw_sprite;
    return 1;
}

void player_update(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->state_fn(body);
    // Runs after the state, so drawing gets a frame from 0 to 7 although ice adds 3 at a time: 6 +
    // 3 = 9 becomes 0.
    if (body->anim_frame > 7) body->anim_frame = 0;
    // No input shows the standing frame. This is why the scripted walks set a direction bit along
    // with vx.
    if (body->input == 0) body->anim_frame = 0;
    // Fallen out below the map: the play scene ends the game.
    if (body->y > FALL_OUT_Y) g_player_hp = 0;
}

void player_draw(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->draw_fn(body);
    // Drawn right after the sprite, so the HUD lies over the player.
    draw_hud();
}

void player_draw_sprite(ActorBody* body) {
    // Takes the position by pointer, so dest has to be built after this call.
    shift_point_by_scroll(&body->x, &body->y);
    RECT src;
    get_figure_frame(&src, g_character, body->facing, body->anim_frame);
    const RECT dest = {body->x, body->y, body->x + PLAYER_W, body->y + PLAYER_H};
    uint32_t colour = 0xFFFFFFFFu;
    // The red hit tint is tested first and wins over the half-transparent one.
    if (body->state_fn == player_hit) {
        colour = 0xFFFF0000u;
    } else if (g_invincible_timer > 0) {
        colour = 0x80FFFFFFu;
    }
    draw_sprite(&dest, &src, colour, nullptr);
}

uint32_t player_step_y(ActorBody* body) {
    // Clamped before the lookup, so a long fall goes on at the speed of the table's last entry.
    if (body->fall_index > FALL_INDEX_MAX) body->fall_index = FALL_INDEX_MAX;
    const int32_t dy = g_fall_table[body->fall_index];
    body->y += dy;
    body->fall_index += 1;
    // The probe runs on the position already moved. Entry 0 serves downward steps, entry 1 steps
    // up or of zero.
    const uint32_t flags = g_floor_probes[dy > 0 ? 0 : 1](body);
    if (has(flags, PROBE_CEILING)) request_sound(SOUND_IMPACT, SOUND_MODE_RESTART);
    // Between y = 128 and 288 no scroll is requested. Beyond that the scroll speed equals the step
    // just taken, with state 1 for down and 2 for up.
    if (body->y > 288 && dy > 0) {
        g_scroll_v_speed = dy;
        g_scroll_v_state = 1;
    }
    if (body->y < 128 && dy < 0) {
        g_scroll_v_speed = dy;
        g_scroll_v_state = 2;
    }
    return flags;
}

uint32_t player_step_x(ActorBody* body) {
    // The fraction stays in vx and is not added up in x: a speed of 0.8 moves nothing, -1.9 moves
    // one pixel left.
    body->x += fp_trunc(body->vx);
    const uint32_t flags = g_wall_probes[body->vx > 0.0 ? 1 : body->vx < 0.0 ? 2 : 0](body);
    // Requires a speed of at least 1.0 so that the truncated scroll speed is not 0.
    if (body->x > 320 && body->vx >= 1.0) {
        g_scroll_h_speed = fp_trunc(body->vx);
        g_scroll_h_state = 1;
    }
    if (body->x < 288 && body->vx <= -1.0) {
        g_scroll_h_speed = fp_trunc(body->vx);
        g_scroll_h_state = 2;
    }
    return flags;
}

void player_pick_move_mode(ActorBody* body, uint32_t flags) {
    // Tested before the landing flag, so sinking tiles set the mode without PROBE_LANDED.
    if (has(flags, PROBE_SINKING)) {
        body->move_fn = player_move_sinking;
    } else {
        // In the air the mode does not change and no jump starts.
        if (!has(flags, PROBE_LANDED)) return;
        if (has(flags, PROBE_GROUND)) body->move_fn = player_move_ground;
        // Tested after ground, so ice wins when both flags are set.
        if (has(flags, PROBE_ICE)) body->move_fn = player_move_ice;
    }
    // The input word still holds the previous update's byte here.
    if (has(body->input, INPUT_JUMP)) {
        body->move_fn = player_move_air;
        body->fall_index = FALL_INDEX_JUMP;
        body->input &= ~uint32_t{INPUT_JUMP};
    }
}

void player_try_double_jump(ActorBody* body) {
    // On solid floor update_double_jump has already cleared the flag, so the press stays in the
    // input word and player_pick_move_mode starts the jump in the next update. In the air the jump
    // starts here at once.
    if (g_double_jump_ready != 1 || !has(body->input, INPUT_JUMP)) return;
    body->input &= ~uint32_t{INPUT_JUMP};
    body->move_fn = player_move_air;
    // Allows one air jump. The next vertical step advances fall_index before update_double_jump
    // looks at it, so this jump does not make another available.
    g_double_jump_ready = 0;
    body->fall_index = FALL_INDEX_JUMP;
}

void player_move_ground(ActorBody* body) { move_at_fixed_speed(body, RUN_SPEED); }

void player_move_sinking(ActorBody* body) { move_at_fixed_speed(body, SINKING_SPEED); }

void player_move_ice(ActorBody* body) {
    // Momentum carries over from the previous update; left wins over right.
    body->vmax = RUN_SPEED;
    body->vmin = -RUN_SPEED;
    if (has(body->input, INPUT_LEFT)) {
        body->ax = -ICE_PUSH;
        body->facing = FACING_LEFT;
        body->anim_frame += 3;
    } else if (has(body->input, INPUT_RIGHT)) {
        body->ax = ICE_PUSH;
        body->facing = FACING_RIGHT;
        body->anim_frame += 3;
    } else if (body->vx >= ICE_FRICTION) {
        body->ax = -ICE_FRICTION;
    } else if (body->vx <= -ICE_FRICTION) {
        body->ax = ICE_FRICTION;
    } else {
        // Below the friction step the speed drops to 0, or friction would push it back and forth
        // across zero: 0.25 goes to 0.15, 0.05, then 0.
        body->vx = 0.0;
        body->ax = 0.0;
    }
    // Rounded through fp_add because recorded plays depend on the exact speed.
    body->vx = fp_add(body->vx, body->ax);
    if (body->vx > RUN_SPEED) body->vx = RUN_SPEED;
    if (body->vx < -RUN_SPEED) body->vx = -RUN_SPEED;
}

void player_move_air(ActorBody* body) {
    const bool right = has(body->input, INPUT_RIGHT);
    const bool left = has(body->input, INPUT_LEFT);
    // The three tests run in sequence, not as alternatives, so a turn can finish in one update:
    // 0.5 with left held becomes 0.0 here, and the last test then starts it at -2.0. Without a
    // direction vx is kept.
    if (body->vx > 0.0) {
        body->facing = FACING_RIGHT;
        if (right) body->vx = fp_add(body->vx, AIR_PUSH);
        if (left) {
            body->vx = fp_sub(body->vx, AIR_PUSH);
            body->facing = FACING_LEFT;
        }
    }
    if (body->vx < 0.0) {
        body->facing = FACING_LEFT;
        if (left) body->vx = fp_sub(body->vx, AIR_PUSH);
        if (right) {
            body->vx = fp_add(body->vx, AIR_PUSH);
            body->facing = FACING_RIGHT;
        }
    }
    if (body->vx == 0.0) {
        if (right) {
            body->vx = AIR_START;
            body->facing = FACING_RIGHT;
        }
        if (left) {
            body->vx = -AIR_START;
            body->facing = FACING_LEFT;
        }
    }
    // The limits are those of the mode the jump left: 8.0 from ground or ice, 4.0 from a sinking
    // tile.
    if (body->vx > body->vmax) body->vx = body->vmax;
    if (body->vx < body->vmin) body->vx = body->vmin;
}

// The order of steps matters to recorded plays: the vertical step and the mode choice use the
// previous byte, the horizontal step and the attacks the new one.
void player_normal(ActorBody* body) {
    g_invincible_timer -= 1;
    if (g_invincible_timer < 0) g_invincible_timer = 0;
    const uint32_t flags = player_step_y(body);
    player_pick_move_mode(body, flags);
    update_double_jump(body, flags);
    read_player_input(body);
    body->move_fn(body);
    player_step_x(body);
    player_try_double_jump(body);
    // Looked up once, before any spawn. A special still in the list blocks both a second special
    // and the normal attack.
    GameObject* special = find_object_by_kind(g_active_head.next, KIND_PLAYER_SPECIAL);
    if (has(body->input, INPUT_SPECIAL)) {
        // A special pressed drops an attack pressed with it, started or not.
        if (g_special_stock > 0 && !special) {
            if (g_character == 0) {
                spawn_blade_special(0, 0, KIND_PLAYER_SPECIAL, 0);
                request_sound(SOUND_SPECIAL_CHAR0, SOUND_MODE_RESTART);
            } else {
                spawn_orb_special(0, 0, KIND_PLAYER_SPECIAL, 0);
                request_sound(SOUND_SPECIAL_CHAR1, SOUND_MODE_RESTART);
            }
            g_special_stock -= 1;
        }
    } else if (has(body->input, INPUT_ATTACK) && !special) {
        player_attack(body->x, body->y + 15, KIND_PLAYER_SHOT, 0);
    }
}

void player_hit(ActorBody* body) {
    const uint32_t flags = player_step_y(body);
    // Contact ends the knockback. The keyboard is restored before the read below, so this same
    // update already takes the player's keys.
    if (has(flags, PROBE_STOP | PROBE_SINKING)) {
        body->input_fn = read_keyboard_input;
        body->state_fn = player_normal;
        g_invincible_timer = INVINCIBLE_TIME;
    } else {
        body->input_fn = read_no_input;
    }
    // Also called while input is off, so that recording and playback still advance one byte. No
    // move function runs, so vx carries the knockback.
    read_player_input(body);
    player_step_x(body);
}

void player_after_boss(ActorBody* body) {
    g_invincible_timer = 0;
    const uint32_t flags = player_step_y(body);
    player_pick_move_mode(body, flags);
    update_double_jump(body, flags);
    player_walk_to_boss(body);
    if (has(player_step_x(body), PROBE_WALL)) body->anim_frame = 0;
    // The maximum is tested too, so a map without a boss does not count as a boss beaten. The
    // stage waits until the explosions are gone.
    if (g_boss_hp <= 0 && g_boss_hp_max > 0 && no_boss_or_explosion_left() == 1) {
        if (g_stage == 10) {
            body->state_fn = player_ending_walk;
            body->timer = ENDING_WAIT;
        } else {
            set_stage_cleared();
        }
    }
}

void player_walk_to_boss(ActorBody* body) {
    // Set first, so that both early returns below leave the player standing.
    body->vx = 0.0;
    body->input = 0;
    // The player waits while the boss's gems are still there to pick up.
    if (find_object_by_kind(g_active_head.next, KIND_SCORE_GEM)) return;
    const int32_t c = body->x + body->w / 2;
    const int32_t d = g_boss_center_x - c;
    // Stops with the centres less than 64 apart: from x = 100 the centre is 116, and a boss centre
    // at 200 gives 84, then 76, 68 and 60, where the walk ends.
    if (d > -BOSS_REACH && d < BOSS_REACH) return;
    if (g_boss_center_x < c) {
        body->vx = -RUN_SPEED;
        body->facing = FACING_LEFT;
        body->input = INPUT_LEFT;
    } else {
        body->vx = RUN_SPEED;
        body->facing = FACING_RIGHT;
        body->input = INPUT_RIGHT;
    }
    body->anim_frame += 1;
}

void player_frozen(ActorBody* body) {
    body->input = 0;
    // The vertical step still runs, so a frozen player keeps falling to the floor.
    player_step_y(body);
}

void player_ending_walk(ActorBody* body) {
    body->timer -= 1;
    // With the timer set to 50, 49 updates pass without any step and the 50th starts the walk.
    if (body->timer > 0) return;
    GameObject* partner_record = find_object_by_kind(g_active_head.next, KIND_WARPER_PARTNER);
    // Without a partner record the player stays put and looks again in the next update.
    if (!partner_record) return;
    ActorBody* partner = object_body<ActorBody>(partner_record);
    const int32_t target = partner->x - 64;
    body->anim_frame += 1;
    const int32_t d = body->x > target ? body->x - target : target - body->x;
    double speed = 0.0;
    // Slows to one pixel per update for the last 64, so the walk meets the target exactly: 70
    // becomes 62, then counts down by 1 to 0.
    if (d > 64) {
        speed = RUN_SPEED;
    } else if (d > 0) {
        speed = 1.0;
    } else {
        // On arrival speed is still 0, so the steps below do not move the player sideways.
        body->anim_frame = 0;
        body->facing = FACING_RIGHT;
        body->state_fn = player_frozen;
        // Both globals start as null and must be set before the player arrives, since the partner
        // takes its functions from them here.
        partner->state_fn = g_partner_closing_state;
        partner->draw_fn = g_partner_closing_draw;
    }
    if (body->x > target) {
        body->facing = FACING_LEFT;
        body->vx = -speed;
        body->input = INPUT_LEFT;
    } else {
        body->facing = FACING_RIGHT;
        body->vx = speed;
        body->input = INPUT_RIGHT;
    }
    player_step_y(body);
    player_step_x(body);
}

void set_player_state(ActorFn state) {
    // Does nothing when there is no player.
    if (ActorBody* player = find_player()) player->state_fn = state;
}

int no_boss_or_explosion_left() {
    // Records set inactive in this pass still count until the sweep.
    if (find_object_by_kind(g_active_head.next, KIND_BOSS)) return 0;
    if (find_object_by_kind(g_active_head.next, KIND_EXPLOSION)) return 0;
    return 1;
}
