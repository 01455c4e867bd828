/*
 * Creates a 640 by 480 headless device, draws simple quads on it and reads its colour and depth
 * buffers back. TestDevice owns the system and the device, and its readers index the buffers row
 * by row with a stride of 640. A typical test sets the game states with a texture, draws a quad
 * and then checks pixels.
 */
#include "tests/support/render_fixture.h"

#include "host/headless_render.h"

TestDevice::TestDevice(RenderFormat format) {
    system_ = render_create_system(RENDER_SDK_VERSION);
    RenderPresentParams p{};
    p.back_buffer_width = 640;
    p.back_buffer_height = 480;
    p.back_buffer_format = format;
    p.back_buffer_count = 1;
    p.swap_effect = RENDER_SWAPEFFECT_DISCARD;
    p.windowed = 1;
    p.enable_auto_depth_stencil = 1;
    p.auto_depth_stencil_format = RENDER_FMT_D16;
    p.presentation_interval = RENDER_PRESENT_INTERVAL_IMMEDIATE;
    if (system_)
        render_create_device(system_, 0, RENDER_DEVTYPE_HAL, nullptr, RENDER_CREATE_HARDWARE_VERTEXPROCESSING, &p,
                             &device_);
    // Starts from opaque black and the farthest depth, so count_not(0) is 0 until something is
    // drawn.
    if (device_) render_clear(device_, 0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
}

TestDevice::~TestDevice() {
    // The device goes first because it was created from the system.
    render_release_device(device_);
    render_release_system(system_);
}

// Coordinates must lie within 640 by 480. The mask drops the top byte, so an expected colour has
// to be given without alpha.
uint32_t TestDevice::pixel(int x, int y) const { return render_back_buffer(device_)[y * 640 + x] & 0xFFFFFFu; }
uint16_t TestDevice::depth(int x, int y) const { return render_depth_buffer(device_)[y * 640 + x]; }

// `background` needs a zero top byte: 0xFF000000 would match no masked pixel and give 307200 even
// on a black screen.
int TestDevice::count_not(uint32_t background) const {
    int n = 0;
    for (int i = 0; i < 640 * 480; ++i) n += (render_back_buffer(device_)[i] & 0xFFFFFFu) != background;
    return n;
}

// The colour tells which texel was sampled: (3, 2) holds 0xFF001003, since 2 << 11 is 0x1000. x
// has 11 bits, so a side above 2048 would make texels repeat.
RenderTexture* make_coordinate_texture(uint32_t side) {
    RenderTexture* t = render_create_texture(side, side, RENDER_FMT_A8R8G8B8);
    uint32_t* px = render_texture_pixels(t);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) px[y * side + x] = 0xFF000000u | coordinate_texel(x, y);
    return t;
}

void draw_screen_quad(RenderDevice* device, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, uint32_t colour, float side, float z) {
    // The field order has to match the layout that RENDER_FVF_SCREEN announces, as the vertices
    // are passed as raw memory with sizeof(V) as the stride.
    struct V {
        float x, y, z, rhw;
        uint32_t c;
        float u, v;
    } q[4] = {
        {x0, y0, z, 1.0f, colour, u0 / side, v0 / side},
        {x1, y0, z, 1.0f, colour, u1 / side, v0 / side},
        {x1, y1, z, 1.0f, colour, u1 / side, v1 / side},
        {x0, y1, z, 1.0f, colour, u0 / side, v1 / side},
    };
    render_set_fvf(device, RENDER_FVF_SCREEN);
    // Two triangles share corner 0: corners 0, 1, 2 and corners 0, 2, 3.
    render_draw_primitive_up(device, RENDER_PT_TRIANGLEFAN, 2, q, sizeof(V));
}

void set_game_states(RenderDevice* d, RenderTexture* texture, bool bilinear) {
    // The source is weighted by its alpha and the target by the rest, so at alpha 0x80 each gives
    // about half.
    render_set_render_state(d, RENDER_RS_ALPHABLENDENABLE, 1);
    render_set_render_state(d, RENDER_RS_SRCBLEND, RENDER_BLEND_SRCALPHA);
    render_set_render_state(d, RENDER_RS_DESTBLEND, RENDER_BLEND_INVSRCALPHA);
    // Texture and vertex colour are multiplied, so a white, opaque vertex colour leaves the texel
    // unchanged.
    render_set_texture_stage_state(d, 0, RENDER_TSS_ALPHAOP, RENDER_TOP_MODULATE);
    render_set_texture_stage_state(d, 0, RENDER_TSS_ALPHAARG1, RENDER_TA_TEXTURE);
    render_set_texture_stage_state(d, 0, RENDER_TSS_ALPHAARG2, RENDER_TA_DIFFUSE);
    render_set_texture_stage_state(d, 0, RENDER_TSS_COLOROP, RENDER_TOP_MODULATE);
    render_set_texture_stage_state(d, 0, RENDER_TSS_COLORARG1, RENDER_TA_TEXTURE);
    render_set_texture_stage_state(d, 0, RENDER_TSS_COLORARG2, RENDER_TA_DIFFUSE);
    render_set_texture(d, 0, texture);
    // Without culling, a quad is drawn whichever way its corners wind, including one mirrored by
    // swapped coordinates.
    render_set_render_state(d, RENDER_RS_CULLMODE, RENDER_CULL_NONE);
    render_set_render_state(d, RENDER_RS_LIGHTING, 0);
    uint32_t f = bilinear ? RENDER_TEXF_LINEAR : RENDER_TEXF_POINT;
    render_set_sampler_state(d, 0, RENDER_SAMP_MAGFILTER, f);
    render_set_sampler_state(d, 0, RENDER_SAMP_MINFILTER, f);
}
