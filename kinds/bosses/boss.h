// What every boss shares: the KIND_BOSS record's publication of its HP and
// centre, the entry that freezes the player while the camera pushes on, the
// damage model and motion steps of the bosses built on ActorBody, the marker
// under the boss, the gem shower and the blasts at its death and the stopping
// of the player's straight shots.
#pragma once
#include <cstdint>
#include "world/actor.h"

// The brute and the gunner start here whatever the map holds; the gauge still
// scales by the map's maximum.
constexpr int32_t BOSS_HP_ACTOR = 1000;
constexpr int32_t BOSS_ENTRY_TIME = 90;
constexpr int32_t BOSS_ENTRY_SCROLL_SPEED = 2;
constexpr int32_t BOSS_FIGHT_TIMER = 100;
constexpr int32_t BOSS_CONTACT_DAMAGE = 10;
constexpr int32_t BOSS_DYING_TIME = 180;
constexpr double BOSS_KNOCKBACK_SPEED = 8.0;
// The death blasts of the ring and tentacle bosses last this many updates.
constexpr int32_t BOSS_DEATH_COUNT = 249;

// The high jump, also flown by the brute's arcing debris: 270 pixels up in 18
// updates, a 5-update hover from entry 18, the first step down at entry 23.
constexpr int32_t HIGH_JUMP_TABLE_SIZE = 41;
constexpr int32_t HIGH_JUMP_INDEX_MAX = 40;
constexpr int32_t HIGH_JUMP_INDEX_FALL = 23;
extern const int32_t HIGH_JUMP_TABLE[HIGH_JUMP_TABLE_SIZE];

// The marker on the bottom band of the screen.
constexpr int32_t BOSS_MARKER_W = 44;
constexpr int32_t BOSS_MARKER_H = 10;
constexpr int32_t BOSS_MARKER_Y = 420;
constexpr int32_t BOSS_MARKER_LEFT_MAX = 596;

// The HP and centre the HUD gauge and the player's walk after the fight follow.
void boss_publish(const ActorBody* body);

// The entry: the init freezes the player and sets the timer; each update pushes
// the camera 2 pixels right until the timer runs out. boss_entry_tick returns 1
// in the update the entry ends (timer then 100, the player released).
void boss_begin_entry(int32_t* timer);
int boss_entry_tick(int32_t* timer);
void boss_entry_step(ActorBody* body, ActorFn first_state);

// 1 when a player shot struck the boss this update; sends it into hurt_state
// (the knockback, returning to return_state) or, at 0 HP, into dead_state with
// the death flourish and the hand-over to the player.
int boss_take_damage(ActorBody* body, int32_t damage, ActorFn return_state, ActorFn hurt_state, ActorFn dead_state);
uint32_t boss_knockback_step(ActorBody* body);
void boss_dying_step(ActorBody* body);

uint32_t boss_motion_step(ActorBody* body, const int32_t* table);
uint32_t boss_gravity_step(ActorBody* body);
uint32_t boss_high_jump_step(ActorBody* body);
// The fall, the floor probe and the frame advance of the states that stand
// still; the sideways move and any wall snap are undone.
uint32_t boss_gravity_step_keep_x(ActorBody* body);

void boss_face_player(ActorBody* body);
void boss_set_speed_toward_player(ActorBody* body, double speed);
// Moves away while it faces the player.
void boss_set_speed_away_from_player(ActorBody* body, double speed);

// Stops the straight shots (not the orbiting pieces nor the special) that
// overlap the box.
void cancel_player_shots_in_rect(int32_t x, int32_t y, int32_t w, int32_t h);
void draw_boss_marker(int32_t centre_x);
// 50 rising gems on three rings around (x, y).
void score_gem_drop_rings(int32_t x, int32_t y);

// The ring and tentacle bosses' death: one blast near the centre of the body,
// each in the next of eight directions.
extern int32_t g_death_blast_dir;
void boss_spawn_death_explosion(ActorBody* body);
// The blast direction and the ring orbs' phase run on from one fight to the
// next and nothing else resets them: back to a fresh program's values.
void reset_boss_cycles();
// 1 when the box (x, y, w, h) lies inside the view, clear of its left and top edges.
int rect_fully_on_screen(int32_t x, int32_t y, int32_t w, int32_t h);
