// The orb arms, the orb wheel and the orb cluster: growth and swing, rolling
// and the staged death, the pulsing rings and the bullet spiral, and how each
// takes hits on its shared hit points.
#include <gtest/gtest.h>

#include "kinds/bullets.h"
#include "kinds/orb_arms.h"
#include "kinds/orb_cluster.h"
#include "kinds/orb_wheel.h"
#include "platform/sound.h"
#include "tests/support/kind_fixture.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/player.h"
#include "world/spawn.h"

namespace {

// --- Orb arms --------------------------------------------------------------

// Pivot just right of the view: accepted, and well inside the active area.
constexpr int32_t PIVOT_X = 672, PIVOT_Y = 288;

OrbArmsBody* spawn_arms(int32_t code) {
    // Goes straight to the kind's spawn function, past the spawn layer, with cell 0. The tests
    // that care about the code being written back use spawn_from_cell instead.
    g_spawn_table[code](PIVOT_X, PIVOT_Y, code, 0);
    GameObject* record = only_of_kind(code);
    return record ? object_body<OrbArmsBody>(record) : nullptr;
}

// The tip ends 7 * 32 = 224 pixels from the pivot after 56 updates, 4 pixels in each. The shot
// reaches 300 pixels to every side and so covers the whole growth; hit points and score staying
// put shows that hits do not count in mode 0. No random number is drawn while growing either.
TEST(OrbArms, GrowStraightOutInFiftySixUpdatesWithoutTakingHits) {
    struct Case {
        int32_t code;
        int32_t sign;   // direction of growth on screen
    } const cases[] = {{KIND_ORB_ARMS_UP, -1}, {KIND_ORB_ARMS_DOWN, +1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        KindWorld world;
        OrbArmsBody* arms = spawn_arms(c.code);
        ASSERT_NE(arms, nullptr);
        place_player_shot(PIVOT_X - 300, PIVOT_Y - 300, 600, 600);   // over every orb throughout
        for (int n = 1; n <= 55; ++n) world.update();
        EXPECT_EQ(arms->shared.mode, 0);
        world.update();
        EXPECT_EQ(arms->shared.mode, 1);
        EXPECT_EQ(arms->shared.hp, 100);
        EXPECT_EQ(g_score, 0);
        EXPECT_EQ(world.draws(), 0);
        for (int32_t i = 0; i < ORB_ARMS_ORB_COUNT; ++i) {
            const OrbArmsSegment& orb = arms->orbs[i];
            EXPECT_EQ(orb.x, PIVOT_X) << i;
            // Orbs 0 and 8 are the tips of the two arms and 7 and 15 sit on the pivot. Since i % 8
            // gives both arms the same places, they lie on top of each other when the growth ends.
            EXPECT_EQ(orb.y, PIVOT_Y + c.sign * (7 - i % 8) * 32) << i;
        }
    }
}

TEST(OrbArms, FollowersRepeatTheTipAngleTwoUpdatesPerOrbLater) {
    KindWorld world;
    OrbArmsBody* arms = spawn_arms(KIND_ORB_ARMS_UP);
    ASSERT_NE(arms, nullptr);
    world.updates(56);
    std::vector<int32_t> tip_angles;
    // Arm 0's tip reverses at random in the 5th swing update; arm 1's never.
    // Each swing update draws twice, arm 0's tip first.
    world.set_draw(2 * 4, 0);
    for (int k = 1; k <= 30; ++k) {
        world.update();
        tip_angles.push_back(arms->orbs[0].angle);
        for (int32_t i = 1; i < 8; ++i) {
            // Orb i starts to move only after 2 * i updates, when the tip's first angle gets to
            // it. Until then it holds the 270 it grew at, which points straight up.
            if (k <= 2 * i) {
                // Still where it grew.
                ASSERT_EQ(arms->orbs[i].angle, 270) << "orb " << i << " update " << k;
                ASSERT_EQ(arms->orbs[i].y, PIVOT_Y - (7 - i) * 32);
            } else {
                // tip_angles[0] belongs to update 1, hence the k - 1. Orb 1 in update 3 takes
                // tip_angles[0], the angle the tip had two updates before.
                ASSERT_EQ(arms->orbs[i].angle, tip_angles[k - 1 - 2 * i]) << "orb " << i << " update " << k;
            }
        }
    }
    EXPECT_EQ(world.draws(), 60);
    // Arm 1 swings on unreversed and bounces at 340 in update 18; arm 0 turned
    // back after its fifth step and bounces at 200 in update 28.
    EXPECT_EQ(arms->orbs[8].angle, 340 - 4 * 12);
    // 270 + 5 * 4 = 290. The reversal drawn in update 5 changes only the speed, so the angle first
    // turns back in update 6, to 286.
    EXPECT_EQ(tip_angles[4], 290);
    EXPECT_EQ(tip_angles[5], 286);
    // From 290 the tip steps down to 202 in update 27. The next step would give 198, which is held
    // at 200, and two steps back up make 208.
    EXPECT_EQ(arms->orbs[0].angle, 208);
    // The innermost orb stays on the pivot.
    EXPECT_EQ(arms->orbs[7].x, PIVOT_X);
    EXPECT_EQ(arms->orbs[7].y, PIVOT_Y);
}

// The range is 200 to 340. Landing exactly on an end keeps the speed, so 336 + 4 = 340 does not
// turn yet; the next step would make 344, and only then is the angle held at 340 and the speed
// reversed. An overshoot is cut off and not reflected: 338 + 4 gives 340, not 338.
TEST(OrbArms, OnlyPassingARangeEndReversesTheSwing) {
    struct Case {
        int32_t angle, speed;
        int32_t angle_after, speed_after;
    } const cases[] = {
        {336, 4, 340, 4},   {340, 4, 340, -4}, {338, 4, 340, -4},
        {204, -4, 200, -4}, {200, -4, 200, 4}, {300, -4, 296, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        KindWorld world;
        OrbArmsBody* arms = spawn_arms(KIND_ORB_ARMS_UP);
        ASSERT_NE(arms, nullptr);
        world.updates(56);
        arms->orbs[0].angle = c.angle;
        arms->orbs[0].speed = c.speed;
        world.update();
        EXPECT_EQ(arms->orbs[0].angle, c.angle_after);
        EXPECT_EQ(arms->orbs[0].speed, c.speed_after);
    }
}

// Hits count per orb and per update. Four overlapped orbs cost 4 hit points and bring 400 points,
// and since the shot is not used up, the following update takes the same again.
TEST(OrbArms, EachOverlappedOrbCostsOneSharedHitPointAndScores) {
    KindWorld world;
    OrbArmsBody* arms = spawn_arms(KIND_ORB_ARMS_UP);
    ASSERT_NE(arms, nullptr);
    world.updates(56);
    // Both arms still lie on each other: a shot on the pivot overlaps the two
    // innermost orbs of each arm (64-pixel boxes 32 pixels apart).
    place_player_shot(PIVOT_X, PIVOT_Y, 8, 8);
    world.update();
    EXPECT_EQ(arms->shared.hp, 100 - 4);
    EXPECT_EQ(g_score, 400);
    EXPECT_EQ(arms->shared.hit, 1);
    EXPECT_TRUE(sound_requested(SOUND_ORB_HIT, SOUND_MODE_CONTINUE));
    world.update();
    EXPECT_EQ(arms->shared.hp, 100 - 8);
    EXPECT_EQ(g_score, 800);
}

TEST(OrbArms, ShotDownAtZeroBurstsEveryOrbAndWritesItsCodeBack) {
    KindWorld world;
    world.bare_player(100, 100);
    set_spawn(30, 9, KIND_ORB_ARMS_DOWN);
    spawn_from_cell(30, 9, 30 + 9 * 60);   // view at (0, 0): (960, 288) on screen
    GameObject* record = only_of_kind(KIND_ORB_ARMS_DOWN);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(spawn_code(30, 9), 0);
    OrbArmsBody* arms = object_body<OrbArmsBody>(record);
    // Bring the pivot near enough to stay in the active area.
    arms->shared.pivot_x = PIVOT_X;
    for (OrbArmsSegment& orb : arms->orbs) orb.x = PIVOT_X;
    world.updates(56);
    // Two hit points against four overlapped orbs: zero is reached partway through the hits of a
    // single update. The arms must still burst just once, with 16 explosions and two gems.
    arms->shared.hp = 2;
    place_player_shot(PIVOT_X, PIVOT_Y, 8, 8);
    world.update();
    // One gem at each tip.
    const std::vector<std::pair<int32_t, int32_t>> gems = {{arms->orbs[0].x, arms->orbs[0].y},
                                                           {arms->orbs[8].x, arms->orbs[8].y}};
    EXPECT_EQ(gem_drops(), gems);
    EXPECT_EQ(count_kind(KIND_ORB_ARMS_DOWN), 0);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 16);
    EXPECT_TRUE(sound_requested(SOUND_EXPLOSION, SOUND_MODE_RESTART));
    // Unlike a collected gem, arms that were shot down put their code back and can spawn again.
    EXPECT_EQ(spawn_code(30, 9), KIND_ORB_ARMS_DOWN);
}

// Bursts and gems are objects that need a free record. When none is left they are dropped, and the
// release of the arms must not depend on them.
TEST(OrbArms, AFullPoolLosesTheBurstsButStillReleasesTheArms) {
    KindWorld world;
    world.bare_player(100, 100);
    OrbArmsBody* arms = spawn_arms(KIND_ORB_ARMS_UP);
    ASSERT_NE(arms, nullptr);
    world.updates(56);
    // The shot takes a record too, so it is placed before the loop uses up the rest of the pool.
    place_player_shot(PIVOT_X, PIVOT_Y, 8, 8);
    while (world.spawn_bare(KIND_BLOCK_DEBRIS, 0, 0)) {}
    arms->shared.hp = 1;
    world.update();
    EXPECT_EQ(count_kind(KIND_ORB_ARMS_UP), 0);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 0);
    EXPECT_EQ(count_kind(KIND_SCORE_GEM), 0);
}

// --- Orb wheel -------------------------------------------------------------

constexpr int32_t FLOOR_ROW = 20;   // floor top at y 640

OrbWheelBody* spawn_wheel(KindWorld& world, int32_t x) {
    // The floor is laid first and the wheel is spawned from the cell above it, at y 608. In a
    // world with too few rows there is no row 20, and the wheel has nothing to stand on.
    world.fill_row(FLOOR_ROW, 0, 59, SOLID_TILE);
    g_spawn_table[KIND_ORB_WHEEL](x, FLOOR_ROW * 32 - 32, KIND_ORB_WHEEL, 0);
    GameObject* record = only_of_kind(KIND_ORB_WHEEL);
    return record ? object_body<OrbWheelBody>(record) : nullptr;
}

// A player at the same x as the wheel, 704, counts as being on its right, so the wheel rolls
// right. The speed and the spin share their sign: 8 pixels and 8 degrees an update.
TEST(OrbWheel, RollsTowardThePlayerSideAndSpinsItsWay) {
    struct Case {
        int32_t player_x;
        int32_t spin;
    } const cases[] = {{704, 8}, {900, 8}, {100, -8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        KindWorld world;
        world.bare_player(c.player_x, 100);
        OrbWheelBody* wheel = spawn_wheel(world, 704);
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->body.y + wheel->body.h, FLOOR_ROW * 32);   // the box ends at the cell's bottom
        EXPECT_EQ(wheel->body.vx, 8.0 * (c.spin > 0 ? 1 : -1));
        const int32_t x0 = wheel->body.x;
        world.update();
        EXPECT_EQ(wheel->spin, c.spin);
        EXPECT_EQ(wheel->body.x, x0 + c.spin);
        // The angle wraps into 0 to 359, so a first step to the left gives 352 and not -8.
        EXPECT_EQ(wheel->orbs[0].angle, (360 + c.spin) % 360);
        EXPECT_EQ(wheel->centre_x, wheel->body.x + 111);
        EXPECT_EQ(wheel->centre_y, wheel->body.y + 111);
        EXPECT_EQ(world.draws(), 1);
    }
}

// The orbs and the body notice the end at different times. In the update of the hit the orbs
// score, burst and freeze; the body finds hp at 0 only in the next one, when it stops, turns to
// orb_wheel_dying and drops the gems. The ring then stands for the rest of the 25 updates before a
// second burst, again one explosion to an orb, releases it.
TEST(OrbWheel, OneHitFreezesTheRingWhichBurstsTwentyFiveUpdatesLater) {
    KindWorld world;
    world.bare_player(100, 100);
    OrbWheelBody* wheel = spawn_wheel(world, 704);
    ASSERT_NE(wheel, nullptr);
    world.updates(3);
    const int32_t bx = wheel->body.x, by = wheel->body.y;
    GameObject* shot = place_player_shot(bx - 100, by - 100, 500, 500);   // over every orb
    world.update();
    EXPECT_EQ(wheel->hp, 0);
    EXPECT_EQ(g_score, 20 * 100);   // the single hp goes once; every orb scores
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 20);
    for (const OrbWheelOrb& orb : wheel->orbs) EXPECT_EQ(orb.update, orb_wheel_orb_frozen);
    EXPECT_TRUE(gem_drops().empty());
    world.update();
    EXPECT_EQ(wheel->body.state_fn, orb_wheel_dying);
    const int32_t cx = wheel->centre_x, cy = wheel->centre_y;
    const std::vector<std::pair<int32_t, int32_t>> gems = {{cx, cy}, {cx + 48, cy + 48}, {cx - 48, cy + 48}};
    EXPECT_EQ(gem_drops(), gems);
    EXPECT_TRUE(sound_requested(SOUND_EXPLOSION, SOUND_MODE_RESTART));
    EXPECT_EQ(g_score, 20 * 100);   // frozen orbs take no more hits
    // Positions are taken once the body is dying, since it may still have moved in the update of
    // the hit.
    const int32_t still_x = wheel->body.x, orb_x = wheel->orbs[3].x;
    shot->active = 0;
    // Starts at 2 because the update that turned the body to dying was the first after the hit.
    for (int n = 2; n <= 24; ++n) {
        world.update();
        ASSERT_EQ(count_kind(KIND_ORB_WHEEL), 1) << n;
        ASSERT_EQ(wheel->body.x, still_x);
        ASSERT_EQ(wheel->orbs[3].x, orb_x);
    }
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 0);   // the silent bursts are over
    world.update();                             // the 25th update after the hit
    EXPECT_EQ(count_kind(KIND_ORB_WHEEL), 0);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 20);
    EXPECT_TRUE(sound_requested(SOUND_EXPLOSION, SOUND_MODE_RESTART));
}

TEST(OrbWheel, LivingOrbsHurtFrozenOnesNeitherHurtNorTakeHits) {
    // A map of 16 rows has no row 20, so the helper's floor does not exist here. The player stands
    // on a floor of its own in row 15.
    KindWorld world(21, 16);
    ActorBody* player = world.player_on_floor(320, 15);
    ASSERT_NE(player, nullptr);
    OrbWheelBody* wheel = spawn_wheel(world, 704);   // no floor under it here: it falls
    ASSERT_NE(wheel, nullptr);
    world.update();
    // A hit leaves the player in another state and invincible for a while. Both are undone before
    // each check; otherwise the later one would find no damage even from a living orb.
    const auto stand_on_orb = [&](const OrbWheelOrb& orb) {
        player->state_fn = player_normal;
        g_invincible_timer = 0;
        player->x = orb.x + 16;
        player->y = orb.y;
    };
    stand_on_orb(wheel->orbs[0]);
    int32_t hp_before = g_player_hp;
    world.update();
    EXPECT_EQ(g_player_hp, hp_before - 10);

    // Setting hp to 0 by hand ends the wheel without a shot, so the score is untouched. Two
    // updates are needed, one for the orbs to freeze and one for the body to stop; after that the
    // orb's position can be relied on.
    wheel->hp = 0;
    world.update();   // every orb bursts and freezes
    world.update();   // the body turns to dying and stops
    stand_on_orb(wheel->orbs[0]);
    hp_before = g_player_hp;
    const int32_t score_before = g_score;
    place_player_shot(wheel->orbs[0].x, wheel->orbs[0].y, 64, 64);
    world.update();
    EXPECT_EQ(g_player_hp, hp_before);
    EXPECT_EQ(g_score, score_before);
    // The timer is a global and outlives this world.
    g_invincible_timer = 0;
}

// --- Orb cluster -----------------------------------------------------------

OrbClusterBody* spawn_cluster(int32_t x, int32_t y) {
    g_spawn_table[KIND_ORB_CLUSTER](x, y, KIND_ORB_CLUSTER, 0);
    GameObject* record = only_of_kind(KIND_ORB_CLUSTER);
    return record ? object_body<OrbClusterBody>(record) : nullptr;
}

// The three rings hold 20, 10 and 6 orbs, spaced 18, 36 and 60 degrees apart, so their last angles
// are 19 * 18 = 342, 9 * 36 = 324 and 5 * 60 = 300. They start at radii 64, 48 and 32 and change
// by the same amount, which lets the inner ring shrink to 0 but not below.
TEST(OrbCluster, RingsPulseTogetherInAndOutByThirtyTwoPixels) {
    KindWorld world;
    world.bare_player(320, 240);
    OrbClusterBody* cluster = spawn_cluster(700, 100);
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->centre_x, 747);
    EXPECT_EQ(cluster->orbs[0].radius, 64);
    EXPECT_EQ(cluster->orbs[20].radius, 48);
    EXPECT_EQ(cluster->orbs[35].radius, 32);
    EXPECT_EQ(cluster->orbs[19].angle, 342);
    EXPECT_EQ(cluster->orbs[29].angle, 324);
    EXPECT_EQ(cluster->orbs[35].angle, 300);
    // The first update still uses the starting radius; shrinking shows from the second on.
    const int32_t expected[] = {64, 63, 62};
    for (int32_t r : expected) {
        world.update();
        EXPECT_EQ(cluster->orbs[0].radius, r);
        EXPECT_EQ(cluster->orbs[35].radius, r - 32);
    }
    // 33 updates in all: 62 - 30 = 32 is the turning point, and the next update already grows.
    world.updates(30);
    EXPECT_EQ(cluster->orbs[0].radius, 32);
    EXPECT_EQ(cluster->orbs[35].radius, 0);
    world.update();
    EXPECT_EQ(cluster->orbs[0].radius, 33);
    // The orbs are placed from the centre after it has moved, so the two agree at the end of an
    // update with no lag.
    for (const OrbClusterOrb& orb : cluster->orbs) {
        int32_t x = 0, y = 0;
        polar_offset(&x, &y, cluster->centre_x, cluster->centre_y, orb.angle, orb.radius);
        ASSERT_EQ(orb.x, x);
        ASSERT_EQ(orb.y, y);
    }
}

// The core and the orbs are tested separately. A hit on the core is worth 100 points and stops the
// movement for that update but costs no hit points; each overlapped orb takes 1 of the 600 and
// adds 100 points.
TEST(OrbCluster, AttacksOnTheCoreScoreAndHoldItStillButOnlyOrbsLoseHp) {
    KindWorld world;
    world.bare_player(100, 100);
    OrbClusterBody* cluster = spawn_cluster(700, 300);
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->heading, 1.570795);   // below the player: starts down, away from it
    world.update();
    const int32_t x = cluster->x, y = cluster->y;
    // The inner rings lie over the core: count the orbs the shot meets too.
    place_player_shot(x + 40, y + 40, 4, 4);
    world.update();
    EXPECT_EQ(cluster->x, x);
    EXPECT_EQ(cluster->y, y);
    // The overlaps are counted after the update because the orbs are tested where that update put
    // them, with the new radius.
    int overlapped = 0;
    for (const OrbClusterOrb& orb : cluster->orbs)
        overlapped += rects_overlap(orb.x, orb.y, orb.w, orb.h, x + 40, y + 40, 4, 4);
    EXPECT_EQ(cluster->hp, 600 - overlapped);
    EXPECT_EQ(g_score, 100 + 100 * overlapped);
    EXPECT_EQ(cluster->hit, overlapped > 0 ? 1 : 0);
}

// The flag is worked out anew in each update, so it drops by itself once no orb is hit.
TEST(OrbCluster, HitTintLastsUntilTheNextUpdateWithoutAHit) {
    KindWorld world;
    world.bare_player(100, 100);
    OrbClusterBody* cluster = spawn_cluster(700, 300);
    ASSERT_NE(cluster, nullptr);
    world.update();
    GameObject* shot = place_player_shot(cluster->orbs[0].x, cluster->orbs[0].y, 2, 2);
    world.update();
    EXPECT_EQ(cluster->hit, 1);
    EXPECT_TRUE(sound_requested(SOUND_ORB_HIT, SOUND_MODE_CONTINUE));
    shot->active = 0;
    world.update();   // the pass sweeps the shot away after this update's tests
    world.update();
    EXPECT_EQ(cluster->hit, 0);
}

// The timer runs for 180 updates but one of them fires nothing, hence 179 bullets. Each is turned
// 10 degrees from the last, starting at 270, straight up: the ninth goes out at 350, the tenth
// wraps to 0, and the last is at 2050 % 360 = 250.
TEST(OrbCluster, BurstFiresOneHundredSeventyNineBulletsInAClockwiseSpiral) {
    KindWorld world;
    world.bare_player(100, 100);
    OrbClusterBody* cluster = spawn_cluster(700, 300);
    ASSERT_NE(cluster, nullptr);
    world.set_draw(0, 0);   // the first drift update starts a burst
    world.update();
    EXPECT_EQ(cluster->state, orb_cluster_fire);
    EXPECT_EQ(cluster->fire_timer, 180);
    const int32_t x = cluster->x, y = cluster->y;
    std::vector<int32_t> angles;
    int requests = 0;
    for (int n = 1; n <= 180; ++n) {
        // A marker that is no angle: a bullet leaves its angle in g_spawn_param, so a value still
        // at -1 means that nothing was fired in this update.
        g_spawn_param = -1;
        world.update();
        if (g_spawn_param != -1) angles.push_back(g_spawn_param);
        requests += sound_requested(SOUND_BULLET_BURST, SOUND_MODE_CONTINUE);
    }
    EXPECT_EQ(cluster->state, orb_cluster_drift);
    EXPECT_EQ(cluster->x, x);   // it stood still throughout
    EXPECT_EQ(cluster->y, y);
    // The one draw is the one that started the burst.
    EXPECT_EQ(world.draws(), 1);   // no draws while firing
    ASSERT_EQ(angles.size(), 179u);
    EXPECT_EQ(requests, 179);
    EXPECT_EQ(angles[0], 270);
    EXPECT_EQ(angles[8], 350);
    EXPECT_EQ(angles[9], 0);
    EXPECT_EQ(angles[178], (270 + 178 * 10) % 360);
}

// Each of the 36 orbs gives one explosion, while the gems are placed from the centre, in the same
// pattern as the wheel's: one on it and two 48 pixels below and to the sides.
TEST(OrbCluster, DestroyedItBurstsAtEveryOrb) {
    KindWorld world;
    world.bare_player(100, 100);
    OrbClusterBody* cluster = spawn_cluster(700, 300);
    ASSERT_NE(cluster, nullptr);
    // With one hit point left, a single overlapped orb is enough to end the cluster.
    cluster->hp = 1;
    world.update();
    place_player_shot(cluster->orbs[0].x, cluster->orbs[0].y, 2, 2);
    world.update();
    EXPECT_EQ(count_kind(KIND_ORB_CLUSTER), 0);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 36);
    const int32_t cx = cluster->centre_x, cy = cluster->centre_y;
    const std::vector<std::pair<int32_t, int32_t>> gems = {{cx, cy}, {cx + 48, cy + 48}, {cx - 48, cy + 48}};
    EXPECT_EQ(gem_drops(), gems);
    EXPECT_TRUE(sound_requested(SOUND_EXPLOSION, SOUND_MODE_RESTART));
}

}   // namespace
