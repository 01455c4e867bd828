// The player's movement against small maps: ice, jumps and the air jump,
// head bumps, sinking ground, animation frames and the knock-back.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sound.h"
#include "tests/support/player_fixture.h"
#include "world/combat.h"
#include "world/input.h"
#include "world/map.h"
#include "world/player.h"
#include "world/scene.h"

namespace {

// Standing at y 256: no camera request down (below 288), none up (above 128).
constexpr int32_t FLOOR_ROW = 10;

std::vector<int32_t> repeated(std::initializer_list<std::pair<int32_t, int>> runs) {
    std::vector<int32_t> out;
    for (auto [value, count] : runs) out.insert(out.end(), count, value);
    return out;
}

// The ice table decides recorded plays: each entry is the pixels moved in one
// update, from rest holding right, and from full speed with no direction.
TEST(PlayerIce, AcceleratesAndSlidesByTheRoundedSteps) {
    struct Case {
        const char* what;
        double start_vx;
        uint32_t byte;
        std::vector<int32_t> steps;
    };
    const Case cases[] = {
        {"right from rest", 0.0, INPUT_RIGHT,
         repeated({{0, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 6}, {5, 5}, {6, 5}, {7, 5}, {8, 6}})},
        {"left from rest", 0.0, INPUT_LEFT,
         repeated({{0, 4}, {-1, 5}, {-2, 5}, {-3, 5}, {-4, 6}, {-5, 5}, {-6, 5}, {-7, 5}, {-8, 6}})},
        {"sliding from 8.0", 8.0, 0,
         repeated({{7, 10}, {6, 10}, {5, 10}, {4, 10}, {3, 10}, {2, 10}, {1, 10}, {0, 12}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        world.fill_row(FLOOR_ROW, 0, 20, TILE_ICE);
        const int32_t start_x = c.byte == INPUT_LEFT ? 600 : 32;
        ActorBody* player = world.spawn_player(start_x, standing_y(FLOOR_ROW));
        ASSERT_NE(player, nullptr);
        player->vx = c.start_vx;
        for (size_t n = 0; n < c.steps.size(); ++n) {
            const int32_t before = player->x;
            world.step(c.byte);
            ASSERT_EQ(player->x - before, c.steps[n]) << "update " << n + 1;
            ASSERT_EQ(player->y, standing_y(FLOOR_ROW));
            if (c.byte == 0 && n + 1 >= 81) {
                ASSERT_EQ(player->vx, 0.0) << "update " << n + 1;
            }
        }
    }
}

TEST(PlayerIce, LeftWinsOverRightAndTheFrameAdvancesByThree) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, TILE_ICE);
    ActorBody* player = world.spawn_player(320, standing_y(FLOOR_ROW));
    const int32_t frames[] = {3, 6, 0, 3, 6, 0};
    for (int32_t frame : frames) {
        world.step(INPUT_LEFT | INPUT_RIGHT);
        EXPECT_EQ(player->anim_frame, frame);
        EXPECT_EQ(player->facing, FACING_LEFT);
    }
    EXPECT_LT(player->vx, 0.0);
}

TEST(PlayerGround, WalkingAdvancesTheFrameAndStandingShowsFrameZero) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(64, standing_y(FLOOR_ROW));
    for (int n = 1; n <= 10; ++n) {
        world.step(INPUT_RIGHT);
        EXPECT_EQ(player->anim_frame, n % 8);
        EXPECT_EQ(player->x, 64 + 8 * n);
    }
    world.step(0);
    EXPECT_EQ(player->anim_frame, 0);
    EXPECT_EQ(player->vx, 0.0);
    // Holding Up or Down stops the walk.
    world.step(INPUT_UP);
    EXPECT_EQ(player->vx, 0.0);
    EXPECT_EQ(player->x, 144);
}

// The rise of a jump, three still updates, then the fall.
const int32_t JUMP_DY[] = {-30, -24, -16, -8, -2, -1, 0, 0, 0, 1, 2, 8, 16, 24, 30, 30};

TEST(PlayerJump, GroundJumpLeavesTwoUpdatesAfterTheReadAndFollowsTheCurve) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(300, standing_y(FLOOR_ROW));
    world.steps(2);
    world.step(INPUT_JUMP);   // update N reads the press
    EXPECT_EQ(player->y, standing_y(FLOOR_ROW));
    world.step();   // N + 1: the landing starts the jump
    EXPECT_EQ(player->y, standing_y(FLOOR_ROW));
    EXPECT_EQ(player->fall_index, 0);
    EXPECT_EQ(g_double_jump_ready, 1);
    // Take the floor away, so the fall continues below it.
    world.fill_row(FLOOR_ROW, 0, 20, 0);
    for (int32_t dy : JUMP_DY) {
        const int32_t before = player->y;
        world.step();
        ASSERT_EQ(player->y - before, dy);
    }
}

TEST(PlayerJump, AirJumpRisesFromTheNextUpdateOnceOnly) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(300, standing_y(FLOOR_ROW));
    world.steps(2);
    world.step(INPUT_JUMP);
    world.steps(4);   // the jump has started and risen three steps
    EXPECT_EQ(player->y, standing_y(FLOOR_ROW) - 70);
    world.step(INPUT_JUMP);   // the air jump: fall_index 0 in this update
    EXPECT_EQ(player->fall_index, 0);
    EXPECT_EQ(g_double_jump_ready, 0);
    int32_t before = player->y;
    world.step();
    EXPECT_EQ(player->y - before, -30);
    world.step(INPUT_JUMP);   // no third jump
    EXPECT_NE(player->fall_index, 0);
}

TEST(PlayerJump, SpawnedFallingThePlayerHasOneAirJumpBeforeLanding) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(300, 64);
    world.step(INPUT_JUMP);
    EXPECT_EQ(player->fall_index, 0);
    const int32_t before = player->y;
    world.step();
    EXPECT_EQ(player->y - before, -30);
}

TEST(PlayerJump, JumpPressedOffALedgeWorksOnlyWhenLandingInTheNextUpdate) {
    struct Case {
        const char* what;
        int32_t drop_rows;   // how far below the ledge the lower floor lies
        bool jumps;
    } const cases[] = {
        {"lands in the next update", 1, true},
        {"still falling in the next update", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        // A ledge under columns 0..9; lower ground further right.
        world.fill_row(FLOOR_ROW, 0, 9, SOLID_TILE);
        world.fill_row(FLOOR_ROW + c.drop_rows, 10, 20, SOLID_TILE);
        ActorBody* player = world.spawn_player(256, standing_y(FLOOR_ROW));
        while (player->y == standing_y(FLOOR_ROW)) world.step(INPUT_RIGHT);
        // Off the edge of solid ground: no air jump.
        EXPECT_EQ(g_double_jump_ready, 0);
        EXPECT_EQ(player->y, standing_y(FLOOR_ROW) + 8);
        world.step(INPUT_JUMP);   // still in the air (16 more)
        EXPECT_EQ(player->y, standing_y(FLOOR_ROW) + 24);
        world.step();
        EXPECT_EQ(player->fall_index == 0, c.jumps);
        world.steps(8);
        EXPECT_EQ(player->y < standing_y(FLOOR_ROW + c.drop_rows), c.jumps);
    }
}

TEST(PlayerJump, HeadBumpCancelsTheAirJumpAndFallsFromEightPixels) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    world.fill_row(FLOOR_ROW - 3, 0, 20, SOLID_TILE);   // ceiling one cell above the head
    ActorBody* player = world.spawn_player(300, standing_y(FLOOR_ROW));
    world.steps(2);
    world.step(INPUT_JUMP);
    world.step();
    world.step();   // rises 30 into the ceiling row and is pushed back down
    EXPECT_EQ(player->y, standing_y(FLOOR_ROW));
    EXPECT_EQ(g_sound_requests[SOUND_IMPACT], 1);
    EXPECT_EQ(g_sound_params[SOUND_IMPACT], SOUND_MODE_RESTART);
    EXPECT_EQ(g_double_jump_ready, 0);
    EXPECT_EQ(player->fall_index, 11);
    world.fill_row(FLOOR_ROW, 0, 20, 0);
    const int32_t before = player->y;
    world.step(INPUT_JUMP);   // no air jump after the bump
    EXPECT_EQ(player->y - before, 8);
}

TEST(PlayerSinking, CapsTheSpeedAtFourAndSinksOnePixelAnUpdate) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, TILE_SINKING);
    world.fill_row(FLOOR_ROW + 2, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(64, standing_y(FLOOR_ROW));
    g_double_jump_ready = 0;   // sinking ground keeps the flag; no air jump here
    world.step(INPUT_RIGHT);   // falls 8 into the tile and is caught
    const int32_t y0 = player->y;
    for (int n = 1; n <= 5; ++n) {
        const int32_t x = player->x;
        world.step(INPUT_RIGHT);
        EXPECT_EQ(player->x - x, 4);
        EXPECT_EQ(player->y - y0, n);
    }
    // Jumping out: the air keeps the sinking ground's cap of 4.
    world.step(INPUT_JUMP | INPUT_RIGHT);
    world.step(INPUT_RIGHT);
    EXPECT_EQ(player->fall_index, 0);
    for (int n = 0; n < 6; ++n) world.step(INPUT_RIGHT);
    EXPECT_EQ(player->vmax, 4.0);
    EXPECT_EQ(player->vx, 4.0);
}

TEST(PlayerAir, SpeedCapIsTheOneOfTheGroundLeftLast) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(64, standing_y(FLOOR_ROW));
    world.step(INPUT_JUMP);
    world.step(INPUT_LEFT);   // leaves the ground; air mode from here
    world.step(INPUT_LEFT);
    EXPECT_EQ(player->move_fn, player_move_air);
    // From -8 (ground speed), right steers by 0.5 and turns the facing.
    world.fill_row(FLOOR_ROW, 0, 20, 0);
    const double before = player->vx;
    world.step(INPUT_RIGHT);
    EXPECT_EQ(player->vx, before + 0.5);
    EXPECT_EQ(player->facing, FACING_RIGHT);
    world.step(0);   // no direction: facing follows the sign of vx
    EXPECT_EQ(player->facing, FACING_LEFT);
}

TEST(PlayerAir, FromStandstillTheAirStartsAtTwo) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(300, standing_y(FLOOR_ROW));
    world.step(INPUT_JUMP);
    world.step(0);
    world.step(INPUT_RIGHT);
    EXPECT_EQ(player->vx, 2.0);
    world.step(INPUT_RIGHT);
    EXPECT_EQ(player->vx, 2.5);
}

TEST(PlayerHit, KnockedBackRedWithoutInputUntilLandingThenInvincible) {
    PlayerWorld world;
    g_play_mode = PLAY_MODE_RECORD;   // the keyboard, so the hit's own reader shows
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(300, standing_y(FLOOR_ROW));
    world.steps(2);
    hurt_player_on_contact(player->x, player->y, 32, 64, 10);
    EXPECT_EQ(player->state_fn, player_hit);
    EXPECT_EQ(g_player_hp, 90);
    int updates = 0;
    while (player->state_fn == player_hit && updates < 40) {
        const int32_t x = player->x;
        world.step();
        ++updates;
        EXPECT_EQ(player->x - x, -4);
        if (player->state_fn == player_hit) {
            EXPECT_EQ(player->input, 0u);
        }
    }
    ASSERT_EQ(player->state_fn, player_normal);
    EXPECT_EQ(g_invincible_timer, 25);
    EXPECT_TRUE(PlayerWorld::all_of(250).empty());   // no attack while hit
    // Safe from contact in the landing update and the 24 after it.
    for (int n = 0; n < 24; ++n) {
        world.step();
        hurt_player_on_contact(player->x, player->y, 32, 64, 10);
        ASSERT_EQ(player->state_fn, player_normal) << n;
    }
    EXPECT_EQ(g_invincible_timer, 1);
    world.step();
    EXPECT_EQ(g_invincible_timer, 0);
    hurt_player_on_contact(player->x, player->y, 32, 64, 10);
    EXPECT_EQ(player->state_fn, player_hit);
}

TEST(PlayerFall, BelowTheMapTheHpIsGone) {
    PlayerWorld world;
    ActorBody* player = world.spawn_player(300, 400);
    while (player->y <= 544) world.step();
    EXPECT_EQ(g_player_hp, 0);
}

}   // namespace
