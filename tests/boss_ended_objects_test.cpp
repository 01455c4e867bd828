// Objects a boss ends at its defeat (its minions, the stage's bullets and
// flyers, its own projectiles and attack objects): once ended in an update
// pass they do nothing more in it, whichever of the two runs first.
#include <gtest/gtest.h>

#include "kinds/bosses/ball_snake_boss.h"
#include "kinds/bosses/brute.h"
#include "kinds/bosses/gunner.h"
#include "kinds/bosses/orb_ring.h"
#include "kinds/bosses/rings.h"
#include "kinds/bosses/tentacles.h"
#include "kinds/bosses/warper.h"
#include "kinds/bullets.h"
#include "kinds/flyer.h"
#include "platform/sound.h"
#include "tests/support/boss_fixture.h"
#include "world/attacks.h"
#include "world/hud.h"
#include "world/kinds.h"

namespace {

constexpr int32_t VX = 300, VY = 200;   // where the objects are made, mid-view

using Spawner = void (*)(int32_t x, int32_t y, int32_t kind, int32_t last);
// One object at the spawn point; `param` is the heading or speed a bullet or
// flyer reads from g_spawn_param, `last` the spawner's cell or facing.
void make(Spawner spawner, int32_t kind, int32_t param = 0, int32_t last = 0) {
    g_spawn_param = param;
    spawner(VX, VY, kind, last);
}
void pillar_wave() { spawn_rising_pillar_wave(VX, 64, 1); }
// A ring whose balls are all in place: its next update fires.
void ready_orb_ring() {
    spawn_orb_ring(VX, VY, KIND_ORB_RING, 0);
    for (RingBall& ball : object_body<OrbRingBody>(g_active_tail.prev)->balls) {
        ball.ready = 1;
        ball.timer = 5;
        ball.step_fn = orb_ring_ball_hold;
    }
}

// The defeats as the bosses run them; the dying states on a body in mid-air.
ActorBody g_dying_actor;
WarperBody g_dying_warper;
void rings_defeat() { boss_rings_destroy_minions(); }
void tentacles_defeat() { boss_tentacles_clear_projectiles(); }
void brute_dying() { boss_brute_dying(&g_dying_actor); }
void gunner_dying() { boss_gunner_dying(&g_dying_actor); }
void warper_dying() { boss_warper_dying(&g_dying_warper); }

void (*g_ender)() = nullptr;
void run_ender(GameObject*) { g_ender(); }

struct EndCase {
    const char* name;
    void (*make)();
    void (*end)();
    int explosions;   // those the ending itself makes
};

class EndedByABoss : public BossArena {
protected:
    void SetUp() override { g_opt_score_items = 1; }   // so that a second kill would drop a gem
    void TearDown() override { g_opt_score_items = 0; }
    // The arena emptied but for a player that neither moves nor can be hurt.
    void reset() {
        release_all_objects();
        world.bare_player(40, 40);
        g_score = 0;
        g_dying_actor = ActorBody{};
        g_dying_actor.x = 500;
        g_dying_actor.w = g_dying_actor.h = 64;
        g_dying_actor.timer = 100;
        g_dying_warper = WarperBody{};
        g_dying_warper.timer = 100;
    }
    // A record whose update runs the case's ending, so that it takes its
    // place in the pass.
    static void spawn_ender(void (*end)()) {
        g_ender = end;
        spawn_object(0, 0, KIND_NONE, 0, inert_init)->update = run_ender;
    }
    // A straight shot over the whole arena, as a special's box covers the view.
    static GameObject* shot_over_everything() {
        GameObject* record = place_player_shot(-1000, -1000, 3000, 3000);
        object_body<OrbitBody>(record)->update_fn = shot_update;
        return record;
    }
};

TEST_F(EndedByABoss, AnObjectEndedEarlierInThePassDoesNothingMore) {
    const EndCase cases[] = {
        {"ring boss's minion", [] { make(boss_rings_spawn_minion, KIND_WALKER_FLOOR); }, rings_defeat, 1},
        {"homing flyer", [] { make(spawn_homing_flyer_at_angle, KIND_HOMING_FLYER); }, tentacles_defeat, 1},
        {"bullet", [] { make(spawn_enemy_bullet, KIND_ENEMY_BULLET); }, tentacles_defeat, 1},
        {"slowing bullet", [] { make(spawn_enemy_bullet_slowing, KIND_ENEMY_BULLET, 4); }, tentacles_defeat, 1},
        {"brute's arc debris", [] { make(spawn_arc_debris, KIND_ARC_DEBRIS, 0, FACING_LEFT); }, brute_dying, 0},
        {"brute's falling debris", [] { make(spawn_falling_debris, KIND_ARC_DEBRIS, 0, FACING_LEFT); }, brute_dying, 0},
        {"brute's held rock", [] { make(spawn_held_rock, KIND_HELD_ROCK, 0, FACING_LEFT); }, brute_dying, 0},
        {"gunner's side shot", [] { make(spawn_gunner_side_shot, KIND_GUNNER_BEAM, 0, FACING_LEFT); }, gunner_dying, 0},
        {"warper's straight bullet", [] { make(spawn_enemy_bullet_straight, KIND_ENEMY_BULLET, 180); }, warper_dying,
         0},
        {"warper's orb ring", ready_orb_ring, warper_dying, 0},
        {"warper's pillars", pillar_wave, warper_dying, 0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        spawn_ender(c.end);
        c.make();
        GameObject* shot = shot_over_everything();
        world.update();
        EXPECT_EQ(shot->active, 1);   // not stopped by a rock or beam already gone
        EXPECT_EQ(g_score, 0);
        EXPECT_EQ(count_kind(KIND_EXPLOSION), c.explosions);
        EXPECT_FALSE(sound_requested(SOUND_EXPLOSION, SOUND_MODE_RESTART));
        EXPECT_EQ(count_kind(KIND_SCORE_GEM), 0);
        EXPECT_EQ(count_kind(KIND_ENEMY_BULLET), 0);   // the ring fired none
    }
}

TEST_F(EndedByABoss, AnObjectShotEarlierInThePassIsNotEndedAgain) {
    const EndCase cases[] = {
        {"ring boss's minion", [] { make(boss_rings_spawn_minion, KIND_WALKER_FLOOR); }, rings_defeat, 1},
        {"homing flyer", [] { make(spawn_homing_flyer_at_angle, KIND_HOMING_FLYER); }, tentacles_defeat, 1},
        {"bullet", [] { make(spawn_enemy_bullet, KIND_ENEMY_BULLET); }, tentacles_defeat, 1},
        {"tentacle boss's ball snake", [] { make(spawn_boss_ball_snake, KIND_BOSS_BALL_SNAKE); }, tentacles_defeat,
         BOSS_SNAKE_SEGMENTS},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.make();
        spawn_ender(c.end);
        shot_over_everything();
        world.update();
        EXPECT_EQ(count_kind(KIND_EXPLOSION), c.explosions);   // its own burst alone
    }
}

}   // namespace
