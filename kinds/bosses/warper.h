// The warper: a floating boss that vanishes and reappears near the player,
// sweeps above it dropping bullets, and summons waves of rising pillars. Its
// hovering wave is shared with its partner figure and the bobber.
#pragma once
#include <cstdint>
#include "world/pool.h"

constexpr int32_t BOB_WAVE_LENGTH = 32;
extern const int32_t BOB_WAVE[BOB_WAVE_LENGTH];

// Advances *phase (0..31, wrapping) and returns the wave's offset there, so
// from phase 0 the first call returns 1.
int32_t next_bob_offset(int32_t* phase);

constexpr int32_t WARPER_TELEPORT_COUNT = 6;
extern const int32_t WARPER_TELEPORT_DX[WARPER_TELEPORT_COUNT];
extern const int32_t WARPER_TELEPORT_DY[WARPER_TELEPORT_COUNT];
// 0 an aimed trailing bullet, 1 an orb ring.
constexpr int32_t WARPER_ATTACK_COUNT = 15;
extern const int32_t WARPER_ATTACK_PATTERN[WARPER_ATTACK_COUNT];

constexpr int32_t WARPER_PHASE2_BELOW = 700;
constexpr int32_t WARPER_PHASE3_BELOW = 400;
constexpr int32_t WARPER_HIT_DAMAGE = 20;
constexpr int32_t WARPER_SUMMONS = 10;
constexpr int32_t WARPER_FACING_SUMMON = 4;

struct WarperBody;
using WarperFn = void (*)(WarperBody* body);

struct WarperBody {
    int32_t alive;
    int32_t hp;
    int32_t x, y;
    int32_t drawn_y;   // y plus the hover, y itself, or -100 while hidden
    int32_t home_y;    // the height of the sweeps
    int32_t recoil_dx;
    int32_t facing;   // 1 right, 2 left, 4 the summoning pose
    int32_t bob_phase;
    int32_t w, h;
    int32_t anim_frame;
    int32_t timer;
    int32_t flash;   // 1 draws the figure red this frame
    int32_t attack_index;
    int32_t summons_left;
    double heading;
    WarperFn state_fn;
    WarperFn draw_fn;
};

void spawn_boss_warper(int32_t x, int32_t y, int32_t code, int32_t cell);
int boss_warper_init(GameObject* record, int32_t x, int32_t y);
void boss_warper_update(GameObject* record);
void boss_warper_draw(GameObject* record);
void boss_warper_draw_body(WarperBody* body);
void boss_warper_draw_figure(int32_t x, int32_t y, int32_t w, int32_t h, int32_t facing, int32_t frame, int32_t flash);

void boss_warper_face_player(WarperBody* body);
void boss_warper_follow_player_x(WarperBody* body);
void boss_warper_check_phase(WarperBody* body, int32_t threshold, int32_t timer, WarperFn state);

// Steps shared by the states.
void boss_warper_hover(WarperBody* body, WarperFn next);
void boss_warper_hidden(WarperBody* body, WarperFn next);
void boss_warper_teleport(WarperBody* body, WarperFn next, WarperFn damage_step);
void boss_warper_attack(WarperBody* body, WarperFn next, WarperFn damage_step);
void boss_warper_return_home(WarperBody* body);
void boss_warper_sweep_step(WarperBody* body, int32_t dx, int32_t facing);
void boss_warper_start_recoil(WarperBody* body, WarperFn next);
void boss_warper_recoil_step(WarperBody* body, WarperFn next);

// The damage steps of the three phases.
void boss_warper_damage_phase1(WarperBody* body);
void boss_warper_damage_phase2(WarperBody* body);
void boss_warper_damage_phase3(WarperBody* body);
void boss_warper_die(WarperBody* body);

// The states; tests and the draw tell them apart by address.
void boss_warper_enter(WarperBody* body);
void boss_warper_idle(WarperBody* body);
void boss_warper_rise(WarperBody* body);
void boss_warper_hover_phase1(WarperBody* body);
void boss_warper_vanish_phase1(WarperBody* body);
void boss_warper_hidden_phase1(WarperBody* body);
void boss_warper_teleport_phase1(WarperBody* body);
void boss_warper_attack_phase1(WarperBody* body);
void boss_warper_recoil_phase1(WarperBody* body);
void boss_warper_hover_phase2(WarperBody* body);
void boss_warper_return_home_phase2(WarperBody* body);
void boss_warper_aim_sweep(WarperBody* body);
void boss_warper_sweep_right(WarperBody* body);
void boss_warper_sweep_left(WarperBody* body);
void boss_warper_hit_hover_phase2(WarperBody* body);
void boss_warper_hover_phase3(WarperBody* body);
void boss_warper_start_rise_phase3(WarperBody* body);
void boss_warper_rise_phase3(WarperBody* body);
void boss_warper_offstage(WarperBody* body);
void boss_warper_summon(WarperBody* body);
void boss_warper_summon_wait(WarperBody* body);
void boss_warper_summon_end(WarperBody* body);
void boss_warper_vanish_phase3(WarperBody* body);
void boss_warper_hidden_phase3(WarperBody* body);
void boss_warper_teleport_phase3(WarperBody* body);
void boss_warper_attack_phase3(WarperBody* body);
void boss_warper_recoil_phase3(WarperBody* body);
void boss_warper_dying(WarperBody* body);
