// Each stage's recorded play, replayed by the game: it clears the stage by the
// game's own rules (goal, or the boss's defeat) before the recording runs out,
// the player alive, fighting its way through, and it plays exactly as its
// digest says in every build. The title's recorded play runs a character's ten
// stages as one game, so a stage starts where its digest before it ended.
#include <gtest/gtest.h>

#include "host/headless.h"
#include "host/headless_render.h"
#include "tests/support/fixture.h"
#include "tests/support/game.h"
#include "tools/content_map.h"
#include "tools/search_stage_watch.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/player.h"
#include "world/scene.h"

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

// What the slot's stage starts with in the title's recorded play.
StageStart start_of(int slot) {
    StageDigest before;
    std::string why;
    if (slot % 10 == 0 || !stored_digest(slot - 1, &before, &why)) return {};
    return start_after(before);
}

// Replays one slot of the built map.dat from a fresh game, starting as in the
// title's recorded play (or as a new game, as a stage chosen on its own starts),
// and returns what was seen.
StageRun replay(int slot, bool as_new_game = false) {
    const Loaded& l = loaded();
    headless_reset();   // frames and the clock count from 0 again for each run
    ScratchDir dir;
    write_file("data.dat", l.data);
    write_file("map.dat", l.map);
    StageWatch watch(slot / 10, slot % 10 + 1, !as_new_game, as_new_game ? StageStart{} : start_of(slot));
    headless_render_set_raster(!as_new_game);   // without a digest no picture is looked at
    // Past the recording's end the stage clears by running out; a little more for the outro.
    const uint32_t budget = uint32_t(2 * l.stages[size_t(slot)].input.size() + 4000);
    run_game(budget, [&](uint32_t frame) {
        watch.on_frame(frame);
        if (watch.run().ended) headless_set_frame_limit(frame + 1);
    });
    headless_render_set_raster(true);
    return watch.run();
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
    EXPECT_EQ(run.digest.special, want.special) << stem;
    EXPECT_EQ(run.digest.frame_hash, want.frame_hash) << stem << ": the pictures differ";
    EXPECT_EQ(run.digest.sound_hash, want.sound_hash) << stem << ": the sound differs";
    // Chosen on its own (a new game's HP and specials), the stage clears all the same.
    if (slot % 10 != 0) {
        const StageRun alone = replay(slot, true);
        EXPECT_TRUE(alone.cleared_by_rules && !alone.died) << stem << ": not cleared when played on its own";
    }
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

// The title's recorded play, chosen from the menu as a player does: one game
// through a character's ten stages, each cleared by the rules, each ending as
// its digest says, so the per-stage starts above are the real ones.
TEST(ContentPlaybackTitle, BothCharactersPlayTheirTenStagesAsOneGame) {
    const Loaded& l = loaded();
    ASSERT_EQ(l.stages.size(), size_t(MAP_SLOTS));
    for (int character = 0; character < 2; ++character) {
        SCOPED_TRACE(character);
        headless_reset();
        ScratchDir dir;
        write_file("data.dat", l.data);
        write_file("map.dat", l.map);
        // Down three times to the recorded play, Enter, then the character and Enter.
        std::string keys =
            "200 down down\n205 up down\n215 down down\n220 up down\n230 down down\n235 up down\n"
            "300 down enter\n305 up enter\n420 down enter\n425 up enter\n";
        if (character == 1) keys += "400 down right\n405 up right\n";
        std::string why;
        ASSERT_TRUE(headless_load_key_script(keys, &why)) << why;
        uint32_t budget = 2000;
        for (int s = 0; s < 10; ++s) budget += uint32_t(2 * l.stages[size_t(character * 10 + s)].input.size() + 4000);
        struct Ended {
            int32_t stage, score, hp, special;
            bool by_rules;
        };
        std::vector<Ended> ended;
        bool in_play = false, cleared = false, by_rules = false;
        headless_render_set_raster(false);   // no picture is looked at: the draws run, unpainted
        run_game(budget, [&](uint32_t frame) {
            const bool playing = g_scene == SCENE_PLAY || g_scene == SCENE_PAUSE;
            if (playing && !in_play) cleared = by_rules = false;
            if (playing && g_stage_cleared == 1 && !cleared) {
                cleared = true;
                by_rules = recording_left_at_clear();
            }
            if (!playing && in_play) {
                ended.push_back({g_stage, g_score, g_player_hp, g_special_stock, cleared && by_rules});
                if (!cleared || ended.size() == 10) headless_set_frame_limit(frame + 1);
            }
            in_play = playing;
        });
        headless_render_set_raster(true);
        EXPECT_EQ(g_character, character);
        for (int s = 0; s < int(ended.size()); ++s) {
            const int slot = character * 10 + s;
            StageDigest want;
            ASSERT_TRUE(stored_digest(slot, &want, &why)) << why;
            const Ended& e = ended[size_t(s)];
            EXPECT_EQ(e.stage, s + 1);
            EXPECT_TRUE(e.by_rules) << stage_stem(slot) << ": not cleared by the rules";
            EXPECT_EQ(e.score, want.score) << stage_stem(slot);
            EXPECT_EQ(e.hp, want.hp) << stage_stem(slot);
            EXPECT_EQ(e.special, want.special) << stage_stem(slot);
        }
        EXPECT_EQ(ended.size(), 10u) << "the game ended early";
    }
}

// A newcomer's first minute: holding Right, jumping (and jumping again in the
// air) at a steady beat, attacking all the time. Stage 1 of each character
// must let that player live through 60 seconds of play.
namespace {

struct NewcomerPattern {
    int press;          // updates a jump press lasts
    int jump_every;     // updates from one jump press to the next
    int attack_every;   // updates from one attack press to the next
};

constexpr uint32_t kNewcomerUpdates = 1800;

// Right always; jump for `press` updates every jump_every and again 6 updates
// later for the air jump; attack for 2 updates every attack_every. A jump held
// into its second update spends the air jump there and then, gaining nothing,
// so the 2-update presses jump once (81 px) and only the 1-update taps jump
// twice.
Bytes newcomer_input(const NewcomerPattern& p, size_t length) {
    Bytes input(length);
    for (size_t t = 0; t < length; ++t) {
        const int j = int(t % size_t(p.jump_every));
        uint8_t byte = INPUT_RIGHT;
        if (j < p.press || (j >= 6 && j < 6 + p.press)) byte |= INPUT_JUMP;
        if (t % size_t(p.attack_every) < 2) byte |= INPUT_ATTACK;
        input[t] = byte;
    }
    return input;
}

struct NewcomerRun {
    uint32_t updates = 0;   // logic updates of play seen
    bool ended = false, cleared = false, died = false;
    int32_t map_x = 0, map_y = 0;   // where the player was last seen
};

// Plays the character's stage 1 from a new game on `input` in place of its
// recording, until kNewcomerUpdates updates of play have run or play ends.
NewcomerRun play_newcomer(int character, const Bytes& input) {
    const Loaded& l = loaded();
    std::vector<Stage> stages = l.stages;
    stages[size_t(character * 10)].input = input;
    headless_reset();
    ScratchDir dir;
    write_file("data.dat", l.data);
    write_file("map.dat", build_map_file(stages));
    StageWatch watch(character, 1, false);
    headless_render_set_raster(false);
    NewcomerRun out;
    run_game(uint32_t(2 * input.size() + 4000), [&](uint32_t frame) {
        watch.on_frame(frame);
        const StageRun& run = watch.run();
        if (run.started && !run.ended) player_map_position(&out.map_x, &out.map_y);
        out.updates = run.updates;
        out.died = run.died;
        out.cleared = run.cleared;
        out.ended = run.ended;
        if (run.ended || run.died || run.updates >= kNewcomerUpdates) headless_set_frame_limit(frame + 1);
    });
    headless_render_set_raster(true);
    return out;
}

class ContentPlaybackNewcomer : public ::testing::TestWithParam<int> {};

}   // namespace

TEST_P(ContentPlaybackNewcomer, FirstStageOutlivesAMinuteOfRunningJumpingAndAttacking) {
    const int character = GetParam();
    ASSERT_EQ(loaded().stages.size(), size_t(MAP_SLOTS)) << "build/game/map.dat missing or damaged";
    std::vector<NewcomerPattern> patterns;
    for (int press : {1, 2})
        for (int attack_every : {4, 6})
            for (int jump_every : {10, 16, 24, 40}) patterns.push_back({press, jump_every, attack_every});
    for (const NewcomerPattern& p : patterns) {
        // More input than the minute needs, so the recording never runs out inside it.
        const NewcomerRun run = play_newcomer(character, newcomer_input(p, kNewcomerUpdates + 300));
        const std::string what = stage_stem(character * 10) + ", jump for " + std::to_string(p.press) + " every " +
                                 std::to_string(p.jump_every) + ", attack every " + std::to_string(p.attack_every);
        ASSERT_GT(run.updates, 0u) << what << ": the stage never started";
        if (run.died)
            ADD_FAILURE() << what << ": dead after " << run.updates << " updates, last seen at map pixel (" << run.map_x
                          << ", " << run.map_y << ")";
        else
            EXPECT_TRUE(run.updates >= kNewcomerUpdates || (run.ended && run.cleared))
                << what << ": play ended after " << run.updates << " updates without a clear";
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, ContentPlaybackNewcomer, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "char" + std::to_string(info.param); });
