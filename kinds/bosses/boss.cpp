/*
 * Shared building blocks for boss states: entry, damage, knockback, death, movement, facing and
 * effects. A boss's current behaviour is the function in state_fn, and these helpers switch it
 * when a phase ends. Vertical motion comes from tables of per-update offsets indexed by
 * fall_index, with the floor and wall probes run after the move on their axis. Damage parks the
 * state to resume in move_fn, and the knockback step restores it on landing.
 */
#include "kinds/bosses/boss.h"

#include "kinds/bosses/rings.h"
#include "kinds/gems.h"
#include "platform/archive.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/attacks.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/fp.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/player.h"
#include "world/pool.h"

// Offsets added to y per update, negative being up. The 18 rising entries sum to -270, five zeros
// hold the top, and the 18 falling entries mirror the rise, so a full pass ends at the starting
// height.
const int32_t HIGH_JUMP_TABLE[HIGH_JUMP_TABLE_SIZE] = {
    -30, -30, -30, -30, -24, -24, -24, -16, -16, -16, -8, -8, -4, -4, -2, -2, -1, -1, 0,  0,  0,
    0,   0,   1,   1,   2,   2,   4,   4,   8,   8,   16, 16, 16, 24, 24, 24, 30, 30, 30, 30,
};

namespace {

constexpr RECT MARKER_IMAGE = {917, 25, 961, 35};

// The last frame is inclusive: with 7, frame 7 is kept and 8 becomes 0.
void wrap_frame(ActorBody* body, int32_t last) {
    if (body->anim_frame > last) body->anim_frame = 0;
}

// A zero offset, as at the top of a jump, uses the same probe as upward motion.
uint32_t vertical_probe(ActorBody* body, int32_t dy) { return g_floor_probes[dy > 0 ? 0 : 1](body); }

uint32_t wall_probe(ActorBody* body, double speed) { return g_wall_probes[speed > 0 ? 1 : speed < 0 ? 2 : 0](body); }

// The rings of the shower: radius, count, angle step.
struct GemRing {
    int32_t radius, count, step;
};
// Count times step is 360 in every row, so each ring closes evenly; together they make 50 gems.
constexpr GemRing GEM_RINGS[] = {{128, 20, 18}, {96, 20, 18}, {64, 10, 36}};

}   // namespace

void boss_publish(const ActorBody* body) {
    g_boss_hp = body->hp;
    g_boss_center_x = body->x + body->w / 2;
}

void boss_begin_entry(int32_t* timer) {
    set_player_state(player_frozen);
    *timer = BOSS_ENTRY_TIME;
}

// Returns 1 on the tick that uses up the timer, and 0 before that. The scroll request is renewed
// on each waiting tick. On the last one the timer is reloaded for the fight and the player gets
// control back.
int boss_entry_tick(int32_t* timer) {
    *timer -= 1;
    if (*timer > 0) {
        g_scroll_h_state = SCROLL_RIGHT;
        g_scroll_h_speed = BOSS_ENTRY_SCROLL_SPEED;
        return 0;
    }
    *timer = BOSS_FIGHT_TIMER;
    set_player_state(player_normal);
    return 1;
}

void boss_entry_step(ActorBody* body, ActorFn first_state) {
    if (boss_entry_tick(&body->timer)) body->state_fn = first_state;
}

int boss_take_damage(ActorBody* body, int32_t damage, ActorFn return_state, ActorFn hurt_state, ActorFn dead_state) {
    hurt_player_on_contact(body->x, body->y, body->w, body->h, BOSS_CONTACT_DAMAGE);
    // A fixed loss per hit, however many shots overlap; each one still scores.
    int32_t shots = 0;
    const int hit = hit_by_player_shots(body->x, body->y, body->w, body->h, &shots);
    if (hit) {
        const ActorBody* player = find_player();
        // Without a player there is no side to be knocked towards, so the hit costs no hp, the
        // state stays and 0 is returned.
        if (!player) return 0;
        // Pushes the boss away from the player: right when it stands to the right, otherwise left,
        // equal positions included.
        body->ax = body->x > player->x ? BOSS_KNOCKBACK_SPEED : -BOSS_KNOCKBACK_SPEED;
        // move_fn holds the state to resume; boss_knockback_step copies it back on landing, so the
        // hurt state must leave it alone.
        body->move_fn = return_state;
        body->fall_index = FALL_INDEX_JUMP;
        body->state_fn = hurt_state;
        request_sound(SOUND_BOSS_HIT, SOUND_MODE_RESTART);
        body->hp -= damage;
    }
    // Tested on every call, not just after a hit, and it overrides the hurt state set above. The
    // dead state must not call this function, or the explosion, gems and sounds would start again.
    if (body->hp <= 0) {
        body->hp = 0;
        body->timer = BOSS_DYING_TIME;
        body->fall_index = FALL_INDEX_FALL;
        body->state_fn = dead_state;
        explode(body->x - 32, body->y);
        request_sound(SOUND_BOSS_DEATH, SOUND_MODE_RESTART);
        spawn_flash_ring_behind(body->x - 24, body->y - 8, KIND_FLASH_RING, 0);
        score_gem_drop_rings(body->x + 15, body->y + 31);
        set_player_state(player_after_boss);
        release_kind(KIND_COMPANION);
    }
    return hit;
}

uint32_t boss_knockback_step(ActorBody* body) {
    if (body->fall_index > FALL_INDEX_MAX) body->fall_index = FALL_INDEX_MAX;
    const int32_t dy = g_fall_table[body->fall_index];
    body->y += dy;
    body->fall_index += 1;
    uint32_t flags = vertical_probe(body, dy);
    // Landing ends the knockback at once, so this update makes no sideways move and tests no wall.
    if (flags & (PROBE_STOP | PROBE_SINKING)) {
        body->state_fn = body->move_fn;
        return flags;
    }
    if (flags & PROBE_CEILING) request_sound(SOUND_IMPACT, SOUND_MODE_RESTART);
    body->x += fp_trunc(body->ax);
    wrap_frame(body, 7);
    flags |= wall_probe(body, body->ax);
    return flags;
}

void boss_dying_step(ActorBody* body) {
    boss_gravity_step_keep_x(body);
    // boss_motion_step has already advanced the frame in this update, so the dying animation runs
    // at two frames per update.
    body->anim_frame += 1;
    wrap_frame(body, 7);
    body->timer -= 1;
    if (body->timer <= 0) {
        body->alive = 0;
        explode(body->x - 16, body->y);
    }
}

// Does not check fall_index against the table, so callers must clamp it first. It leaves the index
// one further on, possibly past the end, which is why the wrappers clamp on every call.
uint32_t boss_motion_step(ActorBody* body, const int32_t* table) {
    const int32_t dy = table[body->fall_index];
    body->y += dy;
    body->fall_index += 1;
    const uint32_t vertical = vertical_probe(body, dy);
    body->x += fp_trunc(body->vx);
    const uint32_t horizontal = wall_probe(body, body->vx);
    body->anim_frame += 1;
    wrap_frame(body, 7);
    return vertical | horizontal;
}

uint32_t boss_gravity_step(ActorBody* body) {
    // Past the end of the table the last entry repeats, which gives a constant falling speed.
    if (body->fall_index > FALL_INDEX_MAX) body->fall_index = FALL_INDEX_MAX;
    return boss_motion_step(body, g_fall_table);
}

uint32_t boss_high_jump_step(ActorBody* body) {
    if (body->fall_index > HIGH_JUMP_INDEX_MAX) body->fall_index = HIGH_JUMP_INDEX_MAX;
    const uint32_t flags = boss_motion_step(body, HIGH_JUMP_TABLE);
    // A head bump turns the jump into the fall at once.
    if (flags & (PROBE_STOP | PROBE_SINKING)) body->fall_index = HIGH_JUMP_INDEX_FALL;
    return flags;
}

// The sideways move and the wall probe still run and x is put back afterwards, so the returned
// flags can report a wall although the boss stays in its column.
uint32_t boss_gravity_step_keep_x(ActorBody* body) {
    const int32_t x = body->x;
    const uint32_t flags = boss_gravity_step(body);
    body->x = x;
    return flags;
}

// Faces left when there is no player, and right when both share the same x.
void boss_face_player(ActorBody* body) {
    body->facing = FACING_LEFT;
    const ActorBody* player = find_player();
    if (player && !(player->x < body->x)) body->facing = FACING_RIGHT;
}

// Without a player the boss stops and keeps its facing.
void boss_set_speed_toward_player(ActorBody* body, double speed) {
    body->vx = 0;
    const ActorBody* player = find_player();
    if (!player) return;
    if (player->x < body->x) {
        body->vx = -speed;
        body->facing = FACING_LEFT;
    } else {
        body->vx = speed;
        body->facing = FACING_RIGHT;
    }
}

// Backs off while still facing the player, so vx and facing point in opposite directions.
void boss_set_speed_away_from_player(ActorBody* body, double speed) {
    body->vx = 0;
    const ActorBody* player = find_player();
    if (!player) return;
    if (player->x < body->x) {
        body->vx = speed;
        body->facing = FACING_LEFT;
    } else {
        body->vx = -speed;
        body->facing = FACING_RIGHT;
    }
}

void cancel_player_shots_in_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    for (GameObject* record = g_active_head.next; record && record != &g_active_tail; record = record->next) {
        // A shot already stopped in this update (by another box) is not stopped twice.
        if (record->kind != KIND_PLAYER_SHOT || record->active == 0) continue;
        OrbitBody* shot = object_body<OrbitBody>(record);
        if (!rects_overlap(shot->x, shot->y, shot->w, shot->h, x, y, w, h)) continue;
        // Only the straight shot; the orbiting pieces and the special go through.
        if (shot->update_fn != shot_update) continue;
        // The record is only marked, not unlinked here, so the loop can still follow its next
        // pointer.
        record->active = 0;
        explode(shot->x, shot->y);
    }
}

void draw_boss_marker(int32_t centre_x) {
    int32_t left = centre_x - BOSS_MARKER_W / 2;
    // Clamped at both ends, so the marker stays at the edge when the boss's centre is beyond it.
    if (left < 0) left = 0;
    if (left > BOSS_MARKER_LEFT_MAX) left = BOSS_MARKER_LEFT_MAX;
    const RECT dest = {left, BOSS_MARKER_Y, left + BOSS_MARKER_W, BOSS_MARKER_Y + BOSS_MARKER_H};
    draw_sprite(&dest, &MARKER_IMAGE, 0xFFFFFFFFu, nullptr);
}

void score_gem_drop_rings(int32_t x, int32_t y) {
    for (const GemRing& ring : GEM_RINGS) {
        for (int32_t i = 0; i < ring.count; ++i) {
            int32_t px = 0;
            int32_t py = 0;
            // Item i sits at i times the step: in the first ring, item 3 is at 54 degrees and 128
            // from the centre.
            polar_offset(&px, &py, x, y, i * ring.step, ring.radius);
            score_gem_drop_rising(px, py, KIND_SCORE_GEM, 0);
        }
    }
}

int32_t g_death_blast_dir = 0;

namespace {

// Neighbouring pairs are opposite directions (0 and 180, 270 and 90), so successive blasts jump
// across the body.
constexpr int32_t BLAST_ANGLES[8] = {0, 180, 270, 90, 225, 45, 135, 315};

}   // namespace

// Both cycles are globals that outlive a single boss; this puts them back to their starting
// values.
void reset_boss_cycles() {
    g_death_blast_dir = 0;
    g_ring_orb_phase = 3;
}

void boss_spawn_death_explosion(ActorBody* body) {
    const int32_t cx = body->x + (body->w >> 1) - 33;
    const int32_t cy = body->y + (body->w >> 1) - 33;
    // Checked before the lookup, because the increment below leaves 8 after the last direction.
    if (g_death_blast_dir > 7 || g_death_blast_dir < 0) g_death_blast_dir = 0;
    const int32_t distance = random_below(10) * 16;
    int32_t x, y;
    polar_offset(&x, &y, cx, cy, BLAST_ANGLES[g_death_blast_dir], distance);
    g_death_blast_dir += 1;
    explode_silent(x, y);
    request_sound(SOUND_RUMBLE, SOUND_MODE_CONTINUE);
}

// The left and top tests are strict, so a box touching x = 0 or y = 0 fails, while one ending on
// the last pixel passes: 64 wide at x = 576 ends at 639.
int rect_fully_on_screen(int32_t x, int32_t y, int32_t w, int32_t h) {
    return x > 0 && x + w - 1 < 640 && y > 0 && y + h - 1 < 480;
}
