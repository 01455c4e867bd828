// The special attacks: stock, one at a time, the view-wide box and its
// damage, and the end on a boss entry.
#include <gtest/gtest.h>

#include "platform/sound.h"
#include "tests/support/player_fixture.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/player.h"
#include "world/scene.h"
#include "world/special_attack.h"

namespace {

// Runs the player, the special attack and the object pool together through PlayerWorld and checks
// the result from outside. A test lays a solid floor, spawns the player on it and feeds one input
// word per step, a step being one update. It then counts pooled objects by kind or reads their
// bodies. The special and its damage box are separate objects, KIND_PLAYER_SPECIAL and
// KIND_PLAYER_SHOT, so their lifetimes are checked apart. Character, stock, score and sound
// requests are globals, so tests build a new PlayerWorld for each case before setting them.
constexpr int32_t FLOOR_ROW = 10;

size_t count(int32_t kind) { return PlayerWorld::all_of(kind).size(); }

// A stand-in enemy: takes the player's hits on its box every update.
struct DummyEnemy {
    int32_t x, y, w, h, hp, hits;
};
// The hit test lowers hp through the pointer and reports whether a hit landed. hits is counted
// apart, so a test can tell the number of hits from the damage they did.
void dummy_update(GameObject* record) {
    DummyEnemy* e = object_body<DummyEnemy>(record);
    if (hit_by_player_shots(e->x, e->y, e->w, e->h, &e->hp)) e->hits += 1;
}
int dummy_init(GameObject* record, int32_t x, int32_t y) {
    record->update = dummy_update;
    record->draw = nullptr;
    *object_body<DummyEnemy>(record) = DummyEnemy{x, y, 64, 64, 1000, 0};
    return 1;
}

TEST(Special, WithoutStockNeitherTheSpecialNorAnAttackStarts) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    world.spawn_player(300, standing_y(FLOOR_ROW));
    g_special_stock = 0;
    // Both keys go down in one step: with the stock empty, the special key still keeps the attack
    // from starting.
    world.step(INPUT_SPECIAL | INPUT_ATTACK);
    EXPECT_EQ(count(KIND_PLAYER_SPECIAL), 0u);
    EXPECT_EQ(count(KIND_PLAYER_SHOT), 0u);
    EXPECT_EQ(g_special_stock, 0);
}

TEST(Special, OneAtATimeAndTheStockIsSpentOnStart) {
    struct Case {
        int32_t character, sound;
    } const cases[] = {{0, SOUND_SPECIAL_CHAR0}, {1, SOUND_SPECIAL_CHAR1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        PlayerWorld world;
        g_character = c.character;
        world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
        world.spawn_player(300, standing_y(FLOOR_ROW));
        world.step(INPUT_SPECIAL | INPUT_ATTACK);
        EXPECT_EQ(count(KIND_PLAYER_SPECIAL), 1u);
        EXPECT_EQ(count(KIND_PLAYER_SHOT), 1u);   // the box alone: the attack was dropped
        EXPECT_EQ(g_special_stock, 4);
        // Exactly one request: the sound belongs to the start and must not be repeated while the
        // special runs.
        EXPECT_EQ(g_sound_requests[c.sound], 1);
        EXPECT_EQ(g_sound_params[c.sound], SOUND_MODE_RESTART);
        // A second press during the special must neither add an object nor take stock, so 4 stays
        // 4.
        world.step(INPUT_SPECIAL);
        EXPECT_EQ(count(KIND_PLAYER_SPECIAL), 1u);
        EXPECT_EQ(g_special_stock, 4);
        world.step(INPUT_ATTACK);   // no normal attack during a special
        EXPECT_EQ(count(KIND_PLAYER_SHOT), 1u);
    }
}

// The box hits from the update of the start until one update after the
// special's last: 51 updates for the orbs, 81 for the blades.
TEST(Special, AnEnemyOnScreenTakesAHitEveryUpdateOfTheSpecial) {
    struct Case {
        int32_t character;
        // Top left corner of a 64 by 64 box against the 640 by 480 view. At y -63 the box covers
        // rows -63 to 0, so one row is inside; at x -64 it ends at column -1 and misses.
        int32_t enemy_x, enemy_y;
        int32_t hits;
    } const cases[] = {
        {1, 400, 100, 51},   // in the middle of the view: every update of the orbs
        {0, 400, 100, 81},   // the same place: every update of the blades
        {1, 639, 479, 51},   // one pixel on screen
        {1, 640, 100, 0},    // just off the right edge
        {0, -64, 100, 0},    // just off the left edge
        {0, 100, -63, 81},   // one pixel on screen at the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << " at " << c.enemy_x << "," << c.enemy_y);
        PlayerWorld world;
        g_character = c.character;
        world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
        world.spawn_player(300, standing_y(FLOOR_ROW));
        // This only marks the companion. The step below sweeps it out before the enemy exists, so
        // it can add no hits of its own to the count.
        if (c.character == 1) release_kind(KIND_COMPANION);
        world.step();
        GameObject* enemy = spawn_object(c.enemy_x, c.enemy_y, 50, 0, dummy_init);
        ASSERT_NE(enemy, nullptr);
        g_score = 0;
        world.step(INPUT_SPECIAL);
        // The step that starts the special already counts as update 1. The limit of 200 ends the
        // loop if the special or its box should stay for good.
        int updates = 1;
        while ((count(KIND_PLAYER_SPECIAL) || count(KIND_PLAYER_SHOT)) && updates < 200) {
            world.step();
            ++updates;
        }
        // A special that misses lasts just as long, so the cases with 0 hits take their length
        // from the character.
        EXPECT_EQ(updates, c.hits ? c.hits : (c.character == 1 ? 51 : 81));
        EXPECT_EQ(object_body<DummyEnemy>(enemy)->hits, c.hits);
        // Each hit costs 1 hp and pays 100 points. With 1000 hp the enemy outlives even the 81
        // hits of the blades, so no kill disturbs the score.
        EXPECT_EQ(object_body<DummyEnemy>(enemy)->hp, 1000 - c.hits);
        EXPECT_EQ(g_score, 100 * c.hits);
    }
}

TEST(Special, ABossEntryEndsTheSpecialAtItsNextUpdateAndTheBoxOneLater) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    world.spawn_player(300, standing_y(FLOOR_ROW));
    world.step(INPUT_SPECIAL);
    world.steps(5);
    // Freezing the player is all a boss entry means to the special here; no boss is spawned. Six
    // updates have run, far short of the natural end, so only the freeze can explain the removal.
    set_player_state(player_frozen);
    world.step();
    EXPECT_EQ(count(KIND_PLAYER_SPECIAL), 0u);
    EXPECT_EQ(count(KIND_PLAYER_SHOT), 1u);
    world.step();
    EXPECT_EQ(count(KIND_PLAYER_SHOT), 0u);
}

TEST(Special, ThePlayerStillWalksAndJumpsAndCannotBeHurt) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(100, standing_y(FLOOR_ROW));
    world.step(INPUT_SPECIAL);
    world.step(INPUT_RIGHT);
    // One step to the right is 8 pixels, from 100 to 108, even though the special is running.
    EXPECT_EQ(player->x, 108);
    world.step(INPUT_JUMP);
    world.steps(2);
    // y grows downwards, so a smaller y means the player has left the floor.
    EXPECT_LT(player->y, standing_y(FLOOR_ROW));
    // The contact box is placed at the player's own position so that it surely overlaps. Neither
    // the state nor the 100 hp may change.
    hurt_player_on_contact(player->x, player->y, 32, 64, 10);
    EXPECT_EQ(player->state_fn, player_normal);
    EXPECT_EQ(g_player_hp, 100);
}

TEST(Special, OrbsBurstInTurnAndFollowThePlayer) {
    PlayerWorld world;
    g_character = 1;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(300, standing_y(FLOOR_ROW));
    release_kind(KIND_COMPANION);
    world.step();
    world.step(INPUT_SPECIAL);   // update 1 of the special
    const OrbSpecialBody* special =
        object_body<OrbSpecialBody>(find_object_by_kind(g_active_head.next, KIND_PLAYER_SPECIAL));
    std::vector<int> burst_update(8, 0);
    // Orb 0 bursts at update 10 and one more follows every 3 updates, so the loop ends at 31, when
    // orb 7 bursts (10 + 3 * 7).
    for (int n = 2; n <= 31; ++n) {
        const size_t rings = count(KIND_FLASH_RING);
        // Walks during updates 2 to 9 and then stands still, so the orbs must have followed a
        // player who moved after the start.
        world.step(n < 10 ? uint32_t{INPUT_RIGHT} : 0u);
        // A rise in the number of rings shows that a burst happened; the delay of -1 then tells
        // which orb it was. The first update seen is kept.
        if (count(KIND_FLASH_RING) > rings) {
            for (int i = 0; i < 8; ++i)
                if (special->orbs[i].burst_delay == -1 && !burst_update[i]) burst_update[i] = n;
        }
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(burst_update[i], 10 + 3 * i) << i;
    int32_t x, y;
    // Worked out from where the player stands now, so an orb left behind at its starting place
    // would fail.
    polar_offset(&x, &y, player->x - 16, player->y - 32, 90, 144);
    EXPECT_EQ(special->orbs[2].x, x);
    EXPECT_EQ(special->orbs[2].y, y);
}

TEST(Special, TheBladesHaveTurnedSixteenDegreesWhenFirstDrawn) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    world.spawn_player(300, standing_y(FLOOR_ROW));
    world.step(INPUT_SPECIAL);
    const BladeSpecialBody* special =
        object_body<BladeSpecialBody>(find_object_by_kind(g_active_head.next, KIND_PLAYER_SPECIAL));
    for (int i = 0; i < 4; ++i) {
        // The blades start a quarter turn apart, so after the first step they stand at 16, 106,
        // 196 and 286 degrees.
        EXPECT_EQ(special->blades[i].angle, 90 * i + 16);
        EXPECT_EQ(special->blades[i].age, 2);
    }
}

}   // namespace
