// Score gems dropped by defeated enemies and bosses: a burst or a slow rise
// away from the drop point, a pause, then a straight chase of the player.
#pragma once
#include <cstdint>
#include "world/pool.h"

struct ScoreGemDropBody;
using ScoreGemDropFn = void (*)(ScoreGemDropBody* body);

struct ScoreGemDropBody {
    int32_t alive;
    int32_t x, y;
    int32_t timer;
    int32_t angle;
    int32_t radius;
    int32_t w, h;
    int32_t origin_x, origin_y;
    int32_t anim;
    int32_t homing_speed;
    double heading;
    ScoreGemDropFn state;
    ScoreGemDropFn draw;
};

constexpr int32_t SCORE_GEM_DRAW_LAYER = 11;
constexpr int32_t SCORE_GEM_POINTS = 100;

// One bursting gem at (x, y); nothing while score items are off.
void score_gem_drop(int32_t x, int32_t y, int32_t kind, int32_t cell);
// Three bursting gems: at (x, y), (x + 48, y + 48) and (x - 48, y + 48).
void score_gem_drop_three(int32_t x, int32_t y);
// One gem that rises slowly before it chases the player.
void score_gem_drop_rising(int32_t x, int32_t y, int32_t kind, int32_t cell);

int score_gem_drop_init(GameObject* record, int32_t x, int32_t y);
int score_gem_drop_rising_init(GameObject* record, int32_t x, int32_t y);
void score_gem_drop_update(GameObject* record);
void score_gem_drop_draw(GameObject* record);

void score_gem_drop_burst(ScoreGemDropBody* body);
void score_gem_drop_burst_pause(ScoreGemDropBody* body);
void score_gem_drop_rise(ScoreGemDropBody* body);
void score_gem_drop_rise_pause(ScoreGemDropBody* body);
void score_gem_drop_home(ScoreGemDropBody* body);
void score_gem_drop_collected(ScoreGemDropBody* body);
void score_gem_drop_spin_draw(ScoreGemDropBody* body);
void score_gem_drop_collected_draw(ScoreGemDropBody* body);
