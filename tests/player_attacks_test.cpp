// The normal attacks: the orbiting line of character 0, the two shots of
// character 1, one attack at a time, hits per box, and block breaking.
#include <gtest/gtest.h>

#include "platform/sound.h"
#include "tests/support/player_fixture.h"
#include "world/attacks.h"
#include "world/combat.h"
#include "world/companion.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/scene.h"

namespace {

// Presses attack in a small world and then reads the shot records, sounds, tiles and score that
// result. Both attacks use OrbitBody: a centre, an angle and a radius, from which the box position
// follows. Character 0 turns the angle at fixed radii around the moving player, while character 1
// keeps the angle and lets the radius grow. A new attack has to wait until the records of the last
// one are gone, so the tests count updates from the press.
constexpr int32_t FLOOR_ROW = 10;

// Collects the live shot records in the order all_of gives them. The tests rely on that order:
// index 0 is the innermost piece of the line, or the player's own shot before the companion's.
// Call it again after an update that may end shots.
std::vector<OrbitBody*> shots() {
    std::vector<OrbitBody*> out;
    for (GameObject* r : PlayerWorld::all_of(KIND_PLAYER_SHOT)) out.push_back(object_body<OrbitBody>(r));
    return out;
}

TEST(OrbitAttack, FivePiecesTurnOnceAroundAndEndTogether) {
    struct Case {
        uint32_t facing_byte;
        int32_t facing, first_angle, step;
    } const cases[] = {{INPUT_RIGHT, FACING_RIGHT, 0, 15}, {INPUT_LEFT, FACING_LEFT, 180, -15}};
    // With y growing downward, both directions start by swinging down: 0 goes to 15 on the right,
    // 180 goes to 165 on the left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        PlayerWorld world;
        world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
        ActorBody* player = world.spawn_player(300, standing_y(FLOOR_ROW));
        world.step(c.facing_byte);
        world.step();
        ASSERT_EQ(player->facing, c.facing);
        world.step(INPUT_ATTACK);
        std::vector<OrbitBody*> pieces = shots();
        ASSERT_EQ(pieces.size(), 5u);
        EXPECT_EQ(g_sound_requests[SOUND_ATTACK], 1);
        EXPECT_EQ(g_sound_params[SOUND_ATTACK], SOUND_MODE_CONTINUE);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            // The first step is made in the update of the press.
            EXPECT_EQ(pieces[i]->radius, 32 * (i + 1));
            EXPECT_EQ(pieces[i]->w, 32);
            int32_t x, y;
            // The piece is placed with the first angle and its angle moves on afterwards, so after
            // one update the position still belongs to 0 while the stored angle is already 15.
            polar_offset(&x, &y, player->x, player->y + 15, c.first_angle, 32 * (i + 1));
            EXPECT_EQ(pieces[i]->x, x);
            EXPECT_EQ(pieces[i]->y, y);
            EXPECT_EQ(pieces[i]->angle, (c.first_angle + c.step + 360) % 360);
        }
        // Turning 15 degrees an update, downward first on the facing side.
        world.step();
        EXPECT_GT(pieces[4]->y, player->y + 15);
        // Another press while the line lives: nothing, not even the sound.
        world.step(INPUT_ATTACK);
        EXPECT_EQ(shots().size(), 5u);
        EXPECT_EQ(g_sound_requests[SOUND_ATTACK], 0);
        // The press was update 1 and two more have run, so these 22 end at update 25 with the line
        // still whole.
        world.steps(22);
        EXPECT_EQ(shots().size(), 5u);
        world.step();   // the 26th update ends them all
        EXPECT_TRUE(shots().empty());
        world.step(INPUT_ATTACK);
        EXPECT_EQ(shots().size(), 5u);
    }
}

TEST(OrbitAttack, PiecesFollowThePlayer) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(200, standing_y(FLOOR_ROW));
    world.step(INPUT_ATTACK);
    world.steps(3, INPUT_RIGHT);
    ASSERT_GT(player->x, 200);   // the player has moved away from where the line began
    const std::vector<OrbitBody*> pieces = shots();
    ASSERT_EQ(pieces.size(), 5u);
    // The centre equals the x the player has now, not the one at the press.
    for (OrbitBody* piece : pieces) EXPECT_EQ(piece->centre_x, player->x);
}

TEST(OrbitAttack, AnEnemyUnderThreePiecesLosesThreeHp) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(100, standing_y(FLOOR_ROW));
    world.step(INPUT_ATTACK);
    // Pieces 1..3 (radii 64..128) lie on one line right of the player.
    const std::vector<OrbitBody*> pieces = shots();
    // The box is 64 + 32 = 96 px wide, from the first pixel of piece 1 to the last of piece 3.
    // Pieces 0 and 4 only touch its sides from outside, so exactly three pieces count.
    const int32_t left = pieces[1]->x, right = pieces[3]->x + 31;
    int32_t hp = 10;
    g_score = 0;
    // The result is 1 although three pieces hit, so it is not the number of hits. The HP shows
    // that number, 10 down to 7, and the score rises by 300 for it.
    EXPECT_EQ(hit_by_player_shots(left, player->y + 15, right - left + 1, 40, &hp), 1);
    EXPECT_EQ(hp, 7);
    EXPECT_EQ(g_score, 300);
}

TEST(ShotAttack, TwoShotsTakeOneDirection) {
    struct Case {
        const char* what;
        uint32_t byte;
        int32_t angle;
    } const cases[] = {
        {"facing right", 0, 0},
        {"up", INPUT_UP, 270},
        {"down", INPUT_DOWN, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        g_character = 1;
        world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
        ActorBody* player = world.spawn_player(300, standing_y(FLOOR_ROW));
        world.steps(3);
        const int32_t x = player->x;
        // The companion updates after the player: the shot starts where it
        // was drawn in the previous update.
        const CompanionBody* companion =
            object_body<CompanionBody>(find_object_by_kind(g_active_head.next, KIND_COMPANION));
        // Copied before the step, because the companion goes on bobbing in the very update that
        // fires, and drawn_y would then no longer be the start of the shot.
        const int32_t companion_x = companion->x, companion_drawn_y = companion->drawn_y;
        world.step(c.byte | INPUT_ATTACK);
        EXPECT_EQ(player->x, x);   // Up and Down stop the walk
        const std::vector<OrbitBody*> both = shots();
        ASSERT_EQ(both.size(), 2u);
        EXPECT_EQ(g_sound_params[SOUND_ATTACK], SOUND_MODE_RESTART);
        // A shot is 64 px wide and the player 32, so starting 16 px further left centres it on the
        // player.
        EXPECT_EQ(both[0]->centre_x, player->x - 16);
        EXPECT_EQ(both[0]->centre_y, player->y);
        EXPECT_EQ(both[1]->centre_x, companion_x);
        EXPECT_EQ(both[1]->centre_y, companion_drawn_y);
        for (const OrbitBody* shot : both) {
            EXPECT_EQ(shot->angle, c.angle);
            EXPECT_EQ(shot->radius, 32);   // first step in the update that fired
            EXPECT_EQ(shot->w, 64);
        }
    }
}

TEST(ShotAttack, FiresAgainOnlyWhenBothShotsHaveLeftTheScreen) {
    PlayerWorld world;
    g_character = 1;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    world.spawn_player(300, standing_y(FLOOR_ROW));
    world.steps(3);
    world.step(INPUT_ATTACK);
    int updates = 1;
    while (!shots().empty() && updates < 40) {
        // Attack is held in each update. The press in the last one is still refused, since the
        // player reads it before the old shots go, and the list is therefore empty at its end.
        world.step(INPUT_ATTACK);
        ++updates;
        if (!shots().empty()) {
            ASSERT_LE(shots().size(), 2u);
        }
    }
    // From x about 284 the shot passes x 640 in the 12th update.
    EXPECT_EQ(updates, 12);
    world.step(INPUT_ATTACK);
    EXPECT_EQ(shots().size(), 2u);
}

TEST(ShotAttack, WithoutACompanionOnlyThePlayersShot) {
    PlayerWorld world;
    g_character = 1;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    world.spawn_player(300, standing_y(FLOOR_ROW));
    release_kind(KIND_COMPANION);
    world.step();
    // Makes sure the companion is gone before the press, so that the single shot can only be the
    // player's.
    ASSERT_EQ(find_object_by_kind(g_active_head.next, KIND_COMPANION), nullptr);
    world.step(INPUT_ATTACK);
    EXPECT_EQ(shots().size(), 1u);
}

TEST(ShotAttack, OpensAPathAsWideAsItselfThroughBreakableBlocks) {
    PlayerWorld world;
    g_character = 1;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    world.fill_column(15, 1, FLOOR_ROW - 1, TILE_BREAKABLE);
    ActorBody* player = world.spawn_player(300, standing_y(FLOOR_ROW));
    release_kind(KIND_COMPANION);
    world.step();
    world.step(INPUT_ATTACK);
    // Sound requests last for one update only, so each update is looked at and the result is kept
    // here.
    bool break_sound = false;
    for (int n = 0; n < 10; ++n) {
        world.step();
        if (g_sound_requests[SOUND_BLOCK_BREAK]) {
            break_sound = true;
            EXPECT_EQ(g_sound_params[SOUND_BLOCK_BREAK], SOUND_MODE_CONTINUE);
        }
    }
    EXPECT_TRUE(break_sound);
    // The shot's test points run from y 241 to 305: rows 7, 8 and 9.
    EXPECT_EQ(player->y - 15, 241);
    // With 32 px tiles, 241 >> 5 is 7 and 305 >> 5 is 9; the blocks in rows 1 to 6 stay.
    for (int32_t row = 1; row < FLOOR_ROW; ++row) EXPECT_EQ(tile(15, row), row >= 7 ? 0 : TILE_BREAKABLE) << row;
    EXPECT_FALSE(PlayerWorld::all_of(KIND_BLOCK_DEBRIS).empty());
}

TEST(BlockBreaking, AnOutsidePointEndsTheScanSilently) {
    struct Case {
        const char* what;
        int32_t x;
        bool second_row_broken, sound;
    } const cases[] = {
        // Interior columns end at 18: x 576 has its third points in column 19.
        {"box reaching outside", 576, false, false},
        {"box inside", 544, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        const int32_t col = c.x >> 5;
        set_tile(col, 5, TILE_BREAKABLE);
        set_tile(col, 6, TILE_BREAKABLE);
        sound_clear_requests();
        OrbitBody box{};
        box.x = c.x;
        box.y = 5 * 32;
        box.w = 32;
        box.h = 32;
        // The points are taken along a row before going down. At x 576 the first point breaks row
        // 5, then 576 + 32 = 608 falls in column 19 and ends the scan: row 6 stays and the sound
        // is never requested. At x 544 the last point is in column 18, so both blocks break, with
        // one debris record each but a single sound.
        break_blocks_in_box(&box);
        EXPECT_EQ(tile(col, 5), 0);
        EXPECT_EQ(tile(col, 6), c.second_row_broken ? 0 : TILE_BREAKABLE);
        EXPECT_EQ(g_sound_requests[SOUND_BLOCK_BREAK], c.sound ? 1 : 0);
        EXPECT_EQ(PlayerWorld::all_of(KIND_BLOCK_DEBRIS).size(), c.second_row_broken ? 2u : 1u);
    }
}

}   // namespace
