// Combat and steering routines shared by the enemies, bosses and items.
#pragma once
#include "world/actor.h"

ActorBody* find_player();

// Angles handed between objects are whole degrees converted with this pi;
// steering headings are radians kept in 0 .. TWO_PI_APPROX.
constexpr double PI_APPROX = 3.14159;
constexpr double HALF_PI_APPROX = 1.570795;
constexpr double TWO_PI_APPROX = 6.28318;
// The steering turn per update, 2 degrees, and the same turn the other way.
constexpr double STEER_TURN = 0.03490655555555555;
constexpr double STEER_TURN_BACK = 6.248273444444444;

constexpr int32_t CONTACT_DAMAGE = 10;

// Boxes are (x, y, w, h) with inclusive edges: x .. x + w - 1, y .. y + h - 1.
// They overlap when their edges meet, so one shared pixel is enough.
int rects_overlap(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw, int32_t bh);

// (cx, cy) moved distance pixels at the given angle (0 right, 90 down),
// truncated toward zero.
void polar_offset(int32_t* x, int32_t* y, int32_t cx, int32_t cy, int32_t degrees, int32_t distance);

// Every player attack box overlapping the rectangle costs 1 HP (not below 0)
// and scores; returns 1 when any box overlapped.
int hit_by_player_shots(int32_t x, int32_t y, int32_t w, int32_t h, int32_t* hp);
// Knocks the player back and takes damage when the rectangle touches it, unless
// a special is running, the player is not in its normal state or is invincible.
void hurt_player_on_contact(int32_t x, int32_t y, int32_t w, int32_t h, int32_t damage);
void play_player_hurt_sound();
int overlaps_player(int32_t x, int32_t y, int32_t w, int32_t h);

// Moves (x, y) speed pixels straight toward (tx, ty); angle receives the
// direction taken (radians).
void move_toward_point(int32_t* x, int32_t* y, double* angle, int32_t speed, int32_t tx, int32_t ty);
// Turns heading 2 degrees toward (tx, ty) by the shorter way, then moves along it.
void steer_toward_point(int32_t* x, int32_t* y, double* heading, int32_t speed, int32_t tx, int32_t ty);
// Steers toward the player's top-left corner, or the middle of the screen
// when there is no player.
void steer_toward_player(int32_t* x, int32_t* y, double* heading, int32_t speed);
