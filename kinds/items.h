// The map's pickups and the goal: the score gem, the heal item hidden in a
// breakable block, and the goal that ends the stage when touched.
#pragma once
#include <cstdint>
#include "world/pool.h"

struct PickupBody;
using PickupFn = void (*)(PickupBody* body);

struct PickupBody {
    int32_t alive;
    int32_t x, y;
    int32_t w, h;
    int32_t anim;
    int32_t timer;
    // 1 while the spawn code is to go back into its cell on release.
    int32_t keep;
    PickupFn state;
    PickupFn draw;
};

struct GoalBody;
using GoalFn = void (*)(GoalBody* body);

struct GoalBody {
    int32_t x, y;
    int32_t w, h;
    GoalFn state;
    GoalFn draw;
};

constexpr int32_t PICKUP_SIZE = 32;
constexpr int32_t PICKUP_DRAW_LAYER = 10;
constexpr int32_t GOAL_W = 32;
constexpr int32_t GOAL_H = 64;
constexpr int32_t GOAL_DRAW_LAYER = 3;
constexpr int32_t MAP_GEM_POINTS = 100;
constexpr int32_t FULL_HP_HEAL_POINTS = 10000;
constexpr int32_t HEAL_AMOUNT = 50;
constexpr int32_t HEAL_PER_UPDATE = 2;
constexpr int32_t PICKUP_FALL_SPEED = 16;

void spawn_score_gem(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_heal_item(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_goal(int32_t x, int32_t y, int32_t code, int32_t cell);

int pickup_init(GameObject* record, int32_t x, int32_t y, PickupFn state, PickupFn draw);
int score_gem_init(GameObject* record, int32_t x, int32_t y);
int heal_item_init(GameObject* record, int32_t x, int32_t y);
int goal_init(GameObject* record, int32_t x, int32_t y);

void pickup_update(GameObject* record);
void pickup_draw(GameObject* record);
void goal_update(GameObject* record);
void goal_draw(GameObject* record);

void score_gem_idle(PickupBody* body);
void score_gem_collected(PickupBody* body);
void score_gem_draw(PickupBody* body);
void score_gem_collected_draw(PickupBody* body);

void heal_item_hidden(PickupBody* body);
void heal_item_fall(PickupBody* body);
void heal_item_heal(PickupBody* body);
void heal_item_hidden_draw(PickupBody* body);
void heal_item_draw(PickupBody* body);
void heal_item_used_draw(PickupBody* body);

void goal_fall(GoalBody* body);
void goal_body_draw(GoalBody* body);
void goal_hidden_draw(GoalBody* body);
