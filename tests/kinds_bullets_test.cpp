// Enemy bullets: the plain flight from its origin, the set-up bullets' angles
// and speeds, their end rules, contact before the burst, and the trail.
#include <gtest/gtest.h>

#include "kinds/bullets.h"
#include "platform/sound.h"
#include "tests/support/kind_fixture.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/player.h"

namespace {

using Spawner = void (*)(int32_t x, int32_t y, int32_t kind, int32_t cell);

// The newest record of the kind: spawns append at the tail.
GameObject* newest(int32_t kind) {
    GameObject* found = nullptr;
    // The walk goes on past the first match so that the last one wins; the head and tail are
    // sentinels, not records. No match leaves null.
    for (GameObject* r = g_active_head.next; r != &g_active_tail; r = r->next)
        if (r->kind == kind) found = r;
    return found;
}

GameObject* fire(Spawner spawner, int32_t param, int32_t x, int32_t y) {
    // The extra value travels in this global, so it has to be set before the call. Its meaning
    // depends on the spawner: an angle in degrees for the plain, straight and reversed bullets,
    // the start speed for the slowing one, and nothing for the trailing one.
    g_spawn_param = param;
    spawner(x, y, KIND_ENEMY_BULLET, 0);
    return newest(KIND_ENEMY_BULLET);
}

TEST(PlainBullet, MovesOneSpeedFromItsOriginInTheFirstUpdateThroughWalls) {
    struct Case {
        Spawner spawner;
        int32_t speed;
    } const cases[] = {{spawn_enemy_bullet, 4}, {spawn_enemy_bullet_fast, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        PlayerWorld world;
        // Solid tiles cover columns 0 to 20 of 16 rows, so a bullet that tested for walls would be
        // stopped or ended.
        for (int32_t row = 0; row < 16; ++row) world.fill_row(row, 0, 20, SOLID_TILE);
        GameObject* record = fire(c.spawner, 90, 300, 200);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->draw_layer, 8);
        EnemyBulletBody* bullet = object_body<EnemyBulletBody>(record);
        EXPECT_EQ(bullet->x, 300);
        EXPECT_EQ(bullet->y, 200);
        EXPECT_EQ(bullet->w, 64);
        for (int i = 1; i <= 5; ++i) {
            // Calling the update directly, without world.step, moves this bullet alone. Update 1
            // already stands one full speed from the origin, unlike the set-up bullets, which
            // spend their first update on it.
            enemy_bullet_update(record);
            EXPECT_EQ(bullet->x, 300);
            EXPECT_EQ(bullet->y, 200 + c.speed * i);
            EXPECT_EQ(record->active, 1);
        }
    }
}

TEST(PlainBullet, EndsOnceWhollyOutsideTheActiveArea) {
    PlayerWorld world;
    GameObject* record = fire(spawn_enemy_bullet_fast, 0, 800, 100);
    ASSERT_NE(record, nullptr);
    EnemyBulletBody* bullet = object_body<EnemyBulletBody>(record);
    // Five steps of 6 reach x 830, still inside the area's end at 832.
    for (int i = 1; i <= 5; ++i) {
        enemy_bullet_update(record);
        EXPECT_EQ(record->active, 1);
    }
    enemy_bullet_update(record);   // x 836
    EXPECT_EQ(bullet->x, 836);
    EXPECT_EQ(record->active, 0);
}

TEST(PlainBullet, IsDrawnWhereItsLastUpdatePutItWhileTheOriginFollowsTheCamera) {
    PlayerWorld world;
    DrawLog log;
    GameObject* record = fire(spawn_enemy_bullet, 0, 300, 200);
    enemy_bullet_update(record);   // x 304
    // Scrolling right by 8 pulls the origin from 300 to 292 during the draw but leaves x at 304.
    // The next update works from the origin again, so it lands on 292 + 8 = 300.
    g_scroll_h_speed = 8;
    g_scroll_h_state = SCROLL_RIGHT;
    enemy_bullet_draw(record);
    clear_scroll_requests();
    std::vector<DrawnSprite> drawn = log.take();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].dest.left, 304);
    EXPECT_EQ(drawn[0].dest.right, 368);
    EXPECT_EQ(drawn[0].src.left, 512);
    EXPECT_EQ(drawn[0].src.top, 485);
    EXPECT_EQ(drawn[0].src.right, 539);
    EXPECT_EQ(drawn[0].src.bottom, 512);
    enemy_bullet_update(record);
    EXPECT_EQ(object_body<EnemyBulletBody>(record)->x, 292 + 8);
}

TEST(PlainBullet, HurtsThePlayerFirstThenBurstsOnAnAttack) {
    PlayerWorld world;
    ActorBody* player = world.spawn_player(320, 200);
    ASSERT_NE(player, nullptr);
    place_player_shot(300, 200, 16, 16);
    // The first update moves it to x 300, where its 64 px cover both the shot at 300 to 316 and
    // the player at 320. Both contacts count in that one update, so a shot does not shield the
    // player.
    GameObject* record = fire(spawn_enemy_bullet, 0, 296, 200);
    g_score = 0;
    sound_clear_requests();
    enemy_bullet_update(record);
    EXPECT_EQ(g_player_hp, 90);
    EXPECT_EQ(player->state_fn, player_hit);
    EXPECT_EQ(record->active, 0);
    EXPECT_EQ(g_score, 100);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 1);
    EXPECT_EQ(g_sound_requests[SOUND_EXPLOSION], 1);
}

// A half turn is added for a player on the left, before truncation: (-100, 50) gives -26.57 + 180
// = 153.43, so 153. The right side is left unwrapped, so (100, -50) is -26 and not 334, and (100,
// -1) gives -0.57, so 0 where rounding down would give -1.
TEST(AimedBullet, AnglesToThePlayerTruncateTowardZero) {
    struct Case {
        const char* what;
        int32_t dx, dy;
        int32_t angle;
    } const cases[] = {
        {"right", 200, 0, 0},
        {"below", 0, 200, 90},
        {"left", -200, 0, 180},
        {"above", 0, -200, 270},
        {"down and right", 100, 100, 45},
        {"down and left", -100, 50, 153},
        {"a little above the right", 100, -1, 0},
        {"up and left", -100, -100, 225},
        {"up and right", 100, -50, -26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        world.spawn_player(300 + c.dx, 200 + c.dy);
        GameObject* record = fire(spawn_enemy_bullet_slowing, 12, 300, 200);
        ASSERT_NE(record, nullptr);
        EnemyBulletSetupBody* bullet = object_body<EnemyBulletSetupBody>(record);
        EXPECT_EQ(bullet->angle, c.angle);
        EXPECT_EQ(bullet->speed, 12);
        EXPECT_EQ(record->draw_layer, 7);
    }
}

TEST(SlowingBullet, SlowsByOneAnUpdateDownToFour) {
    PlayerWorld world;
    world.spawn_player(600, 100);
    GameObject* record = fire(spawn_enemy_bullet_slowing, 10, 100, 100);
    EnemyBulletSetupBody* bullet = object_body<EnemyBulletSetupBody>(record);
    // The first update stands at the origin and the next adds the full 10; after that the steps
    // are 9, 8, 7, 6, 5, 4 and then stay at 4.
    const int32_t expected[] = {0, 10, 19, 27, 34, 40, 45, 49, 53, 57};
    for (int32_t d : expected) {
        enemy_bullet_update_with_setup(record);
        EXPECT_EQ(bullet->x, 100 + d);
        EXPECT_EQ(bullet->y, 100);
    }
}

TEST(SlowingBullet, WithoutAPlayerWaitsTwoUpdatesThenCreepsRight) {
    PlayerWorld world;
    GameObject* record = fire(spawn_enemy_bullet_slowing, 40, 100, 100);
    EnemyBulletSetupBody* bullet = object_body<EnemyBulletSetupBody>(record);
    EXPECT_EQ(bullet->angle, 0);
    EXPECT_EQ(bullet->speed, 0);
    // With no player the given 40 is dropped and the speed starts at 0. The first move is
    // therefore 0, then the floor of 4 takes hold.
    const int32_t expected[] = {0, 0, 4, 8};
    for (int32_t d : expected) {
        enemy_bullet_update_with_setup(record);
        EXPECT_EQ(bullet->x, 100 + d);
    }
}

TEST(SlowingBullet, EndsOnlyBelowTheScreen) {
    PlayerWorld world;
    ActorBody* player = world.spawn_player(300, -2000);   // far above: the bullet flies up
    GameObject* up = fire(spawn_enemy_bullet_slowing, 8, 300, 200);
    // The aim is fixed at spawn: moving the player now sends the second bullet down while the
    // first keeps flying up.
    player->y = 2000;
    GameObject* down = fire(spawn_enemy_bullet_slowing, 4, 300, 470);
    EnemyBulletSetupBody* falling = object_body<EnemyBulletSetupBody>(down);
    for (int i = 0; i < 200; ++i) {
        enemy_bullet_update_with_setup(up);
        if (down->active) enemy_bullet_update_with_setup(down);
        if (down->active) {
            EXPECT_LE(falling->y, 480);
        }
    }
    EXPECT_EQ(up->active, 1);
    // A y under -288 puts the whole 64 px box above -224, and the bullet is still active.
    EXPECT_LT(object_body<EnemyBulletSetupBody>(up)->y, -224 - 64);
    EXPECT_EQ(down->active, 0);
    EXPECT_GT(falling->y, 480);
}

TEST(StraightBullet, StartsOnItsOriginAt16AndEndsOutsideTheArea) {
    PlayerWorld world;
    GameObject* record = fire(spawn_enemy_bullet_straight, 180, 100, 100);
    EnemyBulletSetupBody* bullet = object_body<EnemyBulletSetupBody>(record);
    EXPECT_EQ(bullet->speed, 16);
    EXPECT_EQ(bullet->angle, 180);
    enemy_bullet_update_with_setup(record);
    EXPECT_EQ(bullet->x, 100);
    enemy_bullet_update_with_setup(record);
    EXPECT_EQ(bullet->x, 84);
    int updates = 2;
    while (record->active && updates < 100) {
        enemy_bullet_update_with_setup(record);
        ++updates;
    }
    // Gone in the update that puts its right edge past -224.
    EXPECT_EQ(bullet->x, 100 - 16 * (updates - 1));
    EXPECT_LT(bullet->x + 64, -224);
    // One step earlier the right edge had not yet passed -224. Here x ends at 100 - 16 * 25 =
    // -300, its edge at -236, and -236 + 16 = -220.
    EXPECT_GE(bullet->x + 64 + 16, -224);
}

TEST(ReversedBullet, FliesTheUnwrappedOppositeAngle) {
    PlayerWorld world;
    GameObject* reversed = fire(spawn_enemy_bullet_reversed, 342, 300, 200);
    GameObject* straight = fire(spawn_enemy_bullet_straight, 162, 300, 200);
    EnemyBulletSetupBody* r = object_body<EnemyBulletSetupBody>(reversed);
    EnemyBulletSetupBody* s = object_body<EnemyBulletSetupBody>(straight);
    // 342 + 180 is kept as 522 rather than wrapped to 162; the flight is the same because sine and
    // cosine repeat every 360 degrees.
    EXPECT_EQ(r->angle, 522);
    EXPECT_EQ(r->speed, 16);
    for (int i = 0; i < 6; ++i) {
        enemy_bullet_update_with_setup(reversed);
        enemy_bullet_update_with_setup(straight);
        EXPECT_EQ(r->x, s->x);
        EXPECT_EQ(r->y, s->y);
    }
}

TEST(TrailingBullet, LeavesAnAfterimageEveryUpdateUpToItsLast) {
    PlayerWorld world;
    world.spawn_player(800, 200);   // straight to the right
    GameObject* record = fire(spawn_enemy_bullet_trailing, 99, 700, 200);
    EnemyBulletSetupBody* bullet = object_body<EnemyBulletSetupBody>(record);
    EXPECT_EQ(bullet->angle, 0);
    EXPECT_EQ(bullet->speed, 16);
    int updates = 0;
    while (record->active && updates < 100) {
        // Afterimages are not updated here, so none can expire and the count must rise by exactly
        // one, also in the update that ends the bullet.
        const int before = count_kind(KIND_AFTERIMAGE);
        enemy_bullet_update_with_setup(record);
        EXPECT_EQ(count_kind(KIND_AFTERIMAGE), before + 1);
        ++updates;
    }
    EXPECT_EQ(record->active, 0);
    EXPECT_GT(bullet->x, 832);
}

TEST(TrailingBullet, WithoutAPlayerFliesRightAt16) {
    PlayerWorld world;
    GameObject* record = fire(spawn_enemy_bullet_trailing, 5, 100, 100);
    EnemyBulletSetupBody* bullet = object_body<EnemyBulletSetupBody>(record);
    // The first update stands at the origin, so two make one step of 16. The 5 passed in has no
    // effect.
    enemy_bullet_update_with_setup(record);
    enemy_bullet_update_with_setup(record);
    EXPECT_EQ(bullet->x, 116);
    EXPECT_EQ(bullet->y, 100);
}

TEST(SetupBullet, DrawShiftsBothTheOriginAndThePosition) {
    PlayerWorld world;
    DrawLog log;
    GameObject* record = fire(spawn_enemy_bullet_straight, 0, 300, 200);
    // Sets the position before the draw, because this draw moves it along with the origin, unlike
    // the plain bullet's. Scrolling down by 8 takes both from y 200 to 192.
    enemy_bullet_update_with_setup(record);
    g_scroll_v_speed = 8;
    g_scroll_v_state = SCROLL_DOWN;
    enemy_bullet_draw_with_setup(record);
    clear_scroll_requests();
    const std::vector<DrawnSprite> drawn = log.take();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].dest.top, 192);
    EXPECT_EQ(object_body<EnemyBulletSetupBody>(record)->origin_y, 192);
}

}   // namespace
