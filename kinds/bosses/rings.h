// The ring boss: 56 orbs in four rings around an invisible walker, with its
// dropper.
#pragma once
#include <cstdint>
#include "world/actor.h"
#include "world/pool.h"

// Fixes the length of the array embedded in RingsBossBody, so the orb counts of the four rings
// have to add up to 56, and changing it changes the size of the boss's body.
constexpr int32_t RING_ORB_COUNT = 56;

// Declared ahead of its definition because the function pointer type below names it, while the
// struct itself holds two pointers of that type.
struct RingOrb;
using RingOrbFn = void (*)(RingOrb* orb);

struct RingOrb {
    int32_t x, y;
    int32_t w, h;
    int32_t angle;
    int32_t step;
    int32_t radius;
    // Handed to boss_rings_orb_init for each orb, apart from its starting radius, so orbs of
    // different rings can have different limits.
    int32_t inner_radius, outer_radius;
    int32_t phase;
    int32_t frame;
    // An orb reaches the shared boss data in two hops: this pointer gives the main body, and that
    // body's self pointer, cast back, gives the RingsBossBody.
    ActorBody* owner;   // the boss's main body
    // The orb modes declared below share this signature, so an orb can change mode by having
    // another one assigned here.
    RingOrbFn update_fn;
    RingOrbFn draw_fn;
};

// main.hp is the state timer and main.anim_frame the attack counter; the
// dropper's hp is its own timer; both self pointers lead to this body.
struct RingsBossBody {
    ActorBody main;
    // A second full ActorBody, which gives the dropper a state function, position and timer of its
    // own beside those of main.
    ActorBody dropper;
    int32_t centre_x, centre_y;
    // Kept apart from main.hp and dropper.hp because both of those serve as timers; damage counted
    // in either would upset the timing of the states.
    int32_t hp;
    int32_t death_counter;
    int32_t arrival_count;
    int32_t volley_angles[4];
    int32_t hit_flash;
    RingOrb orbs[RING_ORB_COUNT];
};

extern int32_t g_ring_orb_phase;

void spawn_boss_rings(int32_t x, int32_t y, int32_t code, int32_t cell);
int boss_rings_init(GameObject* record, int32_t x, int32_t y);
void boss_rings_update(GameObject* record);
void boss_rings_draw(GameObject* record);
void boss_rings_orb_init(RingOrb* orb, int32_t angle, int32_t radius, int32_t inner_radius, int32_t outer_radius,
                         int32_t step, ActorBody* owner);

void boss_rings_track_centre(ActorBody* main);
// Taking the fall table and the state to change to as arguments lets one step serve both the floor
// walk and the ceiling walk.
uint32_t boss_rings_walk_step(ActorBody* main, const int32_t* table, ActorFn other);
void boss_rings_choose_attack(ActorBody* main, uint32_t flags);
void boss_rings_fire_volley(ActorBody* main, int32_t turn);
void boss_rings_follow_player(ActorBody* main);
void boss_rings_spin_step(ActorBody* main, int32_t turn);
int32_t boss_rings_player_offset(ActorBody* main);
void boss_rings_launch_minion(ActorBody* main);
void boss_rings_spawn_minion(int32_t x, int32_t y, int32_t kind, int32_t cell);
int boss_rings_minion_init(GameObject* record, int32_t x, int32_t y);
void boss_rings_check_defeat(ActorBody* main);
void boss_rings_destroy_minions();

// Main body states.
void boss_rings_intro(ActorBody* main);
void boss_rings_intro_wait(ActorBody* main);
void boss_rings_quake(ActorBody* main);
void boss_rings_walk_ceiling(ActorBody* main);
void boss_rings_walk_floor(ActorBody* main);
void boss_rings_spin_wait(ActorBody* main);
void boss_rings_spin_expand(ActorBody* main);
void boss_rings_spin_clockwise(ActorBody* main);
void boss_rings_spin_anticlockwise(ActorBody* main);
void boss_rings_spin_contract(ActorBody* main);
void boss_rings_leap_wait(ActorBody* main);
void boss_rings_leap(ActorBody* main);
void boss_rings_hidden(ActorBody* main);
void boss_rings_drop(ActorBody* main);
void boss_rings_dying(ActorBody* main);

// Dropper states.
void boss_rings_dropper_idle(ActorBody* dropper);
void boss_rings_dropper_descend(ActorBody* dropper);
void boss_rings_dropper_bombard(ActorBody* dropper);
void boss_rings_dropper_wait_shells(ActorBody* dropper);
void boss_rings_dropper_throw_shell(ActorBody* dropper);
void boss_rings_dropper_ascend(ActorBody* dropper);

// Orb modes.
void boss_rings_orb_update(RingOrb* orb);
void boss_rings_orb_active(RingOrb* orb);
void boss_rings_orb_converge(RingOrb* orb);
void boss_rings_orb_expand(RingOrb* orb);
void boss_rings_orb_spin(RingOrb* orb);
void boss_rings_orb_contract(RingOrb* orb);
void boss_rings_orb_hold(RingOrb* orb);

// Draws.
void boss_rings_draw_body(ActorBody* main);
void boss_rings_draw_hidden(ActorBody* dropper);
void boss_rings_dropper_draw(ActorBody* dropper);
void boss_rings_orb_draw(RingOrb* orb);
