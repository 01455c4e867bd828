// The gunner: its opening, the volleys and where the bars stand, the choice
// and its draws, the jump attack's beam, hits and the beam's end.
#include <gtest/gtest.h>

#include "host/headless_render.h"
#include "kinds/bosses/boss.h"
#include "kinds/bosses/gunner.h"
#include "platform/graphics.h"
#include "platform/sound.h"
#include "tests/support/boss_fixture.h"
#include "tests/support/render_fixture.h"
#include "world/attacks.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/player.h"
#include "world/spawn.h"

namespace {

// Heights in this file are measured from here: a gunner at STAND_Y is standing on the arena floor,
// so a bar offset of -8 means 8 px above the top of the standing gunner.
constexpr int32_t STAND_Y = standing_y(ARENA_FLOOR_ROW);

// Bars and beams not yet released (released ones stay listed until the sweep).
std::vector<GunnerBeamBody*> live_beams() {
    std::vector<GunnerBeamBody*> out;
    for (GameObject* record : PlayerWorld::all_of(KIND_GUNNER_BEAM))
        if (record->active) out.push_back(object_body<GunnerBeamBody>(record));
    return out;
}

struct Gunner : BossArena {
    // Spawns straight into the standing position, so a test can overwrite state_fn and timer and
    // start in any state without waiting for the entry. The tests that do this set the timer as
    // well, since the usual way into the state has been skipped.
    ActorBody* spawn(int32_t x) { return map_spawn_actor_boss(KIND_BOSS_GUNNER, x, STAND_Y); }
};

// Plays the opening through world.step without touching the state, so the lengths of the phases
// are pinned as well as their order. The player stands to the left, which makes every approach
// speed negative and the jump away positive.
TEST_F(Gunner, OpensWithEntryApproachDashAndTheJumpAway) {
    add_player(64);
    ActorBody* gunner = spawn(400);
    ASSERT_NE(gunner, nullptr);
    EXPECT_EQ(gunner->hp, 1000);
    // By update 90 the entry has ended and the player is in its normal state. The approach is then
    // still running, and 100 more updates bring the dash.
    world.steps(90);
    EXPECT_EQ(gunner->state_fn, boss_gunner_approach);
    EXPECT_EQ(player->state_fn, player_normal);
    world.steps(100);
    EXPECT_EQ(gunner->state_fn, boss_gunner_dash);
    // The update that switches to the dash sets the speed but does not move the gunner. Movement
    // therefore counts from the next update: 19 updates at -8 give 400 - 152 = 248, and the 20th
    // switches to the jump.
    EXPECT_EQ(gunner->x, 400);
    EXPECT_EQ(gunner->vx, -8.0);
    world.steps(19);
    EXPECT_EQ(gunner->x, 400 - 8 * 19);
    world.step();
    EXPECT_EQ(gunner->state_fn, boss_gunner_jump_away);
    EXPECT_EQ(gunner->vx, 16.0);
    EXPECT_EQ(gunner->facing, FACING_LEFT);   // moving away, still facing the player
    int updates = 0;
    // The cap of 100 turns a jump that never lands into a failed check on the state instead of a
    // test that hangs.
    while (gunner->state_fn == boss_gunner_jump_away && updates < 100) {
        world.step();
        ++updates;
    }
    EXPECT_EQ(gunner->state_fn, boss_gunner_pause_to_shoot);
    EXPECT_EQ(gunner->y, STAND_Y);
    // The pause lasts 20 updates and hands over with a full timer of 100, the same value the
    // decision uses for this move.
    world.steps(20);
    EXPECT_EQ(gunner->state_fn, boss_gunner_walk_and_shoot);
    EXPECT_EQ(gunner->timer, 100);
}

// Goes through all 4 x 7 draws for both facings. A shot takes two draws, first the reach, then the
// height. Facing right from x 300 with draws 2 and 1, the bar's left edge is at 332 + 8 = 340 and
// its top at STAND_Y - 16.
TEST_F(Gunner, AVolleysBarsStandAtTheFrontEdgeAtEightPixelHeights) {
    const int32_t reach[4] = {0, 4, 8, 12};
    // Indexed by the value drawn and not sorted: draw 0 gives -8, draw 2 gives the gunner's own
    // top, and draw 6 the highest place, -24.
    const int32_t height[7] = {-8, -16, 0, 8, 16, 24, -24};
    ActorBody* gunner = spawn(300);
    for (int32_t facing : {FACING_RIGHT, FACING_LEFT}) {
        for (int32_t r = 0; r < 4; ++r) {
            for (int32_t q = 0; q < 7; ++q) {
                gunner->facing = facing;
                world.queue_random({r, q});
                boss_gunner_fire_side_shot(gunner);
                // No step runs in these loops, so bars released in earlier rounds are still
                // listed. The one just fired has to be taken from the back.
                GunnerBeamBody* bar = object_body<GunnerBeamBody>(PlayerWorld::all_of(KIND_GUNNER_BEAM).back());
                // The distance is measured outward from the edge the gunner faces. Its right edge
                // is 300 + 32 = 332. Facing left, the bar's right edge x + 146 is compared with
                // 300, so a reach of 8 puts the bar at x 146.
                const int32_t front = facing == FACING_RIGHT ? bar->x - 332 : 300 - (bar->x + bar->w);
                EXPECT_EQ(front, reach[r]);
                EXPECT_EQ(bar->y - STAND_Y, height[q]);
                EXPECT_EQ(bar->look, facing);
                EXPECT_EQ(bar->w, 146);
                EXPECT_EQ(bar->h, 29);
                release_kind(KIND_GUNNER_BEAM);
            }
        }
    }
}

// Calls the state function directly instead of stepping the world. The bars are then never updated
// and do not expire, so the growth of the live count between two calls is exactly what that call
// fired.
TEST_F(Gunner, WalkAndShootFiresFiftyVolleysInAHundredUpdates) {
    add_player(64);
    ActorBody* gunner = spawn(400);
    gunner->state_fn = boss_gunner_walk_and_shoot;
    gunner->timer = 100;
    int volleys = 0;
    int updates = 0;
    const int32_t from = g_random_cursor;
    while (gunner->state_fn == boss_gunner_walk_and_shoot && updates < 200) {
        // Cleared before every call so the check below sees one update's requests: a volley asks
        // for its sound once, not once for each of its four bars.
        sound_clear_requests();
        const int32_t before = static_cast<int32_t>(live_beams().size());
        boss_gunner_walk_and_shoot(gunner);
        ++updates;
        const int32_t made = static_cast<int32_t>(live_beams().size()) - before;
        EXPECT_TRUE(made == 0 || made == 4) << made;
        if (made == 4) {
            ++volleys;
            EXPECT_EQ(g_sound_requests[SOUND_BOSS_ACTION], 1);
        }
    }
    EXPECT_EQ(updates, 100);
    EXPECT_EQ(volleys, 50);
    // Four bars with two draws each make 8 draws a volley, and the updates without a volley draw
    // nothing. A further draw anywhere in the state would shift the random sequence and fail here.
    EXPECT_EQ(draws_since(from), 50 * 8);
    EXPECT_EQ(gunner->state_fn, boss_gunner_decide);
    // It keeps walking at 2 px an update while firing, towards the player on the left: 400 - 200 =
    // 200.
    EXPECT_EQ(gunner->x, 400 - 2 * 100);
}

// The bar is still live after its first and second updates and is released in the third. The shot
// at 250, 210 lies inside the bar's 146 x 29 box from 200, 200 and is stopped in the first.
TEST_F(Gunner, ASideShotLivesThreeUpdatesAndStopsStraightShots) {
    add_player(40);
    spawn_gunner_side_shot(200, 200, KIND_GUNNER_BEAM, BEAM_LOOK_RIGHT);
    GameObject* straight = place_player_shot(250, 210, 16, 16);
    // Giving the placed shot shot_update as its update function makes it a straight shot, the sort
    // this test and the shield test are about.
    object_body<OrbitBody>(straight)->update_fn = shot_update;
    world.step();
    EXPECT_EQ(straight->active, 0);
    EXPECT_EQ(live_beams().size(), 1u);
    world.step();
    EXPECT_EQ(live_beams().size(), 1u);
    world.step();
    EXPECT_EQ(live_beams().size(), 0u);
}

// All four bars cover the shot's box, from the one spanning 200 to 346 to the one spanning 230 to
// 376. The first to meet the shot has to release it in such a way that the other three pass it
// over in the same update, or there would be up to four explosions.
TEST_F(Gunner, OverlappingBarsStopAShotWithOneExplosion) {
    add_player(40);
    for (int32_t x : {200, 210, 220, 230}) spawn_gunner_side_shot(x, 200, KIND_GUNNER_BEAM, BEAM_LOOK_RIGHT);
    GameObject* straight = place_player_shot(250, 210, 16, 16);
    object_body<OrbitBody>(straight)->update_fn = shot_update;
    world.step();
    EXPECT_EQ(straight->active, 0);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 1);
}

// The draw is taken before it is known whether the gunner stands, so a draw made in the air is
// used up and thrown away. Moving the draw behind the landing check would change the random
// sequence for everything that follows.
TEST_F(Gunner, TheDecisionDrawsEveryUpdateAndActsOnceStanding) {
    add_player(64);
    ActorBody* gunner = spawn(400);
    gunner->state_fn = boss_gunner_decide;
    gunner->y = STAND_Y - 100;
    gunner->fall_index = FALL_INDEX_FALL;
    // One value is used per update, so the same choice has to be queued for each update of the
    // fall. Whichever draw meets the landing then gives 6, walk and shoot.
    world.queue_random({6, 6, 6, 6, 6, 6, 6, 6, 6, 6});
    int updates = 0;
    const int32_t from = g_random_cursor;
    while (gunner->state_fn == boss_gunner_decide && updates < 20) {
        boss_gunner_decide(gunner);
        ++updates;
    }
    // More than one update proves that at least one draw was made and discarded before the
    // landing.
    EXPECT_GT(updates, 1);
    EXPECT_EQ(draws_since(from), updates);
    EXPECT_EQ(gunner->state_fn, boss_gunner_walk_and_shoot);
    EXPECT_EQ(gunner->timer, 100);
}

// The first draw picks the move. The two hops take a second draw that becomes the timer, so {1, 2}
// gives a hop toward with timer 2, while the other moves listed set a fixed timer. Choice 5, the
// jump attack, has tests of its own below.
TEST_F(Gunner, EachChoiceStartsItsMove) {
    struct Case {
        const char* what;
        std::initializer_list<int32_t> draws;
        ActorFn state;
        int32_t timer;
        double vx;
        int32_t taken;
    } const cases[] = {
        {"walk toward", {0}, boss_gunner_walk_toward, 20, -8.0, 1},
        {"hop toward", {1, 2}, boss_gunner_hop_toward, 2, -16.0, 2},
        {"walk away", {2}, boss_gunner_walk_away, 20, 8.0, 1},
        {"hop away", {3, 0}, boss_gunner_hop_away, 0, 16.0, 2},
        {"pause", {4}, boss_gunner_pause_to_decide, 20, 0.0, 1},
        {"walk and shoot", {6}, boss_gunner_walk_and_shoot, 100, 0.0, 1},
    };
    add_player(64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorBody* gunner = spawn(400);
        gunner->state_fn = boss_gunner_decide;
        world.queue_random(c.draws);
        const int32_t from = g_random_cursor;
        boss_gunner_decide(gunner);
        EXPECT_EQ(draws_since(from), c.taken);
        EXPECT_EQ(gunner->state_fn, c.state);
        EXPECT_EQ(gunner->timer, c.timer);
        EXPECT_EQ(gunner->vx, c.vx);
        // Holds for the moves away as well: there vx is positive while the gunner goes on facing
        // the player on its left.
        EXPECT_EQ(gunner->facing, FACING_LEFT);
        // Releasing alone leaves the record listed. The step sweeps it, so the next case starts
        // without the old boss.
        release_kind(KIND_BOSS);
        world.step();
    }
}

// The timer counts the hops still to come after the current one, so a second draw of 0 still gives
// one hop and a draw of 2 gives three.
TEST(GunnerHops, CountTimerPlusOneLandings) {
    // The hops carry the gunner right at 16 px an update, so the floor is made 60 columns of 32
    // px, 1920 px long. It must not run out of floor or into a wall during three hops.
    BossWorld world(60, 16);
    world.fill_row(ARENA_FLOOR_ROW, 0, 59, SOLID_TILE);
    world.spawn_player(64, STAND_Y);
    for (int32_t hops : {1, 2, 3}) {
        SCOPED_TRACE(hops);
        ActorBody* gunner = map_spawn_actor_boss(KIND_BOSS_GUNNER, 300, STAND_Y);
        gunner->state_fn = boss_gunner_decide;
        world.queue_random({3, hops - 1});
        boss_gunner_decide(gunner);
        int landings = 0;
        int updates = 0;
        while (gunner->state_fn == boss_gunner_hop_away && updates < 200) {
            const int32_t fall_index = gunner->fall_index;
            boss_gunner_hop_away(gunner);
            ++updates;
            // A landing shows in one of two ways. If hops remain, the arc restarts and fall_index
            // is 0 after the call. The last one leaves for the decision with FALL_INDEX_FALL
            // instead, so the change of state is counted. With two hops, each way is seen once.
            if (gunner->fall_index == 0 || (gunner->state_fn == boss_gunner_decide && fall_index != 0)) ++landings;
        }
        EXPECT_EQ(landings, hops);
        EXPECT_EQ(gunner->state_fn, boss_gunner_decide);
        EXPECT_EQ(gunner->fall_index, FALL_INDEX_FALL);
        EXPECT_EQ(gunner->y, STAND_Y);
        release_kind(KIND_BOSS);
        world.step();
    }
}

// The distance is gunner x minus player x, so a negative one puts the player on the right. The
// limit belongs to the fast side: 319 gives 8 and 320 gives 16, in both directions.
TEST(GunnerJumpAttack, IsFasterFromFarAway) {
    struct Case {
        int32_t distance;
        double speed;
    } const cases[] = {{319, 8.0}, {320, 16.0}, {-320, 16.0}, {-319, 8.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        BossWorld w;
        w.fill_row(ARENA_FLOOR_ROW, 0, 20, SOLID_TILE);
        // Starting from 500 or 100 keeps both actors on the 21 columns of floor, 672 px: the
        // player stands at 180 or 181 in the first case and at 420 or 419 in the second.
        const int32_t gunner_x = c.distance > 0 ? 500 : 100;
        w.spawn_player(gunner_x - c.distance, STAND_Y);
        ActorBody* gunner = map_spawn_actor_boss(KIND_BOSS_GUNNER, gunner_x, STAND_Y);
        gunner->state_fn = boss_gunner_decide;
        w.queue_random({5});
        sound_clear_requests();
        boss_gunner_decide(gunner);
        EXPECT_EQ(gunner->state_fn, boss_gunner_jump_attack);
        EXPECT_EQ(std::abs(gunner->vx), c.speed);
        EXPECT_EQ(gunner->vx > 0, c.distance < 0);
        EXPECT_EQ(gunner->fall_index, 0);
        EXPECT_EQ(g_sound_requests[SOUND_BOSS_ACTION], 1);
    }
}

// The player is 1100 px away, so this is the fast jump at 16 px an update, and it needs the long
// floor. One beam is followed through the whole arc: above the gunner while it rises, below it
// otherwise.
TEST(GunnerJumpAttack, CarriesOneBeamAboveThenBelowAndRecovers) {
    BossWorld w(60, 16);
    w.fill_row(ARENA_FLOOR_ROW, 0, 59, SOLID_TILE);
    w.spawn_player(1200, STAND_Y);
    ActorBody* gunner = map_spawn_actor_boss(KIND_BOSS_GUNNER, 100, STAND_Y);
    gunner->state_fn = boss_gunner_decide;
    // Two bars are put out beforehand to show that making the jump's beam releases those already
    // there. Without that, the live count after the decision would be 3.
    spawn_gunner_side_shot(0, 0, KIND_GUNNER_BEAM, BEAM_LOOK_LEFT);
    spawn_gunner_side_shot(0, 0, KIND_GUNNER_BEAM, BEAM_LOOK_LEFT);
    w.queue_random({5});
    boss_gunner_decide(gunner);
    ASSERT_EQ(live_beams().size(), 1u);   // the bars went with the new beam
    EXPECT_EQ(live_beams()[0]->look, BEAM_LOOK_ABOVE);
    // Made while it still faced left; the jump's first update moves it in front.
    EXPECT_EQ(live_beams()[0]->x, 100 - 21);
    EXPECT_EQ(live_beams()[0]->y, STAND_Y - 100);
    w.step();   // the released bars are swept
    // Starts at 1 because the step above was already the jump's first update. The final x of 100 +
    // 16 * updates depends on counting it.
    int updates = 1;
    int afterimages = 0;
    while (gunner->state_fn == boss_gunner_jump_attack && updates < 100) {
        const int32_t y0 = gunner->y;
        w.step();
        ++updates;
        // Keeps the highest count seen, since the afterimages may be gone again by the time the
        // jump ends.
        afterimages = count_active(KIND_AFTERIMAGE) > afterimages ? count_active(KIND_AFTERIMAGE) : afterimages;
        const std::vector<GunnerBeamBody*> beams = live_beams();
        ASSERT_EQ(beams.size(), 1u);
        EXPECT_EQ(beams[0]->x, gunner->x + 32 - 8);
        // Compares with the height before the step, because the beam's side follows the movement
        // of this very update. An update without rise counts as falling.
        if (gunner->y < y0) {
            EXPECT_EQ(beams[0]->look, BEAM_LOOK_ABOVE);
            EXPECT_EQ(beams[0]->y, gunner->y - 100);
        } else {
            EXPECT_EQ(beams[0]->look, BEAM_LOOK_BELOW);
            EXPECT_EQ(beams[0]->y, gunner->y + 32);
        }
    }
    EXPECT_GT(afterimages, 0);
    EXPECT_EQ(gunner->state_fn, boss_gunner_jump_recover);
    EXPECT_EQ(gunner->y, STAND_Y);
    EXPECT_EQ(gunner->x, 100 + 16 * updates);
    updates = 0;
    while (gunner->state_fn == boss_gunner_jump_recover && updates < 100) {
        w.step();
        ++updates;
    }
    EXPECT_EQ(updates, 50);
    EXPECT_EQ(gunner->state_fn, boss_gunner_decide);
    EXPECT_EQ(live_beams().size(), 0u);
}

// move_fn remembers the interrupted state during the hurt state. The timer and speed have to
// survive the knockback too, or the dash would resume with a wrong length or direction.
TEST_F(Gunner, AHitReturnsToTheStateItHitWithItsTimer) {
    add_player(64);
    ActorBody* gunner = spawn(400);
    boss_set_speed_toward_player(gunner, 8.0);
    gunner->state_fn = boss_gunner_dash;
    gunner->timer = 15;
    place_player_shot(400, STAND_Y + 10, 16, 16);
    place_player_shot(405, STAND_Y + 30, 16, 16);
    boss_gunner_dash(gunner);
    // Both shots overlap the gunner in the same update, and that update takes 20 hp in all.
    EXPECT_EQ(gunner->hp, 980);
    EXPECT_EQ(gunner->state_fn, boss_gunner_hurt);
    EXPECT_EQ(gunner->move_fn, boss_gunner_dash);
    // The shots have to go before the hurt state runs on, so that the recovery is measured without
    // another hit.
    release_kind(KIND_PLAYER_SHOT);
    world.step();
    int updates = 0;
    while (gunner->state_fn == boss_gunner_hurt && updates < 100) {
        boss_gunner_hurt(gunner);
        ++updates;
    }
    EXPECT_EQ(gunner->state_fn, boss_gunner_dash);
    // The dash update that took the hit had already counted down from 15 to 14. The hurt updates
    // leave the timer alone.
    EXPECT_EQ(gunner->timer, 14);
    EXPECT_EQ(gunner->vx, -8.0);
}

// The wall's column starts at x 512 and the gunner's right edge is at 476 + 32 = 508, so the push
// away from the player meets the wall in the first hurt update. The interrupted dash is then
// dropped for a full walk and shoot.
TEST_F(Gunner, AWallMetInTheKnockbackSendsItToWalkAndShoot) {
    world.fill_column(16, 0, ARENA_FLOOR_ROW, SOLID_TILE);
    add_player(64);
    ActorBody* gunner = spawn(16 * 32 - 36);
    gunner->state_fn = boss_gunner_dash;
    gunner->timer = 10;
    place_player_shot(gunner->x, STAND_Y + 10, 16, 16);
    boss_gunner_dash(gunner);
    ASSERT_EQ(gunner->state_fn, boss_gunner_hurt);
    boss_gunner_hurt(gunner);
    EXPECT_EQ(gunner->state_fn, boss_gunner_walk_and_shoot);
    EXPECT_EQ(gunner->timer, 100);
}

// The beam looks for its boss in each update. In the pass after the release the old record is
// still found, and the sweep then removes it, so the beam ends one pass later.
TEST_F(Gunner, ABeamWhoseBossHasGoneEndsInItsNextUpdate) {
    add_player(64);
    ActorBody* gunner = spawn(400);
    boss_gunner_spawn_beam(gunner);
    world.step();
    EXPECT_EQ(live_beams().size(), 1u);
    release_kind(KIND_BOSS);
    world.step();
    EXPECT_EQ(live_beams().size(), 1u);   // the boss was still listed in that pass
    world.step();
    EXPECT_EQ(live_beams().size(), 0u);
}

// The shield is the beam's box widened by 32 px on the side faced. With the beam from 300 to 329
// it reaches 361 facing right and starts at 268 facing left. A 16 px shot at 360 is stopped and
// one at 361 is not; on the left, one at 253 ends at 269 and is stopped, while one at 252 just
// touches and passes.
TEST_F(Gunner, TheBeamShieldsTheSideTheGunnerFaces) {
    struct Case {
        int32_t facing;
        int32_t shot_x;
        bool stopped;
    } const cases[] = {
        {FACING_RIGHT, 300 + 29 + 31, true}, {FACING_RIGHT, 300 + 29 + 32, false}, {FACING_RIGHT, 300 - 16, false},
        {FACING_LEFT, 300 - 32 - 15, true},  {FACING_LEFT, 300 - 32 - 16, false},  {FACING_LEFT, 300 + 29 + 31, false},
    };
    ActorBody* gunner = spawn(400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot_x);
        gunner->facing = c.facing;
        spawn_gunner_vertical_beam(300, 100, KIND_GUNNER_BEAM, BEAM_LOOK_ABOVE);
        GameObject* shot = place_player_shot(c.shot_x, 150, 16, 16);
        object_body<OrbitBody>(shot)->update_fn = shot_update;
        // Runs the beam's own step alone, so it is tested at the x 300 it was spawned at, away
        // from the gunner at 400, who supplies just the facing.
        gunner_vertical_beam_step(live_beams().back());
        EXPECT_EQ(shot->active == 0, c.stopped);
        release_kind(KIND_PLAYER_SHOT);
        release_kind(KIND_GUNNER_BEAM);
        release_kind(KIND_EXPLOSION);
        // Sweeps the released shot, beam and explosion so that nothing of this case can stop or be
        // stopped in the next.
        world.step();
    }
}

TEST_F(Gunner, DyingRemovesEveryBarAndBeam) {
    add_player(64);
    ActorBody* gunner = spawn(400);
    boss_gunner_spawn_beam(gunner);
    // Low enough for the single shot below to start the dying state.
    gunner->hp = 20;
    gunner->state_fn = boss_gunner_walk_toward;
    gunner->timer = 10;
    place_player_shot(400, STAND_Y + 10, 16, 16);
    boss_gunner_walk_toward(gunner);
    EXPECT_EQ(gunner->state_fn, boss_gunner_dying);
    release_kind(KIND_PLAYER_SHOT);
    // Added after dying has begun. A bar otherwise lives three updates, so its absence after one
    // step shows that the dying state clears beams itself.
    spawn_gunner_side_shot(0, 0, KIND_GUNNER_BEAM, BEAM_LOOK_LEFT);
    world.step();
    EXPECT_EQ(live_beams().size(), 0u);
    // With the step above this makes 179 updates of dying with the boss still active. The 180th
    // releases it.
    world.steps(178);
    EXPECT_EQ(count_active(KIND_BOSS), 1);
    world.step();
    EXPECT_EQ(count_active(KIND_BOSS), 0);
}

// The looks are bits, and the lowest one set decides here: 3 has bits 1 and 2 and is drawn like 1.
// The texture is 2048 px on a side, a power of two, so the exact comparison of the u and v floats
// holds.
TEST_F(Gunner, DrawsTheBeamByItsLook) {
    TestDevice device;
    g_device = device.get();
    struct Case {
        int32_t look;
        int32_t u, v;
    } const cases[] = {{1, 0, 1818}, {2, 0, 1785}, {4, 33, 1635}, {8, 0, 1635}, {3, 0, 1818}};
    headless_render_log_draws(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        spawn_gunner_side_shot(10, 20, KIND_GUNNER_BEAM, c.look);
        // The log gathers every draw while it is on. Clearing it per case lets the size check
        // prove that one beam is one draw.
        headless_render_clear_draws();
        gunner_beam_draw(PlayerWorld::all_of(KIND_GUNNER_BEAM).back());
        const std::vector<HeadlessDraw> draws = headless_render_draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].screen[0].u, c.u / 2048.0f);
        EXPECT_EQ(draws[0].screen[0].v, c.v / 2048.0f);
        EXPECT_EQ(draws[0].screen[0].x, 10.0f);
        // Corner 2 is on the right edge, 10 + 146. The width comes from the side shot spawned here
        // and does not change with the look.
        EXPECT_EQ(draws[0].screen[2].x, 156.0f);
        release_kind(KIND_GUNNER_BEAM);
    }
    headless_render_log_draws(false);
    // g_device must not outlive the local TestDevice, or a later draw would use a destroyed
    // device.
    g_device = nullptr;
}

}   // namespace
