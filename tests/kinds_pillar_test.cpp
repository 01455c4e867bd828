// The tumbling pillar: the rhythm of its tumbles on level ground, walls that
// turn it back, gaps it swings over, shared hit points and the shatter.
#include <gtest/gtest.h>

#include <vector>

#include "kinds/pillar.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/player_fixture.h"
#include "world/attack.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/kinds.h"

namespace {

// Cells are 32 px wide, so the map spans 1920 px. A player spawned at x 1800 is inside it and far
// to the right of pillars placed at columns 2 and 6.
constexpr int32_t MAP_W = 60;
constexpr int32_t SPAWN_ROW = 12;   // pivot at y 160, floor row 13 below it

// A pillar spawned from cell (column, SPAWN_ROW) as the map would, but with
// the pillar and the player moved 2048 px right for the spawn (which only
// accepts it off screen) and back afterwards.
PillarBody* pillar_from_cell(int32_t column, int32_t cell = 0) {
    // Player and pillar are shifted by the same distance, so which of them lies further right is
    // the same during the spawn as after both are moved back.
    ActorBody* player = find_player();
    if (player) player->x += 2048;
    spawn_tumbling_pillar(column * 32 + 2048, SPAWN_ROW * 32, KIND_TUMBLING_PILLAR, cell);
    if (player) player->x -= 2048;
    // A refused spawn leaves no record of this kind, and the helper then returns null.
    GameObject* record = first_of_kind(KIND_TUMBLING_PILLAR);
    if (!record) return nullptr;
    PillarBody* body = object_body<PillarBody>(record);
    // The pivot and the segments hold separate absolute positions, so both must be moved back.
    // Shifting the pivot alone would leave the segments 2048 px away from it.
    body->pivot_x -= 2048;
    for (PillarSegment& s : body->segments) s.x -= 2048;
    return body;
}

// The update number counts from 1 within its run. Pivot and step are read after that update has
// finished, so they show the state the landing led to.
struct Landing {
    int update;
    int32_t pivot_x, pivot_y, step;
};

// Landings are found by their sound request, not by a moved pivot, so one that only turns the
// pillar back is recorded too. The loop ends early once the pillar is gone, because the pointer
// refers to its record's body.
std::vector<Landing> run_landings(PlayerWorld& world, PillarBody* pillar, int updates) {
    std::vector<Landing> out;
    for (int n = 1; n <= updates && first_of_kind(KIND_TUMBLING_PILLAR); ++n) {
        world.step();
        // This relies on a request lasting for one update. If it stayed set, a single landing
        // would be pushed again after each later step.
        if (g_sound_requests[SOUND_PILLAR_LAND]) out.push_back({n, pillar->pivot_x, pillar->pivot_y, pillar->step});
    }
    return out;
}

TEST(TumblingPillar, TumblesTowardThePlayerOnLevelGround) {
    struct Case {
        const char* what;
        int32_t player_x, column;
        int first_landing;
        // The sums follow the angle through the landing update. To the right it lands at 2, turns
        // to -178, steps to -176 and wraps to 184. To the left it goes from 178 to -2, then to -4,
        // which wraps to 356.
        int32_t angle_after, direction;
    };
    // The landing end turns the angle by 180 and the new swinging end takes a
    // step in the same update.
    const Case cases[] = {
        {"player right", 1800, 2, 46, 2 - 180 + 2 + 360, 1},
        {"player left", 0, 25, 66, 178 - 180 - 2 + 360, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world(MAP_W, 16);
        world.fill_row(SPAWN_ROW + 1, 0, MAP_W - 1, SOLID_TILE);
        world.spawn_player(c.player_x, standing_y(SPAWN_ROW + 1));
        PillarBody* pillar = pillar_from_cell(c.column);
        ASSERT_NE(pillar, nullptr);
        const int32_t pivot_x = c.column * 32;
        // The spawn point lies at the pillar's foot cell, with the pivot 224 px higher: 12 * 32 -
        // 224 = 160.
        EXPECT_EQ(pillar->pivot_y, SPAWN_ROW * 32 - 224);
        std::vector<Landing> landings;
        // The run stops exactly at the expected update. One recorded landing that carries this
        // number proves that none came earlier, and the angle is still the one left by the
        // landing.
        for (int n = 1; n <= c.first_landing; ++n) {
            world.step();
            if (g_sound_requests[SOUND_PILLAR_LAND]) landings.push_back({n, pillar->pivot_x, pillar->pivot_y, 0});
        }
        ASSERT_EQ(landings.size(), 1u);
        EXPECT_EQ(landings[0].update, c.first_landing);
        EXPECT_EQ(pillar->angle, c.angle_after);
        // run_landings starts counting at 1 again, so the updates already spent are added to put
        // all three landings on one time line.
        for (const Landing& l : run_landings(world, pillar, 180))
            landings.push_back({l.update + c.first_landing, l.pivot_x, l.pivot_y, 0});
        ASSERT_EQ(landings.size(), 3u);
        const int gap1 = landings[1].update - landings[0].update;
        const int gap2 = landings[2].update - landings[1].update;
        // A half turn at 2 degrees per update takes 90 updates, but the step made in the landing
        // update itself can save one. The test accepts the 89 in either gap.
        EXPECT_TRUE((gap1 == 89 && gap2 == 90) || (gap1 == 90 && gap2 == 89)) << gap1 << " " << gap2;
        for (size_t i = 0; i < landings.size(); ++i) {
            // Each tumble moves the pivot by 255 px, not 256. From column 2 it goes 64, 319, 574,
            // 829, and from column 25 it goes 800, 545, 290, 35. The height must not drift on
            // level ground.
            EXPECT_EQ(landings[i].pivot_x, pivot_x + c.direction * 255 * int32_t(i + 1)) << i;
            EXPECT_EQ(landings[i].pivot_y, SPAWN_ROW * 32 - 224) << i;
        }
    }
}

// Both cases land on the same raised ground before the level position is reached. Only the wall
// decides whether the pivot changes ends or stays and swings back.
TEST(TumblingPillar, AWallMetOnLandingSwingsItBack) {
    struct Case {
        const char* what;
        bool wall;
    };
    const Case cases[] = {{"raised ground with a wall behind", true}, {"raised ground alone", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world(MAP_W, 16);
        world.fill_row(SPAWN_ROW + 1, 0, MAP_W - 1, SOLID_TILE);
        // Ground three cells higher from column 9, a wall from column 13.
        for (int32_t col = 9; col < MAP_W; ++col) world.fill_column(col, 9, 12, SOLID_TILE);
        if (c.wall)
            for (int32_t col = 13; col < MAP_W; ++col) world.fill_column(col, 0, 8, SOLID_TILE);
        world.spawn_player(1800, 0);
        PillarBody* pillar = pillar_from_cell(2);
        ASSERT_NE(pillar, nullptr);
        // 45 updates are one fewer than a landing on level ground needs, so the landing found here
        // must come from the raised cells.
        const std::vector<Landing> landings = run_landings(world, pillar, 45);
        ASSERT_EQ(landings.size(), 1u);
        if (c.wall) {
            EXPECT_EQ(landings[0].pivot_x, 64);
            EXPECT_EQ(landings[0].step, -2);
            // Segment 0 keeps its swinging role because the ends were not exchanged. Without the
            // wall it takes over as the pivot segment.
            EXPECT_EQ(pillar->segments[0].update, pillar_segment_swing);
            // Back up and over toward the other side.
            const int32_t angle = pillar->angle;
            // The angle is taken after the whole run, not at the landing, so this checks a steady
            // swing back: 10 updates at -2 degrees make -20.
            world.steps(10);
            EXPECT_EQ(pillar->angle, angle - 20);
        } else {
            EXPECT_NE(landings[0].pivot_x, 64);
            EXPECT_LT(landings[0].pivot_y, SPAWN_ROW * 32 - 224);
            EXPECT_EQ(landings[0].step, 2);
            EXPECT_EQ(pillar->segments[0].update, pillar_segment_pivot);
        }
    }
}

TEST(TumblingPillar, SwingsOverAGapUntilItsEndMeetsLowerGround) {
    PlayerWorld world(MAP_W, 16);
    // The upper floor ends at x 191. A level landing would put the end near x 319, where the
    // ground is two rows lower, so the swing has to go on past level.
    world.fill_row(SPAWN_ROW + 1, 0, 5, SOLID_TILE);
    world.fill_row(15, 6, MAP_W - 1, SOLID_TILE);
    world.spawn_player(1800, 0);
    PillarBody* pillar = pillar_from_cell(2);
    ASSERT_NE(pillar, nullptr);
    const std::vector<Landing> landings = run_landings(world, pillar, 80);
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_GT(landings[0].update, 46);   // past the level position
    // Larger y is lower. The box reaches 256 px below the pivot, so standing on row 15 means a
    // pivot at 480 - 256 = 224, which is 64 px below the starting 160.
    EXPECT_GT(landings[0].pivot_y, SPAWN_ROW * 32 - 224);
    // The new pivot's box stands on row 15.
    EXPECT_EQ(landings[0].pivot_y + 256, 15 * 32);
}

TEST(TumblingPillar, ShotsCostOneHitPointPerSegmentTheyOverlap) {
    struct Case {
        const char* what;
        int32_t dx, dy;   // from the pivot
        int32_t lost;
    };
    // Standing up: segment 0 above the pivot, segment 1 in its lower block,
    // segment 2 below the pivot.
    const Case cases[] = {
        {"pivot segment alone", 40, 100, 1},
        {"segments 0 and 1", 40, -60, 2},
        {"all three", 40, -8, 3},
        {"none", 400, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world(MAP_W, 16);
        world.fill_row(SPAWN_ROW + 1, 0, MAP_W - 1, SOLID_TILE);
        world.spawn_player(1800, 0);
        PillarBody* pillar = pillar_from_cell(6);
        ASSERT_NE(pillar, nullptr);
        // The shot is placed before the first step, while the pillar is still almost upright, so
        // the offsets from the pivot decide which segments it overlaps.
        place_player_shot(pillar->pivot_x + c.dx, pillar->pivot_y + c.dy, 16, 16);
        world.step();
        EXPECT_EQ(pillar->hp, PILLAR_HP - c.lost);
        // The flag only says that there was a hit, so it is 1 for one segment as well as for
        // three.
        EXPECT_EQ(pillar->hit, c.lost ? 1 : 0);
        // A shot is not used up by hitting. It still overlaps the pillar in the second update and
        // costs the same number of points again.
        world.step();
        EXPECT_EQ(pillar->hp, PILLAR_HP - 2 * c.lost);
    }
}

TEST(TumblingPillar, HitFlagTintsOnlyAfterAnUpdateWithAHit) {
    PlayerWorld world(MAP_W, 16);
    world.fill_row(SPAWN_ROW + 1, 0, MAP_W - 1, SOLID_TILE);
    world.spawn_player(1800, 0);
    PillarBody* pillar = pillar_from_cell(6);
    place_player_shot(pillar->pivot_x + 40, pillar->pivot_y + 100, 16, 16);
    world.step();
    EXPECT_EQ(pillar->hit, 1);
    // Moving the shots far away ends the overlap without removing their records, so the next
    // update runs with live shots but no hit.
    for (GameObject* r : PlayerWorld::all_of(KIND_PLAYER_SHOT)) object_body<OrbitBody>(r)->x = -5000;
    world.step();
    EXPECT_EQ(pillar->hit, 0);
}

TEST(TumblingPillar, ShattersIntoFortyExplosionsAndTwentyOneGems) {
    PlayerWorld world(MAP_W, 16);
    world.fill_row(SPAWN_ROW + 1, 0, MAP_W - 1, SOLID_TILE);
    world.spawn_player(1800, 0);
    // The option is a global, so its old value is kept and put back at the end. It is switched on
    // here for the gem count.
    const int32_t score_items = g_opt_score_items;
    g_opt_score_items = 1;
    set_spawn(6, SPAWN_ROW, KIND_TUMBLING_PILLAR);
    // The index 6 + 12 * 60 = 726 names the same cell that set_spawn just filled, which ties this
    // pillar to the code checked at the end.
    PillarBody* pillar = pillar_from_cell(6, 6 + SPAWN_ROW * MAP_W);
    ASSERT_NE(pillar, nullptr);
    // With one point left, a shot on the pivot segment alone is enough. The pillar is gone within
    // that same update, so its body is not read after the step.
    pillar->hp = 1;
    place_player_shot(pillar->pivot_x + 40, pillar->pivot_y + 100, 16, 16);
    world.step();
    EXPECT_EQ(first_of_kind(KIND_TUMBLING_PILLAR), nullptr);
    EXPECT_EQ(PlayerWorld::all_of(KIND_EXPLOSION).size(), 40u);
    EXPECT_EQ(PlayerWorld::all_of(KIND_SCORE_GEM).size(), 21u);
    EXPECT_EQ(g_sound_requests[SOUND_EXPLOSION], 1);
    EXPECT_EQ(spawn_code(6, SPAWN_ROW), KIND_TUMBLING_PILLAR);
    g_opt_score_items = score_items;
}

TEST(TumblingPillar, SpawnsOnlyWithAPlayerAndEveryBoxOffScreen) {
    struct Case {
        const char* what;
        bool player;
        int32_t x, y;
        bool accepted;
    };
    // Upright, the pillar reaches 256 px above the pivot, 224 px above the cell.
    const Case cases[] = {
        {"no player", false, 2000, 300, false},
        {"far right", true, 2000, 300, true},
        {"top of the pillar in the view's bottom row", true, 320, 480 + 224 + 256, false},
        {"wholly below the view", true, 320, 480 + 224 + 256 + 1, true},
    };
    // The spawn function is called directly, since the shift made by pillar_from_cell would hide
    // the positions under test. At y 960 the top is 960 - 224 - 256 = 480, which still counts as
    // on screen; at 961 it is 481 and the spawn is accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world(MAP_W, 16);
        if (c.player) world.spawn_player(1800, 0);
        spawn_tumbling_pillar(c.x, c.y, KIND_TUMBLING_PILLAR, 0);
        EXPECT_EQ(first_of_kind(KIND_TUMBLING_PILLAR) != nullptr, c.accepted);
    }
}

TEST(TumblingPillar, ACameraMoveShiftsThePivotAndEverySegment) {
    PlayerWorld world(MAP_W, 16);
    world.spawn_player(1800, 0);
    PillarBody* pillar = pillar_from_cell(6);
    ASSERT_NE(pillar, nullptr);
    world.step();
    const int32_t pivot_x = pillar->pivot_x, pivot_y = pillar->pivot_y;
    int32_t x[PILLAR_SEGMENTS], y[PILLAR_SEGMENTS];
    for (int32_t i = 0; i < PILLAR_SEGMENTS; ++i) {
        x[i] = pillar->segments[i].x;
        y[i] = pillar->segments[i].y;
    }
    // From here on only draw_objects runs, so any change in position comes from the camera and not
    // from the swing. A scroll to the right by 8 moves objects 8 px left, and a scroll down by 4
    // moves them 4 px up.
    g_scroll_h_state = SCROLL_RIGHT;
    g_scroll_h_speed = 8;
    g_scroll_v_state = SCROLL_DOWN;
    g_scroll_v_speed = 4;
    draw_objects();
    EXPECT_EQ(pillar->pivot_x, pivot_x - 8);
    EXPECT_EQ(pillar->pivot_y, pivot_y - 4);
    for (int32_t i = 0; i < PILLAR_SEGMENTS; ++i) {
        EXPECT_EQ(pillar->segments[i].x, x[i] - 8) << i;
        EXPECT_EQ(pillar->segments[i].y, y[i] - 4) << i;
    }
    // The requests are globals, so they are cleared instead of being left set after the test.
    clear_scroll_requests();
}

}   // namespace
