/*
 * Drives a boss as a state machine: each update calls the function in state_fn, which may store
 * the next state, and the states that can be hurt run the damage step last, so a hit overrides the
 * choice just made. The usual round is hold, charge, shake and hold again; a throw or a leap
 * leaves it and comes back through the wait for debris. Rock and debris are pool records of their
 * own, found by kind instead of through a stored pointer. Positions are screen coordinates that
 * the draw functions shift with the camera.
 */
#include "kinds/bosses/brute.h"

#include <cstdlib>
#include <cstring>

#include "kinds/bosses/boss.h"
#include "platform/archive.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/figures.h"
#include "world/kinds.h"
#include "world/player.h"

// Two of the ten go straight up and down.
const int32_t ARC_DEBRIS_SPEEDS[ARC_DEBRIS_SPEED_COUNT] = {2, 4, 6, 8, 10, 12, 16, 0, 0, 20};

namespace {

constexpr int32_t BRUTE_FIGURE_ROW = 6;
constexpr int32_t BRUTE_W = 32;
constexpr int32_t BRUTE_H = 64;
// A countdown tested with < 0 runs one update longer than its constant, one tested with <= 0
// exactly as long: the hold lasts 51 updates, the throw 30.
constexpr int32_t HOLD_TIME = 50;
constexpr int32_t SHAKE_TIME = 20;
constexpr int32_t WIND_UP_TIME = 10;
constexpr int32_t THROW_TIME = 30;
constexpr int32_t CROUCH_TIME = 10;
// The red recovery after a knockback lands.
constexpr int32_t RECOVER_TIME = 20;
constexpr double CHARGE_SPEED = 12.0;
constexpr double LEAP_SPEED = 16.0;
constexpr int32_t CHARGE_REACH = 32;
constexpr int32_t LEAP_DISTANCE_MIN = 200;
constexpr int32_t LEAP_DISTANCE_MAX = 500;
constexpr int32_t LEAP_TIMER_WRAP = 500;
constexpr int32_t LEAP_DROP_EVERY = 3;
constexpr int32_t DEBRIS_FALL_SPEED = 8;

// The shake lifts and lowers the rock in a 4-update cycle.
constexpr int32_t SHAKE_ROCK_DY[4] = {-8, -8, 16, 16};
constexpr int32_t SHAKE_ROCK_FRAME[4] = {0, 0, 1, 1};

// Left edge of a piece in front of the body: with x = 300 it is 332 facing right and 250 facing
// left, so the 50-pixel box meets the body's edge without overlapping it.
int32_t hand_x(const ActorBody* body) {
    return body->facing == FACING_RIGHT ? body->x + body->w : body->x - PROJECTILE_SIZE;
}
int32_t hand_y(const ActorBody* body) { return body->y - 8; }

GameObject* first_of(int32_t kind) { return find_object_by_kind(g_active_head.next, kind); }

void next_projectile_frame(ProjectileBody* body) {
    body->anim_frame += 1;
    if (body->anim_frame > 3) body->anim_frame = 0;
}

// Contact, then the shots; the explosion comes before the fall-out test.
void debris_contact_and_shots(ProjectileBody* body) {
    hurt_player_on_contact(body->x, body->y, body->w, body->h, BOSS_CONTACT_DAMAGE);
    int32_t shots = 0;
    if (hit_by_player_shots(body->x, body->y, body->w, body->h, &shots)) {
        body->alive = 0;
        explode(body->x - 8, body->y - 8);
    }
    // The sides aren't tested: a piece that leaves the view sideways lives on until it has fallen
    // this far, and boss_brute_wait_debris waits for it.
    if (body->y > DEBRIS_FALL_OUT_Y) body->alive = 0;
}

// Returns null when no record was spawned. projectile_init sets the facing to left, so the wanted
// facing must be written after the spawn.
ProjectileBody* spawn_projectile(int32_t x, int32_t y, int32_t kind, int32_t facing, ObjectInit init) {
    GameObject* record = spawn_object(x, y, kind, 0, init);
    if (!record) return nullptr;
    ProjectileBody* body = object_body<ProjectileBody>(record);
    body->facing = facing;
    return body;
}

}   // namespace

void spawn_boss_brute(int32_t x, int32_t y, int32_t, int32_t cell) {
    spawn_object(x, y, KIND_BOSS, cell, boss_brute_init);
}

int boss_brute_init(GameObject* record, int32_t x, int32_t y) {
    record->draw_layer = 8;
    record->update_priority = 3;
    record->update = boss_brute_update;
    record->draw = boss_brute_draw;
    ActorBody* body = object_body<ActorBody>(record);
    // Must come before boss_begin_entry, which stores its countdown in the timer this clears.
    std::memset(static_cast<void*>(body), 0, sizeof *body);
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->w = BRUTE_W;
    body->h = BRUTE_H;
    body->hp = BOSS_HP_ACTOR;
    body->facing = FACING_LEFT;
    body->fall_index = FALL_INDEX_FALL;
    body->state_fn = boss_brute_enter;
    body->draw_fn = boss_brute_draw_body;
    boss_begin_entry(&body->timer);
    return 1;
}

void boss_brute_update(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->state_fn(body);
    // Published after the state has run, so the HP is this update's, even in the update that
    // retires the record.
    boss_publish(body);
    if (!body->alive) record->active = 0;
}

void boss_brute_draw(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->draw_fn(body);
}

void boss_brute_draw_body(ActorBody* body) {
    // The charge target is a screen x too.
    int32_t target_x = static_cast<int32_t>(body->input);
    int32_t unused_y = 0;
    shift_point_by_scroll(&target_x, &unused_y);
    // The target is kept in an unsigned field; the casts back and forth let it go negative when
    // the camera scrolls past it.
    body->input = static_cast<uint32_t>(target_x);
    shift_point_by_scroll(&body->x, &body->y);
    RECT src;
    get_figure_frame(&src, BRUTE_FIGURE_ROW, body->facing, body->anim_frame);
    const RECT dest = {body->x, body->y, body->x + body->w, body->y + body->h};
    const bool red = body->state_fn == boss_brute_hitstun || body->state_fn == boss_brute_recover;
    draw_sprite(&dest, &src, red ? 0xFFFF0000u : 0xFFFFFFFFu, nullptr);
    draw_boss_marker(body->x + body->w / 2);
}

void boss_brute_enter(ActorBody* body) { boss_entry_step(body, boss_brute_idle); }

// Also serves as the recovery after a hit. It has no damage step, so the brute can't be hurt here.
// The timer arrives as 100 from the entry or 20 from a hit.
void boss_brute_idle(ActorBody* body) {
    boss_gravity_step_keep_x(body);
    boss_face_player(body);
    body->timer -= 1;
    if (body->timer < 0) boss_brute_pick_up_rock(body);
    body->anim_frame = 0;
}

void boss_brute_pick_up_rock(ActorBody* body) {
    body->timer = HOLD_TIME;
    body->state_fn = boss_brute_hold;
    boss_brute_spawn_rock(body);
}

void boss_brute_hold(ActorBody* body) {
    boss_gravity_step_keep_x(body);
    boss_face_player(body);
    boss_brute_place_rock(body, body->y - 8, 0);
    body->timer -= 1;
    body->anim_frame = 0;
    if (body->timer < 0) {
        body->timer = 0;
        boss_brute_aim_charge(body);
        body->state_fn = boss_brute_charge;
    }
    boss_brute_damage_step(body);
}

// Runs at the speed set by boss_brute_aim_charge towards where the player stood then; the target
// isn't updated if the player moves. The wall test ends a charge whose target can't be reached.
void boss_brute_charge(ActorBody* body) {
    const uint32_t flags = boss_gravity_step(body);
    boss_brute_place_rock(body, body->y - 8, 0);
    const int32_t target_x = static_cast<int32_t>(body->input);
    if (std::abs(target_x - body->x + 15) <= CHARGE_REACH || (flags & PROBE_WALL)) {
        body->timer = SHAKE_TIME;
        body->state_fn = boss_brute_shake_rock;
    }
    boss_brute_damage_step(body);
}

void boss_brute_shake_rock(ActorBody* body) {
    boss_gravity_step_keep_x(body);
    // The timer enters as 20, which is out of range and counts as 0; then it runs 19 down to 0. At
    // 19 and 18 the rock is 16 below the body's y with frame 1, at 17 and 16 it is 8 above with
    // frame 0. The sound restarts at each odd value.
    const int32_t t = body->timer >= 0 && body->timer <= SHAKE_TIME - 1 ? body->timer : 0;
    if (t % 2 == 1) request_sound(SOUND_BOSS_ACTION, SOUND_MODE_RESTART);
    boss_brute_place_rock(body, body->y + SHAKE_ROCK_DY[t % 4], SHAKE_ROCK_FRAME[t % 4]);
    body->timer -= 1;
    if (body->timer < 0) {
        // Holding again is the default. boss_brute_choose_attack has to come after these two lines
        // because it overwrites both when it picks an attack.
        body->timer = HOLD_TIME;
        body->state_fn = boss_brute_hold;
        boss_brute_choose_attack(body);
    }
    boss_brute_damage_step(body);
}

void boss_brute_wind_up(ActorBody* body) {
    boss_face_player(body);
    body->timer -= 1;
    if (body->timer <= 0) {
        body->timer = THROW_TIME;
        body->state_fn = boss_brute_throw;
    }
    boss_brute_damage_step(body);
}

void boss_brute_throw(ActorBody* body) {
    request_sound(SOUND_BOSS_ACTION, SOUND_MODE_RESTART);
    // One piece in each of the 30 updates, the last included, each with its own random speed.
    boss_brute_throw_debris(body);
    body->timer -= 1;
    if (body->timer <= 0) {
        body->state_fn = boss_brute_wait_debris;
        return;
    }
    boss_brute_damage_step(body);
}

void boss_brute_wait_debris(ActorBody* body) {
    // Thrown and dropped pieces share this kind, so the one test serves both attacks. A new rock
    // is picked up only when the last piece is gone.
    if (!first_of(KIND_ARC_DEBRIS)) {
        boss_brute_pick_up_rock(body);
        return;
    }
    boss_brute_damage_step(body);
}

void boss_brute_crouch(ActorBody* body) {
    body->timer -= 1;
    if (body->timer < 0) {
        body->timer = 0;
        body->fall_index = FALL_INDEX_JUMP;
        boss_set_speed_toward_player(body, LEAP_SPEED);
        body->state_fn = boss_brute_leap;
    }
    boss_brute_damage_step(body);
}

void boss_brute_leap(ActorBody* body) {
    const uint32_t flags = boss_high_jump_step(body);
    // Dropping happens at 0, 3, 6 and so on. The wrap takes effect at 501, itself a multiple of 3,
    // so the rhythm isn't disturbed.
    if (body->timer > LEAP_TIMER_WRAP) body->timer = 0;
    if (body->timer % LEAP_DROP_EVERY == 0) {
        boss_brute_drop_debris(body);
        request_sound(SOUND_BOSS_ACTION, SOUND_MODE_RESTART);
    }
    body->timer += 1;
    if (flags & PROBE_LANDED) {
        body->state_fn = boss_brute_wait_debris;
        return;
    }
    boss_brute_damage_step(body);
}

void boss_brute_hitstun(ActorBody* body) { boss_knockback_step(body); }

void boss_brute_recover(ActorBody* body) { boss_brute_idle(body); }

void boss_brute_dying(ActorBody* body) {
    // Repeated in each dying update, so nothing of the brute's can hurt the player while it dies.
    release_kind(KIND_HELD_ROCK);
    release_kind(KIND_ARC_DEBRIS);
    boss_dying_step(body);
}

void boss_brute_aim_charge(ActorBody* body) {
    body->input = 0;
    const ActorBody* player = find_player();
    // Without a player the target stays 0, and the speed and facing keep their old values.
    if (!player) return;
    const int32_t target_x = player->x + 15;
    body->input = static_cast<uint32_t>(target_x);
    if (target_x > body->x + 15) {
        body->vx = CHARGE_SPEED;
        body->facing = FACING_RIGHT;
    } else {
        body->vx = -CHARGE_SPEED;
        body->facing = FACING_LEFT;
    }
}

// May replace the hold that the caller has already set; returning without a choice keeps it. The
// wind-up comes up one time in six. Otherwise the leap needs a distance above 200 and up to 500,
// and then a one in four draw, which is not made at other distances.
void boss_brute_choose_attack(ActorBody* body) {
    if (random_below(6) == 0) {
        body->timer = WIND_UP_TIME;
        body->state_fn = boss_brute_wind_up;
        release_kind(KIND_HELD_ROCK);
        return;
    }
    const ActorBody* player = find_player();
    if (!player) return;
    const int32_t d = std::abs(body->x + 15 - player->x + 15);
    if (d > LEAP_DISTANCE_MIN && d <= LEAP_DISTANCE_MAX && random_below(4) == 0) {
        body->timer = CROUCH_TIME;
        body->state_fn = boss_brute_crouch;
        release_kind(KIND_HELD_ROCK);
    }
}

int boss_brute_take_damage(ActorBody* body, ActorFn return_state) {
    return boss_take_damage(body, BRUTE_DAMAGE_PER_HIT, return_state, boss_brute_hitstun, boss_brute_dying);
}

// Any hit drops the rock and breaks off the attack. The timer is set for the recovery that follows
// the knockback, as the knockback state has no damage step to set it later. After a fatal hit the
// state is boss_brute_dying, so its timer is left alone.
void boss_brute_damage_step(ActorBody* body) {
    if (boss_brute_take_damage(body, boss_brute_recover)) release_kind(KIND_HELD_ROCK);
    if (body->state_fn == boss_brute_hitstun) body->timer = RECOVER_TIME;
}

void boss_brute_spawn_rock(ActorBody* body) {
    release_kind(KIND_HELD_ROCK);
    spawn_held_rock(hand_x(body), hand_y(body), KIND_HELD_ROCK, body->facing);
}

void boss_brute_throw_debris(ActorBody* body) {
    spawn_arc_debris(hand_x(body), hand_y(body), KIND_ARC_DEBRIS, body->facing);
}

void boss_brute_drop_debris(ActorBody* body) {
    spawn_falling_debris(hand_x(body), hand_y(body), KIND_ARC_DEBRIS, body->facing);
}

// The rock doesn't move by itself; the brute carries it by calling this in each update of the
// hold, charge and shake. A missing rock is spawned anew, and if that fails the call does nothing.
void boss_brute_place_rock(ActorBody* body, int32_t rock_y, int32_t frame) {
    GameObject* record = first_of(KIND_HELD_ROCK);
    if (!record) {
        boss_brute_spawn_rock(body);
        record = first_of(KIND_HELD_ROCK);
    }
    if (!record) return;
    ProjectileBody* rock = object_body<ProjectileBody>(record);
    rock->x = body->facing == FACING_RIGHT ? body->x + body->w : body->x - rock->w;
    rock->facing = body->facing;
    rock->y = rock_y;
    rock->anim_frame = frame;
}

void spawn_held_rock(int32_t x, int32_t y, int32_t kind, int32_t facing) {
    spawn_projectile(x, y, kind, facing, held_rock_init);
}

void spawn_arc_debris(int32_t x, int32_t y, int32_t kind, int32_t facing) {
    ProjectileBody* body = spawn_projectile(x, y, kind, facing, arc_debris_init);
    if (!body) return;
    const int32_t speed = ARC_DEBRIS_SPEEDS[random_below(ARC_DEBRIS_SPEED_COUNT)];
    // The table holds sizes only, so the facing gives the sign: a drawn 10 becomes -10 facing
    // left.
    body->vx = facing == FACING_RIGHT ? speed : -speed;
}

void spawn_falling_debris(int32_t x, int32_t y, int32_t kind, int32_t facing) {
    spawn_projectile(x, y, kind, facing, falling_debris_init);
}

int held_rock_init(GameObject* record, int32_t x, int32_t y) { return projectile_init(record, x, y, held_rock_move); }
int arc_debris_init(GameObject* record, int32_t x, int32_t y) { return projectile_init(record, x, y, arc_debris_move); }
int falling_debris_init(GameObject* record, int32_t x, int32_t y) {
    return projectile_init(record, x, y, falling_debris_move);
}

int projectile_init(GameObject* record, int32_t x, int32_t y, ProjectileFn move_fn) {
    record->update = projectile_update;
    record->draw = projectile_draw;
    ProjectileBody* body = object_body<ProjectileBody>(record);
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->vx = 0;
    body->arc_index = 0;
    body->w = PROJECTILE_SIZE;
    body->h = PROJECTILE_SIZE;
    body->facing = FACING_LEFT;
    body->anim_frame = 0;
    body->move_fn = move_fn;
    return 1;
}

void projectile_update(GameObject* record) {
    // Released earlier in this pass (the rock dropped, the brute dying): it
    // neither hurts, stops shots nor bursts any more.
    if (record->active == 0) return;
    ProjectileBody* body = object_body<ProjectileBody>(record);
    body->move_fn(body);
    if (!body->alive) record->active = 0;
}

void projectile_draw(GameObject* record) {
    ProjectileBody* body = object_body<ProjectileBody>(record);
    shift_point_by_scroll(&body->x, &body->y);
    // Frames are stacked 52 pixels apart, 50 of them used: frame 3 starts at 1107 + 156 = 1263.
    const int32_t top = 1107 + 52 * body->anim_frame;
    const int32_t left = body->facing == FACING_RIGHT ? 646 : 698;
    const RECT src = {left, top, left + 50, top + 50};
    const RECT dest = {body->x, body->y, body->x + body->w, body->y + body->h};
    draw_sprite(&dest, &src, 0xFFFFFFFFu, nullptr);
}

// Shots are stopped but don't damage the rock, so it shields the brute until it is released.
void held_rock_move(ProjectileBody* body) {
    hurt_player_on_contact(body->x, body->y, body->w, body->h, BOSS_CONTACT_DAMAGE);
    cancel_player_shots_in_rect(body->x, body->y, body->w, body->h);
}

void arc_debris_move(ProjectileBody* body) {
    body->x += body->vx;
    // Past the end of the table the last step repeats, so a piece thrown from high up keeps moving
    // until the fall-out test removes it.
    if (body->arc_index > HIGH_JUMP_INDEX_MAX) body->arc_index = HIGH_JUMP_INDEX_MAX;
    body->y += HIGH_JUMP_TABLE[body->arc_index];
    body->arc_index += 1;
    next_projectile_frame(body);
    debris_contact_and_shots(body);
}

void falling_debris_move(ProjectileBody* body) {
    body->y += DEBRIS_FALL_SPEED;
    next_projectile_frame(body);
    debris_contact_and_shots(body);
}
