/*
 * Runs a boss through a fixed opening (approach, dash, jump away, pause, shooting walk) and then
 * lets boss_gunner_decide draw one of seven actions, each of which leads back to it. The states
 * sit in state_fn and set up the timer, speed and fall index that the next one relies on. Short
 * side shots and the tall beam of the jump attack are separate pool records of one kind, so
 * finding or releasing that kind touches both. The side shots run out by themselves, while the
 * tall beam is placed and removed by the gunner.
 */
#include "kinds/bosses/gunner.h"

#include <cstdlib>
#include <cstring>

#include "kinds/bosses/boss.h"
#include "platform/archive.h"
#include "platform/graphics.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/figures.h"
#include "world/kinds.h"
#include "world/player.h"

namespace {

constexpr int32_t GUNNER_FIGURE_ROW = 2;
constexpr int32_t GUNNER_W = 32;
constexpr int32_t GUNNER_H = 64;
constexpr int32_t DASH_TIME = 20;
constexpr int32_t PAUSE_TIME = 20;
constexpr int32_t WALK_TIME = 20;
constexpr int32_t SHOOT_TIME = 100;
constexpr int32_t RECOVER_TIME = 50;
constexpr double DASH_SPEED = 8.0;
constexpr double WALK_SPEED = 8.0;
constexpr double HOP_SPEED = 16.0;
constexpr double SHOOT_WALK_SPEED = 2.0;
constexpr double JUMP_SPEED_NEAR = 8.0;
constexpr double JUMP_SPEED_FAR = 16.0;
constexpr int32_t SHOTS_PER_VOLLEY = 4;
constexpr int32_t BEAM_W = 29;
constexpr int32_t BEAM_H = 146;
// The beam stands at the gunner's front edge, above or below it.
constexpr int32_t BEAM_ABOVE_DY = -100;
// With the body's y at 200 the beam spans 100 to 246 above and 232 to 378 below, overlapping the
// 64-pixel body either way.
constexpr int32_t BEAM_BELOW_DY = 32;
// Straight shots stop this far beyond the beam on the side the gunner faces.
constexpr int32_t BEAM_SHIELD = 32;

constexpr int32_t SIDE_SHOT_REACH[4] = {0, 4, 8, 12};
constexpr int32_t SIDE_SHOT_HEIGHT[7] = {-8, -16, 0, 8, 16, 24, -24};

constexpr RECT BEAM_RIGHT_IMAGE = {0, 1818, 146, 1847};
constexpr RECT BEAM_LEFT_IMAGE = {0, 1785, 146, 1814};
constexpr RECT BEAM_ABOVE_IMAGE = {33, 1635, 62, 1781};
constexpr RECT BEAM_BELOW_IMAGE = {0, 1635, 29, 1781};

GameObject* first_beam() { return find_object_by_kind(g_active_head.next, KIND_GUNNER_BEAM); }

// Both sides overlap the body by 8 pixels: with x = 300 the 29-pixel beam covers 324 to 353 facing
// right and 279 to 308 facing left.
int32_t beam_x(const ActorBody* body) { return body->facing == FACING_RIGHT ? body->x + body->w - 8 : body->x - 21; }

// Side shots pass the gunner's facing as their look, so the left facing and the left look must
// have the same value. Anything unlisted gets the right-hand image.
const RECT* beam_image(int32_t look) {
    switch (look) {
    case BEAM_LOOK_LEFT: return &BEAM_LEFT_IMAGE;
    case BEAM_LOOK_ABOVE: return &BEAM_ABOVE_IMAGE;
    case BEAM_LOOK_BELOW: return &BEAM_BELOW_IMAGE;
    default: return &BEAM_RIGHT_IMAGE;
    }
}

void spawn_beam_record(int32_t x, int32_t y, int32_t kind, int32_t look, ObjectInit init) {
    GameObject* record = spawn_object(x, y, kind, 0, init);
    // The init sets the look to left, so the real one is written after the spawn.
    if (record) object_body<GunnerBeamBody>(record)->look = look;
}

// Walks and hops share their end: back to the choice.
void back_to_decide(ActorBody* body) {
    body->timer = 0;
    body->state_fn = boss_gunner_decide;
}

// The damage step comes after the possible change of state because it returns to whatever state_fn
// holds: a hit in the last update then resumes at the choice and not in a finished walk.
void walk_step(ActorBody* body) {
    body->timer -= 1;
    boss_gravity_step(body);
    if (body->timer <= 0) back_to_decide(body);
    boss_gunner_damage_step(body);
}

// Each landing starts the next hop at once and uses up one count. The timer starts at 0 to 2, and
// the end needs it below 0, so 0 gives one hop and 2 gives three. At the end the fall index goes
// back to falling, which cancels the hop just started.
void hop_step(ActorBody* body) {
    const uint32_t flags = boss_gravity_step(body);
    if (flags & PROBE_LANDED) {
        body->fall_index = FALL_INDEX_JUMP;
        body->timer -= 1;
    }
    if (body->timer < 0) {
        back_to_decide(body);
        body->fall_index = FALL_INDEX_FALL;
    }
    boss_gunner_damage_step(body);
}

}   // namespace

void spawn_boss_gunner(int32_t x, int32_t y, int32_t, int32_t cell) {
    spawn_object(x, y, KIND_BOSS, cell, boss_gunner_init);
}

int boss_gunner_init(GameObject* record, int32_t x, int32_t y) {
    record->draw_layer = 8;
    record->update_priority = 3;
    record->update = boss_gunner_update;
    record->draw = boss_gunner_draw;
    ActorBody* body = object_body<ActorBody>(record);
    std::memset(static_cast<void*>(body), 0, sizeof *body);
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->w = GUNNER_W;
    body->h = GUNNER_H;
    body->hp = BOSS_HP_ACTOR;
    body->facing = FACING_LEFT;
    body->fall_index = FALL_INDEX_FALL;
    body->state_fn = boss_gunner_enter;
    body->draw_fn = boss_gunner_draw_body;
    // Stores the entry countdown in the timer, so it must follow the memset.
    boss_begin_entry(&body->timer);
    return 1;
}

void boss_gunner_update(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->state_fn(body);
    boss_publish(body);
    if (!body->alive) record->active = 0;
}

void boss_gunner_draw(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->draw_fn(body);
}

void boss_gunner_draw_body(ActorBody* body) {
    shift_point_by_scroll(&body->x, &body->y);
    RECT src;
    get_figure_frame(&src, GUNNER_FIGURE_ROW, body->facing, body->anim_frame);
    const RECT dest = {body->x, body->y, body->x + body->w, body->y + body->h};
    draw_sprite(&dest, &src, body->state_fn == boss_gunner_hurt ? 0xFFFF0000u : 0xFFFFFFFFu, nullptr);
    draw_boss_marker(body->x + body->w / 2);
}

void boss_gunner_enter(ActorBody* body) { boss_entry_step(body, boss_gunner_approach); }

// The timer comes from the entry as 100. With no damage step here, the gunner can't be hurt until
// the dash begins.
void boss_gunner_approach(ActorBody* body) {
    boss_face_player(body);
    boss_gravity_step_keep_x(body);
    body->timer -= 1;
    body->anim_frame = 0;
    if (body->timer <= 0) {
        body->timer = DASH_TIME;
        boss_set_speed_toward_player(body, DASH_SPEED);
        body->state_fn = boss_gunner_dash;
    }
}

void boss_gunner_dash(ActorBody* body) {
    body->timer -= 1;
    boss_gravity_step(body);
    if (body->timer <= 0) {
        body->timer = 0;
        body->anim_frame = 0;
        body->fall_index = FALL_INDEX_JUMP;
        boss_set_speed_away_from_player(body, HOP_SPEED);
        body->state_fn = boss_gunner_jump_away;
    }
    boss_gunner_damage_step(body);
}

void boss_gunner_jump_away(ActorBody* body) {
    const uint32_t flags = boss_gravity_step(body);
    // Set after the gravity step, which advances the frame itself.
    body->anim_frame = 2;
    if (flags & PROBE_LANDED) {
        body->timer = PAUSE_TIME;
        body->state_fn = boss_gunner_pause_to_shoot;
    }
    boss_gunner_damage_step(body);
}

void boss_gunner_pause_to_shoot(ActorBody* body) {
    boss_gunner_pause_step(body, SHOOT_TIME, boss_gunner_walk_and_shoot);
    boss_gunner_damage_step(body);
}

void boss_gunner_walk_and_shoot(ActorBody* body) {
    boss_face_player(body);
    // Set anew in each update, so the walk turns when the player passes to the other side.
    boss_set_speed_toward_player(body, SHOOT_WALK_SPEED);
    boss_gravity_step(body);
    body->anim_frame = 2;
    body->timer -= 1;
    if (body->timer <= 0) body->state_fn = boss_gunner_decide;
    // The timer counts 99 down to 0 here and fires on odd values: 50 volleys of four shots, the
    // last at 1, none in the update that ends the state.
    if (body->timer % 2 != 0) {
        for (int32_t i = 0; i < SHOTS_PER_VOLLEY; ++i) boss_gunner_fire_side_shot(body);
        request_sound(SOUND_BOSS_ACTION, SOUND_MODE_RESTART);
    }
    boss_gunner_damage_step(body);
}

void boss_gunner_decide(ActorBody* body) {
    const uint32_t flags = boss_gravity_step_keep_x(body);
    body->timer = 0;
    // Drawn in every update, in the air too.
    const int32_t r = random_below(7);
    // An action starts only on the ground; until then the draws are thrown away. There is no
    // damage step in this state, so hits don't count during the choice.
    if (!(flags & PROBE_LANDED)) return;
    switch (r) {
    case 0:
        body->timer = WALK_TIME;
        boss_set_speed_toward_player(body, WALK_SPEED);
        body->state_fn = boss_gunner_walk_toward;
        break;
    case 1:
        body->timer = random_below(3);
        boss_set_speed_toward_player(body, HOP_SPEED);
        body->fall_index = FALL_INDEX_JUMP;
        body->state_fn = boss_gunner_hop_toward;
        break;
    case 2:
        body->timer = WALK_TIME;
        boss_set_speed_away_from_player(body, WALK_SPEED);
        body->state_fn = boss_gunner_walk_away;
        break;
    case 3:
        body->timer = random_below(3);
        boss_set_speed_away_from_player(body, HOP_SPEED);
        body->fall_index = FALL_INDEX_JUMP;
        body->state_fn = boss_gunner_hop_away;
        break;
    case 4:
        body->timer = PAUSE_TIME;
        body->state_fn = boss_gunner_pause_to_decide;
        break;
    case 5:
        boss_gunner_spawn_beam(body);
        // The distance is judged once, at take-off; the speed isn't chosen again during the jump.
        boss_set_speed_toward_player(body, boss_gunner_is_far(body) ? JUMP_SPEED_FAR : JUMP_SPEED_NEAR);
        body->fall_index = FALL_INDEX_JUMP;
        request_sound(SOUND_BOSS_ACTION, SOUND_MODE_RESTART);
        body->state_fn = boss_gunner_jump_attack;
        break;
    default:
        body->timer = SHOOT_TIME;
        body->state_fn = boss_gunner_walk_and_shoot;
        break;
    }
}

void boss_gunner_walk_toward(ActorBody* body) { walk_step(body); }
void boss_gunner_walk_away(ActorBody* body) { walk_step(body); }
void boss_gunner_hop_toward(ActorBody* body) { hop_step(body); }
void boss_gunner_hop_away(ActorBody* body) { hop_step(body); }

void boss_gunner_pause_to_decide(ActorBody* body) {
    boss_gunner_pause_step(body, 0, boss_gunner_decide);
    boss_gunner_damage_step(body);
}

void boss_gunner_jump_attack(ActorBody* body) {
    // Kept to tell rising from the rest of the jump, as y grows downwards. The beam is above only
    // while y shrinks; in the hover y stays equal, so the beam already swings below before the
    // fall begins.
    const int32_t y0 = body->y;
    const uint32_t flags = boss_high_jump_step(body);
    if (flags & PROBE_LANDED) {
        body->timer = RECOVER_TIME;
        body->state_fn = boss_gunner_jump_recover;
        request_sound(SOUND_BOSS_ACTION, SOUND_MODE_RESTART);
    }
    body->anim_frame = 2;
    boss_gunner_place_beam(body, body->y < y0);
    RECT frame;
    get_figure_frame(&frame, GUNNER_FIGURE_ROW, body->facing, body->anim_frame);
    spawn_afterimage(body->x, body->y, body->w, body->h, &frame, g_atlas);
    // A hit removes the beam, so the knockback must lead to the choice and not back into a jump
    // without its weapon.
    if (boss_gunner_damage_step_to_decide(body)) boss_gunner_remove_beams();
}

// The beam stays below the gunner for 49 updates; the 50th removes it and skips the damage step.
void boss_gunner_jump_recover(ActorBody* body) {
    boss_gravity_step_keep_x(body);
    body->timer -= 1;
    if (body->timer > 0) {
        body->anim_frame = 2;
        boss_gunner_place_beam(body, 0);
        if (boss_gunner_damage_step_to_decide(body)) boss_gunner_remove_beams();
        return;
    }
    body->state_fn = boss_gunner_decide;
    boss_gunner_remove_beams();
}

void boss_gunner_hurt(ActorBody* body) {
    const uint32_t flags = boss_knockback_step(body);
    // Being knocked into a wall replaces the interrupted action with a full shooting walk,
    // whatever state the knockback would have returned to.
    if (flags & PROBE_WALL) {
        body->timer = SHOOT_TIME;
        body->state_fn = boss_gunner_walk_and_shoot;
    }
}

void boss_gunner_dying(ActorBody* body) {
    release_kind(KIND_GUNNER_BEAM);
    boss_dying_step(body);
}

int boss_gunner_take_damage(ActorBody* body, ActorFn return_state) {
    return boss_take_damage(body, GUNNER_DAMAGE_PER_HIT, return_state, boss_gunner_hurt, boss_gunner_dying);
}

// Resumes the interrupted state after the knockback. Callers that change state must do so before
// this call, as the current state_fn is what gets remembered.
int boss_gunner_damage_step(ActorBody* body) { return boss_gunner_take_damage(body, body->state_fn); }

int boss_gunner_damage_step_to_decide(ActorBody* body) { return boss_gunner_take_damage(body, boss_gunner_decide); }

// Leaves the damage step to the caller, which runs it afterwards so that a hit in the last update
// resumes in next_state.
void boss_gunner_pause_step(ActorBody* body, int32_t next_timer, ActorFn next_state) {
    boss_face_player(body);
    boss_gravity_step_keep_x(body);
    body->anim_frame = 0;
    body->timer -= 1;
    if (body->timer <= 0) {
        body->timer = next_timer;
        body->state_fn = next_state;
    }
}

// Compares the centres. Without a player the answer is near, which gives the slower jump.
int boss_gunner_is_far(ActorBody* body) {
    const ActorBody* player = find_player();
    if (!player) return 0;
    return std::abs((body->x + body->w / 2) - (player->x + player->w / 2)) >= GUNNER_FAR_DISTANCE ? 1 : 0;
}

// Reach and height are drawn separately, giving 28 possible places. Facing left, the shot's own
// width is subtracted too, so the gap to the body is the same on both sides.
void boss_gunner_fire_side_shot(ActorBody* body) {
    const int32_t reach = SIDE_SHOT_REACH[random_below(4)];
    const int32_t sx = body->facing == FACING_RIGHT ? body->x + body->w + reach : body->x - SIDE_SHOT_W - reach;
    const int32_t sy = body->y + SIDE_SHOT_HEIGHT[random_below(7)];
    spawn_gunner_side_shot(sx, sy, KIND_GUNNER_BEAM, body->facing);
}

void spawn_gunner_side_shot(int32_t x, int32_t y, int32_t kind, int32_t look) {
    spawn_beam_record(x, y, kind, look, gunner_side_shot_init);
}

int gunner_side_shot_init(GameObject* record, int32_t x, int32_t y) {
    return boss_gunner_beam_init(record, x, y, SIDE_SHOT_W, SIDE_SHOT_H, gunner_side_shot_step);
}

void boss_gunner_spawn_beam(ActorBody* body) {
    // Leftover side shots have the same kind as the beam. If they stayed, boss_gunner_place_beam
    // could pick one of them up and move it in the beam's stead.
    if (first_beam()) boss_gunner_remove_beams();
    spawn_gunner_vertical_beam(beam_x(body), body->y + BEAM_ABOVE_DY, KIND_GUNNER_BEAM, BEAM_LOOK_ABOVE);
}

void spawn_gunner_vertical_beam(int32_t x, int32_t y, int32_t kind, int32_t look) {
    spawn_beam_record(x, y, kind, look, gunner_vertical_beam_init);
}

int gunner_vertical_beam_init(GameObject* record, int32_t x, int32_t y) {
    return boss_gunner_beam_init(record, x, y, BEAM_W, BEAM_H, gunner_vertical_beam_step);
}

void boss_gunner_place_beam(ActorBody* body, int rising) {
    GameObject* record = first_beam();
    if (!record) return;
    GunnerBeamBody* beam = object_body<GunnerBeamBody>(record);
    beam->x = beam_x(body);
    if (rising) {
        beam->y = body->y + BEAM_ABOVE_DY;
        beam->look = BEAM_LOOK_ABOVE;
    } else {
        beam->y = body->y + BEAM_BELOW_DY;
        beam->look = BEAM_LOOK_BELOW;
    }
}

void boss_gunner_remove_beams() { release_kind(KIND_GUNNER_BEAM); }

int boss_gunner_beam_init(GameObject* record, int32_t x, int32_t y, int32_t w, int32_t h, GunnerBeamFn step_fn) {
    record->update = gunner_beam_update;
    record->draw = gunner_beam_draw;
    GunnerBeamBody* body = object_body<GunnerBeamBody>(record);
    std::memset(static_cast<void*>(body), 0, sizeof *body);
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->w = w;
    body->h = h;
    body->look = BEAM_LOOK_LEFT;
    // Counted down by the side shots only; the tall beam ignores it.
    body->life = SIDE_SHOT_LIFE;
    body->step_fn = step_fn;
    return 1;
}

void gunner_beam_update(GameObject* record) {
    // Removed earlier in this pass (a new beam, the gunner dying): it stops no
    // more shots.
    if (record->active == 0) return;
    GunnerBeamBody* body = object_body<GunnerBeamBody>(record);
    body->step_fn(body);
    if (!body->alive) record->active = 0;
}

void gunner_beam_draw(GameObject* record) {
    GunnerBeamBody* body = object_body<GunnerBeamBody>(record);
    shift_point_by_scroll(&body->x, &body->y);
    const RECT dest = {body->x, body->y, body->x + body->w, body->y + body->h};
    draw_sprite(&dest, beam_image(body->look), 0xFFFFFFFFu, nullptr);
}

// The shot stands still where it was spawned. Its life is tested below 0 after the contact, so it
// works for SIDE_SHOT_LIFE + 1 updates, the last one included.
void gunner_side_shot_step(GunnerBeamBody* body) {
    hurt_player_on_contact(body->x, body->y, body->w, body->h, BOSS_CONTACT_DAMAGE);
    cancel_player_shots_in_rect(body->x, body->y, body->w, body->h);
    body->life -= 1;
    if (body->life < 0) body->alive = 0;
}

void gunner_vertical_beam_step(GunnerBeamBody* body) {
    // Looked up in each update because the shield needs the boss's present facing. With no boss
    // left to remove it, the beam ends itself before it can hurt anyone.
    GameObject* boss = find_object_by_kind(g_active_head.next, KIND_BOSS);
    if (!boss) {
        body->alive = 0;
        return;
    }
    hurt_player_on_contact(body->x, body->y, body->w, body->h, BOSS_CONTACT_DAMAGE);
    // The shield box is 29 + 32 = 61 wide. With the beam at x = 300 it covers 300 to 361 facing
    // right and 268 to 329 facing left; contact damage uses the beam's own 29 pixels.
    if (object_body<ActorBody>(boss)->facing == FACING_RIGHT)
        cancel_player_shots_in_rect(body->x, body->y, body->w + BEAM_SHIELD, body->h);
    else
        cancel_player_shots_in_rect(body->x - BEAM_SHIELD, body->y, body->w + BEAM_SHIELD, body->h);
}
