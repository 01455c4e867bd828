// Map pickups and the goal: acceptance, the map gem's collection, the heal
// item's reveal, fall and healing, write-back of codes, and the goal.
#include <gtest/gtest.h>

#include "kinds/items.h"
#include "platform/app.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/kind_fixture.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/player.h"
#include "world/scene.h"
#include "world/spawn.h"

namespace {

// A pickup spawned out of view (where it is accepted), then put at (x, y).
GameObject* place(int32_t kind, ObjectInit init, int32_t x, int32_t y, int32_t cell = 0) {
    // x 700 gets past the refusal of pickups that would appear in view; the body is moved only
    // afterwards. The result is null when no object was made.
    GameObject* record = spawn_object(700, 0, kind, cell, init);
    if (!record) return nullptr;
    PickupBody* body = object_body<PickupBody>(record);
    body->x = x;
    body->y = y;
    return record;
}

// The option is a global, so it is set back on both sides of each test; a case that turns score
// items off would otherwise stop later gems from spawning.
class Items : public ::testing::Test {
protected:
    void SetUp() override { g_opt_score_items = 1; }
    void TearDown() override { g_opt_score_items = 1; }
};

// Column 21 lies at x 672, just right of the view, and column 10 at 320 is inside it. An accepted
// spawn clears its cell, so that it is not made twice; a refused one leaves the code in place for
// a later try. The goal is exempt from the view rule.
TEST_F(Items, AcceptedOutOfViewOnlyAndTheGemOnlyWithScoreItems) {
    struct Case {
        const char* what;
        uint8_t code;
        int32_t column;
        int32_t score_items;
        bool made;
        int32_t layer;
    } const cases[] = {
        {"gem out of view", KIND_SCORE_GEM, 21, 1, true, 10},
        {"gem in view", KIND_SCORE_GEM, 10, 1, false, 0},
        {"gem with score items off", KIND_SCORE_GEM, 21, 0, false, 0},
        {"heal item out of view", KIND_HEAL_ITEM, 21, 1, true, 10},
        {"heal item in view", KIND_HEAL_ITEM, 10, 1, false, 0},
        {"goal in view", KIND_GOAL, 10, 1, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world(40, 16);
        g_opt_score_items = c.score_items;
        set_spawn(c.column, 4, c.code);
        spawn_from_cell(c.column, 4, c.column + 4 * 40);
        GameObject* record = first_of_kind(c.code);
        EXPECT_EQ(record != nullptr, c.made);
        EXPECT_EQ(spawn_code(c.column, 4), c.made ? 0 : c.code);
        if (record) {
            EXPECT_EQ(record->draw_layer, c.layer);
        }
    }
}

TEST_F(Items, CollectedGemScoresRisesAndNeverComesBack) {
    PlayerWorld world;
    world.spawn_player(300, 200);
    // Cells are numbered row by row, and the default world is 21 columns wide: 5 + 5 * 21 = 110.
    const int32_t cell = 5 + 5 * 21;
    GameObject* record = place(KIND_SCORE_GEM, score_gem_init, 500, 200, cell);
    ASSERT_NE(record, nullptr);
    PickupBody* gem = object_body<PickupBody>(record);
    // The animation has four frames and moves on with each update, wrapping from 3 to 0.
    const int32_t frames[] = {1, 2, 3, 0, 1};
    for (int32_t f : frames) {
        pickup_update(record);
        EXPECT_EQ(gem->anim, f);
    }
    // Moves the gem from well clear of the player at x 300 to a place that overlaps it.
    gem->x = 310;
    g_score = 0;
    sound_clear_requests();
    pickup_update(record);
    EXPECT_EQ(g_score, 100);
    EXPECT_EQ(g_sound_requests[SOUND_GEM], 1);
    EXPECT_EQ(gem->state, score_gem_collected);
    // The kind is dropped at the moment of collection, not at release. The release writes the
    // record's kind back into its cell, so a gem that kept its kind while rising would appear
    // again.
    EXPECT_EQ(record->kind, KIND_NONE);
    // The gem rises 4 pixels an update: 15 updates bring it to y 140 still active, and the 16th
    // moves it to 136 and ends it.
    for (int i = 1; i <= 15; ++i) {
        pickup_update(record);
        EXPECT_EQ(gem->y, 200 - 4 * i);
        EXPECT_EQ(record->active, 1);
    }
    pickup_update(record);
    EXPECT_EQ(gem->y, 200 - 64);
    EXPECT_EQ(record->active, 0);
    // Still 100: the rising gem overlaps the player at first but does not score again.
    EXPECT_EQ(g_score, 100);
    world.step();   // the sweep releases it
    EXPECT_EQ(read_layer_index(g_spawn_layer, cell), 0);
}

// The counterpart of collection: the gem still has its kind when it is released, so the cell gets
// the code back and the gem can spawn again.
TEST_F(Items, UntouchedGemLeavingTheAreaWritesItsCodeBack) {
    PlayerWorld world;
    const int32_t cell = 5 + 5 * 21;
    GameObject* record = place(KIND_SCORE_GEM, score_gem_init, 833, 200, cell);
    ASSERT_NE(record, nullptr);
    world.step();
    EXPECT_EQ(count_kind(KIND_SCORE_GEM), 0);
    EXPECT_EQ(read_layer_index(g_spawn_layer, cell), KIND_SCORE_GEM);
}

// Only the cell under the item's top-left corner counts. At (191, 191) that is 191 / 32 = 5 both
// ways, the block itself, though nearly all of the item lies outside. At (150, 150) it is cell (4,
// 4), and the item is revealed although its body reaches over the block. Hidden items keep their
// kind and the keep flag; revealed ones lose both.
TEST_F(Items, HealItemStaysHiddenExactlyWhileItsTopLeftCellIsBreakable) {
    struct Case {
        const char* what;
        int32_t x, y;
        bool hidden;
    } const cases[] = {
        // The breakable block is cell (5, 5): 160..191 by 160..191.
        {"on the block", 160, 160, true},
        {"top-left in the block, the rest outside", 191, 191, true},
        {"the block under the rest only", 150, 150, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        set_tile(5, 5, TILE_BREAKABLE);
        GameObject* record = place(KIND_HEAL_ITEM, heal_item_init, c.x, c.y);
        ASSERT_NE(record, nullptr);
        PickupBody* item = object_body<PickupBody>(record);
        pickup_update(record);
        EXPECT_EQ(item->state, c.hidden ? heal_item_hidden : heal_item_fall);
        EXPECT_EQ(item->keep, c.hidden ? 1 : 0);
        EXPECT_EQ(record->kind, c.hidden ? KIND_HEAL_ITEM : KIND_NONE);
    }
}

// The update that finds the block gone only changes the state; falling starts with the next one,
// from 96 to 112. At 16 pixels an update the twelfth step reaches 288, which puts the bottom of
// the 32-pixel item on the top of row 10 at 320, and the item stays there.
TEST_F(Items, RevealedHealItemFallsOntoTheGrid) {
    PlayerWorld world;
    set_tile(5, 3, TILE_BREAKABLE);
    world.fill_row(10, 0, 20, TILE_SINKING);
    GameObject* record = place(KIND_HEAL_ITEM, heal_item_init, 160, 96);
    PickupBody* item = object_body<PickupBody>(record);
    pickup_update(record);
    EXPECT_EQ(item->state, heal_item_hidden);
    set_tile(5, 3, 0);   // broken
    pickup_update(record);
    ASSERT_EQ(item->state, heal_item_fall);
    EXPECT_EQ(item->draw, heal_item_draw);
    const int32_t expected[] = {112, 128, 144, 160, 176, 192, 208, 224, 240, 256, 272, 288, 288};
    for (int32_t y : expected) {
        pickup_update(record);
        EXPECT_EQ(item->y, y);
    }
}

// The touch itself only picks the reward and changes the state; HP starts to rise in the next
// update, by 2 each time. Over 25 updates that is 50 points, so 20 HP ends at 70 and 99 stops at
// 100. The 10000 points are for full HP at the touch, which is why 99 earns none.
TEST_F(Items, HealingAtFullAndNearlyFullHp) {
    struct Case {
        const char* what;
        int32_t hp;
        int32_t points;
        int32_t sound;
        int32_t hp_after_first;
    } const cases[] = {
        {"at 100 HP", 100, 10000, SOUND_FANFARE, 100},
        {"at 99 HP", 99, 0, SOUND_HEAL, 100},
        {"at 20 HP", 20, 0, SOUND_HEAL, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        world.player_on_floor(300, 10);
        GameObject* record = place(KIND_HEAL_ITEM, heal_item_init, 300, 288);
        PickupBody* item = object_body<PickupBody>(record);
        item->state = heal_item_fall;
        g_player_hp = c.hp;
        g_score = 0;
        sound_clear_requests();
        pickup_update(record);
        EXPECT_EQ(item->state, heal_item_heal);
        EXPECT_EQ(g_score, c.points);
        EXPECT_EQ(g_sound_requests[c.sound], 1);
        EXPECT_EQ(g_sound_params[c.sound], c.sound == SOUND_FANFARE ? SOUND_MODE_RESTART : SOUND_MODE_CONTINUE);
        pickup_update(record);
        EXPECT_EQ(g_player_hp, c.hp_after_first);
        // Starts at 2 because the update above was the first of the 25 that heal.
        for (int i = 2; i <= 25; ++i) {
            pickup_update(record);
            EXPECT_EQ(record->active, 1);
        }
        EXPECT_EQ(g_player_hp, c.hp + 50 > 100 ? 100 : c.hp + 50);
        pickup_update(record);   // the 26th: released
        EXPECT_EQ(record->active, 0);
        EXPECT_EQ(g_score, c.points);
    }
}

// Updates spent at full HP use up healing too: the first 5 of the 25 change nothing, and the 20
// that remain give 20 * 2 = 40, just enough to go from 60 to 100. Healing must not end early when
// HP reaches the maximum.
TEST_F(Items, HpLostWhileHealingIsStillRefilled) {
    PlayerWorld world;
    world.spawn_player(300, 256);
    GameObject* record = place(KIND_HEAL_ITEM, heal_item_init, 300, 288);
    PickupBody* item = object_body<PickupBody>(record);
    item->state = heal_item_heal;
    item->timer = 50;
    g_player_hp = 100;
    for (int i = 0; i < 5; ++i) pickup_update(record);
    g_player_hp = 60;
    for (int i = 0; i < 20; ++i) pickup_update(record);
    EXPECT_EQ(g_player_hp, 100);
}

// No tile covers the item, so its first update reveals it and drops its kind. The release then has
// no code to write, and the cell stays empty.
TEST_F(Items, RevealedHealItemLeavingTheAreaIsGoneForGood) {
    PlayerWorld world;
    const int32_t cell = 5 + 5 * 21;
    GameObject* record = place(KIND_HEAL_ITEM, heal_item_init, 900, 100, cell);
    world.step();   // revealed (no block) and outside: released with an empty cell
    EXPECT_EQ(count_kind(KIND_HEAL_ITEM), 0);
    EXPECT_EQ(record->kind, KIND_NONE);
    EXPECT_EQ(read_layer_index(g_spawn_layer, cell), 0);
}

// The block is in column 28, x 896, which is why the map is 40 columns wide here instead of 21.
// Under it the item stays hidden and keeps its kind, so its release restores the code.
TEST_F(Items, HiddenHealItemLeavingTheAreaComesBack) {
    PlayerWorld world(40, 16);
    set_tile(28, 3, TILE_BREAKABLE);
    const int32_t cell = 5 + 5 * 40;
    GameObject* record = place(KIND_HEAL_ITEM, heal_item_init, 28 * 32, 96, cell);
    ASSERT_NE(record, nullptr);
    world.step();
    EXPECT_EQ(count_kind(KIND_HEAL_ITEM), 0);
    EXPECT_EQ(read_layer_index(g_spawn_layer, cell), KIND_HEAL_ITEM);
}

TEST_F(Items, HealItemImageFollowsTheCharacter) {
    PlayerWorld world;
    DrawLog log;
    GameObject* record = place(KIND_HEAL_ITEM, heal_item_init, 100, 100);
    PickupBody* item = object_body<PickupBody>(record);
    pickup_draw(record);   // hidden: nothing drawn
    EXPECT_TRUE(log.take().empty());
    item->draw = heal_item_draw;
    // The two characters' images start at 0 and 27 in the sheet. Each is 24 pixels wide and is
    // stretched to 32 on screen.
    for (int32_t character : {0, 1}) {
        g_character = character;
        pickup_draw(record);
        const std::vector<DrawnSprite> drawn = log.take();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].src.left, character == 0 ? 0 : 27);
        EXPECT_EQ(drawn[0].src.right - drawn[0].src.left, 24);
        EXPECT_EQ(drawn[0].dest.right - drawn[0].dest.left, 32);
    }
    // The character is a global that later tests read as well.
    g_character = 0;
}

// The goal is 64 pixels high, so it lands at 320 - 64 = 256. Falling 16 pixels an update from y
// 20, it needs 15 of the 20 updates.
TEST_F(Items, GoalFallsOntoSinkingTilesAndClearsTheStageOnEveryTouch) {
    PlayerWorld world;
    world.fill_row(10, 0, 20, TILE_SINKING);
    ActorBody* player = world.spawn_player(100, standing_y(10));
    spawn_goal(300, 20, KIND_GOAL, 0);
    GameObject* record = first_of_kind(KIND_GOAL);
    ASSERT_NE(record, nullptr);
    GoalBody* goal = object_body<GoalBody>(record);
    for (int i = 0; i < 20; ++i) goal_update(record);
    EXPECT_EQ(goal->y, 320 - 64);
    EXPECT_EQ(g_stage_cleared, 0);

    // Puts the player across the goal at x 300. The frame of 5 is there so that the touch can be
    // seen to set it back to 0.
    player->x = 290;
    player->anim_frame = 5;
    goal_update(record);
    EXPECT_EQ(g_stage_cleared, 1);
    EXPECT_EQ(goal->draw, goal_hidden_draw);
    EXPECT_EQ(goal->state, goal_fall);
    EXPECT_EQ(player->anim_frame, 0);
    // The goal hides its image but stays in goal_fall, so a further touch sets the flag again
    // after it has been cleared.
    g_stage_cleared = 0;
    goal_update(record);
    EXPECT_EQ(g_stage_cleared, 1);
}

// x 2000 is far beyond a map of 21 columns, 672 pixels, so there is no floor and the goal falls 16
// pixels in each of the 100 steps. Pickups are released when they leave the area; the goal must
// stay, or the stage could not be cleared.
TEST_F(Items, GoalIsNeverReleasedAndFallsPastTheMapSafely) {
    PlayerWorld world;
    spawn_goal(2000, 300, KIND_GOAL, 0);
    GameObject* record = first_of_kind(KIND_GOAL);
    ASSERT_NE(record, nullptr);
    world.steps(100);
    EXPECT_EQ(count_kind(KIND_GOAL), 1);
    EXPECT_EQ(object_body<GoalBody>(record)->y, 300 + 16 * 100);
}

}   // namespace
