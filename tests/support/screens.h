// A fresh front end for the screen tests: the global state that the game's
// initialisation sets, without a window, and frames driven by key messages.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/register.h"

#include "frontend/flow.h"
#include "frontend/menu.h"
#include "frontend/play.h"
#include "frontend/screens.h"
#include "host/headless.h"
#include "host/host.h"
#include "platform/app.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/fixture.h"
#include "world/hud.h"
#include "world/pool.h"
#include "world/scene.h"
#include "world/spawn.h"

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        init_game_state();
        // What start-up takes before the title, short of the archive and devices.
        ASSERT_EQ(alloc_map_buffers(), 1);
        ASSERT_EQ(create_object_pool(), 1);
        sound_clear_requests();
        set_scene(SCENE_TITLE);
    }
    void TearDown() override {
        release_all_objects();
        destroy_object_pool();
        free_map_buffers();
    }

    // One frame's update, after the loop has taken the waiting key messages.
    void frame() {
        HostMessage m;
        while (host_peek_message(&m)) {}
        update_frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The keys go down together for one frame and are released before the next.
    void press(std::initializer_list<int> keys) {
        for (int vk : keys) host_post_message(nullptr, HOST_WM_KEYDOWN, vk, 0);
        frame();
        for (int vk : keys) host_post_message(nullptr, HOST_WM_KEYUP, vk, 0);
    }
    void press(int vk) { press({vk}); }
    static bool requested(int32_t sound) { return g_sound_requests[sound] == 1; }
    static int requested_count() {
        int n = 0;
        for (int32_t s = 0; s < SOUND_COUNT; ++s) n += g_sound_requests[s];
        return n;
    }

    ScratchDir dir;   // no "score.dat" or "map.dat" unless a test writes one
};
