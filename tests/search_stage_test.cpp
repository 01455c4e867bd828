// The search player: its saved states continue exactly as a straight play
// would, it finds the short run of a small stage (the same run whatever the
// number of processes), a stage goes on from what the one before left, it
// beats a boss, and farming kills pays nothing. Its distance model and its
// choice among clears, and a search cut by the time limit owning up to it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "tests/support/fixture.h"
#include "tools/content_map.h"
#include "tools/search_stage_distance.h"
#include "tools/search_stage_report.h"
#include "tools/search_stage_search.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"

namespace {

constexpr int kSlot = 0;   // character 0, stage 1

struct Fixture {
    Stage stage;
    Bytes data;
    std::string error;
};

Fixture load_fixture(const std::string& name) {
    Fixture r;
    std::string text;
    const std::string path = std::string(ORVEL_SOURCE_DIR) + "/tests/stages/" + name;
    if (!load_text_file(path, &text))
        r.error = "cannot read " + path;
    else if (!parse_tmx(text, &r.stage, &r.error))
        r.error = path + ": " + r.error;
    else if (!load_file(std::string(ORVEL_GAME_DIR) + "/data.dat", &r.data))
        r.error = "no data.dat";
    return r;
}

const Fixture& fixture() {
    static Fixture f = load_fixture("search_goal.tmx");
    return f;
}

// A small beam on the small stage: a clear in seconds, the time limit never near.
SearchOptions small_search(int jobs) {
    SearchOptions opt;
    opt.beam = 4;
    opt.time_limit = 200;
    opt.jobs = jobs;
    return opt;
}

Bytes bytes_of(std::initializer_list<std::pair<int, uint8_t>> runs) {
    Bytes out;
    for (auto [count, byte] : runs) out.insert(out.end(), size_t(count), byte);
    return out;
}

}   // namespace

TEST(SearchStage, FixtureStageIsPlayable) {
    ASSERT_EQ(fixture().error, "");
    EXPECT_EQ(validate_stage(fixture().stage), std::vector<std::string>{});
}

TEST(SearchStage, SavedStateContinuesAsAStraightPlay) {
    ASSERT_EQ(fixture().error, "");
    const Fixture& f = fixture();
    // Walk, jump, attack: enough happens after the save for a leak to show.
    const Bytes prefix = bytes_of({{20, 0x01}, {1, 0x09}, {9, 0x01}});
    const Bytes suffix = bytes_of({{1, 0x04}, {10, 0x01}, {1, 0x08}, {30, 0x02}, {200, 0}});
    std::string why;
    EXPECT_TRUE(continuations_match(f.stage, kSlot, f.data, prefix, suffix, &why)) << why;
}

TEST(SearchStage, FindsTheShortRunAndTheSameOneWithMoreProcesses) {
    ASSERT_EQ(fixture().error, "");
    const Fixture& f = fixture();
    SearchOptions opt = small_search(1);
    const SearchResult one = search_stage(f.stage, kSlot, f.data, opt);
    ASSERT_TRUE(one.found) << one.error;
    EXPECT_TRUE(one.replay.cleared_by_rules);
    EXPECT_EQ(one.replay.hp_lost, 0);
    // 27 cells at the run speed take about 100 updates; the search may not dawdle.
    EXPECT_LE(one.recording.size(), size_t(140 + SEARCH_IDLE_TAIL));
    ASSERT_GE(one.recording.size(), size_t(SEARCH_IDLE_TAIL));
    EXPECT_EQ(Bytes(one.recording.end() - SEARCH_IDLE_TAIL, one.recording.end()), Bytes(SEARCH_IDLE_TAIL, 0));

    opt.jobs = 3;
    const SearchResult three = search_stage(f.stage, kSlot, f.data, opt);
    ASSERT_TRUE(three.found) << three.error;
    EXPECT_EQ(three.recording, one.recording);
    EXPECT_EQ(three.replay.digest, one.replay.digest);

    // On a loaded machine a quit process may read its word long after its slot
    // was needed again; the new process must not take the old one's commands.
    opt.late_read_ms = 200;
    const SearchResult late = search_stage(f.stage, kSlot, f.data, opt);
    ASSERT_TRUE(late.found) << late.error;
    EXPECT_EQ(late.recording, one.recording);
}

// In the title's recorded play a stage goes on with what the stage before left:
// a replay started so ends with that score, HP and specials carried through.
TEST(SearchStage, AStageStartsWithWhatTheStageBeforeLeft) {
    ASSERT_EQ(fixture().error, "");
    const Fixture& f = fixture();
    const Bytes walk = bytes_of({{20, 0x01}, {1, 0x09}, {9, 0x01}, {200, 0}});
    const StageRun fresh = replay_stage(f.stage, kSlot, f.data, walk);
    const StageStart later{777, 35, 2};
    const StageRun after = replay_stage(f.stage, kSlot, f.data, walk, later);
    ASSERT_TRUE(fresh.started && after.started);
    EXPECT_EQ(fresh.hp_start, PLAYER_HP_MAX);
    EXPECT_EQ(after.hp_start, 35);
    EXPECT_EQ(fresh.digest.special, SPECIAL_STOCK_START);
    EXPECT_EQ(after.digest.special, 2);
    EXPECT_EQ(after.digest.score, fresh.digest.score + 777);
    EXPECT_EQ(after.digest.hp, 35 - fresh.hp_lost);
}

// A boss stage clears only at the boss's defeat: the search has to fight it.
TEST(SearchStage, BeatsTheTentaclesInTheirArena) {
    const Fixture f = load_fixture("arena_tentacles.tmx");
    ASSERT_EQ(f.error, "");
    SearchOptions opt;
    opt.beam = 4;
    opt.jobs = 3;
    opt.time_limit = 250;
    const SearchResult r = search_stage(f.stage, 7, f.data, opt);   // character 0, stage 8
    ASSERT_TRUE(r.found) << r.error;
    EXPECT_TRUE(r.replay.boss_seen);
    EXPECT_TRUE(r.replay.boss_beaten);
    EXPECT_FALSE(r.replay.died);
    // A fresh playback of the recording goes the way the search's paused states went.
    EXPECT_EQ(r.replay.cursor_at_clear, r.searched.cursor);
    EXPECT_EQ(r.replay.hp_lost, r.searched.hp_lost);
    EXPECT_EQ(int32_t(r.replay.boss_updates), r.searched.boss_updates);
}

// Map enemies come back when their cell is scanned again: the watch counts a
// cell's kill once, so farming a respawn is worth nothing to the search.
TEST(SearchStage, CountsOnlyTheFirstKillOfEachSpawnCell) {
    ASSERT_EQ(create_object_pool(), 1);
    g_scene = SCENE_PLAY;
    g_logic_phase = 0;
    g_player_hp = 100;
    g_stage_cleared = 0;
    StageWatch watch(0, 1, false);
    auto init = [](GameObject*, int32_t, int32_t) { return 1; };
    auto spawn = [&](int32_t kind, int32_t cell) { return spawn_object(0, 0, kind, cell, init); };
    // Each step: the enemy is destroyed (gone, with a burst) and then respawned.
    const struct {
        int32_t cell;
        int kills, cell_kills;
    } steps[] = {{5, 1, 1}, {5, 2, 1}, {9, 3, 2}, {5, 4, 2}, {-1, 5, 2}};
    uint32_t frame = 1;
    for (const auto& s : steps) {
        GameObject* enemy = spawn(KIND_WALKER_FLOOR, s.cell);
        ASSERT_NE(enemy, nullptr);
        watch.on_frame(frame++);
        release_object(enemy);
        GameObject* burst = spawn(KIND_EXPLOSION, -1);
        ASSERT_NE(burst, nullptr);
        watch.on_frame(frame++);
        release_object(burst);
        EXPECT_EQ(watch.run().kills, s.kills) << "cell " << s.cell;
        EXPECT_EQ(watch.run().cell_kills, s.cell_kills) << "cell " << s.cell;
    }
    release_all_objects();
    destroy_object_pool();
    g_scene = SCENE_IDLE;
}

namespace {

// A stage drawn as rows of text: '#' solid ground, 'G' the goal, '.' open.
Stage drawn_stage(std::initializer_list<const char*> rows) {
    Stage s;
    s.height = int32_t(rows.size());
    s.width = int32_t(std::strlen(*rows.begin()));
    for (const char* row : rows)
        for (const char* c = row; *c; ++c) {
            s.tiles.push_back(*c == '#' ? uint8_t(TILE_SOLID) : uint8_t(0));
            s.spawns.push_back(*c == 'G' ? uint8_t(SPAWN_GOAL) : uint8_t(0));
        }
    return s;
}

}   // namespace

// The player is two cells tall: a gap one cell high is a wall to the distance
// field, one two cells high a way through.
TEST(SearchDistance, CountsOnlyCellsTheBodyFits) {
    const Stage low = drawn_stage({
        "#########",
        "#...#...#",
        "#G......#",
        "#########",
    });
    const Stage high = drawn_stage({
        "#########",
        "#...#...#",
        "#.......#",
        "#G......#",
        "#########",
    });
    const struct {
        const Stage* stage;
        int col, row;
        int32_t distance;
    } cases[] = {
        {&low, 1, 2, 0},                         // the goal
        {&low, 3, 2, 64},                        // two cells along under open sky
        {&low, 4, 2, -1},                        // the gap under the wall
        {&low, 7, 2, -1},                        // and all behind it
        {&low, 2, 1, -1},                        // a cell under the ceiling
        {&high, 4, 3, 96},                       // a gap two cells high
        {&high, 7, 3, 192}, {&high, 4, 2, -1},   // the cell under the wall
        {&high, 4, 1, -1},                       // the wall itself
    };
    for (const auto& c : cases) {
        const search::DistanceField field = search::build_distance(*c.stage);
        EXPECT_EQ(field.at(c.col, c.row), c.distance) << "cell (" << c.col << ", " << c.row << ")";
    }
    // Between cells the distance runs on, pixel by pixel, toward the goal.
    const search::DistanceField field = search::build_distance(high);
    EXPECT_LT(search::distance_at(field, 4 * 32 + 10, 3 * 32 + 16),
              search::distance_at(field, 4 * 32 + 20, 3 * 32 + 16));
}

// Of two clears the one that loses less HP is kept, however much better the
// other is in every later respect; then the specials kept, the enemies
// destroyed, the earlier clear and the score, in that order.
TEST(SearchRanking, KeepsTheClearThatLosesLessHpFirst) {
    auto clear = [](int32_t hp_lost, int32_t special, int32_t cell_kills, int32_t cursor, int32_t score) {
        search::NodeReport r;
        r.status = search::NODE_CLEARED;
        r.hp_lost = hp_lost;
        r.special = special;
        r.cell_kills = cell_kills;
        r.cursor = cursor;
        r.score = score;
        return r;
    };
    const struct {
        const char* what;
        search::NodeReport better, worse;
    } cases[] = {
        {"HP", clear(10, 0, 0, 900, 0), clear(20, 5, 9, 100, 9000)},
        {"specials", clear(10, 3, 0, 900, 0), clear(10, 2, 9, 100, 9000)},
        {"enemies", clear(10, 3, 5, 900, 0), clear(10, 3, 4, 100, 9000)},
        {"earlier", clear(10, 3, 5, 100, 0), clear(10, 3, 5, 101, 9000)},
        {"score", clear(10, 3, 5, 100, 1), clear(10, 3, 5, 100, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(search::better_clear(c.better, c.worse)) << c.what;
        EXPECT_FALSE(search::better_clear(c.worse, c.better)) << c.what;
    }
}

// A search that the time limit stops after its first clear but before the
// steps that look for a better one has found what the machine's speed allowed:
// it says so. Only when its last step is done is the search whole.
TEST(SearchStage, ASearchCutAfterItsFirstClearSaysSo) {
    ASSERT_EQ(fixture().error, "");
    const Fixture& f = fixture();
    SearchOptions opt = small_search(3);
    opt.extra_steps = 2;
    const SearchResult whole = search_stage(f.stage, kSlot, f.data, opt);
    ASSERT_TRUE(whole.found) << whole.error;
    EXPECT_FALSE(whole.cut);
    ASSERT_GT(whole.clear_step, 0);
    EXPECT_EQ(whole.steps, whole.clear_step + opt.extra_steps);

    opt.step_limit = whole.clear_step + opt.extra_steps;   // falls just as the last step ends
    const SearchResult in_time = search_stage(f.stage, kSlot, f.data, opt);
    EXPECT_TRUE(in_time.found && !in_time.cut) << in_time.error;
    EXPECT_EQ(in_time.recording, whole.recording);

    opt.step_limit = whole.clear_step + opt.extra_steps - 1;
    const SearchResult cut = search_stage(f.stage, kSlot, f.data, opt);
    EXPECT_TRUE(cut.found) << cut.error;
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.error, "time limit reached");
    EXPECT_EQ(cut.steps, opt.step_limit);
}

// What the tool writes and how it exits for each kind of outcome: a cut search
// writes nothing unless asked and never exits 0.
TEST(SearchStage, ACutSearchWritesOnlyWhenAskedAndNeverExitsZero) {
    const struct {
        bool found, cut, write_cut;
        int status;
        bool written;
    } cases[] = {
        {true, false, false, 0, true},
        {true, true, false, SEARCH_EXIT_CUT, false},
        {true, true, true, SEARCH_EXIT_CUT, true},
        {false, false, true, 1, false},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        SearchResult r;
        r.found = c.found;
        r.cut = c.cut;
        r.error = "time limit reached";
        r.recording = bytes_of({{40, 0x01}, {SEARCH_IDLE_TAIL, 0}});
        EXPECT_EQ(report_search("char0_stage01", r, "out", c.write_cut), c.status) << c.found << c.cut << c.write_cut;
        struct stat st;
        EXPECT_EQ(::stat("out.input", &st) == 0, c.written) << c.found << c.cut << c.write_cut;
        EXPECT_EQ(::stat("out.digest", &st) == 0, c.written) << c.found << c.cut << c.write_cut;
    }
}
