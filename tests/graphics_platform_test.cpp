// The graphics device of the game: creation with its fall-backs, the fixed
// state, the frame bracket, a lost device and changed video options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless.h"
#include "host/headless_audio.h"
#include "host/headless_render.h"
#include "host/image.h"
#include "platform/app.h"
#include "platform/archive.h"
#include "platform/floor3d.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "tests/support/fixture.h"
#include "tests/support/game.h"
#include "world/scene.h"

namespace {

// Tests how the game creates, loses, replaces and releases its graphics device, against a headless
// renderer that can be told to fail. Some tests load the archive and call create_graphics
// themselves, then read the state back from the device. Others let run_game go through start-up, a
// number of frames and shut-down, often with a callback at the start of each frame that records
// globals or changes them. The archive has to be in place before a device is made, because the
// atlas comes from it. The video options are globals, so the fixture sets them before each test.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        headless_render_reset();
        write_file("data.dat", make_test_archive());
        g_opt_windowed = 1;
        g_opt_color32 = 1;
        g_opt_vsync = 1;
        g_opt_bilinear = 1;
        g_opt_fog = 1;
    }
    void TearDown() override {
        // Both calls also run after tests that made no device or already shut the game down, so
        // they have to accept that nothing is there.
        release_graphics();
        free_archive();
    }
    ScratchDir dir;
};

using A = HeadlessDeviceAttempt;

// One failure pattern and the device attempts it must lead to, in order.
struct FallbackCase {
    const char* name;
    // 1 means windowed; both 0 and 2 occur as full screen.
    int32_t windowed;
    // Each of the first three makes one device kind fail; fail_60 refuses the full-screen rate of
    // 60.
    bool fail_hardware, fail_software, fail_reference, fail_60;
    int result;
    std::vector<std::pair<A, uint32_t>> attempts;   // kind and full-screen refresh rate
};

class Fallbacks : public GraphicsTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(Fallbacks, TryEachDeviceKindThenTheDefaultRate) {
    const FallbackCase& c = GetParam();
    ASSERT_EQ(load_archive(), 1);
    g_opt_windowed = c.windowed;
    headless_render_fail_device(HEADLESS_DEVICE_HARDWARE, c.fail_hardware);
    headless_render_fail_device(HEADLESS_DEVICE_SOFTWARE, c.fail_software);
    headless_render_fail_device(HEADLESS_DEVICE_REFERENCE, c.fail_reference);
    headless_render_fail_refresh_60(c.fail_60);
    EXPECT_EQ(create_graphics(nullptr), c.result);
    // Failed attempts are recorded too, so the list shows the whole order of tries.
    const auto& made = headless_render_device_attempts();
    ASSERT_EQ(made.size(), c.attempts.size());
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].attempt, c.attempts[i].first) << i;
        EXPECT_EQ(made[i].params.fullscreen_refresh_rate, c.attempts[i].second) << i;
    }
    if (c.result) {
        EXPECT_NE(g_device, nullptr);
        EXPECT_NE(g_atlas, nullptr);
        EXPECT_EQ(headless_render_live_devices(), 1u);
    } else {
        // The render system goes too when no device can be made, so nothing half-made is left.
        EXPECT_EQ(g_d3d, nullptr);
        EXPECT_EQ(g_device, nullptr);
        EXPECT_EQ(g_atlas, nullptr);
        EXPECT_EQ(headless_render_live_devices(), 0u);
    }
}

const A HW = HEADLESS_DEVICE_HARDWARE, SW = HEADLESS_DEVICE_SOFTWARE, REF = HEADLESS_DEVICE_REFERENCE;

// In full screen all three kinds are tried at 60 before the rate falls back to 0, the default. In
// default_rate the three attempts at 60 fail and hardware at 0 succeeds, four attempts; in none
// every kind fails at both rates, six. A window has rate 0 from the start, so refusing 60 does not
// touch it.
INSTANTIATE_TEST_SUITE_P(
    Devices, Fallbacks,
    ::testing::Values(
        FallbackCase{"windowed", 1, false, false, false, false, 1, {{HW, 0}}},
        FallbackCase{"windowed_ignores_refresh", 1, false, false, false, true, 1, {{HW, 0}}},
        FallbackCase{"full_screen_at_60", 0, false, false, false, false, 1, {{HW, 60}}},
        FallbackCase{"software_processing", 0, true, false, false, false, 1, {{HW, 60}, {SW, 60}}},
        FallbackCase{"reference", 0, true, true, false, false, 1, {{HW, 60}, {SW, 60}, {REF, 60}}},
        FallbackCase{"default_rate", 2, false, false, false, true, 1, {{HW, 60}, {SW, 60}, {REF, 60}, {HW, 0}}},
        FallbackCase{
            "none", 0, true, true, true, false, 0, {{HW, 60}, {SW, 60}, {REF, 60}, {HW, 0}, {SW, 0}, {REF, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ParamsCase {
    const char* name;
    int32_t windowed, color32, vsync;
    // Not a copy of windowed: option 2 has to arrive as 0.
    int32_t expect_windowed;
    RenderFormat format;
    uint32_t interval;
};

class PresentParams : public GraphicsTest, public ::testing::WithParamInterface<ParamsCase> {};

TEST_P(PresentParams, FollowTheVideoOptions) {
    const ParamsCase& c = GetParam();
    ASSERT_EQ(load_archive(), 1);
    g_opt_windowed = c.windowed;
    g_opt_color32 = c.color32;
    g_opt_vsync = c.vsync;
    ASSERT_EQ(create_graphics(nullptr), 1);
    const RenderPresentParams* p = render_get_present_params(g_device);
    EXPECT_EQ(p->windowed, c.expect_windowed);
    EXPECT_EQ(p->back_buffer_format, c.format);
    EXPECT_EQ(p->presentation_interval, c.interval);
    // From here on the values do not depend on the options.
    EXPECT_EQ(p->back_buffer_width, 640u);
    EXPECT_EQ(p->back_buffer_height, 480u);
    EXPECT_EQ(p->back_buffer_count, 1u);
    EXPECT_EQ(p->swap_effect, RENDER_SWAPEFFECT_DISCARD);
    EXPECT_EQ(p->enable_auto_depth_stencil, 1);
    EXPECT_EQ(p->auto_depth_stencil_format, RENDER_FMT_D16);
}

// The colour option counts only in full screen: a window gets X8R8G8B8 even with color32 at 0,
// because it follows the desktop. Vsync counts in both modes, with 0 giving the immediate
// interval.
INSTANTIATE_TEST_SUITE_P(
    Options, PresentParams,
    ::testing::Values(
        ParamsCase{"windowed_desktop_format", 1, 0, 1, 1, RENDER_FMT_X8R8G8B8, RENDER_PRESENT_INTERVAL_DEFAULT},
        ParamsCase{"windowed_word_2_is_full_screen", 2, 1, 1, 0, RENDER_FMT_X8R8G8B8, RENDER_PRESENT_INTERVAL_DEFAULT},
        ParamsCase{"full_screen_16_bit", 0, 0, 0, 0, RENDER_FMT_R5G6B5, RENDER_PRESENT_INTERVAL_IMMEDIATE},
        ParamsCase{"vsync_off_immediate", 1, 1, 0, 1, RENDER_FMT_X8R8G8B8, RENDER_PRESENT_INTERVAL_IMMEDIATE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphicsTest, NewDeviceHoldsTheFixedState) {
    ASSERT_EQ(load_archive(), 1);
    // Starts with point filtering so that the switch to linear below has something to change.
    g_opt_bilinear = 0;
    ASSERT_EQ(create_graphics(nullptr), 1);
    RenderDevice* d = g_device;
    EXPECT_EQ(render_get_render_state(d, RENDER_RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(render_get_render_state(d, RENDER_RS_SRCBLEND), RENDER_BLEND_SRCALPHA);
    EXPECT_EQ(render_get_render_state(d, RENDER_RS_DESTBLEND), RENDER_BLEND_INVSRCALPHA);
    // Colour and alpha are both set to texture times diffuse, so a vertex colour can tint and fade
    // a sprite.
    for (auto [op, a1, a2] : {std::tuple{RENDER_TSS_COLOROP, RENDER_TSS_COLORARG1, RENDER_TSS_COLORARG2},
                              std::tuple{RENDER_TSS_ALPHAOP, RENDER_TSS_ALPHAARG1, RENDER_TSS_ALPHAARG2}}) {
        EXPECT_EQ(render_get_texture_stage_state(d, 0, op), RENDER_TOP_MODULATE);
        EXPECT_EQ(render_get_texture_stage_state(d, 0, a1), RENDER_TA_TEXTURE);
        EXPECT_EQ(render_get_texture_stage_state(d, 0, a2), RENDER_TA_DIFFUSE);
    }
    EXPECT_EQ(render_get_texture(d, 0), g_atlas);
    EXPECT_EQ(render_get_fvf(d), RENDER_FVF_SCREEN);
    EXPECT_EQ(render_get_render_state(d, RENDER_RS_ZENABLE), RENDER_ZB_TRUE);
    EXPECT_EQ(render_get_render_state(d, RENDER_RS_ZWRITEENABLE), 1u);
    // With less-or-equal, something drawn later at the same depth still appears.
    EXPECT_EQ(render_get_render_state(d, RENDER_RS_ZFUNC), RENDER_CMP_LESSEQUAL);
    EXPECT_EQ(render_get_render_state(d, RENDER_RS_CULLMODE), RENDER_CULL_NONE);
    EXPECT_EQ(render_get_render_state(d, RENDER_RS_LIGHTING), 0u);
    EXPECT_EQ(render_get_light_enabled(d, 0), 1);
    RenderLight light;
    render_get_light(d, 0, &light);
    EXPECT_EQ(light.type, RENDER_LIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.direction.z, 10.0f);
    EXPECT_FLOAT_EQ(light.ambient.r, 0.5f);
    RenderMaterial material;
    render_get_material(d, &material);
    EXPECT_FLOAT_EQ(material.diffuse.g, 1.0f);
    EXPECT_FLOAT_EQ(material.diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(material.ambient.b, 0.5f);
    RenderViewport vp;
    render_get_viewport(d, &vp);
    EXPECT_EQ(vp.width, 640u);
    EXPECT_EQ(vp.height, 480u);
    EXPECT_FLOAT_EQ(vp.max_z, 1.0f);
    for (auto s : {RENDER_SAMP_MAGFILTER, RENDER_SAMP_MINFILTER, RENDER_SAMP_MIPFILTER})
        EXPECT_EQ(render_get_sampler_state(d, 0, s), RENDER_TEXF_POINT);
    // Only the filter changed: the samplers follow at once, no new device.
    g_opt_bilinear = 1;
    set_texture_filter();
    for (auto s : {RENDER_SAMP_MAGFILTER, RENDER_SAMP_MINFILTER, RENDER_SAMP_MIPFILTER})
        EXPECT_EQ(render_get_sampler_state(d, 0, s), RENDER_TEXF_LINEAR);
    EXPECT_EQ(g_device, d);
    EXPECT_EQ(headless_render_device_attempts().size(), 1u);
}

TEST_F(GraphicsTest, DamagedAtlasShowsGraphicsErrorAtStartUp) {
    std::vector<uint8_t> png = make_png(64, 64, 0xFF808080u);
    // The last 30 bytes are the 12-byte end chunk, the 4-byte CRC of the image data and 14 bytes
    // of that data.
    png.resize(png.size() - 30);   // into the image data
    std::vector<std::vector<uint8_t>> entries;
    // Entry order matters: the random table is 0, the atlas 1, and 29 sounds bring the count to
    // 31.
    entries.push_back(make_random_table(32768));
    entries.push_back(png);
    for (int i = 0; i < 29; ++i) entries.push_back(make_wave(std::vector<int16_t>(100, 0), 22050));
    write_file("data.dat", make_archive(entries));
    // run_game returns 0 even when start-up fails, so the message box and the missing window have
    // to show the failure.
    EXPECT_EQ(run_game(3), 0);
    ASSERT_FALSE(headless_message_boxes().empty());
    EXPECT_EQ(headless_message_boxes().back().text, "graphics error");
    EXPECT_EQ(headless_message_boxes().back().caption, "error");
    EXPECT_FALSE(headless_window_shown());
    EXPECT_EQ(g_device, nullptr);
    EXPECT_EQ(headless_render_live_devices(), 0u);
}

// What the worker that decodes the atlas ahead of start-up is handed.
std::vector<uint8_t> g_ahead_bytes;
// A plain function with its bytes in a global; g_ahead_bytes must be set before the decode is
// requested, since the worker reads it from there.
bool read_ahead(std::vector<uint8_t>* bytes) {
    *bytes = g_ahead_bytes;
    return true;
}

// The atlas's first texel and texel count as the game holds it at its first frame.
struct AtlasSeen {
    uint32_t first = 0;
    uint32_t texels = 0;
};
AtlasSeen g_atlas_seen;
// Copies the values out during the run, because the atlas is released by the time run_game
// returns.
void see_atlas(uint32_t) {
    if (!g_atlas) return;
    g_atlas_seen = {render_texture_pixels(g_atlas)[0], render_texture_width(g_atlas) * render_texture_height(g_atlas)};
}

// Decoded ahead or not, from the archive's bytes or from others, the game
// starts with the atlas in its archive.
TEST_F(GraphicsTest, AtlasDecodedAheadIsTheArchivesAtlas) {
    // Both sides are powers of two, so the texture adds no padding and has exactly 64 * 32 = 2048
    // texels.
    const std::vector<uint8_t> atlas = make_png(64, 32, 0xFF336699u);
    std::vector<std::vector<uint8_t>> entries = {make_random_table(32761), atlas};
    for (int i = 0; i < 29; ++i) entries.push_back(make_wave(std::vector<int16_t>(100, 0), 22050));
    write_file("data.dat", make_archive(entries));
    struct Case {
        const char* name;
        bool ahead;
        std::vector<uint8_t> bytes;
    };
    // The 16 by 16 black image differs in both colour and size, so using it by mistake would fail
    // both checks. The damaged bytes must fail silently, as the archive's own atlas is intact.
    const Case cases[] = {{"no decode ahead", false, {}},
                          {"the archive's atlas decoded ahead", true, atlas},
                          {"another image decoded ahead", true, make_png(16, 16, 0xFF000000u)},
                          {"damaged bytes decoded ahead", true, std::vector<uint8_t>(atlas.begin(), atlas.end() - 30)}};
    for (const Case& c : cases) {
        headless_reset();
        // Cleared so that a run that never sees an atlas cannot pass on the last case's values.
        g_atlas_seen = {};
        g_ahead_bytes = c.bytes;
        if (c.ahead) render_decode_ahead(read_ahead);
        EXPECT_EQ(run_game(2, see_atlas), 0) << c.name;
        EXPECT_TRUE(headless_message_boxes().empty()) << c.name;
        EXPECT_EQ(g_atlas_seen.first, 0xFF336699u) << c.name;
        EXPECT_EQ(g_atlas_seen.texels, 64u * 32u) << c.name;
    }
}

// A damaged atlas decoded ahead fails where the game loads it: after the
// sound's box, with the same boxes as a decode at that point.
TEST_F(GraphicsTest, DamagedAtlasDecodedAheadFailsInTheStartUpsOrder) {
    std::vector<uint8_t> png = make_png(64, 64, 0xFF808080u);
    png.resize(png.size() - 30);
    std::vector<std::vector<uint8_t>> entries = {make_random_table(32768), png};
    for (int i = 0; i < 29; ++i) entries.push_back(make_wave(std::vector<int16_t>(100, 0), 22050));
    write_file("data.dat", make_archive(entries));
    for (bool ahead : {false, true}) {
        headless_reset();
        // Fails the sound device as well, to get a box before the atlas is loaded and make the
        // order visible.
        headless_audio_fail_device(true);
        g_ahead_bytes = png;
        if (ahead) render_decode_ahead(read_ahead);
        EXPECT_EQ(run_game(3), 0);
        std::vector<std::string> texts;
        for (const HeadlessMessageBox& box : headless_message_boxes()) texts.push_back(box.text);
        // The whole list is compared: a worker that reported its failure early would put the
        // graphics error first or twice.
        EXPECT_EQ(texts, (std::vector<std::string>{"sound error", "graphics error"}))
            << (ahead ? "ahead" : "not ahead");
        EXPECT_FALSE(headless_window_shown());
        EXPECT_EQ(g_device, nullptr);
    }
}

TEST_F(GraphicsTest, EveryFramePresentsOnce) {
    headless_render_keep_last_frame(true);
    EXPECT_EQ(run_game(10), 0);
    EXPECT_EQ(headless_render_presents(), 10u);
    EXPECT_EQ(headless_render_last_frame().size(), 640u * 480u);
    EXPECT_EQ(g_device, nullptr);   // released at shut-down
    EXPECT_EQ(headless_render_live_devices(), 0u);
}

TEST_F(GraphicsTest, LostDeviceIsMadeAgainInTheFrameThatFindsItLost) {
    // Presents are counted from 1 but frames from 0.
    headless_render_lose_device_at_present(4);   // the present of frame 3
    std::vector<size_t> attempts_before_frame;
    std::vector<RenderDevice*> devices;
    EXPECT_EQ(run_game(8,
                       [&](uint32_t) {
                           // The callback runs before the frame's own work, so entry 4 shows what
                           // frame 3 left behind.
                           attempts_before_frame.push_back(headless_render_device_attempts().size());
                           devices.push_back(g_device);
                       }),
              0);
    ASSERT_EQ(attempts_before_frame.size(), 8u);
    EXPECT_EQ(attempts_before_frame[3], 1u);
    EXPECT_EQ(attempts_before_frame[4], 2u);   // re-made inside frame 3
    EXPECT_NE(devices[4], nullptr);
    EXPECT_EQ(headless_render_device_attempts().size(), 2u);
    // The present that found the device lost is counted as well.
    EXPECT_EQ(headless_render_presents(), 8u);
    EXPECT_TRUE(headless_message_boxes().empty());
}

TEST_F(GraphicsTest, LostDeviceThatCannotBeMadeAgainShutsDown) {
    headless_render_lose_device_at_present(2);
    // -2 stays if the callback for frame 2 never runs.
    int scene_at_frame_2 = -2;
    EXPECT_EQ(run_game(6,
                       [&](uint32_t f) {
                           if (f == 1) {
                               // Set only now, so the device at start-up is made normally and only
                               // the replacement fails.
                               for (A a : {HW, SW, REF}) headless_render_fail_device(a, true);
                           }
                           if (f == 2) scene_at_frame_2 = g_scene;
                       }),
              0);
    EXPECT_EQ(headless_frames_started(), 2u);   // the loop ended on the quit message
    EXPECT_EQ(scene_at_frame_2, -2);
    EXPECT_EQ(g_scene, SCENE_IDLE);
    EXPECT_EQ(g_device, nullptr);
    EXPECT_EQ(headless_render_live_devices(), 0u);
    // Shutting down this way still saves the scores, and only once.
    EXPECT_EQ(headless_file_writes("score.dat"), 1u);
}

TEST_F(GraphicsTest, ChangedVideoOptionsPlaceTheWindowAndMakeANewDevice) {
    std::vector<HeadlessWindowPlacement> placements;
    std::vector<int32_t> windowed_params;
    EXPECT_EQ(run_game(6,
                       [&](uint32_t f) {
                           if (f == 2 || f == 4) {
                               // Frame 2 goes to full screen and frame 4 back to a window; each
                               // change places the window and makes one device, which with the
                               // first gives three attempts.
                               g_opt_windowed = f == 2 ? 0 : 1;
                               recreate_graphics();
                               placements.push_back(headless_window_placement());
                               windowed_params.push_back(render_get_present_params(g_device)->windowed);
                           }
                       }),
              0);
    ASSERT_EQ(placements.size(), 2u);
    int dw = 0, dh = 0;
    host_desktop_size(&dw, &dh);
    EXPECT_TRUE(placements[0].topmost);
    EXPECT_EQ(placements[0].x, 0);
    EXPECT_EQ(placements[0].y, 0);
    EXPECT_EQ(placements[0].width, dw);
    EXPECT_EQ(placements[0].height, dh);
    EXPECT_FALSE(placements[1].topmost);
    EXPECT_EQ(placements[1].width, 640);
    EXPECT_EQ(placements[1].height, 480);
    // Centred on the desktop: on 1920 by 1080 the window goes to (640, 300).
    EXPECT_EQ(placements[1].x, (dw - 640) / 2);
    EXPECT_EQ(placements[1].y, (dh - 480) / 2);
    EXPECT_EQ(windowed_params, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(headless_render_device_attempts().size(), 3u);
}

TEST_F(GraphicsTest, NoDeviceMeansNoDrawingButFramesStillUpdate) {
    recreate_graphics();   // no device: nothing happens
    EXPECT_FALSE(headless_window_placement().placed);
    draw_frame();
    EXPECT_EQ(headless_render_presents(), 0u);
    int updates = 0;
    EXPECT_EQ(run_game(5,
                       [&](uint32_t f) {
                           // Released before frame 1 draws, so frame 0 is the only one presented.
                           if (f == 1) release_graphics();
                           if (f >= 2 && g_scene == SCENE_TITLE) ++updates;
                       }),
              0);
    EXPECT_EQ(headless_render_presents(), 1u);
    // Frames 2, 3 and 4 still reach the title scene without a device.
    EXPECT_EQ(updates, 3);
}

// A title draw that shows which frame it is: a bar as wide as the frame number.
void draw_frame_number() {
    const RECT src = {0, 0, 8, 8};
    // Ten pixels wider with each frame, so no two frames look alike while the bar fits the screen.
    const RECT dest = {0, 0, static_cast<int32_t>(10 * headless_frames_started()), 20};
    draw_sprite(&dest, &src, 0xFFFFFFFFu, nullptr);
}

std::vector<std::vector<uint32_t>> g_presented;
void keep_frame(uint32_t frame, const uint32_t* pixels) {
    // Grows as needed so that the frame number serves as index; frames that were skipped stay
    // empty.
    if (g_presented.size() <= frame) g_presented.resize(frame + 1);
    g_presented[frame].assign(pixels, pixels + 640 * 480);
}

TEST_F(GraphicsTest, ShotIsThePictureOfItsFrame) {
    // Two shots of one frame must both be written, while one for frame 99 stays pending, as the
    // run lasts seven frames.
    headless_request_shot(4, dir.path() + "/four.png");
    headless_request_shot(4, dir.path() + "/four_again.png");
    headless_request_shot(99, dir.path() + "/never.png");
    g_presented.clear();
    headless_render_set_present_hook(keep_frame);
    SceneFn saved = nullptr;
    EXPECT_EQ(run_game(7,
                       [&](uint32_t f) {
                           if (f == 1) {
                               saved = g_scene_draw[SCENE_TITLE];
                               g_scene_draw[SCENE_TITLE] = draw_frame_number;
                           }
                       }),
              0);
    // The draw table and the hook are globals that outlive the test, so both are put back.
    g_scene_draw[SCENE_TITLE] = saved;
    headless_render_set_present_hook(nullptr);
    ASSERT_GE(g_presented.size(), 5u);
    for (const char* name : {"four.png", "four_again.png"}) {
        std::vector<uint8_t> png = read_file(name);
        HostImage image;
        ASSERT_TRUE(image_decode(png.data(), png.size(), &image)) << name;
        ASSERT_EQ(image.width, 640u);
        ASSERT_EQ(image.height, 480u);
        EXPECT_EQ(image.pixels, g_presented[4]);
    }
    // Without this a shot taken one frame off could pass unnoticed.
    EXPECT_NE(g_presented[4], g_presented[3]);
    EXPECT_FALSE(file_exists("never.png"));
    EXPECT_EQ(headless_pending_shots(), std::vector<std::string>{dir.path() + "/never.png"});
}

TEST_F(GraphicsTest, ClearingPlatformPointersForgetsEveryDeviceObject) {
    // The address of one int serves for every object, merely to make the pointers non-null.
    // clear_platform_pointers must forget them without releasing, as a release would treat this
    // int as a device. The nulls it leaves also keep TearDown from releasing it.
    int dummy = 0;
    g_d3d = reinterpret_cast<RenderSystem*>(&dummy);
    g_device = reinterpret_cast<RenderDevice*>(&dummy);
    g_atlas = reinterpret_cast<RenderTexture*>(&dummy);
    g_dsound8 = reinterpret_cast<HostSound>(&dummy);
    g_dsound = reinterpret_cast<HostSound>(&dummy);
    for (HostSoundBuffer& b : g_sound_buffers) b = reinterpret_cast<HostSoundBuffer>(&dummy);
    clear_platform_pointers();
    EXPECT_EQ(g_d3d, nullptr);
    EXPECT_EQ(g_device, nullptr);
    EXPECT_EQ(g_atlas, nullptr);
    EXPECT_EQ(g_dsound8, nullptr);
    EXPECT_EQ(g_dsound, nullptr);
    for (HostSoundBuffer b : g_sound_buffers) EXPECT_EQ(b, nullptr);
}

}   // namespace
