// Each stage's recorded play, replayed by the game, brings the player to the
// stage's goal before the recording runs out, without the player dying.
#include <gtest/gtest.h>

#include "host/headless.h"
#include "tests/support/fixture.h"
#include "tests/support/game.h"
#include "tools/content_map.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/input.h"
#include "world/player.h"
#include "world/scene.h"

namespace {

struct Replay {
    int character = 0, stage = 1;
    int goal_x = 0, goal_y = 0;   // the goal's box in map pixels, after its fall
    bool reached = false, died = false;
    int32_t cursor_at_goal = 0, length = 0;
};
Replay g_replay;

void watch(uint32_t frame) {
    Replay& r = g_replay;
    if (frame == 0 && g_scene == SCENE_TITLE) {
        g_character = r.character;
        g_stage = r.stage;
        g_play_mode = PLAY_MODE_PLAYBACK;
        start_new_game();
        return;
    }
    if (g_scene != SCENE_PLAY || r.reached) return;
    if (g_player_hp <= 0) r.died = true;
    ActorBody* p = find_player();
    if (!p) return;
    // Stored points take the camera's last move only in the next draw.
    int32_t x = p->x - (g_scroll_h_state == 1 || g_scroll_h_state == 2 ? g_scroll_h_speed : 0) + g_scroll_x;
    int32_t y = p->y - (g_scroll_v_state == 1 || g_scroll_v_state == 2 ? g_scroll_v_speed : 0) + g_scroll_y;
    if (x + 31 >= r.goal_x && r.goal_x + 31 >= x && y + 63 >= r.goal_y && r.goal_y + 63 >= y) {
        r.reached = true;
        r.cursor_at_goal = g_input_cursor;
        r.length = g_input_length;
        headless_set_frame_limit(frame + 1);
    }
}

class ContentPlayback : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(ContentPlayback, RecordingReachesTheGoal) {
    const int slot = GetParam();
    Bytes data, map;
    ASSERT_TRUE(load_file(std::string(ORVEL_GAME_DIR) + "/data.dat", &data));
    ASSERT_TRUE(load_file(std::string(ORVEL_GAME_DIR) + "/map.dat", &map));
    std::vector<Stage> stages;
    std::string why;
    ASSERT_TRUE(parse_map_file(map, &stages, &why)) << why;
    const Stage& s = stages[size_t(slot)];

    Replay r;
    r.character = slot / 10;
    r.stage = slot % 10 + 1;
    int goal = -1;
    for (size_t i = 0; i < s.spawns.size(); i++)
        if (s.spawns[i] == SPAWN_GOAL) goal = int(i);
    ASSERT_GE(goal, 0);
    int col = goal % s.width, row = goal / s.width + 1;
    while (row < s.height && s.tiles[size_t(col + row * s.width)] <= TILE_FIRST_DRAWN) row++;
    r.goal_x = col * 32;
    r.goal_y = (row - 2) * 32;
    g_replay = r;

    headless_reset();   // frames count from 0 again for each stage
    ScratchDir dir;
    write_file("data.dat", data);
    write_file("map.dat", map);
    run_game(uint32_t(2 * s.input.size() + 800), watch);
    EXPECT_FALSE(g_replay.died) << stage_stem(slot);
    EXPECT_TRUE(g_replay.reached) << stage_stem(slot) << ": the player never touched the goal";
    EXPECT_LT(g_replay.cursor_at_goal, g_replay.length - 1) << stage_stem(slot) << ": reached only after the recording ended";
}

INSTANTIATE_TEST_SUITE_P(Stages, ContentPlayback, ::testing::Range(0, MAP_SLOTS),
                         [](const ::testing::TestParamInfo<int>& info) { return stage_stem(info.param); });
