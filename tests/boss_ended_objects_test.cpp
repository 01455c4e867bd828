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

void minion() { boss_rings_spawn_minion(VX, VY, KIND_WALKER_FLOOR, 0); }
void flyer() {
    g_spawn_param = 0;
    spawn_homing_flyer_at_angle(VX, VY, KIND_HOMING_FLYER, 0);
}
void bullet() {
    g_spawn_param = 0;
    spawn_enemy_bullet(VX, VY, KIND_ENEMY_BULLET, 0);
}
void slowing_bullet() {
    g_spawn_param = 4;
    spawn_enemy_bullet_slowing(VX, VY, KIND_ENEMY_BULLET, 0);
}
void straight_bullet() {
    g_spawn_param = 180;
    spawn_enemy_bullet_straight(VX, VY, KIND_ENEMY_BULLET, 0);
}
void ball_snake() {
    g_spawn_param = 0;
    spawn_boss_ball_snake(VX, VY, KIND_BOSS_BALL_SNAKE, 0);
}
void arc_debris() { spawn_arc_debris(VX, VY, KIND_ARC_DEBRIS, FACING_LEFT); }
void falling_debris() { spawn_falling_debris(VX, VY, KIND_ARC_DEBRIS, FACING_LEFT); }
void held_rock() { spawn_held_rock(VX, VY, KIND_HELD_ROCK, FACING_LEFT); }
void side_shot() { spawn_gunner_side_shot(VX, VY, KIND_GUNNER_BEAM, FACING_LEFT); }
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
        {"ring boss's minion", minion, rings_defeat, 1},
        {"homing flyer", flyer, tentacles_defeat, 1},
        {"bullet", bullet, tentacles_defeat, 1},
        {"slowing bullet", slowing_bullet, tentacles_defeat, 1},
        {"brute's arc debris", arc_debris, brute_dying, 0},
        {"brute's falling debris", falling_debris, brute_dying, 0},
        {"brute's held rock", held_rock, brute_dying, 0},
        {"gunner's side shot", side_shot, gunner_dying, 0},
        {"warper's straight bullet", straight_bullet, warper_dying, 0},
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
        {"ring boss's minion", minion, rings_defeat, 1},
        {"homing flyer", flyer, tentacles_defeat, 1},
        {"bullet", bullet, tentacles_defeat, 1},
        {"tentacle boss's ball snake", ball_snake, tentacles_defeat, BOSS_SNAKE_SEGMENTS},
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
