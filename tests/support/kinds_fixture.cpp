/*
 * Fills the random table with one value, places inert player attack boxes, searches the active
 * list by kind and reads logged quads back as sprites. FixedRandom and SpriteLog take over globals
 * (the random table and cursor, the render device) and give them up in their destructors, so each
 * must outlive the game code that uses it. The record helpers work on the current object pool,
 * which the test has to create first.
 */
#include "tests/support/kinds_fixture.h"

#include "host/headless_render.h"
#include "platform/archive.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "tests/support/render_fixture.h"
#include "world/attack.h"
#include "world/kinds.h"

FixedRandom::FixedRandom(int32_t value)
    : table_(RANDOM_CURSOR_MAX + 1, value), previous_table_(g_random_table), previous_cursor_(g_random_cursor) {
    g_random_table = table_.data();
    g_random_cursor = 0;
}

// Restores what the constructor saved, so nested objects must end in the reverse order of their
// making.
FixedRandom::~FixedRandom() {
    g_random_table = previous_table_;
    g_random_cursor = previous_cursor_;
}

void FixedRandom::set(int32_t value) { table_.assign(table_.size(), value); }

namespace {
// Passed to spawn_object as the record's init. It leaves the size at 0 by 0, since an init
// receives only a position; place_player_shot fills in the size afterwards.
int shot_init(GameObject* record, int32_t x, int32_t y) {
    record->update = nullptr;
    record->draw = nullptr;
    OrbitBody* body = object_body<OrbitBody>(record);
    *body = OrbitBody{};
    body->alive = 1;
    body->x = x;
    body->y = y;
    return 1;
}
}  // namespace

GameObject* place_player_shot(int32_t x, int32_t y, int32_t w, int32_t h) {
    GameObject* record = spawn_object(x, y, KIND_PLAYER_SHOT, 0, shot_init);
    if (record) {
        OrbitBody* body = object_body<OrbitBody>(record);
        body->w = w;
        body->h = h;
    }
    return record;
}

int count_kind(int32_t kind) {
    int n = 0;
    // The walk ends at the tail sentinel or at null, so a list that was never linked counts as 0.
    for (GameObject* r = g_active_head.next; r && r != &g_active_tail; r = r->next)
        if (r->kind == kind) ++n;
    return n;
}

GameObject* first_of_kind(int32_t kind) {
    for (GameObject* r = g_active_head.next; r && r != &g_active_tail; r = r->next)
        if (r->kind == kind) return r;
    return nullptr;
}

SpriteLog::SpriteLog() : device_(std::make_unique<TestDevice>()) {
    g_device = device_->get();
    g_opt_bilinear = 0;
    headless_render_log_draws(true);
    headless_render_clear_draws();
}

SpriteLog::~SpriteLog() {
    headless_render_log_draws(false);
    g_device = nullptr;
}

std::vector<DrawnSprite> SpriteLog::take() {
    std::vector<DrawnSprite> out;
    for (const HeadlessDraw& d : headless_render_draws()) {
        // Corners 0 and 2 are read below as opposite corners of a quad, so draws with fewer than
        // four vertices are left out.
        if (d.screen.size() < 4) continue;
        DrawnSprite s;
        s.dest = {static_cast<int32_t>(d.screen[0].x), static_cast<int32_t>(d.screen[0].y),
                  static_cast<int32_t>(d.screen[2].x), static_cast<int32_t>(d.screen[2].y)};
        s.src = {static_cast<int32_t>(d.screen[0].u * 2048.0f + 0.5f), static_cast<int32_t>(d.screen[0].v * 2048.0f + 0.5f),
                 static_cast<int32_t>(d.screen[2].u * 2048.0f + 0.5f), static_cast<int32_t>(d.screen[2].v * 2048.0f + 0.5f)};
        s.colour = d.screen[0].diffuse;
        out.push_back(s);
    }
    headless_render_clear_draws();
    return out;
}
