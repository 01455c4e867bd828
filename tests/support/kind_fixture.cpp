/*
 * Swaps the global random table and cursor for test-owned ones, sets up a player world on top of
 * them, and turns logged quads into sprites. RandomTable writes values at the places the cursor
 * will reach, so the game's own draws pick them up. KindWorld holds one for its lifetime and
 * clears sound and scroll requests before each update, so what a test sees afterwards comes from
 * that update alone.
 */
#include "tests/support/kind_fixture.h"

#include "host/headless_render.h"
#include "kinds/gems.h"
#include "platform/archive.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/render_fixture.h"
#include "world/camera.h"
#include "world/hud.h"
#include "world/kinds.h"

RandomTable::RandomTable(int32_t fill)
    : table_(RANDOM_CURSOR_MAX + 1, fill), previous_table_(g_random_table), previous_cursor_(g_random_cursor) {
    g_random_table = table_.data();
    g_random_cursor = 0;
}

RandomTable::~RandomTable() {
    g_random_table = previous_table_;
    g_random_cursor = previous_cursor_;
}

// Assigning the same size refills the buffer in place, so g_random_table still points at it.
void RandomTable::set(int32_t value) { table_.assign(table_.size(), value); }

// Leaves g_random_cursor where it is, so k counts from the next draw the game will make. A
// negative k sets nothing.
void RandomTable::set_draw(int32_t k, int32_t value) {
    // Walk the cursor as random_below does, wrap included.
    int32_t cursor = g_random_cursor;
    for (int32_t i = 0; i <= k; ++i) {
        if (cursor > RANDOM_CURSOR_MAX) cursor = 0;
        if (i == k) table_[static_cast<size_t>(cursor)] = value;
        cursor += RANDOM_STEP;
    }
}

// The values land at the cursor, then one RANDOM_STEP further for each. Queueing again before any
// draw overwrites the earlier values from the first one on.
void RandomTable::queue(std::initializer_list<int32_t> values) {
    int32_t k = 0;
    for (int32_t v : values) set_draw(k++, v);
}

int32_t draws_since(int32_t from) { return (g_random_cursor - from) / RANDOM_STEP; }

bool sound_requested(int32_t number, int32_t mode) {
    return g_sound_requests[number] == 1 && g_sound_params[number] == mode;
}

std::vector<std::pair<int32_t, int32_t>> gem_drops() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (GameObject* record : PlayerWorld::all_of(KIND_SCORE_GEM)) {
        const ScoreGemDropBody* gem = object_body<ScoreGemDropBody>(record);
        out.emplace_back(gem->origin_x, gem->origin_y);
    }
    return out;
}

KindWorld::KindWorld(int32_t width, int32_t height, int32_t fill) : PlayerWorld(width, height), random_(fill) {
    g_score = 0;
    g_opt_score_items = 1;
}

// Runs before random_ puts the old table back, and that happens before PlayerWorld destroys the
// pool.
KindWorld::~KindWorld() { g_opt_score_items = 0; }

void KindWorld::update() {
    sound_clear_requests();
    clear_scroll_requests();
    update_objects();
}

void KindWorld::updates(int n) {
    for (int i = 0; i < n; ++i) update();
}

ActorBody* KindWorld::bare_player(int32_t x, int32_t y) {
    ActorBody* body = spawn_bare(KIND_PLAYER, x, y);
    if (body) {
        // spawn_bare leaves the body zeroed, so without a size the player would be a box of 0 by
        // 0.
        body->w = 32;
        body->h = 64;
    }
    return body;
}

DrawLog::DrawLog() : device_(std::make_unique<TestDevice>()) {
    g_device = device_->get();
    g_opt_bilinear = 0;
    headless_render_log_draws(true);
    headless_render_clear_draws();
}

// The global pointer is cleared here, before device_ is destroyed as a member.
DrawLog::~DrawLog() {
    headless_render_log_draws(false);
    g_device = nullptr;
}

// Clearing first keeps earlier quads out of the result. The record's own quads stay in the log, so
// a following take() sees them too.
std::vector<uint32_t> DrawLog::colours(GameObject* record) {
    headless_render_clear_draws();
    record->draw(record);
    std::vector<uint32_t> out;
    for (const HeadlessDraw& d : headless_render_draws()) out.push_back(d.screen[0].diffuse);
    return out;
}

std::vector<DrawnSprite> DrawLog::take() {
    std::vector<DrawnSprite> out;
    for (const HeadlessDraw& d : headless_render_draws()) {
        if (d.screen.size() < 4) continue;
        DrawnSprite s;
        s.dest = {static_cast<int32_t>(d.screen[0].x), static_cast<int32_t>(d.screen[0].y),
                  static_cast<int32_t>(d.screen[2].x), static_cast<int32_t>(d.screen[2].y)};
        // Adding 0.5 before the cast rounds to the nearest texel: a u of 0.0156 gives 31.95, which
        // would be cut to 31 but becomes 32.
        s.src = {
            static_cast<int32_t>(d.screen[0].u * 2048.0f + 0.5f), static_cast<int32_t>(d.screen[0].v * 2048.0f + 0.5f),
            static_cast<int32_t>(d.screen[2].u * 2048.0f + 0.5f), static_cast<int32_t>(d.screen[2].v * 2048.0f + 0.5f)};
        s.colour = d.screen[0].diffuse;
        out.push_back(s);
    }
    headless_render_clear_draws();
    return out;
}
