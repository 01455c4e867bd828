// The tentacle boss: the arms unfolding and whipping, ball hits, the walker
// held by shots, the heavy landings, the attack schedule, both dashes, the
// snake release and the defeat that clears the stage's projectiles.
#include <gtest/gtest.h>

#include "kinds/bosses/ball_snake_boss.h"
#include "kinds/bosses/mortar.h"
#include "kinds/bosses/rings.h"
#include "kinds/bosses/tentacles.h"
#include "kinds/bullets.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/boss_fixture.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/map.h"
#include "world/player.h"
#include "world/spawn.h"

namespace {

class TentaclesTest : public BossArena {
protected:
    // A closed arena: the floor on row 14, the ceiling on row 0, walls at both sides.
    void SetUp() override { world.arena(0, 14); }
    TentaclesBossBody* spawn_boss(int32_t column, int32_t row, int32_t hp = 500) {
        g_boss_hp = hp;
        const int32_t cell = column + row * g_map_width;
        record_ = map_spawn_boss(KIND_BOSS_TENTACLES, column * 32 - g_scroll_x, row * 32 - g_scroll_y, cell);
        return record_ ? object_body<TentaclesBossBody>(record_) : nullptr;
    }
    // Steps until the state changes or the limit; the number of steps.
    int run_while(const ActorBody& main, ActorFn state, int limit) {
        int n = 0;
        while (main.state_fn == state && n < limit) world.step(), ++n;
        return n;
    }
    static int balls_touching(const TentaclesBossBody* boss, int32_t x, int32_t y, int32_t w, int32_t h) {
        int n = 0;
        for (const TentacleArm& arm : boss->arms)
            for (const TentacleSegment& s : arm.segments) n += rects_overlap(s.x, s.y, 64, 64, x, y, w, h);
        return n;
    }
    GameObject* record_ = nullptr;
};

TEST_F(TentaclesTest, SpawnsAboveItsCellWithArmsInAColumnThatUnfoldOneByOne) {
    TentaclesBossBody* boss = spawn_boss(6, 13, 777);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(record_->draw_layer, 4);
    EXPECT_EQ(record_->spawn_cell, 6 + 13 * 21);
    EXPECT_EQ(boss->main.y + 288, 14 * 32);
    EXPECT_EQ(boss->hp, 777);
    EXPECT_EQ(boss->main.state_fn, boss_tentacles_quake);
    EXPECT_EQ(boss->main.anim_frame, 140);
    const int32_t cx = boss->centre_x, cy = boss->centre_y;
    for (const TentacleArm& arm : boss->arms)
        for (int i = 0; i < TENTACLE_SEGMENTS; ++i) {
            ASSERT_EQ(arm.segments[i].x, cx);
            ASSERT_EQ(arm.segments[i].y, cy - (5 - i) * 32);
        }
    EXPECT_EQ(boss->arms[20].radius, 64);
    EXPECT_EQ(boss->arms[35].angle, 300);
    // Follower i first moves in update 2i + 1 (the quake's shake moves them all alike).
    for (int n = 1; n <= 11; ++n) {
        world.step();
        const TentacleArm& arm = boss->arms[7];
        const int32_t mx = boss->main.x + 111, my = boss->main.y + 111;
        for (int i = 1; i < TENTACLE_SEGMENTS; ++i) {
            const bool moved = arm.segments[i].x != mx || arm.segments[i].y != my - (5 - i) * 32;
            ASSERT_EQ(moved, n > 2 * i) << "ball " << i << " update " << n;
        }
    }
}

TEST_F(TentaclesTest, TipWrapsAndFollowersRepeatItsAnglesTwoUpdatesPerBallLater) {
    TentaclesBossBody* boss = spawn_boss(6, 13);
    TentacleArm& arm = boss->arms[3];
    arm.segments[0].angle = 352;
    std::vector<int32_t> tip;
    for (int n = 1; n <= 40; ++n) {
        // Arm 3's tip is the fourth draw of each update: reverse it now and then.
        if (n % 7 == 0) {
            std::vector<int32_t> draws(36, 1);
            draws[3] = 0;
            world.queue_random({draws[0], draws[1], draws[2], draws[3]});
        }
        world.step();
        tip.push_back(arm.segments[0].angle);
        ASSERT_GE(arm.segments[0].angle, 0);
        ASSERT_LT(arm.segments[0].angle, 360);
        for (int i = 1; i < TENTACLE_SEGMENTS; ++i)
            if (n > 2 * i) {
                ASSERT_EQ(arm.segments[i].angle, tip[n - 1 - 2 * i]) << "ball " << i << " update " << n;
            }
    }
    EXPECT_EQ(tip[0], 356);
    EXPECT_EQ(tip[1], 0);
    EXPECT_EQ(tip[2], 4);
    EXPECT_EQ(tip[7], tip[6] - 4);   // reversed after the seventh turn
}

TEST_F(TentaclesTest, OneShotOnSeveralBallsTakesOneHpEach) {
    TentaclesBossBody* boss = spawn_boss(6, 13);
    world.steps(20);
    // The tips of many arms meet near the top of the column above the centre.
    int32_t sx = 0, sy = 0, best = 0;
    for (int32_t y = 0; y < 480; y += 8)
        for (int32_t x = 0; x < 640; x += 8) {
            const int n = balls_touching(boss, x, y, 2, 2);
            if (n > best && n <= 6) best = n, sx = x, sy = y;
        }
    ASSERT_GE(best, 4);
    // The balls move before the hit test of this update: place the shot after
    // freezing the arms in hold, which only places them.
    for (TentacleArm& arm : boss->arms)
        for (TentacleSegment& s : arm.segments) s.update_fn = boss_tentacles_segment_hold;
    world.step();
    const int touching = balls_touching(boss, sx, sy, 2, 2);
    for (TentacleArm& arm : boss->arms) {
        arm.segments[0].update_fn = boss_tentacles_tip_update;
        arm.segments[0].delay = 0;
        for (int i = 1; i < TENTACLE_SEGMENTS; ++i) arm.segments[i].update_fn = boss_tentacles_follower_update;
    }
    place_player_shot(sx, sy, 2, 2);
    const int32_t hp = boss->hp, score = g_score;
    world.step();
    EXPECT_EQ(boss->hp, hp - touching);
    EXPECT_EQ(g_score, score + 100 * touching);
    EXPECT_EQ(boss->hit_flash, 1);
    EXPECT_EQ(g_sound_requests[SOUND_ORB_HIT], 1);
    DrawLog log;
    const std::vector<uint32_t> colours = log.colours(record_);
    ASSERT_EQ(colours.size(), 217u);   // the marker, then all 216 balls
    for (size_t k = 1; k < colours.size(); ++k) ASSERT_EQ(colours[k], 0xFFFF0000u) << k;
}

TEST_F(TentaclesTest, HangingBossQuakesFallsAndQuakesAgainBeforeItWalks) {
    TentaclesBossBody* boss = spawn_boss(6, 10);   // its cell 4 rows above the floor
    const int32_t y0 = boss->main.y;
    EXPECT_EQ(run_while(boss->main, boss_tentacles_quake, 200), 140);
    EXPECT_EQ(boss->main.y, y0);
    EXPECT_EQ(boss->main.state_fn, boss_tentacles_walk_floor);
    const int falling = run_while(boss->main, boss_tentacles_walk_floor, 100);
    EXPECT_LT(falling, 100);
    EXPECT_EQ(boss->main.state_fn, boss_tentacles_quake);
    EXPECT_EQ(boss->main.y + 288, 448);
}

TEST_F(TentaclesTest, ShotOnTheBodyHoldsTheWalkerOnlyWhileItWalks) {
    TentaclesBossBody* boss = spawn_boss(6, 13);
    ActorBody& m = boss->main;
    m.anim_frame = 1;
    world.step();
    ASSERT_EQ(m.state_fn, boss_tentacles_walk_floor);
    world.step();
    // A shot on the body's corner, clear of every ball.
    ASSERT_EQ(balls_touching(boss, m.x - 8, m.y + 270, 14, 26), 0);
    GameObject* shot = place_player_shot(m.x, m.y + 280, 4, 4);
    const int32_t x0 = m.x, hp = boss->hp, score = g_score;
    world.steps(3);
    EXPECT_EQ(m.x, x0);
    EXPECT_EQ(boss->hp, hp);
    EXPECT_EQ(g_score, score + 300);
    shot->active = 0;
    world.steps(2);   // the shot counts until the sweep
    EXPECT_NE(m.x, x0);
    // In a charge it moves on regardless.
    m.state_fn = boss_tentacles_charge;
    m.vx = 12.0;
    const int32_t x1 = m.x;
    place_player_shot(m.x, m.y + 280, 4, 4);
    world.step();
    EXPECT_EQ(m.x, x1 + 12);
}

TEST_F(TentaclesTest, AttacksStartOnThe52ndContactInTheirOrder) {
    // Wide enough that the walk meets no wall (a wall hop ends in a quake).
    make_blank_map(80, 16);
    world.arena(0, 14, 0, 79);
    TentaclesBossBody* boss = spawn_boss(60, 13);
    ActorBody& m = boss->main;
    m.anim_frame = 1;
    world.step();
    ASSERT_EQ(m.state_fn, boss_tentacles_walk_floor);
    const ActorFn order[] = {boss_tentacles_flyer_volleys, boss_tentacles_ring_burst, boss_tentacles_slam,
                             boss_tentacles_flyer_volleys};
    for (ActorFn attack : order) {
        m.state_fn = boss_tentacles_walk_floor;
        boss->contact_count = 0;
        int contacts = 0;
        while (m.state_fn == boss_tentacles_walk_floor && contacts < 100) {
            world.step();
            ++contacts;
        }
        EXPECT_EQ(contacts, 52);
        EXPECT_EQ(m.state_fn, attack);
        EXPECT_EQ(m.anim_frame, 100);
        EXPECT_EQ(boss->contact_count, 0);
    }
    m.x = 192;
    boss_tentacles_track_centre(&m);   // the burst fires before the state tracks
    // Ring burst: five bursts of 36 bullets.
    m.state_fn = boss_tentacles_ring_burst;
    m.anim_frame = 100;
    int bursts = 0, n = 0;
    while (m.state_fn == boss_tentacles_ring_burst && n < 200) {
        const int before = count_active(KIND_ENEMY_BULLET);
        world.step();
        ++n;
        if (count_active(KIND_ENEMY_BULLET) >= before + 36) ++bursts;
    }
    EXPECT_EQ(n, 100);
    EXPECT_EQ(bursts, 5);
}

TEST_F(TentaclesTest, BouncingDashShakesThroughoutAndBangsAtTwentyContacts) {
    world.player_on_floor(40);
    TentaclesBossBody* boss = spawn_boss(10, 13);
    ActorBody& m = boss->main;
    m.state_fn = boss_tentacles_slam_quake;
    m.anim_frame = 1;
    world.step();
    ASSERT_EQ(m.state_fn, boss_tentacles_bounce_windup);
    EXPECT_EQ(m.vx, -12.0);   // toward the player
    EXPECT_EQ(boss->dash_toggle, 1);
    EXPECT_EQ(run_while(m, boss_tentacles_bounce_windup, 100), 50);
    EXPECT_EQ(m.hp, 20);
    int bangs = 0, n = 0;
    while (m.state_fn != boss_tentacles_walk_floor && n < 2000) {
        sound_clear_requests();
        clear_scroll_requests();
        update_objects();
        draw_objects();
        ++n;
        ASSERT_EQ(g_sound_requests[SOUND_RUMBLE], 1) << n;
        bangs += g_sound_requests[SOUND_EXPLOSION];
    }
    EXPECT_EQ(bangs, 20);
    EXPECT_EQ(std::abs(m.vx), 2.0);
    EXPECT_EQ(m.anim_frame, 0);
}

TEST_F(TentaclesTest, ChargeTurnsAtTheWallThenFansFromTheCeilingAndReleasesSnakes) {
    world.player_on_floor(40);
    TentaclesBossBody* boss = spawn_boss(10, 13);
    ActorBody& m = boss->main;
    boss->dash_toggle = 1;
    m.state_fn = boss_tentacles_slam_quake;
    m.anim_frame = 1;
    world.step();
    ASSERT_EQ(m.state_fn, boss_tentacles_charge_windup);
    EXPECT_EQ(run_while(m, boss_tentacles_charge_windup, 100), 50);
    run_while(m, boss_tentacles_charge, 100);
    ASSERT_EQ(m.state_fn, boss_tentacles_wall_quake);
    EXPECT_EQ(m.vx, 2.0);   // away from the left wall
    EXPECT_EQ(run_while(m, boss_tentacles_wall_quake, 200), 140);
    EXPECT_EQ(count_active(KIND_BACKDROP_FADE), 1);
    const int32_t x0 = m.x;
    EXPECT_EQ(run_while(m, boss_tentacles_ceiling_fan, 300), 230);
    EXPECT_EQ(m.y, 32);
    EXPECT_GT(m.x, x0);
    run_while(m, boss_tentacles_descend, 100);
    ASSERT_EQ(m.state_fn, boss_tentacles_landing_quake);
    EXPECT_EQ(run_while(m, boss_tentacles_landing_quake, 200), 140);
    ASSERT_EQ(m.state_fn, boss_tentacles_release_snakes);
    int made = 0, n = 0;
    while (m.state_fn == boss_tentacles_release_snakes && n < 500) {
        const size_t before = PlayerWorld::all_of(KIND_BOSS_BALL_SNAKE).size();
        world.step();
        ++n;
        const size_t after = PlayerWorld::all_of(KIND_BOSS_BALL_SNAKE).size();
        if (after > before) made += static_cast<int>(after - before);
    }
    EXPECT_EQ(n, 400);
    EXPECT_EQ(made, 8);
    EXPECT_EQ(m.state_fn, boss_tentacles_walk_floor);
    GameObject* fade = find_object_by_kind(g_active_head.next, KIND_BACKDROP_FADE);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(object_body<BackdropFadeBody>(fade)->state_fn, backdrop_fade_out);
}

TEST_F(TentaclesTest, DefeatClearsEveryBulletFlyerAndSnakeThenDiesAfter249Updates) {
    g_opt_score_items = 1;
    ActorBody* player = world.player_on_floor(40);
    TentaclesBossBody* boss = spawn_boss(10, 13);
    spawn_backdrop_fade(0, 0, KIND_BACKDROP_FADE, 0);
    world.steps(5);
    // A stage bullet, a map flyer and a snake that have nothing to do with the boss.
    g_spawn_param = 0;
    spawn_enemy_bullet(300, 100, KIND_ENEMY_BULLET, 0);
    world.spawn_bare(KIND_HOMING_FLYER, 200, 100);
    g_spawn_param = 90;
    spawn_boss_ball_snake(100, 100, KIND_BOSS_BALL_SNAKE, 0);
    ASSERT_EQ(count_active(KIND_ENEMY_BULLET), 1);
    boss->hp = 0;
    const int gems_before = count_active(KIND_SCORE_GEM);
    world.step();
    EXPECT_EQ(boss->main.state_fn, boss_tentacles_dying);
    EXPECT_EQ(count_active(KIND_ENEMY_BULLET), 0);
    EXPECT_EQ(count_active(KIND_HOMING_FLYER), 0);
    EXPECT_EQ(count_active(KIND_BOSS_BALL_SNAKE), 0);
    EXPECT_EQ(player->state_fn, player_after_boss);
    GameObject* fade = find_object_by_kind(g_active_head.next, KIND_BACKDROP_FADE);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(object_body<BackdropFadeBody>(fade)->state_fn, backdrop_fade_out);
    // The 216 ball explosions come first; the gems then fill the pool, so the
    // cleared projectiles' explosions find no record.
    EXPECT_EQ(count_active(KIND_EXPLOSION), 216);
    EXPECT_GT(count_active(KIND_SCORE_GEM), gems_before);
    // The balls hold still from now on.
    const int32_t tip_angle = boss->arms[0].segments[0].angle;
    const int32_t cursor = g_random_cursor;
    int n = 0;
    while (record_->active && n < 300) world.step(), ++n;
    EXPECT_EQ(n, 249);
    EXPECT_EQ(boss->arms[0].segments[0].angle, tip_angle);
    EXPECT_EQ(boss->arms[0].segments[0].update_fn, boss_tentacles_segment_hold);
    EXPECT_EQ(draws_since(cursor), 124);
    g_opt_score_items = 0;
}

}   // namespace
