// Each stage's recorded play, replayed by the game: it clears the stage by the
// game's own rules (goal, or the boss's defeat) before the recording runs out,
// the player alive, fighting its way through, and it plays exactly as its
// digest says in every build.
#include <gtest/gtest.h>

#include "host/headless.h"
#include "tests/support/fixture.h"
#include "tests/support/game.h"
#include "tools/content_map.h"
#include "tools/search_stage_watch.h"

namespace {

struct Loaded {
    Bytes data, map;
    std::vector<Stage> stages;
};

const Loaded& loaded() {
    static Loaded l = [] {
        Loaded r;
        std::string why;
        if (load_file(std::string(ORVEL_GAME_DIR) + "/data.dat", &r.data) &&
            load_file(std::string(ORVEL_GAME_DIR) + "/map.dat", &r.map))
            parse_map_file(r.map, &r.stages, &why);
        return r;
    }();
    return l;
}

// Replays one slot of the built map.dat from a fresh game and returns what was seen.
StageRun replay(int slot) {
    const Loaded& l = loaded();
    headless_reset();   // frames and the clock count from 0 again for each run
    ScratchDir dir;
    write_file("data.dat", l.data);
    write_file("map.dat", l.map);
    StageWatch watch(slot / 10, slot % 10 + 1, true);
    // Past the recording's end the stage clears by running out; a little more for the outro.
    const uint32_t budget = uint32_t(2 * l.stages[size_t(slot)].input.size() + 4000);
    run_game(budget, [&](uint32_t frame) {
        watch.on_frame(frame);
        if (watch.run().ended) headless_set_frame_limit(frame + 1);
    });
    return watch.run();
}

// The digest the search tool wrote beside the stage, from a fresh process; false if none.
bool stored_digest(int slot, StageDigest* want, std::string* why) {
    std::string text;
    const std::string path = std::string(ORVEL_SOURCE_DIR) + "/content/stages/" + stage_stem(slot) + ".digest";
    if (!load_text_file(path, &text)) {
        *why = path + ": missing";
        return false;
    }
    if (parse_digest(text, want, why)) return true;
    *why = path + ": " + *why;
    return false;
}

class ContentPlayback : public ::testing::TestWithParam<int> {};

}   // namespace

TEST_P(ContentPlayback, RecordingClearsTheStageAsItsDigestSays) {
    const int slot = GetParam();
    const std::string stem = stage_stem(slot);
    ASSERT_EQ(loaded().stages.size(), size_t(MAP_SLOTS)) << "build/game/map.dat missing or damaged";
    const Stage& stage = loaded().stages[size_t(slot)];
    const StageRun run = replay(slot);
    ASSERT_TRUE(run.started) << stem << ": the stage never started";
    EXPECT_FALSE(run.died) << stem;
    EXPECT_TRUE(run.cleared_by_rules) << stem << ": not cleared before the recording ran out (cursor "
                                      << run.cursor_at_clear << " of " << run.input_length << ")";
    if (stage.boss_hp > 0) {
        EXPECT_TRUE(run.boss_seen) << stem << ": the boss never came";
        EXPECT_TRUE(run.boss_beaten) << stem << ": the boss was not beaten";
    }
    // Every recording comes from the search player with its digest; it must fight through.
    StageDigest want;
    std::string why;
    ASSERT_TRUE(stored_digest(slot, &want, &why)) << stem << ": " << why;
    if (run.enemies_seen > 0) {
        EXPECT_GT(run.kills, 0) << stem << ": enemies on the route, none destroyed";
    }
    EXPECT_EQ(run.digest.frames, want.frames) << stem;
    EXPECT_EQ(run.digest.score, want.score) << stem;
    EXPECT_EQ(run.digest.hp, want.hp) << stem;
    EXPECT_EQ(run.digest.frame_hash, want.frame_hash) << stem << ": the pictures differ";
    EXPECT_EQ(run.digest.sound_hash, want.sound_hash) << stem << ": the sound differs";
}

INSTANTIATE_TEST_SUITE_P(Stages, ContentPlayback, ::testing::Range(0, MAP_SLOTS),
                         [](const ::testing::TestParamInfo<int>& info) { return stage_stem(info.param); });

// Nothing of one run may leak into the next: a stage played after another in
// one process plays as its digest, made in a fresh process, says. The ring boss
// stage leaves the death blast direction mid-cycle for the tentacle stage.
TEST(ContentPlaybackRepeat, AStagePlaysTheSameAfterAnotherInOneProcess) {
    ASSERT_EQ(loaded().stages.size(), size_t(MAP_SLOTS));
    const struct { int before, slot; } cases[] = {{0, 0}, {5, 7}};
    for (const auto& c : cases) {
        replay(c.before);
        const StageRun after = replay(c.slot);
        ASSERT_TRUE(after.ended) << stage_stem(c.slot);
        StageDigest want;
        std::string why;
        ASSERT_TRUE(stored_digest(c.slot, &want, &why)) << stage_stem(c.slot) << why;
        EXPECT_EQ(after.digest, want) << stage_stem(c.slot) << " after " << stage_stem(c.before);
    }
}
