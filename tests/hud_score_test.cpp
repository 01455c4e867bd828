// The score and its cap, the new-game reset, and the gauges' slide in and out.
#include <gtest/gtest.h>

#include "frontend/play.h"
#include "frontend/ranking.h"
#include "world/hud.h"
#include "world/player.h"

namespace {

// The cap of 99999999 holds for both values: 99999950 + 100 stops there and lifts a high score of
// 0 with it. In the last case 10 + 2147483647 does not fit in an int32_t, so the cap must be
// applied without forming that sum in 32 bits.
TEST(HudScore, AddScoreCapsAndRaisesTheHighScore) {
    struct Case {
        int32_t score, hi, points;
        int32_t score_after, hi_after;
    } const cases[] = {
        {99999950, 0, 100, 99999999, 99999999},
        {99999999, 99999999, 100, 99999999, 99999999},
        {500, 1000, 100, 600, 1000},
        {950, 1000, 100, 1050, 1050},
        {1000, 1000, 0, 1000, 1000},
        {10, 0, 2147483647, 99999999, 99999999},
    };
    for (const Case& c : cases) {
        g_score = c.score;
        g_hi_score = c.hi;
        add_score(c.points);
        EXPECT_EQ(g_score, c.score_after) << c.score << " + " << c.points;
        EXPECT_EQ(g_hi_score, c.hi_after) << c.score << " + " << c.points;
    }
}

// The high score drops from 80000 to the first entry's 54321: the running value is replaced, not
// kept as a maximum.
TEST(HudScore, NewGameTakesTheHighScoreFromTheBestEntry) {
    g_ranking[0].entry.score = 54321;
    g_ranking[1].entry.score = 40000;
    g_score = 80000;
    g_hi_score = 80000;
    g_player_hp = 3;
    g_player_hp_max = 50;
    g_special_stock = 0;
    reset_new_game();
    EXPECT_EQ(g_score, 0);
    EXPECT_EQ(g_hi_score, 54321);
    EXPECT_EQ(g_player_hp, 100);
    EXPECT_EQ(g_player_hp_max, 100);
    EXPECT_EQ(g_special_stock, 5);
}

// Calls go through the pointers on each pass because the HUD code swaps the hooks itself, as when
// the slide-in ends in hud_player_tick.
void run_hooks(int updates) {
    for (int i = 0; i < updates; ++i) {
        g_hud_hook_player();
        g_hud_hook_boss();
    }
}

// The gauge moves 2 pixels an update: -56 + 35 * 2 = 14, and the 36th update reaches 16. The tick
// wraps at 16, so 56 updates leave it at 8.
TEST(HudGauges, PlayerGaugeSlidesInOverThirtySixUpdatesAndTheFiguresKeepWalking) {
    g_hud_tick = 0;
    reset_hud(0);
    EXPECT_EQ(g_hud_player_x, 94);
    EXPECT_EQ(g_hud_player_y, -56);
    run_hooks(35);
    EXPECT_EQ(g_hud_player_y, 14);
    run_hooks(1);
    EXPECT_EQ(g_hud_player_y, 16);
    run_hooks(20);
    EXPECT_EQ(g_hud_player_y, 16);
    EXPECT_EQ(g_hud_hook_player, hud_player_tick);
    EXPECT_EQ(g_hud_tick, 56 % 16);
    // A new stage does not restart the figures' cycle.
    reset_hud(0);
    EXPECT_EQ(g_hud_tick, 56 % 16);
}

TEST(HudGauges, WithoutABossTheBossGaugeNeverComesIntoView) {
    // A stale value, so that the reset is seen to clear it.
    g_boss_center_x = 77;
    reset_hud(0);
    EXPECT_EQ(g_boss_hp, 0);
    EXPECT_EQ(g_boss_hp_max, 0);
    EXPECT_EQ(g_boss_center_x, 0);
    EXPECT_EQ(g_hud_boss_x, 460);
    run_hooks(200);
    EXPECT_EQ(g_hud_boss_y, -56);
}

// Leaving also takes 2 pixels an update: 16 to 14, then 31 more updates to -48, where the gauge
// rests instead of going back to -56.
TEST(HudGauges, BossGaugeSlidesInStaysWhileTheBossLivesAndLeavesAfter) {
    reset_hud(800);
    EXPECT_EQ(g_boss_hp, 800);
    EXPECT_EQ(g_boss_hp_max, 800);
    run_hooks(36);
    EXPECT_EQ(g_hud_boss_y, 16);
    run_hooks(100);
    EXPECT_EQ(g_hud_boss_y, 16);
    g_boss_hp = 0;
    run_hooks(1);
    EXPECT_EQ(g_hud_boss_y, 14);
    run_hooks(31);
    EXPECT_EQ(g_hud_boss_y, -48);
    run_hooks(10);
    EXPECT_EQ(g_hud_boss_y, -48);
}

}   // namespace
