// The rules every map-spawned enemy shares: contact damage on an inset box,
// hits from the player's attacks on the full box, the one-hit death and the
// end of the record once the body is no longer alive.
#pragma once
#include <cstdint>
#include "world/pool.h"

// The contact box sits 12 px inside the left and top edges and 8 px inside
// the right and bottom ones.
constexpr int32_t HITBOX_INSET = 12;
constexpr int32_t HITBOX_SHRINK = 20;

// Hurts the player when it touches the inset box of (x, y, w, h).
void enemy_hurt_player(int32_t x, int32_t y, int32_t w, int32_t h);
// 1 when any player attack overlaps the full box; each one scores.
int enemy_hit_once(int32_t x, int32_t y, int32_t w, int32_t h);
// The one-hit death: alive 0, the explosion at (ex, ey), a gem dropped at (gx, gy).
void enemy_die(int32_t* alive, int32_t ex, int32_t ey, int32_t gx, int32_t gy);
// Contact damage, then the hit test on the full box and, on a hit, the death.
// Returns 1 when the enemy died.
int enemy_collide_one_hit(int32_t* alive, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ex, int32_t ey,
                          int32_t gx, int32_t gy);
// A box wholly outside the active area ends the body.
void enemy_leave_area(int32_t* alive, int32_t x, int32_t y, int32_t w, int32_t h);
// The last step of every update: a dead body ends its record, which the pool
// releases after the pass, writing the kind back into its cell.
void enemy_end_if_dead(GameObject* record, int32_t alive);
