// The shared effect objects: placement, lifetimes, the debris fall, the
// screen shake's request and a full pool.
#include <gtest/gtest.h>

#include "host/headless.h"
#include "platform/sound.h"
#include "tests/support/map_fixture.h"
#include "world/camera.h"
#include "world/effects.h"
#include "world/kinds.h"
#include "world/pool.h"

namespace {

// Every test starts from a reset headless state, a blank map, a new object pool and no pending
// scroll requests. The pool and the requests are globals, so whatever one test leaves in them
// would show up in the next.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        make_blank_map(40, 30);
        // A fatal failure here makes gtest skip the test body, so no test runs without a pool.
        ASSERT_EQ(create_object_pool(), 1);
        clear_scroll_requests();
    }
    void TearDown() override {
        destroy_object_pool();
        clear_scroll_requests();
    }
    // Walks the active list between its two sentinels. Null means no record of the kind; a second
    // one fails the test at once but the walk goes on, so the last match is returned.
    static GameObject* only(int32_t kind) {
        GameObject* found = nullptr;
        for (GameObject* r = g_active_head.next; r != &g_active_tail; r = r->next) {
            if (r->kind != kind) continue;
            EXPECT_EQ(found, nullptr) << "more than one record of kind " << kind;
            found = r;
        }
        return found;
    }
    // Update passes until the kind's record is released; the count of passes.
    static int passes_until_gone(int32_t kind, int limit = 100) {
        // Counts only the passes made here, so updates run before the call must be added by the
        // caller. The limit turns an object that never ends into -1 instead of a hang.
        for (int n = 1; n <= limit; ++n) {
            update_objects();
            if (!find_object_by_kind(g_active_head.next, kind)) return n;
        }
        return -1;
    }
    MapBuffers buffers_;
};

TEST_F(EffectsTest, ExplosionIsCentredOnTheDestroyedBodyAndLivesTwentyFourUpdates) {
    explode(100, 100);
    GameObject* record = only(KIND_EXPLOSION);
    ASSERT_NE(record, nullptr);
    const ExplosionBody* body = object_body<ExplosionBody>(record);
    // The 96-pixel box spans 84 to 180, centre 132, which is the centre of a 64-pixel body whose
    // top left corner is at 100.
    EXPECT_EQ(body->x, 84);
    EXPECT_EQ(body->y, 84);
    EXPECT_EQ(body->w, 96);
    EXPECT_EQ(body->h, 96);
    EXPECT_EQ(body->tick, 0);
    EXPECT_EQ(record->draw_layer, 11);
    EXPECT_EQ(record->update_priority, 3);
    EXPECT_EQ(record->spawn_cell, 0);
    for (int n = 1; n <= 23; ++n) {
        update_objects();
        ASSERT_EQ(body->tick, n);
        ASSERT_EQ(record->active, 1);
    }
    // The 24th update releases the record without advancing the tick, so the body's storage still
    // reads 23 afterwards.
    update_objects();
    EXPECT_EQ(find_object_by_kind(g_active_head.next, KIND_EXPLOSION), nullptr);
    EXPECT_EQ(body->tick, 23);
}

// An explosion made during the pass by an earlier object of the same priority
// takes its first step in that pass, so it is first drawn at tick 1.
int g_exploded = 0;
// The counter lets only the first call spawn. It is global because the callback is handed nothing
// but its record, so a test must zero it before use.
void explode_once(GameObject*) {
    if (!g_exploded++) explode_silent(200, 200);
}
int exploder_init(GameObject* record, int32_t, int32_t) {
    record->update = explode_once;
    record->draw = nullptr;
    return 1;
}

TEST_F(EffectsTest, ExplosionSpawnedInThePassStepsInTheSamePass) {
    g_exploded = 0;
    ASSERT_NE(spawn_object(0, 0, 50, 0, exploder_init), nullptr);
    update_objects();
    GameObject* record = only(KIND_EXPLOSION);
    ASSERT_NE(record, nullptr);
    // A tick of 0 would mean that the running pass missed the record added during it.
    EXPECT_EQ(object_body<ExplosionBody>(record)->tick, 1);
    EXPECT_EQ(object_body<ExplosionBody>(record)->x, 184);
}

TEST_F(EffectsTest, FlashRingsGrowAboutTheirCentreAndFade) {
    struct Case {
        void (*spawn)(int32_t, int32_t, int32_t, int32_t);
        int32_t layer;
    } const cases[] = {{spawn_flash_ring_behind, 1}, {spawn_flash_ring_front, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        c.spawn(100, 100, KIND_FLASH_RING, 0);
        GameObject* record = only(KIND_FLASH_RING);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->draw_layer, c.layer);
        const FlashRingBody* body = object_body<FlashRingBody>(record);
        update_objects();
        // After one update the ring spans 88 to 192: size 104, centre 140. Checking both edges
        // shows that it grows to each side and not just from its top left corner.
        EXPECT_EQ(body->x, 88);
        EXPECT_EQ(body->y, 88);
        EXPECT_EQ(body->x + body->size, 192);
        EXPECT_EQ(body->alpha, 245);
        // Running the ring to its end also empties the list for the next case, where only() would
        // otherwise report two rings.
        EXPECT_EQ(passes_until_gone(KIND_FLASH_RING), 25);   // 26 updates in all
    }
}

TEST_F(EffectsTest, BlockDebrisFallsAsOneUntilBelowTheScreen) {
    spawn_block_debris(200, 300, KIND_BLOCK_DEBRIS, 0);
    GameObject* record = only(KIND_BLOCK_DEBRIS);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->draw_layer, 9);
    const BlockDebrisBody* body = object_body<BlockDebrisBody>(record);
    // Jump 1 px, hang three updates, then fall ever faster.
    const int32_t ys[] = {299, 299, 299, 299, 303, 307, 315, 323, 331, 347, 363, 395, 427, 475, 523};
    int n = 0;
    // Both pieces share one height while moving apart by 4 px each per update: after 15 updates
    // they are at x 260 and 140. The fall per update goes 4, 4, 8, 8, 8, 16, 16, 32, 32, 48, 48.
    for (int32_t y : ys) {
        ++n;
        update_objects();
        ASSERT_EQ(body->pieces[0].y, y) << n;
        ASSERT_EQ(body->pieces[1].y, y) << n;
        ASSERT_EQ(body->pieces[0].x, 200 + 4 * n);
        ASSERT_EQ(body->pieces[1].x, 200 - 4 * n);
        // Only the last height, 523, is past 512. That pass both moves the pieces and releases the
        // record, so the record is not expected to be active after it.
        if (y <= 512) {
            ASSERT_EQ(record->active, 1) << n;
        }
    }
    EXPECT_EQ(find_object_by_kind(g_active_head.next, KIND_BLOCK_DEBRIS), nullptr);
}

TEST_F(EffectsTest, AfterimageCopiesItsImageAndFadesInThirteenUpdates) {
    // The source is 64 by 64 but the drawn size below is 64 by 48, so a body that took its size
    // from the source would fail.
    const RECT src = {10, 20, 74, 84};
    spawn_afterimage(30, 40, 64, 48, &src, nullptr);
    GameObject* record = only(KIND_AFTERIMAGE);
    ASSERT_NE(record, nullptr);
    const AfterimageBody* body = object_body<AfterimageBody>(record);
    EXPECT_EQ(body->x, 30);
    EXPECT_EQ(body->y, 40);
    EXPECT_EQ(body->w, 64);
    EXPECT_EQ(body->h, 48);
    EXPECT_EQ(body->src.left, 10);
    EXPECT_EQ(body->src.bottom, 84);
    EXPECT_EQ(body->alpha, 255);
    EXPECT_EQ(record->draw_layer, 1);
    EXPECT_EQ(passes_until_gone(KIND_AFTERIMAGE), 13);
}

// With no update or draw the object does nothing but hold its slot.
int filler_init(GameObject* record, int32_t, int32_t) {
    record->update = nullptr;
    record->draw = nullptr;
    return 1;
}

TEST_F(EffectsTest, FullPoolMakesNoEffect) {
    for (int i = 0; i < OBJECT_POOL_SIZE; ++i) ASSERT_NE(spawn_object(0, 0, 50, 0, filler_init), nullptr);
    const RECT src = {0, 0, 1, 1};
    // Read before the effects are tried and checked after them, this proves that the pool was
    // already full when they asked for a record.
    GameObject* next_free = first_free_object();
    spawn_afterimage(1, 2, 3, 4, &src, nullptr);
    explode(10, 10);
    spawn_flash_ring_front(0, 0, KIND_FLASH_RING, 0);
    spawn_block_debris(0, 0, KIND_BLOCK_DEBRIS, 0);
    EXPECT_EQ(next_free, nullptr);
    EXPECT_EQ(first_free_object(), nullptr);
    for (int32_t kind : {KIND_AFTERIMAGE, KIND_EXPLOSION, KIND_FLASH_RING, KIND_BLOCK_DEBRIS})
        EXPECT_EQ(find_object_by_kind(g_active_head.next, kind), nullptr);
}

// Which effects ask for a sound, and in which mode.
TEST_F(EffectsTest, SoundsOfTheEffects) {
    // The lambdas capture nothing, so they convert to plain function pointers and calls with
    // different arguments fit one column.
    struct Case {
        const char* what;
        void (*make)();
        int32_t sound;   // -1: none
        int32_t mode;
    } const cases[] = {
        {"explode", [] { explode(100, 100); }, SOUND_EXPLOSION, SOUND_MODE_RESTART},
        {"explode silently", [] { explode_silent(100, 100); }, -1, 0},
        {"ring behind", [] { spawn_flash_ring_behind(0, 0, KIND_FLASH_RING, 0); }, SOUND_IMPACT, SOUND_MODE_RESTART},
        {"ring in front", [] { spawn_flash_ring_front(0, 0, KIND_FLASH_RING, 0); }, -1, 0},
        {"debris", [] { spawn_block_debris(0, 0, KIND_BLOCK_DEBRIS, 0); }, -1, 0},
        {"shake",
         [] {
             int32_t counter = 3;
             shake_screen_step(&counter);
         },
         SOUND_RUMBLE, SOUND_MODE_CONTINUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests stay set until cleared, so the previous case's sound would otherwise count
        // against this one.
        sound_clear_requests();
        c.make();
        for (int32_t s = 0; s < SOUND_COUNT; ++s) {
            // Every sound is checked, so an extra request fails too. With -1 no index matches and
            // all must be 0.
            EXPECT_EQ(g_sound_requests[s], s == c.sound ? 1 : 0) << s;
            if (s == c.sound) {
                EXPECT_EQ(g_sound_params[s], c.mode);
            }
        }
    }
}

// An odd counter asks for state 2 at speed -8, an even one for state 1 at 8. The counter drops by
// one even when a standing request wins, as in 5 to 4, but stops at 0.
TEST_F(EffectsTest, ShakeAlternatesByParityAndYieldsToAnEarlierRequest) {
    struct Case {
        const char* what;
        int32_t state_before, speed_before, counter;
        int32_t state_after, speed_after, counter_after;
    } const cases[] = {
        {"odd counter moves up", 0, 0, 5, 2, -8, 4},
        {"even counter moves down", 0, 0, 4, 1, 8, 3},
        {"zero counter moves down and stays zero", 0, 0, 0, 1, 8, 0},
        {"a standing down request is kept", 1, 30, 5, 1, 30, 4},
        {"a standing up request is kept", 2, -16, 4, 2, -16, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_scroll_requests();
        g_scroll_v_state = c.state_before;
        g_scroll_v_speed = c.speed_before;
        // A horizontal request is set beforehand to show that the shake leaves that axis alone.
        g_scroll_h_state = 1;
        g_scroll_h_speed = 8;
        int32_t counter = c.counter;
        shake_screen_step(&counter);
        EXPECT_EQ(g_scroll_v_state, c.state_after);
        EXPECT_EQ(g_scroll_v_speed, c.speed_after);
        EXPECT_EQ(counter, c.counter_after);
        EXPECT_EQ(g_scroll_h_state, 1);
        EXPECT_EQ(g_scroll_h_speed, 8);
    }
}

}   // namespace
