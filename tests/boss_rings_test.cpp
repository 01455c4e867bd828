// The ring boss: the gathering, orb hits, the walker held by shots, the spin,
// the attack choice, the leap with its dropper, the defeat and the death blasts.
#include <gtest/gtest.h>

#include "kinds/bosses/boss.h"
#include "kinds/bosses/mortar.h"
#include "kinds/bosses/rings.h"
#include "platform/sound.h"
#include "tests/support/boss_fixture.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/hud.h"
#include "world/map.h"
#include "world/player.h"
#include "world/spawn.h"

namespace {

class RingsTest : public BossArena {
protected:
    // A closed arena: the floor on row 14, the ceiling on row 0, walls at both sides.
    void SetUp() override { world.arena(0, 14); }
    // The boss from spawn code 25 in the cell at (column, row) of the view.
    RingsBossBody* spawn_boss(int32_t column, int32_t row, int32_t hp = 500) {
        g_boss_hp = hp;
        const int32_t cell = column + row * g_map_width;
        record_ = map_spawn_boss(KIND_BOSS_RINGS, column * 32 - g_scroll_x, row * 32 - g_scroll_y, cell);
        return record_ ? object_body<RingsBossBody>(record_) : nullptr;
    }
    // Runs the gathering through; the boss then waits in boss_rings_intro_wait.
    void gather(RingsBossBody* boss) {
        for (int n = 0; n < 200 && boss->main.state_fn == boss_rings_intro; ++n) world.step();
        ASSERT_EQ(boss->main.state_fn, boss_rings_intro_wait);
    }
    static int orbs_touching(const RingsBossBody* boss, int32_t x, int32_t y, int32_t w, int32_t h) {
        int n = 0;
        for (const RingOrb& orb : boss->orbs) n += rects_overlap(orb.x, orb.y, 64, 64, x, y, w, h);
        return n;
    }
    // The dropper climbing from the floor after its bombardment, the body
    // waiting hidden at body_y.
    RingsBossBody* climbing_dropper(int32_t body_y) {
        RingsBossBody* boss = spawn_boss(6, 13);
        boss->main.state_fn = boss_rings_hidden;
        boss->main.y = body_y;
        boss->dropper.state_fn = boss_rings_dropper_ascend;
        boss->dropper.draw_fn = boss_rings_dropper_draw;
        boss->dropper.y = 14 * 32 - 224;
        return boss;
    }
    // Updates until the body leaves its hidden state, at most `limit`.
    int updates_hidden(RingsBossBody* boss, int limit = 3000) {
        int n = 0;
        while (boss->main.state_fn == boss_rings_hidden && n < limit) world.step(), ++n;
        return n;
    }
    GameObject* record_ = nullptr;
};

TEST_F(RingsTest, SpawnsAboveItsCellAndGathersRingByRing) {
    g_ring_orb_phase = 3;
    RingsBossBody* boss = spawn_boss(6, 13, 321);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(record_->spawn_cell, 6 + 13 * 21);
    EXPECT_EQ(record_->draw_layer, 4);
    EXPECT_EQ(record_->update_priority, 3);
    EXPECT_EQ(boss->main.x, 192);
    EXPECT_EQ(boss->main.y + boss->main.h, 14 * 32);   // bottom on the cell's bottom
    EXPECT_EQ(boss->hp, 321);
    EXPECT_EQ(boss->centre_x, 192 + 111);
    for (int k = 0; k < RING_ORB_COUNT; ++k) ASSERT_EQ(boss->orbs[k].phase, k % 4) << k;
    EXPECT_EQ(boss->orbs[0].radius, 1968);
    EXPECT_EQ(boss->orbs[55].radius, 1200);
    // The last orb of each ring arrives in these updates.
    const struct { int orb, update; } arrivals[] = {{50, 98}, {40, 116}, {20, 135}, {0, 155}};
    int arrived_at[RING_ORB_COUNT] = {};
    for (int n = 1; n <= 160; ++n) {
        world.step();
        for (int k = 0; k < RING_ORB_COUNT; ++k)
            if (!arrived_at[k] && boss->orbs[k].radius == boss->orbs[k].inner_radius) arrived_at[k] = n;
        if (n == 155) {
            EXPECT_EQ(boss->main.state_fn, boss_rings_intro);
        }
        if (n == 156) {
            EXPECT_EQ(boss->main.state_fn, boss_rings_intro_wait);
            EXPECT_EQ(g_sound_requests[SOUND_BOSS_CRY], 1);
        }
    }
    for (const auto& a : arrivals) EXPECT_EQ(arrived_at[a.orb], a.update) << "orb " << a.orb;
    EXPECT_EQ(boss->arrival_count, 56);
    EXPECT_EQ(g_boss_hp, 321);
    EXPECT_EQ(g_boss_center_x, 192 + 144);
    // 51 updates of waiting, then the first quake.
    while (boss->main.state_fn == boss_rings_intro_wait) world.step();
    EXPECT_EQ(boss->main.state_fn, boss_rings_quake);
    EXPECT_EQ(boss->main.hp, 140);
}

TEST_F(RingsTest, OrbsAreHarmlessWhileGatheringAndTakeOneHpPerShotPerOrbAfter) {
    RingsBossBody* boss = spawn_boss(6, 13);
    const int32_t cx = boss->centre_x, cy = boss->centre_y;
    GameObject* shot = place_player_shot(cx + 8, cy + 8, 8, 8);
    world.steps(100);
    EXPECT_EQ(boss->hp, 500);
    shot->active = 0;
    world.step();   // the sweep takes the shot away
    gather(boss);
    const int touching = orbs_touching(boss, cx + 40, cy - 40, 4, 4);
    ASSERT_GE(touching, 2);
    place_player_shot(cx + 40, cy - 40, 4, 4);
    const int32_t score = g_score;
    world.step();
    EXPECT_EQ(boss->hp, 500 - touching);
    EXPECT_EQ(g_score, score + 100 * touching);
    EXPECT_EQ(boss->hit_flash, 1);
    EXPECT_EQ(g_sound_requests[SOUND_ORB_HIT], 1);
    EXPECT_EQ(g_boss_hp, 500 - touching);
    // Every orb is drawn red after the hit, and white again after an update without one.
    DrawLog log;
    std::vector<uint32_t> colours = log.colours(record_);
    ASSERT_EQ(colours.size(), 57u);   // the marker, then the orbs
    EXPECT_EQ(colours[0], 0xFFFFFFFFu);
    for (size_t k = 1; k < colours.size(); ++k) ASSERT_EQ(colours[k], 0xFFFF0000u) << k;
    for (GameObject* shot : PlayerWorld::all_of(KIND_PLAYER_SHOT)) shot->active = 0;
    world.steps(2);
    colours = log.colours(record_);
    for (size_t k = 0; k < colours.size(); ++k) ASSERT_EQ(colours[k], 0xFFFFFFFFu) << k;
}

TEST_F(RingsTest, ShotOnTheBodyHoldsTheWalkerAndTakesNoHp) {
    RingsBossBody* boss = spawn_boss(6, 13);
    gather(boss);
    boss->main.state_fn = boss_rings_walk_floor;
    world.step();   // settles on the floor
    const int32_t x0 = boss->main.x;
    world.step();
    ASSERT_NE(boss->main.x, x0);   // walking
    // A spot inside the inset box that no orb covers.
    ActorBody& m = boss->main;
    int32_t sx = -1, sy = -1;
    for (int32_t y = m.y + 32; y < m.y + m.h - 36 && sx < 0; y += 4)
        for (int32_t x = m.x + 32; x < m.x + m.w - 36 && sx < 0; x += 4)
            if (!orbs_touching(boss, x - 8, y - 8, 20, 20)) sx = x, sy = y;
    ASSERT_GE(sx, 0);
    place_player_shot(sx, sy, 4, 4);
    const int32_t x1 = m.x, hp = boss->hp, score = g_score;
    world.step();
    EXPECT_EQ(m.x, x1);
    EXPECT_EQ(boss->hp, hp);
    EXPECT_EQ(g_score, score + 100);
}

TEST_F(RingsTest, SpinningAnglesKeepThreeSixtyForOneUpdate) {
    RingsBossBody* boss = spawn_boss(6, 13);
    const struct {
        int orb, start;
        int seen[3];
    } cases[] = {{0, 356, {360, 0, 4}}, {20, 4, {0, 360, 356}}};
    for (const auto& c : cases) {
        RingOrb& orb = boss->orbs[c.orb];
        orb.angle = c.start;
        for (int k = 0; k < 3; ++k) {
            boss_rings_orb_spin(&orb);
            EXPECT_EQ(orb.angle, c.seen[k]) << "orb " << c.orb << " turn " << k;
        }
    }
}

// Each ring starts evenly spread and turns its own way at its own step.
TEST_F(RingsTest, EveryRingTurnsItsOwnWayAtItsOwnStep) {
    RingsBossBody* boss = spawn_boss(6, 13);
    const struct {
        int first, count, spacing, step;
    } rings[] = {{0, 20, 18, 4}, {20, 20, 18, -4}, {40, 10, 36, 4}, {50, 6, 60, -4}};
    for (const auto& r : rings) {
        for (int i = 0; i < r.count; ++i) {
            RingOrb& orb = boss->orbs[r.first + i];
            EXPECT_EQ(orb.angle, r.spacing * i) << "orb " << r.first + i;
            orb.angle = 180;
            boss_rings_orb_spin(&orb);
            EXPECT_EQ(orb.angle, 180 + r.step) << "orb " << r.first + i;
        }
    }
}

TEST_F(RingsTest, AttackStartsOnlyFromAFloorLandingInViewAndRotates) {
    RingsBossBody* boss = spawn_boss(6, 13);
    ActorBody& m = boss->main;
    const struct {
        const char* what;
        int32_t x;
        uint32_t flags;
        ActorFn state;
        int32_t chance;
        bool starts;
    } cases[] = {
        {"all hold", 192, PROBE_LANDED | PROBE_STOP, boss_rings_walk_floor, 0, true},
        {"chance fails", 192, PROBE_LANDED | PROBE_STOP, boss_rings_walk_floor, 1, false},
        {"not landed", 192, 0, boss_rings_walk_floor, 0, false},
        {"at a wall", 192, PROBE_LANDED | PROBE_WALL, boss_rings_walk_floor, 0, false},
        {"switched to the ceiling", 192, PROBE_LANDED, boss_rings_walk_ceiling, 0, false},
        {"inner box touches the left edge", -80, PROBE_LANDED, boss_rings_walk_floor, 0, false},
        {"inner box inside by one pixel", -79, PROBE_LANDED, boss_rings_walk_floor, 0, true},
        {"inner box past the right edge", 640 - 224 + 1, PROBE_LANDED, boss_rings_walk_floor, 0, false},
    };
    for (const auto& c : cases) {
        m.x = c.x;
        m.anim_frame = 0;
        m.state_fn = c.state;
        world.queue_random({c.chance});
        const int32_t cursor = g_random_cursor;
        boss_rings_choose_attack(&m, c.flags);
        EXPECT_EQ(draws_since(cursor), 1) << c.what;
        EXPECT_EQ(m.state_fn == boss_rings_spin_wait, c.starts) << c.what;
        EXPECT_EQ(m.anim_frame, c.starts ? 1 : 0) << c.what;
    }
    const struct {
        ActorFn state;
        int32_t timer;
    } rotation[] = {{boss_rings_spin_wait, 50},
                    {boss_rings_leap_wait, 50},
                    {boss_rings_quake, 140},
                    {boss_rings_spin_wait, 50}};
    m.x = 192;
    m.anim_frame = 0;
    for (const auto& r : rotation) {
        m.state_fn = boss_rings_walk_floor;
        world.queue_random({0});
        boss_rings_choose_attack(&m, PROBE_LANDED);
        EXPECT_EQ(m.state_fn, r.state);
        EXPECT_EQ(m.hp, r.timer);
    }
}

TEST_F(RingsTest, SpinOpensTurnsFiresAndCloses) {
    RingsBossBody* boss = spawn_boss(6, 13);
    gather(boss);
    boss->main.state_fn = boss_rings_spin_wait;
    boss->main.hp = 50;
    world.steps(50);
    ASSERT_EQ(boss->main.state_fn, boss_rings_spin_expand);
    int n = 0;
    while (boss->main.state_fn == boss_rings_spin_expand && n < 100) world.step(), ++n;
    EXPECT_EQ(n, 28);   // the orbs open from the update that set the state, 28 in all
    EXPECT_EQ(boss->orbs[0].radius, 224);
    EXPECT_EQ(boss->orbs[55].radius, 36);
    EXPECT_EQ(boss->main.state_fn, boss_rings_spin_clockwise);   // no player: offset 0
    // The spin is harmless to the orbs and plays the rumble in every update.
    place_player_shot(0, 0, 640, 480);
    const int32_t hp = boss->hp;
    n = 0;
    while (boss->main.state_fn == boss_rings_spin_clockwise && n < 400) {
        world.step();
        ++n;
        ASSERT_EQ(g_sound_requests[SOUND_RUMBLE], 1);
    }
    EXPECT_EQ(n, 300);
    EXPECT_EQ(boss->hp, hp);
    // Sixty volleys turning 10 degrees each, never wrapped.
    EXPECT_EQ(boss->volley_angles[0], 600);
    EXPECT_EQ(boss->volley_angles[3], 870);
    EXPECT_EQ(boss->main.state_fn, boss_rings_spin_contract);
}

TEST_F(RingsTest, LeapSendsTheDropperWhichWaitsForItsLastShell) {
    // A tall map: the view is its lower part, with room above it for the leap.
    make_blank_map(21, 36);
    g_scroll_y = 20 * 32;
    world.arena(0, 34);
    RingsBossBody* boss = spawn_boss(6, 33);
    ASSERT_EQ(boss->main.y + 288, 448);
    boss->main.state_fn = boss_rings_leap;
    int n = 0;
    while (boss->main.state_fn == boss_rings_leap && n < 100) world.step(), ++n;
    ASSERT_EQ(boss->main.state_fn, boss_rings_hidden);
    EXPECT_LT(boss->main.y + 288, 0);
    EXPECT_EQ(boss->dropper.x, boss->main.x + 64);
    n = 0;
    while (boss->dropper.state_fn == boss_rings_dropper_descend && n < 200) world.step(), ++n;
    ASSERT_EQ(boss->dropper.state_fn, boss_rings_dropper_bombard);
    EXPECT_EQ(boss->dropper.y + 224, 448);
    EXPECT_EQ(count_active(KIND_BACKDROP_FADE), 1);
    int shells = 0;
    for (n = 0; n < 400; ++n) {
        sound_clear_requests();
        const int before = count_active(KIND_MORTAR_SHELL);
        world.step();
        shells += count_active(KIND_MORTAR_SHELL) > before;
    }
    EXPECT_EQ(shells, 100);
    // Waits while shells remain, fading out meanwhile; climbs once all are gone.
    world.step();
    EXPECT_EQ(boss->dropper.state_fn, boss_rings_dropper_bombard);
    n = 0;
    while (count_active(KIND_MORTAR_SHELL) > 0 && n < 300) world.step(), ++n;
    world.step();
    EXPECT_EQ(boss->dropper.state_fn, boss_rings_dropper_ascend);
    n = 0;
    while (boss->main.state_fn == boss_rings_hidden && n < 200) world.step(), ++n;
    EXPECT_EQ(boss->main.state_fn, boss_rings_drop);
    EXPECT_EQ(boss->dropper.state_fn, boss_rings_dropper_idle);
    n = 0;
    while (boss->main.state_fn == boss_rings_drop && n < 200) world.step(), ++n;
    EXPECT_EQ(boss->main.state_fn, boss_rings_quake);
    EXPECT_EQ(boss->main.hp, 140);
    world.steps(60);
    EXPECT_EQ(count_active(KIND_BACKDROP_FADE), 0);
}

TEST_F(RingsTest, QuakeShakesInPlaceAndLaunchesFourteenFloorWalkers) {
    RingsBossBody* boss = spawn_boss(6, 13);
    gather(boss);
    boss->main.state_fn = boss_rings_quake;
    boss->main.hp = 140;
    const int32_t y0 = boss->main.y;
    int launched = 0, n = 0;
    while (boss->main.state_fn == boss_rings_quake && n < 200) {
        const size_t before = PlayerWorld::all_of(KIND_WALKER_FLOOR).size();
        world.step();
        ++n;
        launched += PlayerWorld::all_of(KIND_WALKER_FLOOR).size() > before;
        ASSERT_LE(boss->main.y, y0);
        ASSERT_GE(boss->main.y, y0 - 8);
    }
    EXPECT_EQ(n, 140);
    EXPECT_EQ(launched, 14);
    EXPECT_EQ(boss->main.state_fn, boss_rings_walk_ceiling);
}

TEST_F(RingsTest, LeapUnderALowCeilingNeverEnds) {
    RingsBossBody* boss = spawn_boss(6, 13);
    boss->main.state_fn = boss_rings_leap;
    world.steps(60);
    EXPECT_EQ(boss->main.state_fn, boss_rings_leap);
    EXPECT_EQ(boss->main.y, 32);
    boss->hp = 0;
    world.step();
    EXPECT_EQ(boss->main.state_fn, boss_rings_dying);
}

// Once the camera has risen during the bombardment, the ceiling above the
// dropper is in view: pressed under it, the dropper still ends its climb.
TEST_F(RingsTest, DropperClimbEndsUnderACeilingInView) {
    RingsBossBody* boss = climbing_dropper(32);
    EXPECT_EQ(updates_hidden(boss), (224 - 32) / 8 + 1);   // the last climb meets the ceiling
    EXPECT_EQ(boss->dropper.y, 32);
    EXPECT_EQ(boss->dropper.state_fn, boss_rings_dropper_idle);
    EXPECT_EQ(boss->dropper.draw_fn, boss_rings_draw_hidden);
    ASSERT_EQ(boss->main.state_fn, boss_rings_drop);
    int n = 0;
    while (boss->main.state_fn == boss_rings_drop && n < 200) world.step(), ++n;
    EXPECT_EQ(boss->main.state_fn, boss_rings_quake);
}

// With no ceiling above its columns the dropper climbs out of the view and past
// the map's top row, where its climb ends.
TEST_F(RingsTest, DropperClimbEndsAboveTheMapWithoutACeiling) {
    make_blank_map(21, 16);   // a floor alone: no ceiling, no walls
    world.floor(14);
    RingsBossBody* boss = climbing_dropper(-300);
    EXPECT_EQ(updates_hidden(boss), 57);
    EXPECT_LT(boss->dropper.y + 224, 0);
    EXPECT_EQ(boss->dropper.state_fn, boss_rings_dropper_idle);
    int n = 0;
    while (boss->main.state_fn == boss_rings_drop && n < 200) world.step(), ++n;
    EXPECT_EQ(boss->main.state_fn, boss_rings_quake);
}

TEST_F(RingsTest, DefeatKillsFloorWalkersAndDiesAfter249Updates) {
    ActorBody* player = world.player_on_floor(40);
    RingsBossBody* boss = spawn_boss(9, 13);
    gather(boss);
    world.spawn_bare(KIND_WALKER_FLOOR, 500, 384);
    world.spawn_bare(KIND_WALKER_CEILING, 500, 64);
    boss->main.state_fn = boss_rings_quake;
    boss->main.hp = 101;   // no minion in this update
    boss->hp = 0;
    world.step();
    EXPECT_EQ(boss->main.state_fn, boss_rings_dying);
    EXPECT_EQ(PlayerWorld::all_of(KIND_WALKER_FLOOR).size(), 0u);
    EXPECT_EQ(PlayerWorld::all_of(KIND_WALKER_CEILING).size(), 1u);
    EXPECT_EQ(player->state_fn, player_after_boss);
    EXPECT_EQ(count_active(KIND_EXPLOSION), 57);
    EXPECT_EQ(g_sound_requests[SOUND_EXPLOSION], 1);
    // The first blast goes on from the direction the last dying boss reached.
    g_death_blast_dir = 3;   // straight down
    const int32_t cursor = g_random_cursor;
    int n = 0;
    while (record_->active && n < 300) {
        world.step();
        ++n;
        if (n == 2) {
            GameObject* last = g_active_tail.prev;
            ASSERT_EQ(last->kind, KIND_EXPLOSION);
            const ExplosionBody* blast = object_body<ExplosionBody>(last);
            EXPECT_EQ(blast->x, boss->centre_x - 16);
            EXPECT_EQ(blast->y, boss->centre_y + 16 - 16);
        }
    }
    EXPECT_EQ(n, 249);
    EXPECT_EQ(draws_since(cursor), 124);
    EXPECT_EQ(g_death_blast_dir, (3 + 123) % 8 + 1);
    EXPECT_EQ(g_sound_requests[SOUND_EXPLOSION], 1);
    world.step();
    EXPECT_EQ(find_object_by_kind(g_active_head.next, KIND_BOSS), nullptr);
}

}   // namespace
