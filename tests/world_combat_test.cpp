// Shared combat and steering: circle placement, attack boxes against enemies,
// contact damage against the player, and the three ways of moving to a point.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sound.h"
#include "world/actor.h"
#include "world/attack.h"
#include "world/combat.h"
#include "world/fp.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"

namespace {

// What the next test spawn puts in its record.
struct Box {
    int32_t x, y, w, h;
};
// An init function is handed a record and a position only, so the size and the facing travel
// through these globals. They must be set before spawn_object, which runs the init function.
Box g_next_box;
int32_t g_next_facing;

// At (100, 100) this body covers x 100..131 and y 100..163, which the contact cases rely on. It
// starts at rest in player_normal, a state in which contact can hurt it.
int player_init(GameObject* record, int32_t x, int32_t y) {
    ActorBody* body = object_body<ActorBody>(record);
    *body = ActorBody{};
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->w = 32;
    body->h = 64;
    body->fall_index = FALL_INDEX_FALL;
    body->self = body;
    body->facing = g_next_facing;
    body->state_fn = player_normal;
    return 1;
}

// The position arguments are ignored because add_box passes the same values in g_next_box.
int box_init(GameObject* record, int32_t, int32_t) {
    OrbitBody* body = object_body<OrbitBody>(record);
    *body = OrbitBody{};
    body->alive = 1;
    body->x = g_next_box.x;
    body->y = g_next_box.y;
    body->w = g_next_box.w;
    body->h = g_next_box.h;
    return 1;
}

// Health, the invincibility timer, the character and the score are globals that outlive the object
// pool, so they are reset for each test. Objects are released before the pool that holds them is
// destroyed.
class CombatTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(create_object_pool(), 1);
        g_player_hp = 100;
        g_invincible_timer = 0;
        g_character = 0;
        g_score = 0;
        g_hi_score = 0;
    }
    void TearDown() override {
        release_all_objects();
        destroy_object_pool();
    }

    ActorBody* add_player(int32_t x, int32_t y, int32_t facing = FACING_RIGHT) {
        g_next_facing = facing;
        GameObject* r = spawn_object(x, y, KIND_PLAYER, 0, player_init);
        return r ? object_body<ActorBody>(r) : nullptr;
    }
    GameObject* add_box(int32_t kind, Box box) {
        g_next_box = box;
        return spawn_object(box.x, box.y, kind, 0, box_init);
    }
};

TEST(PolarOffset, TruncatesTowardZeroAfterRoundingEachStep) {
    // 90, 180 and 270 degrees land on whole pixels only because each product
    // is rounded to 24 bits: unrounded, 10 * sin(90 deg) is 9.99999... and
    // truncates to 9.
    const struct {
        int32_t degrees, distance, x, y;
    } cases[] = {
        {0, 10, 110, 100},  {45, 10, 107, 107}, {90, 10, 100, 110}, {135, 10, 93, 107},
        {180, 10, 90, 100}, {225, 10, 93, 93},  {270, 10, 100, 90}, {315, 10, 107, 93},
        {45, 0, 100, 100},  {-90, 10, 100, 90}, {45, -10, 93, 93},
    };
    for (const auto& c : cases) {
        // The offset is truncated before the centre is added. At 135 degrees x is 100 +
        // trunc(-7.07) = 93, where truncating the sum 92.93 would give 92. The starting values of
        // -1 show that both outputs are written.
        int32_t x = -1, y = -1;
        polar_offset(&x, &y, 100, 100, c.degrees, c.distance);
        EXPECT_EQ(x, c.x) << c.degrees << " deg, " << c.distance;
        EXPECT_EQ(y, c.y) << c.degrees << " deg, " << c.distance;
    }
}

// The fixed rectangle covers pixels 0..9 on both axes, as the far edge is start + size - 1. In the
// last case that edge is 2147483000 + 2000 - 1 = 2147484999, more than an int32_t can hold.
TEST(RectsOverlap, InclusiveEdgesMeetAtOnePixel) {
    const struct {
        Box b;
        int expected;
    } cases[] = {
        {{9, 9, 5, 5}, 1},                                        // shares the corner pixel (9, 9)
        {{10, 0, 5, 5}, 0},                                       // starts just right of the last column
        {{0, 10, 5, 5}, 0},                                       // starts just below the last row
        {{-4, -4, 5, 5}, 1},                                      // ends on the first pixel
        {{-5, 0, 5, 5}, 0},                                       // ends just left
        {{2, 2, 2, 2}, 1},                                        // inside
        {{-10, -10, 40, 40}, 1}, {{2147483000, 0, 2000, 5}, 0},   // far edge beyond the 32-bit range
    };
    for (const auto& c : cases)
        EXPECT_EQ(rects_overlap(0, 0, 10, 10, c.b.x, c.b.y, c.b.w, c.b.h), c.expected)
            << c.b.x << "," << c.b.y << " " << c.b.w << "x" << c.b.h;
}

// On x the shots cover 0..31 and 40..71. An enemy at 20 with width 32 covers 20..51 and meets
// both, so it loses 2 HP and scores 200, yet the result is 1 and not a count. The special covers
// the whole screen; the enemy between the shots still gets 0, so that kind is not counted.
TEST_F(CombatTest, EachOverlappingShotCostsOneHpAndScores) {
    add_box(KIND_PLAYER_SHOT, {0, 0, 32, 32});
    add_box(KIND_PLAYER_SHOT, {40, 0, 32, 32});
    add_box(KIND_PLAYER_SPECIAL, {0, 0, 640, 480});   // not an attack box itself
    const struct {
        const char* what;
        Box enemy;
        int32_t hp_before, hp_after, score, result;
    } cases[] = {
        {"both shots", {20, 0, 32, 32}, 5, 3, 200, 1},
        {"one shot at one shared edge pixel", {31, 31, 8, 8}, 5, 4, 100, 1},
        {"between the shots", {32, 40, 8, 8}, 5, 5, 0, 0},
        {"hp already 0 still scores", {0, 0, 8, 8}, 0, 0, 100, 1},
        {"two hits from 1 stop at 0", {20, 0, 32, 32}, 1, 0, 200, 1},
    };
    // The shots are spawned once, so a hit must leave them able to hit again in the next case. The
    // score is global and is reset here; at 0 HP it still grows while the HP goes no lower.
    for (const auto& c : cases) {
        g_score = 0;
        int32_t hp = c.hp_before;
        EXPECT_EQ(hit_by_player_shots(c.enemy.x, c.enemy.y, c.enemy.w, c.enemy.h, &hp), c.result) << c.what;
        EXPECT_EQ(hp, c.hp_after) << c.what;
        EXPECT_EQ(g_score, c.score) << c.what;
    }
}

TEST_F(CombatTest, AShotSetInactiveCountsUntilTheSweep) {
    // Clearing active does not take the record off the list, so the shot is still found and costs
    // its 1 HP.
    add_box(KIND_PLAYER_SHOT, {0, 0, 32, 32})->active = 0;
    int32_t hp = 3;
    EXPECT_EQ(hit_by_player_shots(0, 0, 32, 32, &hp), 1);
    EXPECT_EQ(hp, 2);
}

// Only the facing decides the direction: facing right gives -4.0 with the enemy at 120 and at 80
// alike. Both enemy boxes overlap the player, covering x 120..151 and 80..111.
TEST_F(CombatTest, ContactKnocksThePlayerBackAwayFromItsFacing) {
    const struct {
        int32_t facing, enemy_x, character, sound;
        double vx;
    } cases[] = {
        {FACING_RIGHT, 120, 0, SOUND_HURT_CHAR0, -4.0},
        {FACING_RIGHT, 80, 1, SOUND_HURT_CHAR1, -4.0},
        {FACING_LEFT, 120, 1, SOUND_HURT_CHAR1, 4.0},
        {FACING_LEFT, 80, 0, SOUND_HURT_CHAR0, 4.0},
    };
    for (const auto& c : cases) {
        // The player of the previous case is left in player_hit, which blocks further contact
        // damage, so a new one is needed. The invincibility timer is not reset in this loop, which
        // therefore relies on a hit leaving it at 0.
        release_all_objects();
        sound_clear_requests();
        g_player_hp = 100;
        g_character = c.character;
        ActorBody* player = add_player(100, 100, c.facing);
        hurt_player_on_contact(c.enemy_x, 120, 32, 32, CONTACT_DAMAGE);
        EXPECT_EQ(player->state_fn, player_hit);
        EXPECT_EQ(player->fall_index, FALL_INDEX_JUMP);
        EXPECT_EQ(player->vx, c.vx) << "facing " << c.facing << ", enemy at " << c.enemy_x;
        EXPECT_EQ(g_player_hp, 90);
        EXPECT_EQ(g_sound_requests[c.sound], 1) << "character " << c.character;
        EXPECT_EQ(g_sound_params[c.sound], SOUND_MODE_CONTINUE);
        EXPECT_EQ(g_sound_requests[c.sound == SOUND_HURT_CHAR0 ? SOUND_HURT_CHAR1 : SOUND_HURT_CHAR0], 0);
    }
}

TEST_F(CombatTest, ContactDamageStopsAtZero) {
    add_player(100, 100);
    // Contact costs 10, more than the 5 left, so the result must be held at 0 and not reach -5.
    g_player_hp = 5;
    hurt_player_on_contact(100, 100, 32, 32, CONTACT_DAMAGE);
    EXPECT_EQ(g_player_hp, 0);
}

// Each case has a single reason for contact to do nothing, so a failure points at one guard. In
// the overlap case the enemy starts at x 132, one pixel past the player's last column.
TEST_F(CombatTest, ContactChangesNothingWhileGuarded) {
    const struct {
        const char* what;
        bool special, hit_state, no_player;
        int32_t invincible;
        Box enemy;
    } cases[] = {
        {"a special attack exists", true, false, false, 0, {100, 100, 32, 32}},
        {"already hit", false, true, false, 0, {100, 100, 32, 32}},
        {"invincible", false, false, false, 1, {100, 100, 32, 32}},
        {"no overlap", false, false, false, 0, {132, 100, 32, 32}},
        {"no player", false, false, true, 0, {100, 100, 32, 32}},
    };
    for (const auto& c : cases) {
        release_all_objects();
        sound_clear_requests();
        g_player_hp = 100;
        g_invincible_timer = c.invincible;
        ActorBody* player = c.no_player ? nullptr : add_player(100, 100);
        if (c.special) add_box(KIND_PLAYER_SPECIAL, {0, 0, 640, 480});
        // The state is set after the spawn because player_init puts player_normal there. It is
        // kept in a variable so the check below can tell that contact did not replace it.
        ActorFn state = c.hit_state ? player_hit : player_normal;
        if (player) player->state_fn = state;
        hurt_player_on_contact(c.enemy.x, c.enemy.y, c.enemy.w, c.enemy.h, CONTACT_DAMAGE);
        EXPECT_EQ(g_player_hp, 100) << c.what;
        // SetUp selects character 0, so this is the sound a hit would have requested.
        EXPECT_EQ(g_sound_requests[SOUND_HURT_CHAR0], 0) << c.what;
        // Without a player only the globals can be checked; the rest reads its body.
        if (!player) continue;
        EXPECT_EQ(player->state_fn, state) << c.what;
        EXPECT_EQ(player->vx, 0.0) << c.what;
        EXPECT_EQ(player->fall_index, FALL_INDEX_FALL) << c.what;
    }
}

TEST_F(CombatTest, OverlapsPlayerUsesItsBodyBox) {
    EXPECT_EQ(overlaps_player(0, 0, 640, 480), 0);   // no player yet
    add_player(100, 100);                            // covers 100..131, 100..163
    // The last pixel of the body counts, (131, 163); one column or one row further does not.
    EXPECT_EQ(overlaps_player(131, 163, 1, 1), 1);
    EXPECT_EQ(overlaps_player(132, 100, 10, 10), 0);
    EXPECT_EQ(overlaps_player(90, 164, 50, 10), 0);
    EXPECT_EQ(find_player()->x, 100);
}

// The angle comes from atan, with PI_APPROX added for points to the left, so it runs from just
// above -pi/2 to 3pi/2 and is not brought into 0 .. 2 pi. Points straight above or below are
// handled apart. A target equal to the position counts as above: at speed 3 the mover goes from y
// 100 to 97 and does not stop there.
TEST(MoveTowardPoint, RoundingDecidesSmallSteps) {
    const double up = fp_add(HALF_PI_APPROX, PI_APPROX);
    const struct {
        const char* what;
        int32_t speed, tx, ty, dx, dy;
        double angle;
    } cases[] = {
        // 1 * sin(1.570795) rounds to exactly 1.0; unrounded it truncates to 0.
        {"speed 1 straight down", 1, 100, 200, 0, 1, HALF_PI_APPROX},
        {"straight up", 1, 100, 0, 0, -1, up},
        {"on the point moves up", 3, 100, 100, 0, -3, up},
        {"right", 8, 200, 100, 8, 0, 0.0},
        {"left: 8 * cos(3.14159) rounds to -8", 8, 0, 100, -8, 0, fp_add(0.0, PI_APPROX)},
        {"down-right at 45 degrees", 10, 150, 150, 7, 7, std::atan(1.0)},
        {"down-left", 10, 50, 150, -7, 7, fp_add(std::atan(-1.0), PI_APPROX)},
        {"up-left", 10, 50, 50, -7, -7, fp_add(std::atan(1.0), PI_APPROX)},
        {"up-right keeps a negative angle", 10, 150, 50, 7, -7, std::atan(-1.0)},
    };
    for (const auto& c : cases) {
        int32_t x = 100, y = 100;
        // No case expects -99, so an angle left unwritten would show. The expected angles are
        // built with the same fp_add, which is why exact comparison works.
        double angle = -99.0;
        move_toward_point(&x, &y, &angle, c.speed, c.tx, c.ty);
        EXPECT_EQ(x - 100, c.dx) << c.what;
        EXPECT_EQ(y - 100, c.dy) << c.what;
        EXPECT_EQ(angle, c.angle) << c.what;
    }
}

// Angles grow clockwise on the screen because y points down, so down is 90 degrees. Turning back
// is done by adding 358 degrees and taking off a full turn: 91 + 358 - 360 = 89. From 89 the other
// turn gives 91, so a heading within 2 degrees of its goal swings around it without settling.
TEST(SteerTowardPoint, TurnsTwoDegreesTheShorterWay) {
    const double down = HALF_PI_APPROX;   // the goal angle of a point straight below
    const double one_degree = 3.14159 / 180.0;
    const struct {
        const char* what;
        double heading, expected;
    } cases[] = {
        {"exactly on the goal: no turn", down, down},
        {"1 degree short: turns past it", fp_sub(down, one_degree), fp_add(fp_sub(down, one_degree), STEER_TURN)},
        {"1 degree beyond: turns back past it", fp_add(down, one_degree),
         fp_sub(fp_add(fp_add(down, one_degree), STEER_TURN_BACK), TWO_PI_APPROX)},
        {"opposite (d = pi) turns the first way", fp_add(down, PI_APPROX), fp_add(fp_add(down, PI_APPROX), STEER_TURN)},
        {"from 0 toward down", 0.0, fp_add(0.0, STEER_TURN)},
    };
    for (const auto& c : cases) {
        int32_t x = 100, y = 100;
        double heading = c.heading;
        steer_toward_point(&x, &y, &heading, 4, 100, 300);
        EXPECT_EQ(heading, c.expected) << c.what;
        EXPECT_GE(heading, 0.0) << c.what;
        EXPECT_LT(heading, TWO_PI_APPROX) << c.what;
    }
}

TEST(SteerTowardPoint, WrapsPastAFullTurnAndMovesAlongTheNewHeading) {
    // Goal straight right is angle 0; from just below a full turn the shorter
    // way is up through 2 pi, which wraps.
    int32_t x = 100, y = 100;
    // 6.27 radians is about 359.24 degrees; 2 more make 361.24, which wraps to 1.24.
    double heading = 6.27;
    steer_toward_point(&x, &y, &heading, 10, 300, 100);
    EXPECT_EQ(heading, fp_sub(fp_add(6.27, STEER_TURN), TWO_PI_APPROX));
    EXPECT_EQ(x, 109);   // 10 * cos(1.24 degrees) truncates to 9
    EXPECT_EQ(y, 100);
    // A goal up and to the right (a negative atan) is taken into 0 .. 2 pi:
    // heading 0 is 45 degrees from it, turning down from 0 would be 315.
    heading = 0.0;
    // The goal lies at 315 degrees. Adding 358 to a heading of 0 stays below a full turn, so
    // nothing is subtracted here.
    steer_toward_point(&x, &y, &heading, 10, x + 50, y - 50);
    EXPECT_EQ(heading, fp_add(0.0, STEER_TURN_BACK));
}

TEST_F(CombatTest, SteerTowardPlayerOrTheMiddleOfTheScreen) {
    // No player: (320, 240). From straight above it, a downward heading is on target.
    int32_t x = 320, y = 0;
    // The heading must equal the goal exactly, as the smallest difference would cause a turn of 2
    // degrees.
    double heading = HALF_PI_APPROX;
    steer_toward_player(&x, &y, &heading, 5);
    EXPECT_EQ(heading, HALF_PI_APPROX);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 5);
    // With a player, its top-left corner: straight left of us.
    add_player(0, 5);
    // Player and mover share y 5, so only its top-left corner lies exactly to the left. Aiming at
    // the middle of its body would give another goal angle and change the heading.
    heading = fp_add(0.0, PI_APPROX);
    steer_toward_player(&x, &y, &heading, 5);
    EXPECT_EQ(heading, fp_add(0.0, PI_APPROX));
    EXPECT_EQ(x, 315);
    EXPECT_EQ(y, 5);
}

}   // namespace
