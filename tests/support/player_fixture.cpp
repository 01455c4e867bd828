#include "tests/support/player_fixture.h"

#include <gtest/gtest.h>

#include "app/register.h"
#include "host/headless.h"
#include "platform/app.h"
#include "platform/sound.h"
#include "world/attack.h"
#include "world/camera.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/player.h"
#include "world/scene.h"
#include "world/spawn.h"

// The buffers_ member is built before this body runs, so make_blank_map already has layers to
// clear. The destructor mirrors this: the pool goes first, while the map memory still exists.
PlayerWorld::PlayerWorld(int32_t width, int32_t height) {
    headless_reset();
    make_blank_map(width, height);
    create_object_pool();
    register_spawn_table();   // also fills the probe tables
    clear_scroll_requests();
    g_play_mode = PLAY_MODE_PLAYBACK;
    g_input_cursor = 0;
    g_input_length = INPUT_RECORD_SIZE;
    g_stage_cleared = 0;
    g_stage = 1;
    g_character = 0;
    g_invincible_timer = 0;
    g_double_jump_ready = 1;
    g_player_hp = 100;
    g_player_hp_max = 100;
    g_special_stock = 5;
    reset_hud(0);
}

PlayerWorld::~PlayerWorld() {
    destroy_object_pool();
    clear_scroll_requests();
    g_play_mode = PLAY_MODE_LIVE;
    g_input_cursor = 0;
    g_input_length = 0;
    g_stage_cleared = 0;
}

ActorBody* PlayerWorld::spawn_player(int32_t x, int32_t y) {
    ::spawn_player(x, y, KIND_PLAYER, 0);
    // The record is looked up afterwards by kind; null means that no player is in the active list.
    GameObject* record = find_object_by_kind(g_active_head.next, KIND_PLAYER);
    return record ? object_body<ActorBody>(record) : nullptr;
}

void PlayerWorld::fill_row(int32_t row, int32_t c0, int32_t c1, uint8_t code) {
    for (int32_t c = c0; c <= c1; ++c) set_tile(c, row, code);
}

void PlayerWorld::fill_column(int32_t column, int32_t r0, int32_t r1, uint8_t code) {
    for (int32_t r = r0; r <= r1; ++r) set_tile(column, r, code);
}

void PlayerWorld::floor(int32_t row) { fill_row(row, 0, g_map_width - 1, SOLID_TILE); }

// The floor is laid before the step so that the player has ground to land on. For row 10 the top
// is at 10 * 32 - 64 = 256 and the feet meet the floor at 320.
ActorBody* PlayerWorld::player_on_floor(int32_t x, int32_t row) {
    floor(row);
    ActorBody* player = spawn_player(x, standing_y(row));
    step();
    return player;
}

void PlayerWorld::step(uint32_t byte) {
    // The byte must be in place before update_objects reads it. Once the cursor is outside the
    // record, nothing is written.
    if (g_input_cursor >= 0 && g_input_cursor < INPUT_RECORD_SIZE)
        g_input_record[g_input_cursor] = static_cast<uint8_t>(byte);
    // Cleared before the update, so the requests a test sees after a step come from that step
    // alone.
    sound_clear_requests();
    clear_scroll_requests();
    update_objects();
    draw_objects();
}

void PlayerWorld::steps(int n, uint32_t byte) {
    for (int i = 0; i < n; ++i) step(byte);
}

int inert_init(GameObject* record, int32_t, int32_t) {
    record->update = nullptr;
    record->draw = nullptr;
    return 1;
}

ActorBody* PlayerWorld::spawn_bare(int32_t kind, int32_t x, int32_t y) {
    GameObject* record = spawn_object(x, y, kind, 0, inert_init);
    if (!record) return nullptr;
    // Only the position is filled in below; a test that needs a size, hp or the alive flag sets it
    // on the returned body.
    ActorBody* body = object_body<ActorBody>(record);
    *body = ActorBody{};
    body->x = x;
    body->y = y;
    return body;
}

std::vector<GameObject*> PlayerWorld::all_of(int32_t kind) {
    std::vector<GameObject*> out;
    // Head and tail are sentinels and hold no object, so the walk starts after one and stops at
    // the other.
    for (GameObject* r = g_active_head.next; r != &g_active_tail; r = r->next)
        if (r->kind == kind) out.push_back(r);
    return out;
}

GameObject* place_player_shot(int32_t x, int32_t y, int32_t w, int32_t h) {
    GameObject* record = spawn_object(x, y, KIND_PLAYER_SHOT, 0, inert_init);
    if (!record) return nullptr;
    // Shots carry an OrbitBody, not the ActorBody that spawn_bare writes, and this one is marked
    // alive.
    OrbitBody* body = object_body<OrbitBody>(record);
    *body = OrbitBody{};
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->w = w;
    body->h = h;
    return record;
}

int count_kind(int32_t kind) { return static_cast<int>(PlayerWorld::all_of(kind).size()); }

int count_active(int32_t kind) {
    int n = 0;
    for (GameObject* r : PlayerWorld::all_of(kind))
        if (r->active) ++n;
    return n;
}

GameObject* first_of_kind(int32_t kind) {
    const std::vector<GameObject*> found = PlayerWorld::all_of(kind);
    return found.empty() ? nullptr : found[0];
}

GameObject* only_of_kind(int32_t kind) {
    const std::vector<GameObject*> found = PlayerWorld::all_of(kind);
    // EXPECT_EQ records the failure but lets the test run on, so callers still have to handle the
    // null.
    EXPECT_EQ(found.size(), 1u) << "records of kind " << kind;
    return found.size() == 1 ? found[0] : nullptr;
}
