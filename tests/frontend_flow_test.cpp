// Stage flow: the fade into a stage, the wipes, game over and continue, stage
// clear and the outro, and the end of a game.
#include "tests/support/screens.h"

#include "tests/support/map_fixture.h"
#include "world/kinds.h"
#include "world/player.h"

namespace {

// The tests put a scene into play by hand, run frames until it changes, and check how long that
// took and what state was left for the next scene. Objects spawned with this initialiser have no
// update or draw function, so they only stand in the list to be counted before and after a change.
// Score, stage, health and the wipe strips are globals shared by the scenes, so tests preset them
// to values that differ from the expected ones.
int idle_init(GameObject* o, int32_t, int32_t) {
    o->update = nullptr;
    o->draw = nullptr;
    return 1;
}

int live_objects() {
    int n = 0;
    // The walk ends at the tail sentinel, which is not counted; the null check covers a list whose
    // head links to nothing.
    for (GameObject* o = g_active_head.next; o && o != &g_active_tail; o = o->next) ++n;
    return n;
}

class FlowTest : public ScreenTest {
protected:
    void write_map() {
        MapRecordSpec r;
        r.width = 20;
        r.height = 15;
        write_file("map.dat", encode_map_file({{0, r}}));
    }
    // Runs frames until the scene changes; returns how many it took.
    int frames_until_scene_changes(int limit = 2000) {
        int32_t scene = g_scene;
        for (int n = 1; n <= limit; ++n) {
            frame();
            if (g_scene != scene) return n;
        }
        return -1;
    }
};

TEST_F(FlowTest, FadeIntoAStageTakes52FramesThenTheIntroWipeOpens) {
    write_map();
    start_new_game();
    EXPECT_EQ(g_fade_alpha, 0);
    EXPECT_EQ(frames_until_scene_changes(), 52);
    EXPECT_EQ(g_fade_alpha, 255);
    ASSERT_EQ(g_scene, SCENE_STAGE_INTRO);
    EXPECT_EQ(g_wipe_strips[0].left, -100);
    EXPECT_EQ(g_wipe_strips[9].left, -233);
    // 125 moving frames; the 126th update ends the wipe.
    EXPECT_EQ(frames_until_scene_changes(), 126);
    EXPECT_EQ(g_scene, SCENE_PLAY);
    // Strip 9 goes from -233 to 642, that is 875 pixels in 125 moving frames or 7 a frame, and
    // ends beyond the 640-pixel view.
    EXPECT_EQ(g_wipe_strips[9].left, 642);
    for (const RECT& s : g_wipe_strips) {
        EXPECT_EQ(s.top, 0);
        EXPECT_EQ(s.bottom, 480);
    }
}

// No map file is written here. The fade still runs its full 52 frames before the scene falls back
// to the title.
TEST_F(FlowTest, FadeWithoutAMapReturnsToTheTitleAtStageOne) {
    g_stage = 6;
    start_new_game();
    EXPECT_EQ(frames_until_scene_changes(), 52);
    EXPECT_EQ(g_scene, SCENE_TITLE);
    EXPECT_EQ(g_stage, 1);
}

TEST_F(FlowTest, GameOverClosesTheWipeThenFadesIntoTheContinueScreen) {
    spawn_object(0, 0, KIND_PLAYER, 0, idle_init);
    set_scene(SCENE_PLAY);
    game_over_begin();
    EXPECT_EQ(g_scene, SCENE_GAME_OVER);
    EXPECT_TRUE(requested(SOUND_GAME_OVER));
    EXPECT_EQ(g_sound_params[SOUND_GAME_OVER], SOUND_MODE_RESTART);
    // The closing wipe covers the same 875 pixels, from -875 to 0. A strip is as wide as the view,
    // so at left 0 it covers it fully.
    EXPECT_EQ(g_wipe_strips[9].left, -875);
    EXPECT_EQ(g_wipe_strips[9].right, -235);
    EXPECT_EQ(frames_until_scene_changes(), 126);
    EXPECT_EQ(g_wipe_strips[9].left, 0);
    EXPECT_EQ(g_scene, SCENE_FADE_TO_CONTINUE);
    EXPECT_EQ(g_fade_alpha, 255);
    EXPECT_EQ(live_objects(), 0);
    EXPECT_EQ(frames_until_scene_changes(), 52);
    EXPECT_EQ(g_scene, SCENE_CONTINUE);
    EXPECT_EQ(g_fade_alpha, 0);
}

TEST_F(FlowTest, GameOverInPlaybackGoesToTheTitleKeepingTheStage) {
    g_play_mode = PLAY_MODE_PLAYBACK;
    g_stage = 4;
    game_over_begin();
    EXPECT_EQ(frames_until_scene_changes(), 126);
    EXPECT_EQ(g_scene, SCENE_TITLE);
    EXPECT_EQ(g_stage, 4);
}

TEST_F(FlowTest, ContinueRestartsTheSameStageWithAFreshGame) {
    g_stage = 3;
    g_score = 4321;
    g_player_hp = 0;
    g_special_stock = 1;
    set_scene(SCENE_CONTINUE);
    // The press after these is the 29th frame, when the item is one step short of full size. The
    // single frame further on is the 30th, so the second press finds it fully grown.
    frames(28);
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_scene, SCENE_CONTINUE) << "the first item must grow for 30 frames";
    frame();
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_scene, SCENE_FADE_TO_STAGE);
    EXPECT_EQ(g_stage, 3);
    EXPECT_EQ(g_score, 0);
    EXPECT_EQ(g_player_hp, 100);
    EXPECT_EQ(g_special_stock, 5);
    EXPECT_EQ(g_fade_alpha, 0);
}

struct GiveUpCase {
    int32_t score;
    int32_t scene;
    int32_t rank;
};

// A rank equal to RANKING_ROWS means no place was won. Name entry opens only for a score that
// reaches some row, and a tie counts as reaching it.
TEST_F(FlowTest, GivingUpHandsTheScoreToTheRanking) {
    const GiveUpCase cases[] = {
        {0, SCENE_RANKING, RANKING_ROWS},     // nothing to enter
        {100, SCENE_RANKING, RANKING_ROWS},   // below every row
        {6000, SCENE_NAME_ENTRY, 0},
        {2500, SCENE_NAME_ENTRY, 5},   // equal to row 5: placed above it
    };
    for (const GiveUpCase& c : cases) {
        SCOPED_TRACE(c.score);
        // The table is rebuilt for each case, so that one score cannot shift the rows the next is
        // measured against.
        ranking_init();
        g_score = c.score;
        g_stage = 7;
        // A non-blank glyph is left in the name so that the reset to GLYPH_BLANK below proves
        // something.
        g_entry_name[0] = 3;
        spawn_object(0, 0, KIND_PLAYER, 0, idle_init);
        set_scene(SCENE_CONTINUE);
        press(HOST_VK_DOWN);
        frames(30);
        press(HOST_VK_RETURN);
        EXPECT_EQ(g_scene, c.scene);
        EXPECT_EQ(g_entry_rank, c.rank);
        EXPECT_EQ(g_entry_score, c.score);
        EXPECT_EQ(g_score, 0);
        EXPECT_EQ(g_stage, 1);
        EXPECT_EQ(live_objects(), 0);
        EXPECT_EQ(g_entry_name[0], GLYPH_BLANK);
        EXPECT_EQ(g_entry_cursor, 0);
        // This frame has the keys up, so the next case's presses are seen as new ones.
        frame();
    }
}

TEST_F(FlowTest, StageClearShowsTheBannerThenTheScoreThenCloses) {
    spawn_object(0, 0, KIND_PLAYER, 0, idle_init);
    spawn_object(0, 0, KIND_STAGE, 0, idle_init);
    spawn_object(0, 0, KIND_WALKER_FLOOR, 0, idle_init);
    set_scene(SCENE_PLAY);
    stage_clear_begin();
    EXPECT_EQ(g_scene, SCENE_STAGE_CLEAR);
    EXPECT_TRUE(requested(SOUND_FANFARE));
    EXPECT_EQ(g_sound_params[SOUND_FANFARE], SOUND_MODE_RESTART);
    EXPECT_EQ(live_objects(), 2) << "the player stays in the stage";
    // The banner needs 240 frames, during which the countdown holds at 200. It then falls by one a
    // frame: 199 frames leave 1, and the next one starts the outro with the closing strips already
    // loaded.
    frames(240);
    EXPECT_EQ(g_clear_banner_x, -1152);
    EXPECT_EQ(g_clear_countdown, 200) << "the score is not shown while the banner passes";
    frames(199);
    EXPECT_EQ(g_scene, SCENE_STAGE_CLEAR);
    EXPECT_EQ(g_clear_countdown, 1);
    frame();
    EXPECT_EQ(g_scene, SCENE_STAGE_OUTRO);
    EXPECT_EQ(g_wipe_strips[9].left, -875);
}

TEST_F(FlowTest, OutroStartsTheNextStage) {
    write_map();
    spawn_object(0, 0, KIND_PLAYER, 0, idle_init);
    g_stage = 4;
    set_scene(SCENE_STAGE_OUTRO);
    // The outro is entered directly here, so the strips must be put at their starting places by
    // hand for the 126-frame count to hold.
    wipe_load_closing();
    EXPECT_EQ(frames_until_scene_changes(), 126);
    EXPECT_EQ(g_scene, SCENE_STAGE_INTRO);
    EXPECT_EQ(g_stage, 5);
}

struct AfterLastStageCase {
    int32_t mode;
    int32_t scene;
    int32_t stage;
};

TEST_F(FlowTest, AfterTheLastStageLivePlayEndsAndPlaybackStartsOver) {
    write_map();
    const AfterLastStageCase cases[] = {
        {PLAY_MODE_LIVE, SCENE_ENDING, 10},
        {PLAY_MODE_PLAYBACK, SCENE_STAGE_INTRO, 1},
        {PLAY_MODE_RECORD, SCENE_STAGE_INTRO, 1},
    };
    for (const AfterLastStageCase& c : cases) {
        SCOPED_TRACE(c.mode);
        g_play_mode = c.mode;
        g_stage = 10;
        g_score = 777;
        g_player_hp = 3;
        g_special_stock = 0;
        // A value other than -480 is set so that the check below shows the ending was initialised
        // again.
        g_ending.y = 0;
        set_scene(SCENE_STAGE_OUTRO);
        wipe_load_closing();
        EXPECT_EQ(frames_until_scene_changes(), 126);
        EXPECT_EQ(g_scene, c.scene);
        EXPECT_EQ(g_stage, c.stage);
        EXPECT_EQ(g_play_mode, c.mode);
        if (c.scene == SCENE_ENDING) {
            EXPECT_EQ(g_ending.y, -480);
            EXPECT_EQ(g_score, 777);
        } else {
            EXPECT_EQ(g_score, 0);
            EXPECT_EQ(g_player_hp, 100);
            EXPECT_EQ(g_special_stock, 5);
        }
    }
}

TEST_F(FlowTest, QuittingFromThePauseMenuEndsTheGameWithoutRanking) {
    // Ctrl going down in the frame of the choice, in either order, changes nothing.
    struct Case {
        const char* what;
        // Each list is initialised in place inside the array, so its elements live as long as the
        // array does.
        std::initializer_list<int> keys;
    } const cases[] = {{"Enter", {HOST_VK_RETURN}},
                       {"Enter, then Ctrl", {HOST_VK_RETURN, HOST_VK_CONTROL}},
                       {"Ctrl, then Enter", {HOST_VK_CONTROL, HOST_VK_RETURN}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spawn_object(0, 0, KIND_PLAYER, 0, idle_init);
        // A score of 9000 would take the top row if it were handed to the ranking, so an unchanged
        // top score shows that quitting bypasses it.
        g_score = 9000;
        g_stage = 8;
        set_scene(SCENE_PAUSE);
        press(HOST_VK_DOWN);
        frames(30);
        const RankingEntry before = g_ranking[0].entry;
        press(c.keys);
        EXPECT_EQ(g_scene, SCENE_TITLE);
        EXPECT_EQ(g_score, 0);
        EXPECT_EQ(g_stage, 1);
        EXPECT_EQ(live_objects(), 0);
        EXPECT_EQ(g_ranking[0].entry.score, before.score);
        // Further frames show that the title stays and that the choice does not carry over into
        // its menu.
        frames(2);
        EXPECT_EQ(g_scene, SCENE_TITLE);
    }
}

}   // namespace
