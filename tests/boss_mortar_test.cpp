// The ring boss's mortar shell and the backdrop fade behind the big attacks.
#include <gtest/gtest.h>

#include "kinds/bosses/mortar.h"
#include "platform/sound.h"
#include "tests/support/boss_fixture.h"
#include "world/player.h"

namespace {

class MortarTest : public BossArena {
protected:
    // Looks the new shell up in the active list and returns the first of its kind, so it gives the
    // right record as long as a test has one shell at a time.
    GameObject* shell_at(int32_t x, int32_t y) {
        spawn_mortar_shell(x, y, KIND_MORTAR_SHELL, 0);
        return find_object_by_kind(g_active_head.next, KIND_MORTAR_SHELL);
    }
};

// Follows one shell through rise, wait and fall. The draw layer goes from 3 at the spawn to 1 from
// the first update of the rise and to 8 for the fall, when the box also grows from 32 to 64.
TEST_F(MortarTest, ShellRisesHidesThenFallsAtARandomColumn) {
    GameObject* record = shell_at(300, 400);
    ASSERT_NE(record, nullptr);
    MortarShellBody* shell = object_body<MortarShellBody>(record);
    EXPECT_EQ(record->draw_layer, 3);
    EXPECT_EQ(shell->w, 32);
    // 400 + 64 = 464 px, 16 an update: out of sight (y < -64) in the 30th update.
    int rises = 0;
    while (shell->state_fn == mortar_shell_rise) {
        world.step();
        ++rises;
        ASSERT_EQ(record->draw_layer, 1);
        ASSERT_LT(rises, 100);
    }
    // After 29 updates y is 400 - 464 = -64, which is not yet below -64. The 30th brings -80 and
    // hides the shell.
    EXPECT_EQ(rises, 30);
    EXPECT_EQ(shell->y, -80);
    EXPECT_EQ(shell->draw_fn, mortar_shell_draw_hidden);
    world.queue_random({7});
    // The cursor shows when the column is drawn: not once in the 25 updates of waiting, then a
    // single time as the fall begins. A draw of 7 gives x 112.
    const int32_t cursor = g_random_cursor;
    world.steps(25);
    EXPECT_EQ(shell->state_fn, mortar_shell_wait);
    EXPECT_EQ(draws_since(cursor), 0);
    world.step();   // the 26th update of the wait
    EXPECT_EQ(shell->state_fn, mortar_shell_fall);
    EXPECT_EQ(draws_since(cursor), 1);
    EXPECT_EQ(shell->x, 7 * 16);
    EXPECT_EQ(shell->y, -80);
    EXPECT_EQ(shell->w, 64);
    EXPECT_EQ(shell->h, 64);
    EXPECT_EQ(record->draw_layer, 8);
    // Falls 8 px an update and ends past y 544 without an explosion.
    int falls = 0;
    while (record->active) {
        world.step();
        ++falls;
        ASSERT_LT(falls, 200);
    }
    // After 78 updates y is exactly 544 and the shell goes on; the 79th takes it past the limit.
    EXPECT_EQ(falls, 79);   // -80 + 79 * 8 = 552
    EXPECT_EQ(count_active(KIND_EXPLOSION), 0);
}

TEST_F(MortarTest, ShellIsHarmlessAndUnhittableUntilItFalls) {
    ActorBody* player = world.player_on_floor(300);
    ASSERT_NE(player, nullptr);
    GameObject* record = shell_at(player->x, player->y);
    MortarShellBody* shell = object_body<MortarShellBody>(record);
    // One shot box 640 wide from y -200 to 800 covers the shell's path, hidden height included.
    // The shell surviving until its fall therefore means it is not tested against shots before
    // then.
    place_player_shot(0, -200, 640, 1000);
    const int32_t hp = g_player_hp;
    while (shell->state_fn != mortar_shell_fall) world.step();
    EXPECT_EQ(g_player_hp, hp);
    EXPECT_EQ(player->state_fn, player_normal);
    EXPECT_EQ(record->active, 1);
    // The first update of the fall finds the shot already overlapping the shell and ends it with
    // an explosion.
    world.step();
    EXPECT_EQ(record->active, 0);
    EXPECT_EQ(count_active(KIND_EXPLOSION), 1);
}

// The shell overlaps player and shot in the same update, and both must take effect: 10 hp lost and
// one explosion. If the shot were tested first and ended the shell, the player would go unhurt.
TEST_F(MortarTest, FallingShellHurtsThePlayerBeforeItIsShot) {
    ActorBody* player = world.player_on_floor(300);
    GameObject* record = shell_at(0, -70);
    MortarShellBody* shell = object_body<MortarShellBody>(record);
    world.steps(2);
    ASSERT_EQ(shell->state_fn, mortar_shell_wait);
    // Puts the shell into its fall by hand, skipping the wait and the random column. The size has
    // to be set as well, because the 64 px box normally comes with the switch.
    shell->state_fn = mortar_shell_fall;
    shell->w = shell->h = 64;
    shell->x = player->x;
    shell->y = player->y - 8;
    place_player_shot(shell->x, shell->y + 8, 8, 8);
    const int32_t hp = g_player_hp;
    sound_clear_requests();
    update_objects();
    EXPECT_EQ(g_player_hp, hp - 10);
    EXPECT_EQ(record->active, 0);
    EXPECT_EQ(count_active(KIND_EXPLOSION), 1);
    EXPECT_EQ(g_sound_requests[SOUND_EXPLOSION], 1);
}

// Alpha moves by 5 an update, so 51 updates cover 0 to 255. Going out, the fade stays active for
// the update that reaches 0 and is released in the next.
TEST_F(MortarTest, FadeRisesToOpaqueAndGoesOutFromWhereItStands) {
    spawn_backdrop_fade(0, 0, KIND_BACKDROP_FADE, 0);
    GameObject* record = find_object_by_kind(g_active_head.next, KIND_BACKDROP_FADE);
    ASSERT_NE(record, nullptr);
    BackdropFadeBody* fade = object_body<BackdropFadeBody>(record);
    EXPECT_EQ(record->draw_layer, 1);
    EXPECT_EQ(record->update_priority, 3);
    EXPECT_EQ(*object_body<int32_t>(record), 0);
    world.steps(50);
    EXPECT_EQ(fade->alpha, 250);
    world.step();
    EXPECT_EQ(fade->alpha, 255);
    world.steps(3);
    EXPECT_EQ(fade->alpha, 255);
    start_backdrop_fade_out();
    start_backdrop_fade_out();   // repeating it changes nothing
    world.steps(51);
    EXPECT_EQ(fade->alpha, 0);
    EXPECT_EQ(record->active, 1);
    world.step();
    EXPECT_EQ(count_active(KIND_BACKDROP_FADE), 0);

    // Told to go out while still coming in: from the alpha reached.
    spawn_backdrop_fade(0, 0, KIND_BACKDROP_FADE, 0);
    record = find_object_by_kind(g_active_head.next, KIND_BACKDROP_FADE);
    fade = object_body<BackdropFadeBody>(record);
    world.steps(4);
    start_backdrop_fade_out();
    world.step();
    // Four updates had brought alpha to 20. The way out starts from there and not from 255, so 15,
    // 10, 5 and 0 follow.
    EXPECT_EQ(fade->alpha, 15);
    world.steps(3);
    EXPECT_EQ(fade->alpha, 0);
    world.step();
    EXPECT_EQ(count_active(KIND_BACKDROP_FADE), 0);
}

TEST_F(MortarTest, OnlyTheFirstFadeIsToldToGoOut) {
    start_backdrop_fade_out();   // none: nothing happens
    spawn_backdrop_fade(0, 0, KIND_BACKDROP_FADE, 0);
    spawn_backdrop_fade(0, 0, KIND_BACKDROP_FADE, 0);
    std::vector<GameObject*> fades = PlayerWorld::all_of(KIND_BACKDROP_FADE);
    ASSERT_EQ(fades.size(), 2u);
    // Reaches the first fade in the active list and no other, so a second fade would keep coming
    // in and cover the backdrop.
    start_backdrop_fade_out();
    EXPECT_EQ(object_body<BackdropFadeBody>(fades[0])->state_fn, backdrop_fade_out);
    EXPECT_EQ(object_body<BackdropFadeBody>(fades[1])->state_fn, backdrop_fade_in);
}

}   // namespace
