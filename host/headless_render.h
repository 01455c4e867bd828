// Control of the headless render device: presented frames and screenshots,
// injectable device faults, and the log of draw calls. Used by orvel-headless,
// tests and the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "host/render.h"

// Back to a fresh state: no faults, no frames, no shots, draw log off.
void headless_render_reset();

// ---- Faults ----------------------------------------------------------------------------

// The three ways a device is asked for, in the order a caller falls back through them.
enum HeadlessDeviceAttempt {
    HEADLESS_DEVICE_HARDWARE,    // HAL device, hardware vertex processing
    HEADLESS_DEVICE_SOFTWARE,    // HAL device, software vertex processing
    HEADLESS_DEVICE_REFERENCE,   // reference device
};
// Every creation of that kind fails while set.
void headless_render_fail_device(HeadlessDeviceAttempt attempt, bool fail);
// Every full-screen device asked for at 60 Hz fails while set.
void headless_render_fail_refresh_60(bool fail);
// The nth Present from now reports the device lost (1: the next one; 0: never).
void headless_render_lose_device_at_present(uint32_t nth);

// ---- Records ----------------------------------------------------------------------------

struct HeadlessDeviceAttemptRecord {
    HeadlessDeviceAttempt attempt;
    RenderPresentParams params;
    bool made;
};
// Every device creation asked for since the last reset, oldest first.
const std::vector<HeadlessDeviceAttemptRecord>& headless_render_device_attempts();
// Devices made and not yet released.
uint32_t headless_render_live_devices();

// Presents since the last reset (lost ones included), and the last frame shown
// (640 x 480 words 0xFFRRGGBB; empty before the first). The frame is copied at
// each present only while it is asked to be kept.
uint32_t headless_render_presents();
void headless_render_keep_last_frame(bool keep);
const std::vector<uint32_t>& headless_render_last_frame();
// Called at every successful Present with its frame number and pixels.
using HeadlessPresentHook = void (*)(uint32_t frame, const uint32_t* pixels);
void headless_render_set_present_hook(HeadlessPresentHook hook);

// Writes a PNG of the frame presented in frame `frame` (counted from 0 as the
// message loop starts frames) to path.
void headless_request_shot(uint32_t frame, const std::string& path);
// Shots not written yet (their frame did not present, or the file failed).
std::vector<std::string> headless_pending_shots();

// ---- Rasteriser ----------------------------------------------------------------------------

// Off: clears and draws run but paint nothing, and presents keep no copy of the
// frame (the search tool's forward model). On by default and after a reset.
void headless_render_set_raster(bool on);
bool headless_render_raster();

// ---- Draw log ------------------------------------------------------------------------------

struct HeadlessScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
struct HeadlessWorldVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
struct HeadlessDraw {
    RenderPrimitiveType type;
    uint32_t primitive_count;
    uint32_t fvf;
    uint32_t stride;
    std::vector<HeadlessScreenVertex> screen;   // for the screen vertex format
    std::vector<HeadlessWorldVertex> world;     // for the world vertex format
};
void headless_render_log_draws(bool on);
std::vector<HeadlessDraw> headless_render_draws();
void headless_render_clear_draws();

// ---- Window placement -----------------------------------------------------------------------

struct HeadlessWindowPlacement {
    bool placed = false;   // host_set_window_pos was called
    bool topmost = false;
    int x = 0, y = 0, width = 0, height = 0;
};
// The last placement asked for since the last reset.
HeadlessWindowPlacement headless_window_placement();
