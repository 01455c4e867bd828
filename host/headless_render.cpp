// Headless presentation: frames are kept in memory and written out as PNG
// screenshots on request; device creation and presentation can be made to fail.
#include "host/headless_render.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "host/headless.h"
#include "host/image.h"
#include "host/render_internal.h"

namespace {

// Simulates the render back end with no real device, keeping its faults, records, screenshot
// requests and draw log in one static object from state(). Controls arm that object, the back-end
// hooks consult and update it as devices are created and frames presented, and query functions
// read it back. A present goes through the fault countdown, then the raster switch, then the kept
// frame, the screenshots and the hook. Faults, shots, hook and logging must therefore be set
// before the present they are meant to affect.
struct HeadlessRenderState {
    bool fail_device[3] = {false, false, false};
    bool fail_refresh_60 = false;
    uint32_t lose_countdown = 0;
    std::vector<HeadlessDeviceAttemptRecord> attempts;
    uint32_t live = 0;
    uint32_t presents = 0;
    bool keep_last_frame = false;
    std::vector<uint32_t> last_frame;
    HeadlessPresentHook hook = nullptr;
    std::multimap<uint32_t, std::string> shots;
    std::vector<RenderDrawRecord> draws;
    bool logging = false;
};

HeadlessRenderState& state() {
    static HeadlessRenderState s;
    return s;
}

// The reference type wins whatever the flags say; the vertex processing flag only separates the
// two remaining kinds. The result also indexes fail_device, so the enum values must stay 0 to 2.
HeadlessDeviceAttempt attempt_of(RenderDeviceType type, uint32_t flags) {
    if (type == RENDER_DEVTYPE_REF) return HEADLESS_DEVICE_REFERENCE;
    return (flags & RENDER_CREATE_HARDWARE_VERTEXPROCESSING) ? HEADLESS_DEVICE_HARDWARE : HEADLESS_DEVICE_SOFTWARE;
}

// Declared early because headless_render_reset needs it before g_placement is defined further
// down.
void headless_clear_window_placement();

}   // namespace

// ---- Back-end hooks --------------------------------------------------------------------------

bool render_backend_system_available() { return true; }

void render_backend_display_mode(RenderDisplayMode* mode) {
    *mode = {static_cast<uint32_t>(RENDER_WIDTH), static_cast<uint32_t>(RENDER_HEIGHT), 60, RENDER_FMT_X8R8G8B8};
}

RenderResult render_backend_create_device(RenderDevice* device, HostWindow) {
    HeadlessRenderState& s = state();
    HeadlessDeviceAttempt a = attempt_of(device->type, device->behavior_flags);
    bool fail = s.fail_device[a] ||
                (s.fail_refresh_60 && !device->params.windowed && device->params.fullscreen_refresh_rate == 60);
    // Recorded before the failure return, so refused attempts appear too, with made set to false.
    s.attempts.push_back({a, device->params, !fail});
    if (fail) return RENDER_ERR_NOT_AVAILABLE;
    ++s.live;
    return RENDER_OK;
}

void render_backend_release_device(RenderDevice*) {
    HeadlessRenderState& s = state();
    // The count is unsigned, so a release at zero must not wrap it.
    if (s.live > 0) --s.live;
}

RenderResult render_backend_present(RenderDevice* device) {
    HeadlessRenderState& s = state();
    ++s.presents;
    // With a countdown of 2, the first present leaves 1 and carries on; the second reaches 0 and
    // reports the loss. It then stays at 0, so one request loses one present. A lost present keeps
    // no frame, writes no shot and skips the hook.
    if (s.lose_countdown > 0 && --s.lose_countdown == 0) return RENDER_ERR_DEVICE_LOST;
    if (g_render_raster_off) return RENDER_OK;   // nothing was painted to keep or show
    const uint32_t* shown = device->color.data();
    if (s.keep_last_frame) s.last_frame.assign(device->color.begin(), device->color.end());
    uint32_t started = headless_frames_started();
    // The counter already includes the running frame, so 1 started means frame 0. Zero started
    // also gives 0 rather than wrapping.
    uint32_t frame = started > 0 ? started - 1 : 0;
    auto range = s.shots.equal_range(frame);
    // The iterator moves in the body because erase returns the next entry. A shot that fails to
    // write stays queued and is reported as pending.
    for (auto it = range.first; it != range.second;) {
        if (image_write_png_file(it->second, shown, RENDER_WIDTH, RENDER_HEIGHT, false)) {
            it = s.shots.erase(it);
        } else {
            std::fprintf(stderr, "cannot write screenshot %s\n", it->second.c_str());
            ++it;
        }
    }
    if (s.hook) s.hook(frame, shown);
    return RENDER_OK;
}

// ---- Controls ----------------------------------------------------------------------------------

void headless_render_reset() {
    HeadlessRenderState& s = state();
    uint32_t live = s.live;
    // Replacing the whole object restores the default of every field, so a new field needs no
    // extra line here unless it must survive like live.
    s = HeadlessRenderState();
    s.live = live;   // devices still alive stay counted until released
    g_render_draw_log = nullptr;
    g_render_raster_off = false;
    headless_clear_window_placement();
}

void headless_render_fail_device(HeadlessDeviceAttempt attempt, bool fail) { state().fail_device[attempt] = fail; }
void headless_render_fail_refresh_60(bool fail) { state().fail_refresh_60 = fail; }
void headless_render_lose_device_at_present(uint32_t nth) { state().lose_countdown = nth; }

const std::vector<HeadlessDeviceAttemptRecord>& headless_render_device_attempts() { return state().attempts; }
uint32_t headless_render_live_devices() { return state().live; }
uint32_t headless_render_presents() { return state().presents; }
void headless_render_keep_last_frame(bool keep) { state().keep_last_frame = keep; }
const std::vector<uint32_t>& headless_render_last_frame() { return state().last_frame; }
void headless_render_set_present_hook(HeadlessPresentHook hook) { state().hook = hook; }

// Only queues the request; the file is written when that frame is presented. Several paths may
// share one frame.
void headless_request_shot(uint32_t frame, const std::string& path) { state().shots.emplace(frame, path); }

std::vector<std::string> headless_pending_shots() {
    std::vector<std::string> out;
    for (const auto& [frame, path] : state().shots) out.push_back(path);
    return out;
}

void headless_render_set_raster(bool on) { g_render_raster_off = !on; }
bool headless_render_raster() { return !g_render_raster_off; }

void headless_render_log_draws(bool on) {
    HeadlessRenderState& s = state();
    s.logging = on;
    // The pointer stays valid because the state is static. Switching the log off keeps the draws
    // already recorded.
    g_render_draw_log = on ? &s.draws : nullptr;
}

void headless_render_clear_draws() { state().draws.clear(); }

std::vector<HeadlessDraw> headless_render_draws() {
    std::vector<HeadlessDraw> out;
    for (const RenderDrawRecord& r : state().draws) {
        HeadlessDraw d{r.type, r.primitive_count, r.fvf, r.stride, {}, {}};
        // For example, 84 bytes at a stride of 28 give 3 vertices; a stride of 0 gives none
        // instead of dividing by zero.
        size_t count = r.stride ? r.vertices.size() / r.stride : 0;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = r.vertices.data() + i * r.stride;
            if (r.fvf == RENDER_FVF_SCREEN) {
                HeadlessScreenVertex v;
                // Copied rather than cast, since a byte buffer position need not be aligned for
                // floats. A draw in neither known format keeps its counts but gets no vertices.
                std::memcpy(&v, p, sizeof v);
                d.screen.push_back(v);
            } else if (r.fvf == RENDER_FVF_WORLD) {
                HeadlessWorldVertex v;
                std::memcpy(&v, p, sizeof v);
                d.world.push_back(v);
            }
        }
        out.push_back(std::move(d));
    }
    return out;
}

// ---- Window placement ------------------------------------------------------------------------

namespace {
HeadlessWindowPlacement g_placement;
void headless_clear_window_placement() { g_placement = {}; }
}   // namespace

void host_set_window_pos(HostWindow, bool topmost, int x, int y, int width, int height) {
    g_placement = {true, topmost, x, y, width, height};
}

HeadlessWindowPlacement headless_window_placement() { return g_placement; }
