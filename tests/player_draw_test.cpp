// How the player is drawn: its frame rectangle and the colour of its state,
// with the HUD drawn after it in the same layer.
#include <gtest/gtest.h>

#include "host/headless_render.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "tests/support/player_fixture.h"
#include "tests/support/render_fixture.h"
#include "world/figures.h"
#include "world/player.h"
#include "world/scene.h"

namespace {

// Draws the player once for each state straight through player_draw_sprite and checks the logged
// quad: its tint, its 32 by 64 px place on the screen and its texture corner. The device, the draw
// log and the timer are globals, set up before the cases and put back after them.
TEST(PlayerDraw, ColourShowsTheHitAndTheInvincibility) {
    TestDevice device;
    PlayerWorld world;
    world.fill_row(10, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(300, standing_y(10));
    world.step();
    g_device = device.get();
    g_opt_bilinear = 0;
    struct Case {
        const char* what;
        ActorFn state;
        int32_t invincible;
        uint32_t colour;
    } const cases[] = {
        {"normal", player_normal, 0, 0xFFFFFFFFu},
        {"invincible", player_normal, 5, 0x80FFFFFFu},
        {"hit", player_hit, 5, 0xFFFF0000u},
        {"frozen", player_frozen, 0, 0xFFFFFFFFu},
    };
    headless_render_log_draws(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->state_fn = c.state;
        g_invincible_timer = c.invincible;
        // Empties the log so that the count of 1 covers this case alone.
        headless_render_clear_draws();
        player_draw_sprite(player);
        const std::vector<HeadlessDraw> draws = headless_render_draws();
        ASSERT_EQ(draws.size(), 1u);
        const HeadlessDraw& d = draws[0];
        EXPECT_EQ(d.screen[0].diffuse, c.colour);
        EXPECT_EQ(d.screen[0].x, 300.0f);
        EXPECT_EQ(d.screen[2].x, 332.0f);
        EXPECT_EQ(d.screen[2].y - d.screen[0].y, 64.0f);
        RECT src;
        get_figure_frame(&src, g_character, player->facing, player->anim_frame);
        EXPECT_EQ(d.screen[0].u, src.left / 2048.0f);
        EXPECT_EQ(d.screen[0].v, src.top / 2048.0f);
    }
    headless_render_log_draws(false);
    // The device is local to this test, so the global pointer must not outlive it.
    g_device = nullptr;
    g_invincible_timer = 0;
}

}   // namespace
