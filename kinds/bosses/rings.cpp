/*
 * Runs a boss made of 56 orbs around a walking body that has no sprite, plus a separate dropper.
 * One update steps the main body's state, then the dropper's, then the orbs, which read the main
 * state to choose their mode and place themselves around the boss's centre. Control comes back
 * through arrival_count, by which orbs tell the main body that a ring move is complete, and
 * through the dropper, which restarts the hidden body when it has left. Health is boss->hp; the hp
 * of main and of dropper are countdown timers for their states.
 */
#include "kinds/bosses/rings.h"

#include "kinds/bosses/boss.h"
#include "kinds/bosses/mortar.h"
#include "kinds/bullets.h"
#include "kinds/gems.h"
#include "kinds/walkers.h"
#include "platform/archive.h"
#include "platform/colours.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/player.h"

// Starts at 3 so the first orb gets phase 0. A boss makes 56 orbs, a multiple of 4, so the next
// one starts at 0 as well.
int32_t g_ring_orb_phase = 3;

namespace {

constexpr RECT DROPPER_IMAGE = {864, 294, 1024, 512};
constexpr int32_t ORB_IMAGE_TOP[4] = {294, 374, 334, 414};

struct RingSpec {
    int32_t count, angle_step, start_radius, inner_radius, outer_radius, step;
};
// Each ring's count times its angle step is 360. The sign of step sets the spin direction, so
// neighbouring rings turn against each other. At 12 pixels an update the innermost ring closes in
// after 98 updates, the others after 116, 135 and 155, so they arrive one ring at a time.
constexpr RingSpec RINGS[4] = {
    {20, 18, 1968, 112, 224, 4},
    {20, 18, 1712, 96, 160, -4},
    {10, 36, 1456, 64, 96, 4},
    {6, 60, 1200, 32, 36, -4},
};

constexpr int32_t MINION_OFFSETS[5] = {112, 32, 192, 80, 144};
constexpr int32_t SHELL_OFFSETS[6] = {32, 112, 64, 96, 48, 80};
// The dropper sinks and climbs at a steady 8 px whatever its fall index.
constexpr int32_t DROPPER_SINK[FALL_TABLE_SIZE] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
constexpr int32_t DROPPER_CLIMB[FALL_TABLE_SIZE] = {-8, -8, -8, -8, -8, -8, -8, -8, -8, -8, -8, -8, -8, -8, -8};

// Both actor bodies keep a pointer to the whole boss in self, so a state that receives one of them
// can reach the shared fields and the other body.
RingsBossBody* boss_of(ActorBody* body) { return reinterpret_cast<RingsBossBody*>(body->self); }

void place_orb(RingOrb* orb) {
    const RingsBossBody* boss = boss_of(orb->owner);
    polar_offset(&orb->x, &orb->y, boss->centre_x, boss->centre_y, orb->angle, orb->radius);
}

void orb_arrived(RingOrb* orb, int32_t radius) {
    orb->radius = radius;
    boss_of(orb->owner)->arrival_count += 1;
    request_sound(SOUND_ORB_ARRIVE, SOUND_MODE_RESTART);
}

void move_orb_in(RingOrb* orb, int32_t speed) {
    // An orb already in place returns here; without this it would add to arrival_count again on
    // each update and end the move early.
    if (orb->radius <= orb->inner_radius) return;
    orb->radius -= speed;
    if (orb->radius <= orb->inner_radius) orb_arrived(orb, orb->inner_radius);
}

}   // namespace

void spawn_boss_rings(int32_t x, int32_t y, int32_t, int32_t cell) {
    spawn_object(x, y - 256, KIND_BOSS, cell, boss_rings_init);
}

int boss_rings_init(GameObject* record, int32_t x, int32_t y) {
    record->draw_layer = 4;
    record->update = boss_rings_update;
    record->draw = boss_rings_draw;
    RingsBossBody* body = object_body<RingsBossBody>(record);
    // Half of 288 less 33 is 111, the same offset boss_rings_track_centre works out from w.
    body->centre_x = x + 111;
    body->centre_y = y + 111;
    body->hit_flash = 0;
    body->hp = g_boss_hp;
    body->arrival_count = 0;
    body->death_counter = 0;
    for (int32_t& angle : body->volley_angles) angle = 0;
    ActorBody* self = reinterpret_cast<ActorBody*>(body);
    init_actor_body(&body->main, x, y, 288, 288, 6.0, boss_rings_intro, boss_rings_draw_body);
    // Must be set before the orbs are built: boss_rings_orb_init places its orb at once and finds
    // the centre through this pointer.
    body->main.self = self;
    init_actor_body(&body->dropper, x, y, 160, 224, 6.0, boss_rings_dropper_idle, boss_rings_draw_hidden);
    body->dropper.self = self;
    RingOrb* orb = body->orbs;
    for (const RingSpec& ring : RINGS)
        for (int32_t i = 0; i < ring.count; ++i)
            boss_rings_orb_init(orb++, ring.angle_step * i, ring.start_radius, ring.inner_radius, ring.outer_radius,
                                ring.step, &body->main);
    return 1;
}

void boss_rings_orb_init(RingOrb* orb, int32_t angle, int32_t radius, int32_t inner_radius, int32_t outer_radius,
                         int32_t step, ActorBody* owner) {
    orb->w = 64;
    orb->h = 64;
    orb->angle = angle;
    orb->step = step;
    orb->radius = radius;
    orb->inner_radius = inner_radius;
    orb->outer_radius = outer_radius;
    g_ring_orb_phase += 1;
    if (g_ring_orb_phase > 3) g_ring_orb_phase = 0;
    orb->phase = g_ring_orb_phase;
    orb->frame = 0;
    orb->owner = owner;
    orb->update_fn = boss_rings_orb_update;
    orb->draw_fn = boss_rings_orb_draw;
    place_orb(orb);
}

void boss_rings_update(GameObject* record) {
    RingsBossBody* body = object_body<RingsBossBody>(record);
    // Cleared before the orbs run, so a hit on one of them tints the whole set in the draw that
    // follows.
    body->hit_flash = 0;
    // Main goes first so that the orbs see a new state in the same update; damage they take is
    // judged by main in a later one.
    body->main.state_fn(&body->main);
    body->dropper.state_fn(&body->dropper);
    for (RingOrb& orb : body->orbs) orb.update_fn(&orb);
    if (body->death_counter >= BOSS_DEATH_COUNT) record->active = 0;
}

void boss_rings_draw(GameObject* record) {
    RingsBossBody* body = object_body<RingsBossBody>(record);
    body->main.draw_fn(&body->main);
    body->dropper.draw_fn(&body->dropper);
    for (RingOrb& orb : body->orbs) orb.draw_fn(&orb);
    // Hands the remaining health back to the global that init read it from.
    g_boss_hp = body->hp;
}

void boss_rings_track_centre(ActorBody* main) {
    RingsBossBody* boss = boss_of(main);
    boss->centre_x = main->x + (main->w >> 1) - 33;
    boss->centre_y = main->y + (main->w >> 1) - 33;
    g_boss_center_x = main->x + main->w / 2;
}

// ---- Orbs ----

void boss_rings_orb_update(RingOrb* orb) {
    // The mode follows from the main body's state pointer. A main state not named below leaves the
    // orbs active, able to hurt and be hurt, so a new harmless state has to be added here.
    const ActorFn state = orb->owner->state_fn;
    if (state == boss_rings_intro)
        boss_rings_orb_converge(orb);
    else if (state == boss_rings_spin_expand)
        boss_rings_orb_expand(orb);
    else if (state == boss_rings_spin_clockwise || state == boss_rings_spin_anticlockwise)
        boss_rings_orb_spin(orb);
    else if (state == boss_rings_spin_contract)
        boss_rings_orb_contract(orb);
    else if (state == boss_rings_dying)
        boss_rings_orb_hold(orb);
    else
        boss_rings_orb_active(orb);
}

// The only mode in which the orbs take hits and hurt.
void boss_rings_orb_active(RingOrb* orb) {
    RingsBossBody* boss = boss_of(orb->owner);
    orb->frame ^= 1;
    place_orb(orb);
    if (hit_by_player_shots(orb->x, orb->y, 64, 64, &boss->hp)) {
        boss->hit_flash = 1;
        request_sound(SOUND_ORB_HIT, SOUND_MODE_CONTINUE);
    }
    hurt_player_on_contact(orb->x + 12, orb->y + 12, 44, 44, CONTACT_DAMAGE);
}

void boss_rings_orb_converge(RingOrb* orb) {
    place_orb(orb);
    orb->frame ^= 1;
    move_orb_in(orb, 12);
}

void boss_rings_orb_expand(RingOrb* orb) {
    place_orb(orb);
    orb->frame = 0;
    // An orb that has reached its outer radius must not be counted twice, as in move_orb_in.
    if (orb->radius >= orb->outer_radius) return;
    orb->radius += 4;
    if (orb->radius >= orb->outer_radius) orb_arrived(orb, orb->outer_radius);
}

// 360 is kept for one update on the way round, as 0 is.
void boss_rings_orb_spin(RingOrb* orb) {
    place_orb(orb);
    orb->frame = 0;
    orb->angle += orb->step;
    if (orb->angle > 360) orb->angle = 0;
    if (orb->angle < 0) orb->angle = 360;
}

void boss_rings_orb_contract(RingOrb* orb) {
    place_orb(orb);
    orb->frame ^= 1;
    move_orb_in(orb, 4);
}

void boss_rings_orb_hold(RingOrb* orb) {
    place_orb(orb);
    orb->frame = 0;
}

// ---- Walking and attacks ----

uint32_t boss_rings_walk_step(ActorBody* main, const int32_t* table, ActorFn other) {
    const int32_t x = main->x, y = main->y;
    const uint32_t flags = actor_step(main, table);
    // While the step reports a stop, there is a 1 in 40 chance per update to switch between floor
    // and ceiling.
    if ((flags & PROBE_STOP) && random_below(40) == 0) main->state_fn = other;
    // Shots on the body only hold it back.
    int32_t one = 1;
    if (hit_by_player_shots(main->x + 32, main->y + 32, main->w - 64, main->h - 64, &one)) {
        // A hit undoes this update's move, but a state switch made above stands.
        main->x = x;
        main->y = y;
    }
    if (random_below(120) == 0) request_sound(SOUND_BOSS_CRY, SOUND_MODE_CONTINUE);
    return flags;
}

void boss_rings_choose_attack(ActorBody* main, uint32_t flags) {
    // Tests the inner part from 80 to 224 of the 288-pixel body, so the outer edge may be off
    // screen.
    const int on_screen = rect_fully_on_screen(main->x + 80, main->y + 80, main->w - 144, main->h - 144);
    const int chance = random_below(40) == 0;
    // The state test matters because boss_rings_walk_step may just have switched to the ceiling
    // walk, which an attack would overwrite.
    if (!on_screen || !(flags & PROBE_LANDED) || (flags & PROBE_WALL) || main->state_fn != boss_rings_walk_floor ||
        !chance)
        return;
    // anim_frame holds the number of the next attack here and cycles through spin, leap and quake;
    // hp is loaded with that attack's first countdown.
    switch (main->anim_frame) {
    case 0:
        main->hp = 50;
        main->state_fn = boss_rings_spin_wait;
        break;
    case 1:
        main->hp = 50;
        main->state_fn = boss_rings_leap_wait;
        break;
    default:
        main->hp = 140;
        main->state_fn = boss_rings_quake;
        break;
    }
    main->anim_frame += 1;
    if (main->anim_frame > 2) main->anim_frame = 0;
}

void boss_rings_fire_volley(ActorBody* main, int32_t turn) {
    // Over the 300 updates of a spin this passes at 300, 295 and so on down to 5: 60 volleys of
    // four bullets, turned 10 degrees from one to the next.
    if (main->hp % 5 != 0) return;
    RingsBossBody* boss = boss_of(main);
    for (int32_t& angle : boss->volley_angles) {
        g_spawn_param = angle;
        spawn_enemy_bullet_fast(main->x + (main->w >> 1) - 33, main->y + (main->w >> 1) - 33, KIND_ENEMY_BULLET, 0);
        angle += turn;
    }
}

// Moves at 4 px toward a player more than 256 px away, without turning at walls.
void boss_rings_follow_player(ActorBody* main) {
    const ActorBody* player = find_player();
    if (!player) return;
    // The step runs on a borrowed speed; input, facing and vx are put back so that the later walk
    // goes on as before.
    const uint32_t input = main->input;
    const int32_t facing = main->facing;
    const double vx = main->vx;
    const int32_t d = (main->x + main->w / 2) - (player->x + player->w / 2);
    // With the boss's centre at 500 and the player's at 200, d is 300 and the speed -4; within 256
    // either way it is 0, though the step still runs with the fall table.
    main->vx = d > 256 ? -4.0 : d < -256 ? 4.0 : 0.0;
    actor_step(main, g_fall_table);
    main->input = input;
    main->facing = facing;
    main->vx = vx;
}

void boss_rings_spin_step(ActorBody* main, int32_t turn) {
    boss_rings_follow_player(main);
    boss_rings_track_centre(main);
    boss_rings_fire_volley(main, turn);
    main->hp -= 1;
    request_sound(SOUND_RUMBLE, SOUND_MODE_CONTINUE);
    if (main->hp <= 0) {
        // Zeroed together with the state change, because the orbs start contracting and counting
        // in this same update.
        boss_of(main)->arrival_count = 0;
        main->state_fn = boss_rings_spin_contract;
    }
}

int32_t boss_rings_player_offset(ActorBody* main) {
    const ActorBody* player = find_player();
    // No player gives 0, which boss_rings_spin_expand takes as clockwise.
    return player ? (main->x + main->w / 2) - player->x : 0;
}

void boss_rings_launch_minion(ActorBody* main) {
    boss_rings_spawn_minion(main->x + MINION_OFFSETS[random_below(5)], main->y + 32, KIND_WALKER_FLOOR, 0);
}

void boss_rings_spawn_minion(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, boss_rings_minion_init);
}

// Walks at once; accepted on screen as well.
int boss_rings_minion_init(GameObject* record, int32_t x, int32_t y) {
    walker_init(record, x, y, walker_floor_walk);
    return 1;
}

void boss_rings_destroy_minions() {
    // The match is by kind, so floor walkers from other sources go too. Clearing active leaves the
    // links alone, and the walk can go on.
    for (GameObject* r = g_active_head.next; r && r != &g_active_tail; r = r->next) {
        // One already killed in this pass (shot before the boss ran) has had its explosion.
        if (r->kind != KIND_WALKER_FLOOR || r->active == 0) continue;
        r->active = 0;
        const ActorBody* walker = object_body<ActorBody>(r);
        explode_silent(walker->x, walker->y);
    }
}

// Called last in the states that use it, so that dying overrides whatever state they have just
// chosen; hits the orbs took in the previous update are caught even if an attack begins now.
void boss_rings_check_defeat(ActorBody* main) {
    RingsBossBody* boss = boss_of(main);
    if (boss->hp > 0) return;
    for (const RingOrb& orb : boss->orbs) {
        explode_silent(orb.x, orb.y);
        score_gem_drop_rising(orb.x + 16, orb.y + 16, KIND_SCORE_GEM, 0);
    }
    main->state_fn = boss_rings_dying;
    boss_rings_destroy_minions();
    set_player_state(player_after_boss);
    request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
}

// ---- Main body states ----

void boss_rings_intro(ActorBody* main) {
    boss_rings_track_centre(main);
    // The orbs run after this, so the last arrival is noticed one update later.
    if (boss_of(main)->arrival_count >= RING_ORB_COUNT) {
        main->hp = 50;
        main->state_fn = boss_rings_intro_wait;
        request_sound(SOUND_BOSS_CRY, SOUND_MODE_CONTINUE);
    }
}

void boss_rings_intro_wait(ActorBody* main) {
    boss_rings_track_centre(main);
    main->hp -= 1;
    if (main->hp < 0) {
        main->hp = 140;
        main->state_fn = boss_rings_quake;
    }
}

void boss_rings_quake(ActorBody* main) {
    // Even counts go up 8 and odd ones down 8, so 140 updates cancel out apart from what the
    // probes correct; index 0 probes after a move down, 1 after a move up.
    const int32_t d = (main->hp & 1) ? 8 : -8;
    main->y += d;
    g_floor_probes[d > 0 ? 0 : 1](main);
    // True at 140, 130 and so on down to 10, which makes 14 minions.
    if (main->hp % 10 == 0) {
        boss_rings_launch_minion(main);
        request_sound(SOUND_ORB_ARRIVE, SOUND_MODE_RESTART);
    }
    main->hp -= 1;
    if (main->hp <= 0) main->state_fn = boss_rings_walk_ceiling;
    boss_rings_track_centre(main);
    boss_rings_check_defeat(main);
}

void boss_rings_walk_ceiling(ActorBody* main) {
    boss_rings_walk_step(main, g_fall_table_mirrored, boss_rings_walk_floor);
    boss_rings_track_centre(main);
    boss_rings_check_defeat(main);
}

void boss_rings_walk_floor(ActorBody* main) {
    const uint32_t flags = boss_rings_walk_step(main, g_fall_table, boss_rings_walk_ceiling);
    boss_rings_track_centre(main);
    boss_rings_choose_attack(main, flags);
    boss_rings_check_defeat(main);
}

void boss_rings_spin_wait(ActorBody* main) {
    main->hp -= 1;
    if (main->hp <= 0) {
        boss_of(main)->arrival_count = 0;
        main->state_fn = boss_rings_spin_expand;
    }
    boss_rings_track_centre(main);
    boss_rings_check_defeat(main);
}

void boss_rings_spin_expand(ActorBody* main) {
    boss_rings_track_centre(main);
    RingsBossBody* boss = boss_of(main);
    // The outermost ring takes longest: 112 to 224 by fours is 28 updates.
    if (boss->arrival_count < RING_ORB_COUNT) return;
    main->hp = 300;
    boss->volley_angles[0] = 0;
    boss->volley_angles[1] = 90;
    boss->volley_angles[2] = 180;
    boss->volley_angles[3] = 270;
    main->state_fn = boss_rings_player_offset(main) >= 0 ? boss_rings_spin_clockwise : boss_rings_spin_anticlockwise;
}

void boss_rings_spin_clockwise(ActorBody* main) { boss_rings_spin_step(main, 10); }

void boss_rings_spin_anticlockwise(ActorBody* main) { boss_rings_spin_step(main, -10); }

void boss_rings_spin_contract(ActorBody* main) {
    boss_rings_track_centre(main);
    if (boss_of(main)->arrival_count >= RING_ORB_COUNT) main->state_fn = boss_rings_walk_ceiling;
}

void boss_rings_leap_wait(ActorBody* main) {
    if (main->hp > 0)
        main->hp -= 1;
    else
        main->state_fn = boss_rings_leap;
    boss_rings_track_centre(main);
    boss_rings_check_defeat(main);
}

void boss_rings_leap(ActorBody* main) {
    const int32_t x = main->x;
    const uint32_t flags = actor_step(main, g_fall_table_mirrored);
    // Keeps the leap vertical whatever sideways movement actor_step applies.
    main->x = x;
    if ((flags & PROBE_CEILING) && main->y + main->h < 0) {
        main->state_fn = boss_rings_hidden;
        ActorBody* dropper = &boss_of(main)->dropper;
        // Centres the 160-pixel dropper on the 288-pixel body: (288 - 160) / 2 = 64.
        dropper->x = main->x + 64;
        dropper->y = main->y;
        dropper->state_fn = boss_rings_dropper_descend;
        dropper->draw_fn = boss_rings_dropper_draw;
    }
    boss_rings_track_centre(main);
    boss_rings_check_defeat(main);
}

// Has no exit of its own; boss_rings_dropper_ascend sets the next state.
void boss_rings_hidden(ActorBody* main) { boss_rings_track_centre(main); }

void boss_rings_drop(ActorBody* main) {
    const uint32_t flags = actor_step(main, g_fall_table);
    boss_rings_track_centre(main);
    if (flags & PROBE_LANDED) {
        main->hp = 140;
        main->state_fn = boss_rings_quake;
    }
}

void boss_rings_dying(ActorBody* main) {
    RingsBossBody* boss = boss_of(main);
    boss_rings_track_centre(main);
    if (boss->death_counter & 1) boss_spawn_death_explosion(main);
    boss->death_counter += 1;
    // Reaching the limit makes boss_rings_update release the boss at the end of this same update,
    // so the orbs' last explosions have to be spawned here.
    if (boss->death_counter >= BOSS_DEATH_COUNT) {
        boss->death_counter = BOSS_DEATH_COUNT;
        for (const RingOrb& orb : boss->orbs) explode_silent(orb.x, orb.y);
        request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
    }
}

// ---- Dropper states ----

void boss_rings_dropper_idle(ActorBody*) {}

void boss_rings_dropper_descend(ActorBody* dropper) {
    const int32_t x = dropper->x;
    const uint32_t flags = actor_step(dropper, DROPPER_SINK);
    dropper->x = x;
    if (flags & PROBE_LANDED) {
        dropper->hp = 400;
        dropper->state_fn = boss_rings_dropper_bombard;
        spawn_backdrop_fade(0, 0, KIND_BACKDROP_FADE, 0);
    }
}

void boss_rings_dropper_bombard(ActorBody* dropper) {
    if (dropper->hp > 0) {
        // The count of 400 gives 100 shells, thrown at 400, 396 and so on down to 4.
        const int32_t r = dropper->hp % 4;
        dropper->hp -= 1;
        if (r == 0) boss_rings_dropper_throw_shell(dropper);
        return;
    }
    // The state stays bombard while hp is 0, so this runs once per update until the shells are
    // gone.
    boss_rings_dropper_wait_shells(dropper);
}

void boss_rings_dropper_wait_shells(ActorBody* dropper) {
    if (!find_object_by_kind(g_active_head.next, KIND_MORTAR_SHELL)) dropper->state_fn = boss_rings_dropper_ascend;
    // Called again on each waiting update, which just sets the same state; the backdrop may be
    // lightening while the last shells still fall.
    start_backdrop_fade_out();
}

void boss_rings_dropper_throw_shell(ActorBody* dropper) {
    spawn_mortar_shell(dropper->x + SHELL_OFFSETS[random_below(6)], dropper->y + 32, KIND_MORTAR_SHELL, 0);
    request_sound(SOUND_IMPACT, SOUND_MODE_RESTART);
}

void boss_rings_dropper_ascend(ActorBody* dropper) {
    const int32_t x = dropper->x;
    const uint32_t flags = actor_step(dropper, DROPPER_CLIMB);
    dropper->x = x;
    // The body's leap cleared the dropper's columns up to the ceiling it hid
    // under, so the first ceiling met ends the climb; once the camera has risen
    // that ceiling may be in view, and the dropper must not stay pressed under
    // it. Where no ceiling lies above its columns, the climb ends once it is
    // out of the view and past the map's top row, where none can be met.
    const bool out_of_view = dropper->y + dropper->h < 0;
    // Adding the scroll turns a screen y into a map y; widening to 64 bits first keeps the sum
    // from overflowing.
    const bool above_map = int64_t{dropper->y} + g_scroll_y < 0;
    if ((flags & PROBE_CEILING) || (out_of_view && above_map)) {
        dropper->state_fn = boss_rings_dropper_idle;
        dropper->draw_fn = boss_rings_draw_hidden;
        // Restarts the main body, which has been waiting in boss_rings_hidden.
        boss_of(dropper)->main.state_fn = boss_rings_drop;
    }
}

// ---- Draws ----

void boss_rings_draw_body(ActorBody* main) {
    shift_point_by_scroll(&main->x, &main->y);
    draw_boss_marker(main->x + main->w / 2);
}

void boss_rings_draw_hidden(ActorBody* dropper) { shift_point_by_scroll(&dropper->x, &dropper->y); }

void boss_rings_dropper_draw(ActorBody* dropper) {
    shift_point_by_scroll(&dropper->x, &dropper->y);
    const RECT dest = {dropper->x, dropper->y, dropper->x + 160, dropper->y + 224};
    draw_sprite(&dest, &DROPPER_IMAGE, OPAQUE, nullptr);
}

void boss_rings_orb_draw(RingOrb* orb) {
    shift_point_by_scroll(&orb->x, &orb->y);
    const int32_t left = orb->frame ? 552 : 512;
    const int32_t top = ORB_IMAGE_TOP[orb->phase & 3];
    const RECT src = {left, top, left + 40, top + 40};
    const RECT dest = {orb->x, orb->y, orb->x + 64, orb->y + 64};
    draw_sprite(&dest, &src, boss_of(orb->owner)->hit_flash == 1 ? HIT_TINT : OPAQUE, nullptr);
}
