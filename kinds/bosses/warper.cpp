/*
 * Runs a boss fight as a state machine: each update calls the one function held in state_fn, which
 * counts down the shared timer and installs the next state. The states of the three phases are
 * mostly thin wrappers that hand a shared step its successor and the damage step of their phase.
 * Damage steps run last in a state, because a lost threshold, a hit or death must be able to
 * replace the successor just chosen. Hit points decide the phase and only move it forward. Tests
 * and drawing use drawn_y, while y holds the height without the bob.
 */
#include "kinds/bosses/warper.h"

#include <cstdlib>

#include "kinds/bosses/boss.h"
#include "kinds/bosses/orb_ring.h"
#include "kinds/bosses/partner.h"
#include "kinds/bullets.h"
#include "platform/archive.h"
#include "platform/draw2d.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/figures.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/player.h"

// A triangle wave of +-8 over 32 steps.
const int32_t BOB_WAVE[BOB_WAVE_LENGTH] = {0, 1,  2,  3,  4,  5,  6,  7,  8,  7,  6,  5,  4,  3,  2,  1,
                                           0, -1, -2, -3, -4, -5, -6, -7, -8, -7, -6, -5, -4, -3, -2, -1};
// Column and row are drawn separately, so there are 36 possible places. No entry of DX is within
// 192 of the player and no entry of DY is positive, so the boss never lands on top of the player
// or below it.
const int32_t WARPER_TELEPORT_DX[WARPER_TELEPORT_COUNT] = {192, -192, -288, 288, 224, -224};
const int32_t WARPER_TELEPORT_DY[WARPER_TELEPORT_COUNT] = {0, -32, -64, -96, -128, -140};
const int32_t WARPER_ATTACK_PATTERN[WARPER_ATTACK_COUNT] = {0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1};

namespace {

constexpr int32_t FIGURE_ROW_WARPER = 3;
constexpr int32_t HIDDEN_Y = -100;
constexpr int32_t HIDE_TIME = 20;
constexpr int32_t VISIBLE_TIME = 50;
constexpr int32_t HOVER_TIME = 100;
constexpr int32_t RISE_TIME = 64;
constexpr int32_t RECOIL_TIME = 8;
constexpr int32_t RECOIL_STEP = 8;
constexpr int32_t SWEEP_STEP = 10;
constexpr int32_t SWEEP_SPEED = 16;
constexpr int32_t SWEEP_BULLET_GAP = 5;
// Both limits are compared with the left edge. Their midpoint is 304, and half the body's width of
// 32 brings that to 320, the same x that is used when there is no player.
constexpr int32_t SWEEP_TURN_RIGHT = 790;
constexpr int32_t SWEEP_TURN_LEFT = -182;
constexpr int32_t OFFSTAGE_X = -400;
constexpr int32_t NO_PLAYER_X = 320;
constexpr int32_t DYING_TIME = 180;

// Walks the free list without taking anything from it. Reaching null or the tail sentinel before
// count records have been seen means there are too few.
bool free_records_at_least(int32_t count) {
    const GameObject* r = first_free_object();
    for (int32_t n = 0; n < count; ++n, r = r->next)
        if (!r || r == &g_free_tail) return false;
    return true;
}

// Cycles through frames 0 to 7.
void advance_frame(WarperBody* body) {
    body->anim_frame += 1;
    if (body->anim_frame > 7) body->anim_frame = 0;
}

}   // namespace

int32_t next_bob_offset(int32_t* phase) {
    *phase += 1;
    // Anything outside the wave (a body that was never set up) starts it over.
    if (*phase > BOB_WAVE_LENGTH - 1 || *phase < 0) *phase = 0;
    // The step comes before the read: phase 31 becomes 32, wraps to 0 and returns 0.
    return BOB_WAVE[*phase];
}

// The boss and its partner are made together or not at all: a boss without
// a partner would leave the player in the ending walk for good. A spawn that
// does not fit leaves the cell's code, so the scan tries again when the cell
// next comes into view. A partner already there is kept, never doubled.
void spawn_boss_warper(int32_t x, int32_t y, int32_t, int32_t cell) {
    const bool has_partner = find_object_by_kind(g_active_head.next, KIND_WARPER_PARTNER) != nullptr;
    // Space for both is checked before either is spawned, since a failure after the first spawn
    // would leave half a pair.
    if (!free_records_at_least(has_partner ? 1 : 2)) return;
    spawn_object(x, y, KIND_BOSS, cell, boss_warper_init);
    if (!has_partner) spawn_object(x + 128, y - 16, KIND_WARPER_PARTNER, 0, warper_partner_init);
}

// The assignment of an empty body zeroes whatever is not set below it. Both function pointers must
// be set here, because update and draw call them without a test. The sweep height is fixed now,
// 160 above the spawn point.
int boss_warper_init(GameObject* record, int32_t x, int32_t y) {
    record->draw_layer = 8;
    record->update_priority = 2;
    record->update = boss_warper_update;
    record->draw = boss_warper_draw;
    WarperBody* body = object_body<WarperBody>(record);
    *body = WarperBody{};
    body->alive = 1;
    body->hp = g_boss_hp;
    body->x = x;
    body->y = y;
    body->drawn_y = y;
    body->home_y = y - 160;
    body->w = 32;
    body->h = 64;
    body->facing = FACING_LEFT;
    body->timer = 90;
    body->attack_index = 0;
    body->summons_left = WARPER_SUMMONS;
    body->state_fn = boss_warper_enter;
    body->draw_fn = boss_warper_draw_body;
    set_player_state(player_frozen);
    return 1;
}

void boss_warper_update(GameObject* record) {
    WarperBody* body = object_body<WarperBody>(record);
    // Cleared before the state runs, so a state that wants the red figure has to set it again on
    // every update.
    body->flash = 0;
    body->state_fn(body);
    // Tested after the state, so the update in which dying clears alive also retires the record.
    if (body->alive == 0) {
        record->active = 0;
        explode(body->x - 16, body->y);
    }
    // Published after the state has run, so the global already includes this update's hit. Init
    // reads its starting hit points from the same global.
    g_boss_hp = body->hp;
    g_boss_center_x = body->x + body->w / 2;
}

void boss_warper_draw(GameObject* record) {
    WarperBody* body = object_body<WarperBody>(record);
    body->draw_fn(body);
    draw_boss_marker(body->x + body->w / 2);
}

// Drawing also changes the body: the stored coordinates are shifted with the scroll, so states
// work with positions that have already been moved.
void boss_warper_draw_body(WarperBody* body) {
    shift_point_by_scroll(&body->x, &body->y);
    // The shown height and the sweep height are heights of points too.
    int32_t ignored_x = 0;
    // The throwaway x keeps body->x from being shifted a second and third time.
    shift_point_by_scroll(&ignored_x, &body->drawn_y);
    ignored_x = 0;
    shift_point_by_scroll(&ignored_x, &body->home_y);
    boss_warper_draw_figure(body->x, body->drawn_y, body->w, body->h, body->facing, body->anim_frame, body->flash);
    // The count drops when a wave is spawned, so the number shows the waves still to come: 9 while
    // the first is running and 0 during the last.
    if (body->state_fn == boss_warper_summon || body->state_fn == boss_warper_summon_wait)
        draw_number_small(body->x + 2, body->y - 24, body->summons_left, 2, 10);
}

void boss_warper_draw_figure(int32_t x, int32_t y, int32_t w, int32_t h, int32_t facing, int32_t frame, int32_t flash) {
    RECT src;
    get_figure_frame(&src, FIGURE_ROW_WARPER, facing, frame);
    const RECT dst{x, y, x + w, y + h};
    draw_sprite(&dst, &src, flash == 1 ? 0xFFFF0000u : 0xFFFFFFFFu, nullptr);
}

// Equal x counts as left. Without a player the old facing stays.
void boss_warper_face_player(WarperBody* body) {
    const ActorBody* player = find_player();
    if (!player) return;
    body->facing = body->x < player->x ? FACING_RIGHT : FACING_LEFT;
}

// Jumps straight to the player's x with no easing. The height y is kept and only the drawn height
// bobs.
void boss_warper_follow_player_x(WarperBody* body) {
    const ActorBody* player = find_player();
    body->x = player ? player->x : NO_PLAYER_X;
    body->drawn_y = body->y + next_bob_offset(&body->bob_phase);
}

// The comparison is strict: with a threshold of 700, a boss at exactly 700 stays in its phase and
// one at 680 leaves it. It overwrites any state and timer set earlier in the same update.
void boss_warper_check_phase(WarperBody* body, int32_t threshold, int32_t timer, WarperFn state) {
    if (body->hp < threshold) {
        body->timer = timer;
        body->state_fn = state;
    }
}

// Runs no damage step, so the boss can neither be hit nor hurt by contact while hovering. A timer
// of 100 lasts exactly 100 updates.
void boss_warper_hover(WarperBody* body, WarperFn next) {
    body->drawn_y = body->y + next_bob_offset(&body->bob_phase);
    boss_warper_face_player(body);
    body->anim_frame = 0;
    body->timer -= 1;
    if (body->timer <= 0) body->state_fn = next;
}

// The old height is lost here, so whatever follows must set a new y, as the teleport does.
void boss_warper_hidden(WarperBody* body, WarperFn next) {
    body->timer -= 1;
    body->anim_frame = 0;
    body->y = HIDDEN_Y;
    body->drawn_y = HIDDEN_Y;
    if (body->timer <= 0) body->state_fn = next;
}

void boss_warper_teleport(WarperBody* body, WarperFn next, WarperFn damage_step) {
    boss_warper_face_player(body);
    // Still at the hiding height: the figure shows from the next update.
    body->drawn_y = body->y;
    body->anim_frame = 0;
    const ActorBody* player = find_player();
    // The state is left unchanged, so the teleport is tried again on each update until there is a
    // player.
    if (!player) return;
    body->x = player->x + WARPER_TELEPORT_DX[random_below(WARPER_TELEPORT_COUNT)];
    body->y = player->y + WARPER_TELEPORT_DY[random_below(WARPER_TELEPORT_COUNT)];
    body->timer = VISIBLE_TIME;
    body->state_fn = next;
    request_sound(SOUND_WARP, SOUND_MODE_RESTART);
    // A phase change wins over the attack set above: at 680 hit points the first phase ends here,
    // and the boss hovers at its new place instead of firing.
    damage_step(body);
}

void boss_warper_attack(WarperBody* body, WarperFn next, WarperFn damage_step) {
    body->drawn_y = body->y;
    body->anim_frame = 0;
    boss_warper_face_player(body);
    body->timer -= 1;
    if (body->timer <= 0) {
        body->timer = HIDE_TIME;
        body->state_fn = next;
        request_sound(SOUND_WARP, SOUND_MODE_RESTART);
        // Advanced before it is read, so from index 0 the first attacks use entries 1, 2, 3 and 4:
        // three bullets, then a ring. Entry 0 comes up only after the wrap.
        body->attack_index += 1;
        if (body->attack_index > WARPER_ATTACK_COUNT - 1) body->attack_index = 0;
        if (WARPER_ATTACK_PATTERN[body->attack_index] == 0)
            spawn_enemy_bullet_trailing(body->x - 16, body->y, KIND_ENEMY_BULLET, 0);
        else
            spawn_orb_ring(body->x - 16, body->y, KIND_ORB_RING, 0);
        request_sound(SOUND_IMPACT, SOUND_MODE_RESTART);
    }
    // A hit in the update that fires still replaces the hiding state with the reaction, but the
    // shot is already out.
    damage_step(body);
}

// The target x is the body's own, so the move is purely vertical, at speed 1. The sweep starts
// only when y equals home_y exactly. The red set here lasts for the whole way unless the caller
// clears it.
void boss_warper_return_home(WarperBody* body) {
    boss_warper_face_player(body);
    move_toward_point(&body->x, &body->y, &body->heading, 1, body->x, body->home_y);
    body->drawn_y = body->y;
    body->flash = 1;
    if (body->y == body->home_y) body->state_fn = boss_warper_aim_sweep;
}

// The timer carries over when the sweep turns round. Aiming sets it to 100, so the first bullet
// comes after 100 steps; later ones are 5 updates, or 50 units of travel, apart.
void boss_warper_sweep_step(WarperBody* body, int32_t dx, int32_t facing) {
    body->drawn_y = body->y;
    body->x += dx;
    body->facing = facing;
    body->timer -= 1;
    if (body->timer <= 0) {
        // Set immediately before the spawn; keep the two lines together.
        g_spawn_param = 90;
        spawn_enemy_bullet_straight(body->x - 16, body->y, KIND_ENEMY_BULLET, 0);
        request_sound(SOUND_IMPACT, SOUND_MODE_RESTART);
        body->timer = SWEEP_BULLET_GAP;
    }
}

// Pushes away from the player: a boss to the right goes right, one to the left or at equal x goes
// left. Without a player it goes right.
void boss_warper_start_recoil(WarperBody* body, WarperFn next) {
    body->recoil_dx = RECOIL_STEP;
    body->timer = RECOIL_TIME;
    body->state_fn = next;
    const ActorBody* player = find_player();
    if (player) body->recoil_dx = body->x > player->x ? RECOIL_STEP : -RECOIL_STEP;
}

// Eight updates of 8 units move the boss 64 in all, and the animation passes through its eight
// frames once. There is no damage step, so a second hit cannot land meanwhile.
void boss_warper_recoil_step(WarperBody* body, WarperFn next) {
    body->timer -= 1;
    body->x += body->recoil_dx;
    body->flash = 1;
    advance_frame(body);
    if (body->timer <= 0) {
        body->timer = HIDE_TIME;
        body->state_fn = next;
    }
}

namespace {

// The contact, the shots and the reaction to a hit; the phase test comes
// first, so a hit that crosses a threshold changes the phase only next time.
void damage_step(WarperBody* body, void (*on_hit)(WarperBody*)) {
    // The contact box is smaller than the figure: for 32 by 64 it is 12 wide and 44 high. Shots
    // are tested against the full size below.
    hurt_player_on_contact(body->x + 12, body->drawn_y + 12, body->w - 20, body->h - 20, CONTACT_DAMAGE);
    int32_t shots = 0;
    if (!hit_by_player_shots(body->x, body->drawn_y, body->w, body->h, &shots)) return;
    on_hit(body);
    request_sound(SOUND_WARPER_HIT, SOUND_MODE_RESTART);
    // The loss is a fixed 20 per update with a hit, however many shots landed.
    body->hp -= WARPER_HIT_DAMAGE;
    // Has to follow on_hit, so that the dying state replaces the reaction's state.
    if (body->hp <= 0) boss_warper_die(body);
}

void recoil_phase1(WarperBody* body) { boss_warper_start_recoil(body, boss_warper_recoil_phase1); }
void recoil_phase3(WarperBody* body) { boss_warper_start_recoil(body, boss_warper_recoil_phase3); }
// Phase 2 reacts without a push: the boss hovers in red for 20 updates and then climbs back to the
// sweep height.
void red_hover_phase2(WarperBody* body) {
    body->timer = HIDE_TIME;
    body->state_fn = boss_warper_hit_hover_phase2;
}

}   // namespace

void boss_warper_damage_phase1(WarperBody* body) {
    boss_warper_check_phase(body, WARPER_PHASE2_BELOW, HOVER_TIME, boss_warper_hover_phase2);
    damage_step(body, recoil_phase1);
}

// A hit at 400 leaves 380, but the reaction plays first. The third phase starts once the boss is
// home again and aiming calls this step.
void boss_warper_damage_phase2(WarperBody* body) {
    boss_warper_check_phase(body, WARPER_PHASE3_BELOW, HOVER_TIME, boss_warper_hover_phase3);
    damage_step(body, red_hover_phase2);
}

// There is no threshold left to test, so only death ends this phase.
void boss_warper_damage_phase3(WarperBody* body) { damage_step(body, recoil_phase3); }

// Hit points are set to 0 so that a negative remainder is never published. The dying state runs no
// damage step, so this cannot happen twice.
void boss_warper_die(WarperBody* body) {
    body->hp = 0;
    body->timer = DYING_TIME;
    body->state_fn = boss_warper_dying;
    request_sound(SOUND_BOSS_DEATH, SOUND_MODE_RESTART);
    set_player_state(player_after_boss);
    explode(body->x - 16, body->y);
    release_kind(KIND_COMPANION);
    spawn_flash_ring_behind(body->x - 24, body->y - 8, KIND_FLASH_RING, 0);
    score_gem_drop_rings(body->x + 15, body->y + 31);
}

// Opening.

void boss_warper_enter(WarperBody* body) {
    // The entry helper works on the timer through its address. Idle then counts down whatever is
    // left in it and takes at least one update.
    if (boss_entry_tick(&body->timer)) body->state_fn = boss_warper_idle;
}

void boss_warper_idle(WarperBody* body) {
    body->timer -= 1;
    body->drawn_y = body->y;
    boss_warper_face_player(body);
    body->anim_frame = 0;
    if (body->timer <= 0) {
        body->timer = RISE_TIME;
        body->state_fn = boss_warper_rise;
    }
}

// Climbs 64 of the 160 units to the sweep height, leaving 96 for the slow return in phase 2.
void boss_warper_rise(WarperBody* body) {
    body->timer -= 1;
    body->y -= 1;
    body->drawn_y = body->y;
    boss_warper_face_player(body);
    body->anim_frame = 0;
    if (body->timer <= 0) {
        body->timer = HOVER_TIME;
        body->state_fn = boss_warper_hover_phase1;
    }
}

// Phase 1: vanish, show up near the player, fire, vanish again.

void boss_warper_hover_phase1(WarperBody* body) { boss_warper_hover(body, boss_warper_vanish_phase1); }

void boss_warper_vanish_phase1(WarperBody* body) {
    body->timer = HIDE_TIME;
    body->state_fn = boss_warper_hidden_phase1;
    request_sound(SOUND_WARP, SOUND_MODE_RESTART);
}

// One undisturbed round takes 71 updates: 20 hidden, 1 for the teleport and 50 visible. A recoil
// rejoins the loop here.
void boss_warper_hidden_phase1(WarperBody* body) { boss_warper_hidden(body, boss_warper_teleport_phase1); }

void boss_warper_teleport_phase1(WarperBody* body) {
    boss_warper_teleport(body, boss_warper_attack_phase1, boss_warper_damage_phase1);
}

void boss_warper_attack_phase1(WarperBody* body) {
    boss_warper_attack(body, boss_warper_hidden_phase1, boss_warper_damage_phase1);
}

void boss_warper_recoil_phase1(WarperBody* body) { boss_warper_recoil_step(body, boss_warper_hidden_phase1); }

// Phase 2: sweeps above the player.

void boss_warper_hover_phase2(WarperBody* body) { boss_warper_hover(body, boss_warper_return_home_phase2); }

void boss_warper_return_home_phase2(WarperBody* body) {
    boss_warper_return_home(body);
    // Undoes the red of the shared step, because this climb follows a phase change and not a hit.
    body->flash = 0;
}

void boss_warper_aim_sweep(WarperBody* body) {
    const ActorBody* player = find_player();
    // Without a player the boss waits in place, and the damage step is skipped too.
    if (!player) return;
    move_toward_point(&body->x, &body->y, &body->heading, SWEEP_SPEED, player->x, body->home_y);
    body->drawn_y = body->y;
    boss_warper_face_player(body);
    // The window equals one step of 16. The direction is then picked at random.
    if (std::abs(body->x - player->x) <= 16) {
        body->timer = HOVER_TIME;
        body->state_fn = random_below(2) == 0 ? boss_warper_sweep_right : boss_warper_sweep_left;
    }
    boss_warper_damage_phase2(body);
}

void boss_warper_sweep_right(WarperBody* body) {
    boss_warper_sweep_step(body, SWEEP_STEP, FACING_RIGHT);
    // Tested after the step, so the boss may pass the limit by up to 10 before the other direction
    // takes over on the next update.
    if (body->x > SWEEP_TURN_RIGHT) body->state_fn = boss_warper_sweep_left;
    boss_warper_damage_phase2(body);
}

void boss_warper_sweep_left(WarperBody* body) {
    boss_warper_sweep_step(body, -SWEEP_STEP, FACING_LEFT);
    if (body->x < SWEEP_TURN_LEFT) body->state_fn = boss_warper_sweep_right;
    boss_warper_damage_phase2(body);
}

void boss_warper_hit_hover_phase2(WarperBody* body) {
    body->flash = 1;
    // Goes to the shared return and not its phase 2 wrapper, so the figure stays red until it
    // reaches home.
    boss_warper_hover(body, boss_warper_return_home);
}

// Phase 3: waves of pillars from above the player, then the phase-1 pattern.

void boss_warper_hover_phase3(WarperBody* body) { boss_warper_hover(body, boss_warper_start_rise_phase3); }

void boss_warper_start_rise_phase3(WarperBody* body) {
    body->timer = RISE_TIME;
    body->state_fn = boss_warper_rise_phase3;
    boss_warper_face_player(body);
}

// Another 64 units up. The height reached here is kept for the summoning, since the states up to
// the vanish leave y alone.
void boss_warper_rise_phase3(WarperBody* body) {
    body->timer -= 1;
    body->y -= 1;
    body->drawn_y = body->y;
    boss_warper_face_player(body);
    if (body->timer <= 0) {
        body->timer = HIDE_TIME;
        body->state_fn = boss_warper_offstage;
        request_sound(SOUND_WARP, SOUND_MODE_RESTART);
    }
}

void boss_warper_offstage(WarperBody* body) {
    body->timer -= 1;
    // Written again on every update, because the draw shifts x with the scroll.
    body->x = OFFSTAGE_X;
    if (body->timer <= 0) {
        // Replaces the offstage x in the same update, so the boss reappears at the player's x at
        // once.
        boss_warper_follow_player_x(body);
        body->timer = 0;
        body->anim_frame = 0;
        body->facing = WARPER_FACING_SUMMON;
        body->summons_left = WARPER_SUMMONS;
        body->state_fn = boss_warper_summon;
        request_sound(SOUND_WARP, SOUND_MODE_RESTART);
    }
}

void boss_warper_summon(WarperBody* body) {
    body->facing = WARPER_FACING_SUMMON;
    boss_warper_follow_player_x(body);
    if (body->summons_left > 0) {
        spawn_flash_ring_behind(body->x - 24, body->y - 8, KIND_FLASH_RING, 0);
        // The two calls mirror each other: starts of -256 and 896 lie equally far from 320, and
        // the second argument changes sign.
        if (random_below(2) == 0)
            spawn_rising_pillar_wave(-256, 64, 1);
        else
            spawn_rising_pillar_wave(896, -64, 2);
        body->state_fn = boss_warper_summon_wait;
        body->summons_left -= 1;
    } else {
        // The last wave has gone.
        body->timer = HOVER_TIME;
        body->state_fn = boss_warper_summon_end;
    }
}

void boss_warper_summon_wait(WarperBody* body) {
    body->facing = WARPER_FACING_SUMMON;
    boss_warper_follow_player_x(body);
    // The next wave waits until no pillar is left in the active list, so waves do not overlap.
    if (!find_object_by_kind(g_active_head.next, KIND_RISING_PILLAR)) body->state_fn = boss_warper_summon;
}

// No longer follows the player, so the boss bobs in place for 100 updates.
void boss_warper_summon_end(WarperBody* body) {
    body->facing = WARPER_FACING_SUMMON;
    body->drawn_y = body->y + next_bob_offset(&body->bob_phase);
    body->timer -= 1;
    if (body->timer <= 0) {
        body->timer = 0;
        // Restarts the attack pattern, so this phase also opens with three bullets and a ring.
        body->attack_index = 0;
        body->state_fn = boss_warper_vanish_phase3;
    }
}

void boss_warper_vanish_phase3(WarperBody* body) {
    body->timer = HIDE_TIME;
    body->state_fn = boss_warper_hidden_phase3;
    request_sound(SOUND_WARP, SOUND_MODE_RESTART);
}

void boss_warper_hidden_phase3(WarperBody* body) { boss_warper_hidden(body, boss_warper_teleport_phase3); }

// Same loop as in phase 1, but its damage step has no way out except death.
void boss_warper_teleport_phase3(WarperBody* body) {
    boss_warper_teleport(body, boss_warper_attack_phase3, boss_warper_damage_phase3);
}

void boss_warper_attack_phase3(WarperBody* body) {
    boss_warper_attack(body, boss_warper_hidden_phase3, boss_warper_damage_phase3);
}

void boss_warper_recoil_phase3(WarperBody* body) { boss_warper_recoil_step(body, boss_warper_hidden_phase3); }

// Death: 180 updates of shaking that clear the warper's attacks.

void boss_warper_dying(WarperBody* body) {
    body->drawn_y = body->y;
    body->timer -= 1;
    if (body->timer <= 0) body->alive = 0;
    advance_frame(body);
    // Lifts the figure by 2 on odd counts. The reset of drawn_y above keeps the lifts from adding
    // up.
    if (body->timer & 1) body->drawn_y -= 2;
    // Repeated on every update, so attacks that appear during the death are removed as well.
    release_kind(KIND_ENEMY_BULLET);
    release_kind(KIND_ORB_RING);
    release_kind(KIND_RISING_PILLAR);
}
