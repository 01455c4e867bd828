// The warper boss: its hover wave, opening, phases, attack pattern, sweeps,
// summons and death.
#include <gtest/gtest.h>

#include <vector>

#include "host/headless_render.h"
#include "kinds/bosses/orb_ring.h"
#include "kinds/bosses/partner.h"
#include "kinds/bosses/warper.h"
#include "kinds/bullets.h"
#include "platform/app.h"
#include "platform/graphics.h"
#include "platform/sound.h"
#include "tests/support/boss_fixture.h"
#include "tests/support/render_fixture.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/map.h"
#include "world/player.h"
#include "world/spawn.h"

namespace {

// Drives the warper boss through a headless world one update at a time and checks its state,
// position, timer and spawned objects against exact update counts. The fixture supplies a player
// and the global boss health. Tests then let the flow run, counting with run_until, or put the
// boss straight into a state with enter. Shots go in just before a step and are released after it,
// so the hit falls in a known update. Random values are queued where a choice must be known
// beforehand. The wave tests need no world.
TEST(WarperBobWave, SwingsEightEachWayOverThirtyTwoCallsAndWraps) {
    int32_t phase = 0;
    std::vector<int32_t> seen;
    for (int i = 0; i < 33; ++i) seen.push_back(next_bob_offset(&phase));
    EXPECT_EQ(seen[0], 1);   // from phase 0 the first call is one step in
    EXPECT_EQ(seen[7], 8);
    EXPECT_EQ(seen[23], -8);
    EXPECT_EQ(seen[30], -1);
    EXPECT_EQ(seen[31], 0);   // phase 31 passes back to 0
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(seen[32], 1);
    int32_t sum = 0;
    for (int i = 0; i < 32; ++i) sum += seen[i];
    EXPECT_EQ(sum, 0);   // the bobber's y comes back where it started
}

TEST(WarperBobWave, APhaseOutsideTheWaveStartsItOver) {
    // 31 is the wave's own last phase and restarts by the normal wrap; 40 and -5 lie beyond its
    // two ends. A bad phase thus costs one zero offset, and the wave runs on from 0.
    for (int32_t start : {31, 40, -5}) {
        int32_t phase = start;
        EXPECT_EQ(next_bob_offset(&phase), 0) << start;
        EXPECT_EQ(phase, 0) << start;
    }
}

constexpr int32_t PLAYER_X = 100;
constexpr int32_t SPAWN_X = 400;
constexpr int32_t SPAWN_Y = 384;

// Goes by the step function, since the kind alone would also count bullets that move another way,
// and skips inactive records.
int trailing_bullets() {
    int n = 0;
    for (GameObject* r : PlayerWorld::all_of(KIND_ENEMY_BULLET))
        if (r->active && object_body<EnemyBulletSetupBody>(r)->step == enemy_bullet_step_trailing) ++n;
    return n;
}

// record and boss stay null until spawn runs, so spawn comes before enter, run_until or
// shot_on_boss. They keep pointing at the boss found then, even when a test makes a second one.
struct Warper : BossArena {
    GameObject* record = nullptr;
    WarperBody* boss = nullptr;

    void SetUp() override {
        g_boss_hp = 1000;
        g_boss_hp_max = 1000;
        add_player(PLAYER_X);
    }
    void spawn(int32_t x = SPAWN_X, int32_t y = SPAWN_Y) {
        spawn_boss_warper(x, y, KIND_BOSS_WARPER, 0);
        record = find_object_by_kind(g_active_head.next, KIND_BOSS);
        ASSERT_NE(record, nullptr);
        boss = object_body<WarperBody>(record);
    }
    // Runs updates until the state is `state`; returns how many it took.
    int run_until(WarperFn state, int limit = 1000) {
        // The state is looked at only after a step, so the count includes the update that made the
        // change and is at least 1. Consecutive calls add up with no gap. Reaching the limit gives
        // -1, which fails any comparison with an expected count.
        for (int n = 1; n <= limit; ++n) {
            world.step();
            if (boss->state_fn == state) return n;
        }
        return -1;
    }
    // Puts the boss into a state by hand, as the flow would leave it.
    void enter(WarperFn state, int32_t timer, int32_t x, int32_t y) {
        boss->state_fn = state;
        boss->timer = timer;
        boss->x = x;
        boss->y = y;
        // Shots are placed by drawn_y, which can lag an update behind y after a teleport. Setting
        // both keeps a shot made right after this call over the boss.
        boss->drawn_y = y;
    }
    // Gives the shot the boss's own box where it stands now, so call it after enter and just
    // before the step that should hit.
    GameObject* shot_on_boss() { return place_player_shot(boss->x, boss->drawn_y, boss->w, boss->h); }
};

TEST_F(Warper, SpawnsWithItsPartnerFreezesThePlayerAndOpensWithTheEntry) {
    spawn();
    EXPECT_EQ(record->draw_layer, 8);
    EXPECT_EQ(record->update_priority, 2);
    EXPECT_EQ(boss->hp, 1000);
    EXPECT_EQ(boss->home_y, SPAWN_Y - 160);
    EXPECT_EQ(boss->facing, FACING_LEFT);
    EXPECT_EQ(player->state_fn, player_frozen);
    GameObject* partner = find_object_by_kind(g_active_head.next, KIND_WARPER_PARTNER);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(object_body<ActorBody>(partner)->x, SPAWN_X + 128);
    EXPECT_EQ(object_body<ActorBody>(partner)->y, SPAWN_Y - 16);

    // Entry 90, idle 100, a 64-pixel rise, a 100-update hover, then away.
    EXPECT_EQ(run_until(boss_warper_idle), 90);
    EXPECT_EQ(player->state_fn, player_normal);
    EXPECT_EQ(run_until(boss_warper_rise), 100);
    EXPECT_EQ(run_until(boss_warper_hover_phase1), 64);
    // One pixel an update: 384 - 64 leaves y at 320, still below home_y at 224.
    EXPECT_EQ(boss->y, SPAWN_Y - 64);
    EXPECT_EQ(run_until(boss_warper_vanish_phase1), 100);
    EXPECT_EQ(g_boss_hp, 1000);
    EXPECT_EQ(g_boss_center_x, boss->x + 16);
}

TEST_F(Warper, ASecondSpawnMakesNoSecondPartner) {
    spawn();
    spawn_boss_warper(SPAWN_X, SPAWN_Y, KIND_BOSS_WARPER, 0);
    // A partner already active keeps a second one from being made; the boss itself has no such
    // limit.
    EXPECT_EQ(count_active(KIND_WARPER_PARTNER), 1);
    EXPECT_EQ(count_active(KIND_BOSS), 2);
}

TEST_F(Warper, ANearlyFullPoolMakesTheBossAndItsPartnerTogetherOrNotAtAll) {
    const int32_t cell = 12 + 10 * g_map_width;
    g_spawn_layer[cell] = KIND_BOSS_WARPER;
    // Gems take up the free records, so each later free_one opens exactly one and the room left is
    // known.
    while (world.spawn_bare(KIND_SCORE_GEM, 0, 0)) {}
    const auto free_one = [] { release_object(PlayerWorld::all_of(KIND_SCORE_GEM).back()); };
    const auto scan_cell = [&] { g_spawn_table[KIND_BOSS_WARPER](SPAWN_X, SPAWN_Y, KIND_BOSS_WARPER, cell); };
    free_one();
    scan_cell();   // room for the boss only: neither is made, the cell keeps its code
    EXPECT_EQ(count_active(KIND_BOSS), 0);
    EXPECT_EQ(count_active(KIND_WARPER_PARTNER), 0);
    EXPECT_EQ(g_spawn_layer[cell], KIND_BOSS_WARPER);
    // The refused spawn took nothing, so the record freed earlier is still open and this makes
    // two.
    free_one();
    scan_cell();   // the cell in view again, with room for both
    EXPECT_EQ(count_active(KIND_BOSS), 1);
    EXPECT_EQ(count_active(KIND_WARPER_PARTNER), 1);
    EXPECT_EQ(g_spawn_layer[cell], 0);
    // With its partner still there, one free record is enough for another boss.
    free_one();
    // The successful spawn set the cell to 0, so its code is written back before the next try.
    g_spawn_layer[cell] = KIND_BOSS_WARPER;
    scan_cell();
    EXPECT_EQ(count_active(KIND_BOSS), 2);
    EXPECT_EQ(count_active(KIND_WARPER_PARTNER), 1);
    world.step();
}

TEST_F(Warper, HidesForTwentyThenShowsUpNearThePlayerForFifty) {
    spawn();
    enter(boss_warper_vanish_phase1, 0, 300, 200);
    world.step();
    EXPECT_EQ(boss->state_fn, boss_warper_hidden_phase1);
    EXPECT_EQ(g_sound_requests[SOUND_WARP], 1);
    // The state changes first and the move comes an update later: this first hidden update parks
    // the boss at y -100 and leaves x alone.
    world.step();
    EXPECT_EQ(boss->y, -100);
    EXPECT_EQ(boss->drawn_y, -100);
    EXPECT_EQ(boss->x, 300);
    world.queue_random({2, 5});   // after the 19 hidden updates left: x then y
    const int hidden = run_until(boss_warper_teleport_phase1);
    EXPECT_EQ(hidden, 19);
    // Taken after the wait, so the two draws counted are the teleport's own.
    const int32_t cursor = g_random_cursor;
    world.step();
    EXPECT_EQ(draws_since(cursor), 2);
    EXPECT_EQ(boss->state_fn, boss_warper_attack_phase1);
    // The queued 2 settles the x offset and the 5 the y offset. With the player at x 100 the boss
    // appears at -188.
    EXPECT_EQ(boss->x, player->x - 288);
    EXPECT_EQ(boss->y, player->y - 140);
    EXPECT_EQ(boss->drawn_y, -100);   // shows from the next update
    EXPECT_EQ(boss->timer, 50);
    EXPECT_EQ(g_sound_requests[SOUND_WARP], 1);
    world.step();
    EXPECT_EQ(boss->drawn_y, boss->y);
}

TEST_F(Warper, AttacksFollowThePatternFromItsSecondEntry) {
    spawn();
    // The first attack is pattern entry 1 (a bullet); the fourth is entry 4 (a ring).
    const bool ring[] = {false, false, false, true, false, true};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        // Clears the last round's bullet or ring, so the counts below belong to this attack alone.
        release_kind(KIND_ENEMY_BULLET);
        release_kind(KIND_ORB_RING);
        world.step();
        // Resets state, timer and place but not attack_index, which carries the pattern from one
        // round to the next.
        enter(boss_warper_attack_phase1, 50, 300, 200);
        // A timer of 50 stays silent for 49 updates; the 50th fires and hides the boss in the same
        // update.
        for (int i = 0; i < 49; ++i) world.step();
        EXPECT_EQ(trailing_bullets() + count_active(KIND_ORB_RING), 0);
        world.step();
        EXPECT_EQ(boss->state_fn, boss_warper_hidden_phase1);
        EXPECT_EQ(boss->timer, 20);
        EXPECT_EQ(count_active(KIND_ORB_RING), ring[n] ? 1 : 0);
        EXPECT_EQ(trailing_bullets(), ring[n] ? 0 : 1);
        EXPECT_EQ(g_sound_requests[SOUND_IMPACT], 1);
        EXPECT_EQ(boss->attack_index, n + 1);
    }
}

TEST_F(Warper, ThePatternWrapsToItsFirstEntryAfterTheLast) {
    spawn();
    enter(boss_warper_attack_phase1, 1, 300, 200);
    // The index steps on before its entry is used. From 14, the last of 15, it goes to 0, and
    // entry 0 is a bullet.
    boss->attack_index = 14;
    world.step();
    EXPECT_EQ(boss->attack_index, 0);
    EXPECT_EQ(trailing_bullets(), 1);
}

TEST_F(Warper, AHitWhileVisibleCancelsTheAttackAndRecoilsAwayInRed) {
    spawn();
    enter(boss_warper_attack_phase1, 50, 300, 200);
    // The next entry would be 4, a ring, so a skipped entry shows at the end of the test.
    boss->attack_index = 3;
    for (int i = 0; i < 10; ++i) world.step();
    GameObject* shot = shot_on_boss();
    const int32_t score = g_score;
    world.step();
    release_object(shot);
    EXPECT_EQ(boss->state_fn, boss_warper_recoil_phase1);
    EXPECT_EQ(boss->hp, 980);
    EXPECT_EQ(g_score - score, 100);
    EXPECT_EQ(g_sound_requests[SOUND_WARPER_HIT], 1);
    // The recoil starts in the update after the hit and lasts 8 updates of 8 pixels: 300 + 8 * 8 =
    // 364.
    for (int i = 0; i < 8; ++i) {
        world.step();
        EXPECT_EQ(boss->flash, 1);
    }
    EXPECT_EQ(boss->x, 300 + 64);   // away from the player on its left
    EXPECT_EQ(boss->state_fn, boss_warper_hidden_phase1);
    EXPECT_EQ(boss->timer, 20);
    // The index moves only when an attack fires, so the cancelled one leaves it at 3.
    EXPECT_EQ(boss->attack_index, 3);
    EXPECT_EQ(trailing_bullets() + count_active(KIND_ORB_RING), 0);
    // The next attack uses the entry the cancelled one would have.
    run_until(boss_warper_attack_phase1);
    run_until(boss_warper_hidden_phase1);
    EXPECT_EQ(boss->attack_index, 4);
    EXPECT_EQ(count_active(KIND_ORB_RING), 1);
}

TEST_F(Warper, SeveralShotsInOneUpdateAreOneHit) {
    spawn();
    enter(boss_warper_attack_phase1, 50, 300, 200);
    GameObject* a = shot_on_boss();
    GameObject* b = shot_on_boss();
    const int32_t score = g_score;
    world.step();
    release_object(a);
    release_object(b);
    // Damage is 20 for the update however many shots overlap, but the score counts each shot: 2 *
    // 100.
    EXPECT_EQ(boss->hp, 980);
    EXPECT_EQ(g_score - score, 200);
}

// A hit takes 20 and first sends the boss into its present phase's reaction; the threshold is
// acted on at the next damage step. 720 - 20 = 700 stays in phase 1, while 700 - 20 = 680 leads to
// phase 2. Likewise 400 stays in phase 2 and 380 leads to phase 3.
TEST_F(Warper, PhasesChangeAtTheDamageStepAfterTheHpFallsBelowTheThreshold) {
    struct Case {
        const char* what;
        WarperFn state;
        int32_t hp;
        WarperFn after_hit, after_next_step;
    } const cases[] = {
        {"phase 1 at 700", boss_warper_attack_phase1, 700, boss_warper_recoil_phase1, boss_warper_hover_phase2},
        {"phase 1 at 720", boss_warper_attack_phase1, 720, boss_warper_recoil_phase1, boss_warper_attack_phase1},
        {"phase 2 at 420", boss_warper_sweep_right, 420, boss_warper_hit_hover_phase2, boss_warper_sweep_right},
        {"phase 2 at 400", boss_warper_sweep_right, 400, boss_warper_hit_hover_phase2, boss_warper_hover_phase3},
    };
    spawn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(c.state, 50, 300, 100);
        boss->hp = c.hp;
        world.step();   // no shot: the threshold is not crossed yet
        EXPECT_EQ(boss->state_fn, c.state);
        GameObject* shot = shot_on_boss();
        world.step();
        release_object(shot);
        EXPECT_EQ(boss->hp, c.hp - 20);
        EXPECT_EQ(boss->state_fn, c.after_hit);
        // Back in the state by hand: its next damage step decides.
        enter(c.state, 50, 300, 100);
        world.step();
        EXPECT_EQ(boss->state_fn, c.after_next_step);
        if (c.after_next_step != c.state) {
            // The phase change replaces the 50 set above, so the new hover gets its full time.
            EXPECT_EQ(boss->timer, 100);
        }
    }
}

TEST_F(Warper, ThePhaseTwoSweepTurnsOffScreenAndDropsBulletsOnARunningTimer) {
    spawn();
    player->x = 300;
    // The boss moves 10 pixels an update. A timer of 3 fires in the third update and then every
    // fifth, at indices 2 and 7; the turn at 800 does not restart that count.
    enter(boss_warper_sweep_right, 3, 770, 60);
    std::vector<int32_t> xs;
    std::vector<int> fired;
    int bullets = 0;
    for (int i = 0; i < 10; ++i) {
        world.step();
        xs.push_back(boss->x);
        // A rise in the number of live bullets marks a shot; a bullet that goes away only lowers
        // it.
        const int now = count_active(KIND_ENEMY_BULLET);
        fired.push_back(now > bullets);
        bullets = now;
        if (i == 2) {
            EXPECT_EQ(g_spawn_param, 90);
        }
    }
    // 780, 790 (not past 790), 800 turns; then back left.
    EXPECT_EQ(xs, (std::vector<int32_t>{780, 790, 800, 790, 780, 770, 760, 750, 740, 730}));
    EXPECT_EQ(fired, (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(boss->facing, FACING_LEFT);
    EXPECT_EQ(boss->state_fn, boss_warper_sweep_left);

    // Two updates reach -172 and -182, still within the left limit; the third goes past it and
    // turns.
    enter(boss_warper_sweep_left, 100, -162, 60);
    world.step();
    world.step();
    EXPECT_EQ(boss->x, -182);
    EXPECT_EQ(boss->state_fn, boss_warper_sweep_left);
    world.step();
    EXPECT_EQ(boss->state_fn, boss_warper_sweep_right);
    // Only the state changes in the turning update; the facing follows in the first update of the
    // new sweep.
    EXPECT_EQ(boss->facing, FACING_LEFT);
    world.step();
    EXPECT_EQ(boss->facing, FACING_RIGHT);
}

TEST_F(Warper, PhaseTwoGoesHomeThenAimsAtThePlayerAndPicksASide) {
    spawn();
    player->x = 100;
    // Timer 1 ends the hover in the next update. y is 3 below home_y, which the return covers in 3
    // updates.
    enter(boss_warper_hover_phase2, 1, 500, SPAWN_Y - 157);
    world.step();
    EXPECT_EQ(boss->state_fn, boss_warper_return_home_phase2);
    for (int i = 0; i < 3; ++i) {
        world.step();
        // This return follows a phase change and is not red, unlike boss_warper_return_home after
        // a hit.
        EXPECT_EQ(boss->flash, 0);
        EXPECT_EQ(boss->x, 500);
    }
    EXPECT_EQ(boss->y, boss->home_y);
    EXPECT_EQ(boss->state_fn, boss_warper_aim_sweep);
    // 16 pixels an update toward the player's x at the sweep height.
    world.queue_random({1});
    world.step();
    EXPECT_EQ(boss->x, 484);
    EXPECT_EQ(boss->y, boss->home_y);
    // From 500 to the player's 100 is 400 pixels, at most 25 steps of 16, so 40 leaves room. The
    // queued 1 gives the left sweep.
    const int n = run_until(boss_warper_sweep_left, 40);
    EXPECT_GT(n, 0);
    // Arrival is within one step rather than exact, since steps of 16 cannot land on every x.
    EXPECT_LE(std::abs(boss->x - player->x), 16);
    EXPECT_EQ(boss->timer, 100);
}

TEST_F(Warper, AHitInPhaseTwoGivesARedHoverAndARedReturnHome) {
    spawn();
    enter(boss_warper_sweep_left, 50, 300, boss->home_y + 20);
    GameObject* shot = shot_on_boss();
    world.step();
    release_object(shot);
    EXPECT_EQ(boss->state_fn, boss_warper_hit_hover_phase2);
    EXPECT_EQ(boss->timer, 20);
    for (int i = 0; i < 20; ++i) {
        world.step();
        EXPECT_EQ(boss->flash, 1);
    }
    EXPECT_EQ(boss->state_fn, boss_warper_return_home);
    // The bound turns a boss that never gets home into a failed check below instead of an endless
    // loop.
    for (int i = 0; i < 200 && boss->state_fn == boss_warper_return_home; ++i) {
        world.step();
        EXPECT_EQ(boss->flash, 1);
    }
    EXPECT_EQ(boss->state_fn, boss_warper_aim_sweep);
}

TEST_F(Warper, PhaseThreeSummonsTenWavesEachAfterTheLastIsGone) {
    spawn();
    enter(boss_warper_offstage, 1, 300, 100);
    world.step();
    EXPECT_EQ(boss->state_fn, boss_warper_summon);
    EXPECT_EQ(boss->facing, 4);
    EXPECT_EQ(boss->x, player->x);
    // The queued 0 fixes which wave comes: 18 pillars, the first at x -256.
    world.queue_random({0});
    world.step();
    EXPECT_EQ(boss->state_fn, boss_warper_summon_wait);
    EXPECT_EQ(boss->summons_left, 9);
    EXPECT_EQ(count_active(KIND_FLASH_RING), 1);
    std::vector<GameObject*> pillars = PlayerWorld::all_of(KIND_RISING_PILLAR);
    ASSERT_EQ(pillars.size(), 18u);
    EXPECT_EQ(object_body<RisingPillarBody>(pillars[0])->x, -256);
    EXPECT_EQ(object_body<RisingPillarBody>(pillars[0])->look, 1);
    // The summoner follows the player while it waits.
    player->x = 200;
    world.step();
    EXPECT_EQ(boss->x, 200);
    // The first wave was made before the loop, so counting starts at 1.
    int waves = 1;
    WarperFn before = boss->state_fn;
    for (int n = 0; n < 2000 && boss->state_fn != boss_warper_summon_end; ++n) {
        world.step();
        if (boss->state_fn == boss_warper_summon) {
            EXPECT_EQ(count_active(KIND_RISING_PILLAR), 0);
        }
        // A wave is made in the step from summon to summon_wait, so that change is counted; the
        // state alone would count one long wait many times.
        if (before == boss_warper_summon && boss->state_fn == boss_warper_summon_wait) ++waves;
        before = boss->state_fn;
    }
    EXPECT_EQ(waves, 10);
    EXPECT_EQ(boss->summons_left, 0);
    EXPECT_EQ(boss->timer, 100);
    EXPECT_EQ(count_active(KIND_RISING_PILLAR), 0);
    // A bobbing pause, then the phase-1 loop from the pattern's second entry.
    boss->attack_index = 6;
    EXPECT_EQ(run_until(boss_warper_vanish_phase3), 100);
    // The 6 written above must be gone: from 0 the next attack is entry 1, a bullet.
    EXPECT_EQ(boss->attack_index, 0);
    run_until(boss_warper_attack_phase3);
    run_until(boss_warper_hidden_phase3);
    EXPECT_EQ(boss->attack_index, 1);
    EXPECT_EQ(trailing_bullets(), 1);
}

TEST_F(Warper, ADeathClearsTheAttacksShakesFor180UpdatesAndExplodes) {
    spawn();
    enter(boss_warper_attack_phase3, 50, 300, 100);
    // One hit's worth of health, so the shot below is fatal.
    boss->hp = 20;
    spawn_rising_pillar_wave(-256, 64, 1);
    spawn_orb_ring(0, 0, KIND_ORB_RING, 0);
    GameObject* shot = shot_on_boss();
    world.step();
    release_object(shot);
    EXPECT_EQ(boss->hp, 0);
    EXPECT_EQ(boss->state_fn, boss_warper_dying);
    EXPECT_EQ(boss->timer, 180);
    EXPECT_EQ(player->state_fn, player_after_boss);
    EXPECT_EQ(g_sound_requests[SOUND_BOSS_DEATH], 1);
    EXPECT_EQ(g_boss_hp, 0);
    EXPECT_GE(count_active(KIND_EXPLOSION), 1);
    EXPECT_EQ(count_active(KIND_FLASH_RING), 1);
    world.step();
    EXPECT_EQ(count_active(KIND_RISING_PILLAR) + count_active(KIND_ORB_RING), 0);
    EXPECT_EQ(boss->drawn_y, boss->y - 2);   // timer 179: the shake's up half
    world.step();
    EXPECT_EQ(boss->drawn_y, boss->y);
    // 180 less the 2 updates above and these 177 leaves 1: the boss must still be there, and the
    // next update ends it.
    for (int i = 0; i < 177; ++i) world.step();
    ASSERT_EQ(count_active(KIND_BOSS), 1);
    // Drops the explosions made so far, so the one counted below is the final one.
    release_kind(KIND_EXPLOSION);
    world.step();
    EXPECT_EQ(count_active(KIND_BOSS), 0);
    EXPECT_EQ(count_active(KIND_EXPLOSION), 1);
    EXPECT_EQ(count_active(KIND_WARPER_PARTNER), 1);
}

TEST_F(Warper, WithoutAPlayerTheTeleportAndAimWaitAndTheSummonsFollowTheMiddle) {
    spawn();
    release_kind(KIND_PLAYER);
    world.step();
    ASSERT_EQ(find_player(), nullptr);
    // Marks the cursor to show that waiting draws nothing; otherwise the length of the wait would
    // shift later random choices.
    const int32_t cursor = g_random_cursor;
    enter(boss_warper_teleport_phase1, 0, 300, -100);
    world.steps(3);
    EXPECT_EQ(boss->state_fn, boss_warper_teleport_phase1);
    EXPECT_EQ(draws_since(cursor), 0);
    enter(boss_warper_aim_sweep, 0, 300, 100);
    world.steps(3);
    EXPECT_EQ(boss->x, 300);
    EXPECT_EQ(boss->state_fn, boss_warper_aim_sweep);
    // Starting at x 0 makes the move to the middle, 320, visible.
    enter(boss_warper_summon_wait, 0, 0, 100);
    world.step();
    EXPECT_EQ(boss->x, 320);
    enter(boss_warper_attack_phase1, 50, 300, 100);
    // Called directly, since no hit is needed to see the direction: without a player the recoil
    // goes right.
    boss_warper_start_recoil(boss, boss_warper_recoil_phase1);
    EXPECT_EQ(boss->recoil_dx, 8);
}

TEST_F(Warper, DrawsItsFigureRedWhenStruckAndTheWavesToComeWhileSummoning) {
    TestDevice device;
    // Points into a local object, so it must be set back to nullptr before device goes out of
    // scope.
    g_device = device.get();
    spawn();
    headless_render_log_draws(true);
    struct Case {
        WarperFn state;
        int32_t flash;
        uint32_t colour;
        size_t quads;   // figure, marker, and the two digit places while summoning
    } const cases[] = {
        {boss_warper_attack_phase1, 0, 0xFFFFFFFFu, 2},
        {boss_warper_recoil_phase1, 1, 0xFFFF0000u, 2},
        {boss_warper_summon_wait, 0, 0xFFFFFFFFu, 3},
    };
    for (const Case& c : cases) {
        enter(c.state, 50, 300, 100);
        boss->summons_left = 7;
        // enter leaves flash alone, so it is set here for each case.
        boss->flash = c.flash;
        // Empties the log, so the quads read below come from this one draw.
        headless_render_clear_draws();
        boss_warper_draw(record);
        const std::vector<HeadlessDraw> draws = headless_render_draws();
        ASSERT_GE(draws.size(), 2u);
        EXPECT_EQ(draws[0].screen[0].x, 300.0f);
        EXPECT_EQ(draws[0].screen[0].y, 100.0f);
        // Corner 2 lies opposite corner 0: 300 + 32 and 100 + 64 make the figure 32 wide and 64
        // high.
        EXPECT_EQ(draws[0].screen[2].x, 332.0f);
        EXPECT_EQ(draws[0].screen[2].y, 164.0f);
        // Alpha is the top byte, then red, green and blue: white leaves the figure's own colours,
        // 0xFFFF0000 keeps only their red.
        EXPECT_EQ(draws[0].screen[0].diffuse, c.colour);
        EXPECT_EQ(draws.size(), c.quads);
    }
    headless_render_log_draws(false);
    g_device = nullptr;
}

}   // namespace
