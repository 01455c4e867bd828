// The tentacle boss: 36 arms of six balls around an invisible walker; the tips
// sweep and the inner balls repeat their angles a little later.
#pragma once
#include <cstdint>
#include "world/actor.h"
#include "world/pool.h"

constexpr int32_t TENTACLE_ARM_COUNT = 36;
constexpr int32_t TENTACLE_SEGMENTS = 6;
constexpr int32_t TENTACLE_HISTORY = 12;

struct TentacleArm;
struct TentacleSegment;
using TentacleSegmentFn = void (*)(TentacleSegment* segment);
using TentacleArmFn = void (*)(TentacleArm* arm);

// The angle history and the boss body are reached through the arm: two
// pointers fewer per ball keep the 216 balls inside one record.
struct TentacleSegment {
    int32_t x, y;
    int32_t w, h;
    int32_t angle;   // from the arm's root
    int32_t radius;
    int32_t step;   // the tip's turn per update
    int32_t history_pos;
    int32_t delay;
    TentacleArm* arm;
    TentacleSegmentFn update_fn;
    TentacleSegmentFn draw_fn;
};

struct TentacleArm {
    int32_t root_x, root_y;
    int32_t angle;
    int32_t radius;
    ActorBody* owner;                              // the boss's main body
    TentacleSegment segments[TENTACLE_SEGMENTS];   // 0 is the tip
    int32_t angle_history[TENTACLE_HISTORY];
    TentacleArmFn update_fn;
    TentacleArmFn draw_fn;
};

// main.anim_frame is the state counter and main.hp the bounces left; main.self
// leads to this body.
struct TentaclesBossBody {
    ActorBody main;
    int32_t hit_flash;
    int32_t centre_x, centre_y;
    int32_t hp;
    int32_t death_counter;
    int32_t dash_toggle;
    int32_t attack_index;
    int32_t contact_count;
    TentacleArm arms[TENTACLE_ARM_COUNT];
};

void spawn_boss_tentacles(int32_t x, int32_t y, int32_t code, int32_t cell);
int boss_tentacles_init(GameObject* record, int32_t x, int32_t y);
void boss_tentacles_update(GameObject* record);
void boss_tentacles_draw(GameObject* record);
void boss_tentacles_arm_init(TentacleArm* arm, int32_t angle, int32_t radius, ActorBody* owner);
void boss_tentacles_segment_init(TentacleSegment* segment, int32_t index, int32_t radius, TentacleArm* arm);

void boss_tentacles_track_centre(ActorBody* main);
uint32_t boss_tentacles_walk_step(ActorBody* main, const int32_t* table, ActorFn other);
void boss_tentacles_schedule_attack(ActorBody* main);
void boss_tentacles_vertical_step(ActorBody* main);
void boss_tentacles_fire_flyers(ActorBody* main);
void boss_tentacles_fire_fan(ActorBody* main);
void boss_tentacles_choose_dash(ActorBody* main);
void boss_tentacles_bounce_turn(ActorBody* main, ActorFn next);
void boss_tentacles_check_defeat(ActorBody* main);
void boss_tentacles_explode_arms(ActorBody* main);
void boss_tentacles_drop_gems(ActorBody* main);
void boss_tentacles_clear_projectiles();

// Main states.
void boss_tentacles_quake(ActorBody* main);
void boss_tentacles_walk_floor(ActorBody* main);
void boss_tentacles_walk_ceiling(ActorBody* main);
void boss_tentacles_flyer_volleys(ActorBody* main);
void boss_tentacles_ring_burst(ActorBody* main);
void boss_tentacles_slam(ActorBody* main);
void boss_tentacles_slam_quake(ActorBody* main);
void boss_tentacles_charge_windup(ActorBody* main);
void boss_tentacles_charge(ActorBody* main);
void boss_tentacles_wall_quake(ActorBody* main);
void boss_tentacles_ceiling_fan(ActorBody* main);
void boss_tentacles_descend(ActorBody* main);
void boss_tentacles_landing_quake(ActorBody* main);
void boss_tentacles_release_snakes(ActorBody* main);
void boss_tentacles_bounce_windup(ActorBody* main);
void boss_tentacles_bounce_down(ActorBody* main);
void boss_tentacles_bounce_up(ActorBody* main);
void boss_tentacles_dying(ActorBody* main);

// Arms and balls.
void boss_tentacles_arm_update(TentacleArm* arm);
void boss_tentacles_arm_draw(TentacleArm* arm);
void boss_tentacles_segment_combat(TentacleSegment* segment);
void boss_tentacles_tip_update(TentacleSegment* segment);
void boss_tentacles_follower_update(TentacleSegment* segment);
void boss_tentacles_segment_hold(TentacleSegment* segment);
void boss_tentacles_segment_place(TentacleSegment* segment);
void boss_tentacles_segment_check_dead(TentacleSegment* segment);
void boss_tentacles_segment_draw(TentacleSegment* segment);
void boss_tentacles_draw_body(ActorBody* main);
