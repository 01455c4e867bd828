// The warper's orb ring and rising pillars.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kinds/bosses/orb_ring.h"
#include "kinds/bullets.h"
#include "platform/sound.h"
#include "tests/support/boss_fixture.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/player.h"

namespace {

constexpr int32_t PLAYER_X = 300;

struct OrbRing : BossArena {
    // The player comes first because the ring takes its centre from the player at the spawn and is
    // not made at all without one.
    void SetUp() override { add_player(PLAYER_X); }
    OrbRingBody* spawn(int32_t x, int32_t y) {
        spawn_orb_ring(x, y, KIND_ORB_RING, 0);
        GameObject* record = find_object_by_kind(g_active_head.next, KIND_ORB_RING);
        // Null when the spawn made no ring, which the test without a player relies on.
        return record ? object_body<OrbRingBody>(record) : nullptr;
    }
};

// The balls start together at the spawn point and move to places 18 degrees apart at radius 144.
// The centre is taken once, so moving the player by 100 px afterwards must not shift the targets.
TEST_F(OrbRing, GathersOnACircleAboutWhereThePlayerStoodThenFiresBackThroughItsCentre) {
    OrbRingBody* ring = spawn(500, 100);
    ASSERT_NE(ring, nullptr);
    const int32_t cx = player->x - 16, cy = player->y - 32;
    for (int i = 0; i < ORB_RING_BALLS; ++i) {
        int32_t tx, ty;
        polar_offset(&tx, &ty, cx, cy, 18 * i, 144);
        EXPECT_EQ(ring->balls[i].target_x, tx) << i;
        EXPECT_EQ(ring->balls[i].target_y, ty) << i;
        EXPECT_EQ(ring->balls[i].x, 500) << i;
    }
    // The circle stays where the player stood.
    player->x += 100;
    int updates = 0;
    while (count_active(KIND_ORB_RING) == 1 && updates < 400) {
        world.step();
        ++updates;
        // Checked just while no bullet exists, since the ring has ended once it has fired. In the
        // update of its arrival a ball already has the hold step but still timer 30, so its place
        // is compared from the first hold update on.
        if (count_active(KIND_ENEMY_BULLET) == 0) {
            for (const RingBall& ball : ring->balls) {
                if (ball.step_fn == orb_ring_ball_hold && (ball.timer < 30 || ball.ready)) {
                    EXPECT_EQ(ball.x, ball.target_x);
                    EXPECT_EQ(ball.y, ball.target_y);
                }
            }
        }
    }
    EXPECT_EQ(count_active(KIND_ORB_RING), 0);
    // One bullet per ball, each from its ball across the centre.
    std::vector<GameObject*> bullets = PlayerWorld::all_of(KIND_ENEMY_BULLET);
    ASSERT_EQ(bullets.size(), 20u);
    for (int j = 0; j < 20; ++j) {
        const EnemyBulletSetupBody* b = object_body<EnemyBulletSetupBody>(bullets[j]);
        // Half a turn from the ball's own angle sends the bullet through the centre: ball 5 stands
        // at 90 degrees and fires at 270.
        EXPECT_EQ(b->angle, 18 * j + 180) << j;
        EXPECT_EQ(b->step, enemy_bullet_step_reversed) << j;
    }
    EXPECT_EQ(g_sound_requests[SOUND_IMPACT], 1);
}

// One slow ball holds back the other nineteen. The ring has to wait for ball 7 without dropping it
// for being off screen, and its bullet starts from that far place.
TEST_F(OrbRing, TheLastBallToBeReadyDecidesTheMomentEvenOffScreen) {
    OrbRingBody* ring = spawn(300, 200);
    ASSERT_NE(ring, nullptr);
    // Ball 7's place off the right of the screen and far from the rest: it
    // gets there late, but gets there.
    ring->balls[7].target_x = 720;
    ring->balls[7].target_y = -200;
    int held_for = -1, fired_at = -1, updates = 0;
    while (updates < 600 && fired_at < 0) {
        world.step();
        ++updates;
        // Set to 0 and raised at once, so the update of arrival counts as 1. The update that fires
        // is counted too, because the ring's end is looked at afterwards.
        if (ring->balls[7].step_fn == orb_ring_ball_hold && held_for < 0) held_for = 0;
        if (held_for >= 0) ++held_for;
        if (count_active(KIND_ORB_RING) == 0) fired_at = updates;
        if (fired_at < 0 && !ring->balls[7].ready) {
            EXPECT_EQ(count_active(KIND_ENEMY_BULLET), 0);
        }
    }
    ASSERT_GT(fired_at, 0);
    EXPECT_EQ(ring->balls[7].x, 720);
    EXPECT_EQ(ring->balls[7].y, -200);
    // The update of its arrival, 30 of holding, ready in the 31st, and the ring fires.
    EXPECT_EQ(held_for, 32);
    const std::vector<GameObject*> bullets = PlayerWorld::all_of(KIND_ENEMY_BULLET);
    ASSERT_EQ(bullets.size(), 20u);
    EXPECT_EQ(object_body<EnemyBulletSetupBody>(bullets[7])->origin_x, 720);
}

// The timer takes 30 calls to run down, and the call that finds it at 0 sets ready. The ball
// starts at 0, 0, so the final position also shows that holding puts it on its target.
TEST_F(OrbRing, ABallHoldsThirtyUpdatesAndIsReadyInTheThirtyFirst) {
    RingBall ball{};
    ball.target_x = 10;
    ball.target_y = 20;
    ball.timer = 30;
    ball.step_fn = orb_ring_ball_hold;
    for (int i = 0; i < 30; ++i) {
        orb_ring_ball_hold(&ball);
        EXPECT_EQ(ball.ready, 0);
    }
    orb_ring_ball_hold(&ball);
    EXPECT_EQ(ball.ready, 1);
    EXPECT_EQ(ball.x, 10);
    EXPECT_EQ(ball.y, 20);
}

// Positions are kept relative to the screen, so drawing shifts balls and targets against the
// scroll: at speed 2 to the right, 500 becomes 498. Without a vertical scroll y stays.
TEST_F(OrbRing, TheCircleFollowsOnlyTheCamera) {
    OrbRingBody* ring = spawn(500, 100);
    ASSERT_NE(ring, nullptr);
    const int32_t tx = ring->balls[0].target_x, ty = ring->balls[0].target_y;
    g_scroll_h_state = SCROLL_RIGHT;
    g_scroll_h_speed = 2;
    orb_ring_draw(find_object_by_kind(g_active_head.next, KIND_ORB_RING));
    // The scroll state is global, so it is cleared before it can reach another test.
    clear_scroll_requests();
    EXPECT_EQ(ring->balls[0].target_x, tx - 2);
    EXPECT_EQ(ring->balls[0].target_y, ty);
    EXPECT_EQ(ring->balls[0].x, 498);
}

TEST_F(OrbRing, NoRingWithoutAPlayer) {
    release_kind(KIND_PLAYER);
    // The released player has to be swept first, or the spawn could still find its record.
    world.step();
    EXPECT_EQ(spawn(500, 100), nullptr);
}

struct Pillars : BossArena {
    void SetUp() override { add_player(PLAYER_X); }
    // Keeps the spawn order, so index 0 is the pillar with the shortest wait and index 17 the one
    // with the longest.
    static std::vector<RisingPillarBody*> pillars() {
        std::vector<RisingPillarBody*> out;
        for (GameObject* r : PlayerWorld::all_of(KIND_RISING_PILLAR)) out.push_back(object_body<RisingPillarBody>(r));
        return out;
    }
};

// Both directions pass both edges of the screen: -256 + 17 * 64 = 832 and 896 - 17 * 64 = -192.
// The delay grows by 4 a pillar from 10 to 78.
TEST_F(Pillars, AWaveIsEighteenPillarsAcrossTheScreenRisingFourUpdatesApart) {
    struct Case {
        int32_t x0, dx, look, last_x;
    } const cases[] = {{-256, 64, 1, 832}, {896, -64, 2, -192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        release_kind(KIND_RISING_PILLAR);
        world.step();
        spawn_rising_pillar_wave(c.x0, c.dx, c.look);
        const std::vector<RisingPillarBody*> wave = pillars();
        ASSERT_EQ(wave.size(), 18u);
        for (int i = 0; i < 18; ++i) {
            EXPECT_EQ(wave[i]->x, c.x0 + i * c.dx);
            EXPECT_EQ(wave[i]->y, 512);
            EXPECT_EQ(wave[i]->delay, 4 * i + 10);
            EXPECT_EQ(wave[i]->look, c.look);
        }
        EXPECT_EQ(wave[17]->x, c.last_x);
    }
}

TEST_F(Pillars, RisesToItsPeakAndFallsAwayIn33UpdatesAfterItsWait) {
    player->x = 600;   // out of the way
    spawn_rising_pillar_wave(0, 64, 1);
    RisingPillarBody* first = pillars()[0];
    RisingPillarBody* last = pillars()[17];
    // The spawn's own update counts: the first waits 10, the last 78.
    int first_waited = 0, last_waited = 0;
    int rise_requests = 0;
    for (int n = 1; last->step_fn == rising_pillar_wait; ++n) {
        world.step();
        // Summed over the updates until the last pillar rises, which gives one request for each of
        // the 18 pillars.
        rise_requests += g_sound_requests[SOUND_RISE];
        // n + 1 adds the update of the spawn itself: still waiting after 9 steps means 10 updates
        // waited.
        if (first->step_fn == rising_pillar_wait) first_waited = n + 1;
        if (last->step_fn == rising_pillar_wait) last_waited = n + 1;
        ASSERT_LT(n, 200);
    }
    EXPECT_EQ(first_waited, 10);
    EXPECT_EQ(last_waited, 78);
    EXPECT_EQ(rise_requests, 18);
    EXPECT_EQ(last->y, 512);
    int32_t peak = 512;
    int risen = 0;
    while (last->alive) {
        world.step();
        ++risen;
        if (last->y < peak) peak = last->y;
        ASSERT_LT(risen, 100);
    }
    // The top climbs 512 - 278 = 234 px before the pillar drops again, and both ways together take
    // the 33 updates.
    EXPECT_EQ(peak, 278);
    EXPECT_EQ(risen, 33);
    EXPECT_EQ(g_sound_requests[SOUND_DROP_AWAY], 1);
    world.step();
    EXPECT_EQ(count_active(KIND_RISING_PILLAR), 0);
}

// The pillar is still waiting when it is shot, and the hit already counts for 100 points. The
// colour is set anew each update, so it is white again as soon as no shot touches it.
TEST_F(Pillars, AShotPillarIsRedOnlyForTheUpdateOfTheShotAndIsNotDestroyed) {
    spawn_rising_pillar_wave(0, 64, 1);
    RisingPillarBody* pillar = pillars()[0];
    EXPECT_EQ(pillar->colour, 0xFFFFFFFFu);
    GameObject* shot = place_player_shot(pillar->x, pillar->y, 8, 8);
    const int32_t score = g_score;
    world.step();
    EXPECT_EQ(pillar->colour, 0xFFFF0000u);
    EXPECT_EQ(g_score - score, 100);
    release_object(shot);
    world.step();
    EXPECT_EQ(pillar->colour, 0xFFFFFFFFu);
    EXPECT_EQ(pillar->alive, 1);
}

// Up to 60 updates are allowed, more than the first pillar's wait of 10 and its 33 of rising and
// falling.
TEST_F(Pillars, APillarHurtsThePlayerItTouches) {
    const int32_t hp = g_player_hp;
    spawn_rising_pillar_wave(player->x - 40, 64, 1);   // the first pillar's box inset 20 reaches the player
    int n = 0;
    while (g_player_hp == hp && n < 60) {
        world.step();
        ++n;
    }
    EXPECT_EQ(g_player_hp, hp - 10);
    EXPECT_EQ(player->state_fn, player_hit);
}

// Pillars that find no free record are left out, and the wave ends with the last one made.
TEST_F(Pillars, AFullPoolMakesAShorterWaveThatEndsSooner) {
    while (world.spawn_bare(KIND_SCORE_GEM, 0, 0)) {}
    for (int i = 0; i < 5; ++i) release_object(PlayerWorld::all_of(KIND_SCORE_GEM).back());
    spawn_rising_pillar_wave(-256, 64, 1);
    EXPECT_EQ(count_active(KIND_RISING_PILLAR), 5);
    // The fifth pillar waits 10 + 4 * 4 = 26 updates and then takes 33, 59 in all, where a full
    // wave would need 78 + 33 = 111.
    for (int i = 0; i < 10 + 4 * 4 + 33; ++i) world.step();
    EXPECT_EQ(count_active(KIND_RISING_PILLAR), 0);
}

}   // namespace
