// The render device: a software stand-in for the 3D device and its utility
// library. One 640 by 480 back buffer (32- or 16-bit) with a 16-bit depth
// buffer, fixed-function state, textured and coloured triangle fans drawn from
// memory, and presentation through the back end (SDL window or headless).
// Everything it draws is exact integer or fixed-point work where the rules
// make it exact, so every machine produces the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/host.h"

// ---- Results (negative: failure) -------------------------------------------------

using RenderResult = int32_t;
constexpr RenderResult RENDER_OK = 0;
constexpr RenderResult RENDER_ERR_DEVICE_LOST = static_cast<int32_t>(0x88760868u);
constexpr RenderResult RENDER_ERR_NOT_AVAILABLE = -2;
constexpr RenderResult RENDER_ERR_INVALID_CALL = -3;
constexpr RenderResult RENDER_ERR_INVALID_DATA = -4;
constexpr RenderResult RENDER_ERR_OUT_OF_MEMORY = -5;

constexpr uint32_t RENDER_SDK_VERSION = 31;

constexpr int32_t RENDER_WIDTH = 640;
constexpr int32_t RENDER_HEIGHT = 480;

// ---- Formats, device kinds, creation -----------------------------------------------

enum RenderFormat : uint32_t {
    RENDER_FMT_UNKNOWN = 0,
    RENDER_FMT_A8R8G8B8,
    RENDER_FMT_X8R8G8B8,
    RENDER_FMT_R5G6B5,
    RENDER_FMT_D16,
};

enum RenderDeviceType : uint32_t { RENDER_DEVTYPE_HAL = 1, RENDER_DEVTYPE_REF = 2 };

constexpr uint32_t RENDER_CREATE_SOFTWARE_VERTEXPROCESSING = 0x1;
constexpr uint32_t RENDER_CREATE_HARDWARE_VERTEXPROCESSING = 0x2;

constexpr uint32_t RENDER_SWAPEFFECT_DISCARD = 1;
// Default: wait for the display's vertical interval; immediate: never wait.
constexpr uint32_t RENDER_PRESENT_INTERVAL_DEFAULT = 0;
constexpr uint32_t RENDER_PRESENT_INTERVAL_IMMEDIATE = 1;

struct RenderDisplayMode {
    uint32_t width;
    uint32_t height;
    uint32_t refresh_rate;
    RenderFormat format;
};

struct RenderPresentParams {
    uint32_t back_buffer_width;
    uint32_t back_buffer_height;
    RenderFormat back_buffer_format;
    uint32_t back_buffer_count;
    uint32_t multisample_type;
    uint32_t multisample_quality;
    uint32_t swap_effect;
    HostWindow device_window;
    int32_t windowed;
    int32_t enable_auto_depth_stencil;
    RenderFormat auto_depth_stencil_format;
    uint32_t flags;
    uint32_t fullscreen_refresh_rate;
    uint32_t presentation_interval;
};

struct RenderViewport {
    uint32_t x, y, width, height;
    float min_z, max_z;
};

// ---- Math (row vectors: v' = v * M) --------------------------------------------------

struct RenderVector3 {
    float x, y, z;
};

struct RenderMatrix {
    float m[4][4];
};

void render_matrix_identity(RenderMatrix* out);
void render_matrix_multiply(RenderMatrix* out, const RenderMatrix* a, const RenderMatrix* b);
// Left-handed perspective projection from a vertical field of view.
RenderMatrix* render_matrix_perspective_fov_lh(RenderMatrix* out, float fov_y, float aspect, float zn, float zf);
// Left-handed view matrix looking from eye toward at.
RenderMatrix* render_matrix_look_at_lh(RenderMatrix* out, const RenderVector3* eye, const RenderVector3* at,
                                       const RenderVector3* up);

// ---- Light and material (kept as state; lighting is never switched on for drawing) ----

struct RenderColorValue {
    float r, g, b, a;
};

enum RenderLightType : uint32_t { RENDER_LIGHT_POINT = 1, RENDER_LIGHT_SPOT = 2, RENDER_LIGHT_DIRECTIONAL = 3 };

struct RenderLight {
    RenderLightType type;
    RenderColorValue diffuse, specular, ambient;
    RenderVector3 position, direction;
    float range, falloff, attenuation0, attenuation1, attenuation2, theta, phi;
};

struct RenderMaterial {
    RenderColorValue diffuse, ambient, specular, emissive;
    float power;
};

// ---- States ----------------------------------------------------------------------------

enum RenderStateType : uint32_t {
    RENDER_RS_ZENABLE,
    RENDER_RS_ZWRITEENABLE,
    RENDER_RS_ZFUNC,
    RENDER_RS_SRCBLEND,
    RENDER_RS_DESTBLEND,
    RENDER_RS_ALPHABLENDENABLE,
    RENDER_RS_CULLMODE,
    RENDER_RS_FOGENABLE,
    RENDER_RS_FOGCOLOR,
    RENDER_RS_FOGTABLEMODE,
    RENDER_RS_FOGSTART,   // the bits of a float
    RENDER_RS_FOGEND,     // the bits of a float
    RENDER_RS_FOGVERTEXMODE,
    RENDER_RS_LIGHTING,
    RENDER_RS_SPECULARENABLE,
    RENDER_RS_COUNT,
};

enum : uint32_t { RENDER_ZB_FALSE = 0, RENDER_ZB_TRUE = 1 };
// Culling: clockwise or counter-clockwise as seen on screen (y down).
enum : uint32_t { RENDER_CULL_NONE = 1, RENDER_CULL_CW, RENDER_CULL_CCW };
enum : uint32_t { RENDER_CMP_NEVER = 1, RENDER_CMP_LESS, RENDER_CMP_EQUAL, RENDER_CMP_LESSEQUAL, RENDER_CMP_ALWAYS };
enum : uint32_t { RENDER_BLEND_ZERO = 1, RENDER_BLEND_ONE, RENDER_BLEND_SRCALPHA, RENDER_BLEND_INVSRCALPHA };
enum : uint32_t { RENDER_FOG_NONE = 0, RENDER_FOG_LINEAR };

enum RenderStageStateType : uint32_t {
    RENDER_TSS_COLOROP,
    RENDER_TSS_COLORARG1,
    RENDER_TSS_COLORARG2,
    RENDER_TSS_ALPHAOP,
    RENDER_TSS_ALPHAARG1,
    RENDER_TSS_ALPHAARG2,
    RENDER_TSS_COUNT,
};
enum : uint32_t { RENDER_TOP_DISABLE = 1, RENDER_TOP_SELECTARG1, RENDER_TOP_SELECTARG2, RENDER_TOP_MODULATE };
enum : uint32_t { RENDER_TA_DIFFUSE = 0, RENDER_TA_CURRENT, RENDER_TA_TEXTURE };

enum RenderSamplerStateType : uint32_t {
    RENDER_SAMP_MAGFILTER,
    RENDER_SAMP_MINFILTER,
    RENDER_SAMP_MIPFILTER,
    RENDER_SAMP_COUNT,
};
enum : uint32_t { RENDER_TEXF_NONE = 0, RENDER_TEXF_POINT = 1, RENDER_TEXF_LINEAR = 2 };

enum RenderTransformType : uint32_t { RENDER_TS_WORLD, RENDER_TS_VIEW, RENDER_TS_PROJECTION, RENDER_TS_COUNT };

// Vertex formats: the pre-transformed screen vertex and the world vertex.
constexpr uint32_t RENDER_FVF_XYZ = 0x002;
constexpr uint32_t RENDER_FVF_XYZRHW = 0x004;
constexpr uint32_t RENDER_FVF_DIFFUSE = 0x040;
constexpr uint32_t RENDER_FVF_TEX1 = 0x100;
constexpr uint32_t RENDER_FVF_SCREEN = RENDER_FVF_XYZRHW | RENDER_FVF_DIFFUSE | RENDER_FVF_TEX1;   // 0x144
constexpr uint32_t RENDER_FVF_WORLD = RENDER_FVF_XYZ | RENDER_FVF_DIFFUSE | RENDER_FVF_TEX1;       // 0x142

enum RenderPrimitiveType : uint32_t { RENDER_PT_TRIANGLELIST = 1, RENDER_PT_TRIANGLESTRIP, RENDER_PT_TRIANGLEFAN };

constexpr uint32_t RENDER_CLEAR_TARGET = 1;
constexpr uint32_t RENDER_CLEAR_ZBUFFER = 2;

// ---- Objects ----------------------------------------------------------------------------

struct RenderSystem;   // the adapter enumerator; makes devices
struct RenderDevice;
struct RenderTexture;

// Null when no device can ever be made (wrong version, or a fault injected).
RenderSystem* render_create_system(uint32_t sdk_version);
void render_release_system(RenderSystem* system);
RenderResult render_get_adapter_display_mode(RenderSystem* system, uint32_t adapter, RenderDisplayMode* mode);
RenderResult render_create_device(RenderSystem* system, uint32_t adapter, RenderDeviceType type,
                                  HostWindow focus_window, uint32_t behavior_flags, RenderPresentParams* params,
                                  RenderDevice** out);
void render_release_device(RenderDevice* device);

RenderResult render_set_viewport(RenderDevice* device, const RenderViewport* viewport);
RenderResult render_set_render_state(RenderDevice* device, RenderStateType state, uint32_t value);
RenderResult render_set_texture_stage_state(RenderDevice* device, uint32_t stage, RenderStageStateType type,
                                            uint32_t value);
RenderResult render_set_sampler_state(RenderDevice* device, uint32_t sampler, RenderSamplerStateType type,
                                      uint32_t value);
RenderResult render_set_texture(RenderDevice* device, uint32_t stage, RenderTexture* texture);
RenderResult render_set_fvf(RenderDevice* device, uint32_t fvf);
RenderResult render_set_transform(RenderDevice* device, RenderTransformType type, const RenderMatrix* matrix);
RenderResult render_set_light(RenderDevice* device, uint32_t index, const RenderLight* light);
RenderResult render_set_material(RenderDevice* device, const RenderMaterial* material);
RenderResult render_light_enable(RenderDevice* device, uint32_t index, int32_t enable);

// Reading state back (tests and diagnostics).
uint32_t render_get_render_state(RenderDevice* device, RenderStateType state);
uint32_t render_get_sampler_state(RenderDevice* device, uint32_t sampler, RenderSamplerStateType type);
uint32_t render_get_texture_stage_state(RenderDevice* device, uint32_t stage, RenderStageStateType type);
RenderTexture* render_get_texture(RenderDevice* device, uint32_t stage);
uint32_t render_get_fvf(RenderDevice* device);
void render_get_viewport(RenderDevice* device, RenderViewport* out);
int32_t render_get_light_enabled(RenderDevice* device, uint32_t index);
void render_get_light(RenderDevice* device, uint32_t index, RenderLight* out);
void render_get_material(RenderDevice* device, RenderMaterial* out);
const RenderPresentParams* render_get_present_params(RenderDevice* device);

RenderResult render_clear(RenderDevice* device, uint32_t rect_count, const void* rects, uint32_t flags, uint32_t color,
                          float z, uint32_t stencil);
RenderResult render_begin_scene(RenderDevice* device);
RenderResult render_end_scene(RenderDevice* device);
RenderResult render_draw_primitive_up(RenderDevice* device, RenderPrimitiveType type, uint32_t primitive_count,
                                      const void* vertices, uint32_t stride);
RenderResult render_present(RenderDevice* device);

// The back buffer as 0xAARRGGBB words (alpha 0xFF), 640 per row; a 16-bit back
// buffer holds its colours widened back to 8 bits per channel.
const uint32_t* render_back_buffer(RenderDevice* device);
const uint16_t* render_depth_buffer(RenderDevice* device);

// ---- Textures ------------------------------------------------------------------------------

constexpr uint32_t RENDER_DEFAULT_SIZE = 0xFFFFFFFFu;
constexpr uint32_t RENDER_POOL_MANAGED = 1;
constexpr uint32_t RENDER_FILTER_NONE = 1;

// A texture from an image file in memory (PNG or JPEG). Sizes RENDER_DEFAULT_SIZE
// round the image's sides up to powers of two, the image unscaled at the
// top left; the rest of the texture is transparent black.
RenderResult render_create_texture_from_file_in_memory(RenderDevice* device, const void* data, uint32_t size,
                                                       uint32_t width, uint32_t height, uint32_t mip_levels,
                                                       uint32_t usage, RenderFormat format, uint32_t pool,
                                                       uint32_t filter, uint32_t mip_filter, uint32_t color_key,
                                                       RenderTexture** out);
// Start-up: the bytes of an image file that render_create_texture_from_file_in_memory
// will be asked for at the default size and format, read by `read` and decoded
// on a worker thread from now on, while the rest of start-up runs. That call
// takes the worker's texture (or failure) when it is asked for the same bytes
// and decodes them itself otherwise; the result is the same either way.
void render_decode_ahead(bool (*read)(std::vector<uint8_t>* bytes));
// A blank texture of the given power-of-two size (tests and tools).
RenderTexture* render_create_texture(uint32_t width, uint32_t height, RenderFormat format);
void render_release_texture(RenderTexture* texture);
uint32_t render_texture_width(const RenderTexture* texture);
uint32_t render_texture_height(const RenderTexture* texture);
RenderFormat render_texture_format(const RenderTexture* texture);
// 0xAARRGGBB texels, width per row. Like a lock: what is written through the
// pointer is seen by draws made after this call, so call it again before
// changing the texels once more after drawing from them.
uint32_t* render_texture_pixels(RenderTexture* texture);
