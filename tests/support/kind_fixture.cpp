#include "tests/support/kind_fixture.h"

#include <gtest/gtest.h>
#include "host/headless_render.h"
#include "kinds/gems.h"
#include "platform/archive.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/render_fixture.h"
#include "world/attack.h"
#include "world/camera.h"
#include "world/hud.h"
#include "world/kinds.h"

KindWorld::KindWorld(int32_t width, int32_t height, int32_t fill)
    : PlayerWorld(width, height), table_(RANDOM_CURSOR_MAX + 1, fill) {
    g_random_table = table_.data();
    g_random_cursor = 0;
    g_score = 0;
    g_opt_score_items = 1;
}

KindWorld::~KindWorld() {
    g_opt_score_items = 0;
    g_random_table = nullptr;
    g_random_cursor = 0;
}

void KindWorld::set_draw(int32_t k, int32_t value) {
    const int64_t index = g_random_cursor + int64_t{k} * RANDOM_STEP;
    if (index >= 0 && index < static_cast<int64_t>(table_.size())) table_[static_cast<size_t>(index)] = value;
}

int32_t KindWorld::draws() const { return (g_random_cursor - start_cursor_) / RANDOM_STEP; }

namespace {
int shot_init(GameObject* record, int32_t, int32_t) {
    record->update = nullptr;
    record->draw = nullptr;
    return 1;
}
}  // namespace

GameObject* KindWorld::shot(int32_t x, int32_t y, int32_t w, int32_t h) {
    GameObject* record = spawn_object(x, y, KIND_PLAYER_SHOT, 0, shot_init);
    if (!record) return nullptr;
    OrbitBody* body = object_body<OrbitBody>(record);
    *body = OrbitBody{};
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->w = w;
    body->h = h;
    return record;
}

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
        body->w = 32;
        body->h = 64;
    }
    return body;
}

int KindWorld::count(int32_t kind) { return static_cast<int>(all_of(kind).size()); }

GameObject* KindWorld::only(int32_t kind) {
    const std::vector<GameObject*> found = all_of(kind);
    EXPECT_EQ(found.size(), 1u) << "records of kind " << kind;
    return found.size() == 1 ? found[0] : nullptr;
}

bool KindWorld::sound_requested(int32_t number, int32_t mode) {
    return g_sound_requests[number] == 1 && g_sound_params[number] == mode;
}

std::vector<std::pair<int32_t, int32_t>> KindWorld::gem_drops() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (GameObject* record : all_of(KIND_SCORE_GEM)) {
        const ScoreGemDropBody* gem = object_body<ScoreGemDropBody>(record);
        out.emplace_back(gem->origin_x, gem->origin_y);
    }
    return out;
}

struct DrawLog::Device {
    TestDevice device;
};

DrawLog::DrawLog() : device_(new Device) {
    g_device = device_->device.get();
    g_opt_bilinear = 0;
    headless_render_log_draws(true);
}

DrawLog::~DrawLog() {
    headless_render_log_draws(false);
    g_device = nullptr;
    delete device_;
}

std::vector<uint32_t> DrawLog::colours(GameObject* record) {
    headless_render_clear_draws();
    record->draw(record);
    std::vector<uint32_t> out;
    for (const HeadlessDraw& d : headless_render_draws()) out.push_back(d.screen[0].diffuse);
    return out;
}
