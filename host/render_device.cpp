// The render device's state, matrices, textures, clearing and presentation.
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "host/image.h"
#include "host/render_internal.h"

// Keeps the state of a software render device and hands drawing to the rasteriser and presentation
// to a back end. Setters check their arguments and store values in the device, which later draws,
// clears and getters read. Because the rasteriser may hold a draw back, code that exposes,
// presents or overwrites pixels flushes it first, and code that changes or frees texels also tells
// it that its kept images are stale. Live devices sit in one shared list so that texture calls can
// reach them all. Image files become textures here, either on demand or from one image decoded
// ahead on a worker thread.
std::vector<RenderDrawRecord>* g_render_draw_log = nullptr;

namespace {

// Live devices, so that releasing a texture unbinds it everywhere.
std::vector<RenderDevice*> g_live_devices;

// Reads enable_auto_depth_stencil from the device, so params must already be copied in; depth
// testing starts on only when there is an automatic depth buffer. States not named here keep the
// zeroes the device was constructed with.
void reset_states(RenderDevice* d) {
    uint32_t* rs = d->render_state;
    rs[RENDER_RS_ZENABLE] = d->params.enable_auto_depth_stencil ? RENDER_ZB_TRUE : RENDER_ZB_FALSE;
    rs[RENDER_RS_ZWRITEENABLE] = 1;
    rs[RENDER_RS_ZFUNC] = RENDER_CMP_LESSEQUAL;
    rs[RENDER_RS_SRCBLEND] = RENDER_BLEND_ONE;
    rs[RENDER_RS_DESTBLEND] = RENDER_BLEND_ZERO;
    rs[RENDER_RS_ALPHABLENDENABLE] = 0;
    rs[RENDER_RS_CULLMODE] = RENDER_CULL_CCW;
    rs[RENDER_RS_FOGENABLE] = 0;
    rs[RENDER_RS_FOGCOLOR] = 0;
    rs[RENDER_RS_FOGTABLEMODE] = RENDER_FOG_NONE;
    float start = 0.0f, end = 1.0f;
    // The state array holds 32-bit integers, so a float state is stored as its bit pattern. A
    // plain assignment would convert the value instead, and 1.0 would be stored as the integer 1.
    std::memcpy(&rs[RENDER_RS_FOGSTART], &start, 4);
    std::memcpy(&rs[RENDER_RS_FOGEND], &end, 4);
    rs[RENDER_RS_FOGVERTEXMODE] = RENDER_FOG_NONE;
    rs[RENDER_RS_LIGHTING] = 1;
    rs[RENDER_RS_SPECULARENABLE] = 0;
    uint32_t* ts = d->stage_state;
    ts[RENDER_TSS_COLOROP] = RENDER_TOP_MODULATE;
    ts[RENDER_TSS_COLORARG1] = RENDER_TA_TEXTURE;
    ts[RENDER_TSS_COLORARG2] = RENDER_TA_CURRENT;
    ts[RENDER_TSS_ALPHAOP] = RENDER_TOP_SELECTARG1;
    ts[RENDER_TSS_ALPHAARG1] = RENDER_TA_TEXTURE;
    ts[RENDER_TSS_ALPHAARG2] = RENDER_TA_CURRENT;
    d->sampler_state[RENDER_SAMP_MAGFILTER] = RENDER_TEXF_POINT;
    d->sampler_state[RENDER_SAMP_MINFILTER] = RENDER_TEXF_POINT;
    d->sampler_state[RENDER_SAMP_MIPFILTER] = RENDER_TEXF_NONE;
    for (RenderMatrix& m : d->transform) render_matrix_identity(&m);
    d->viewport = {0, 0, static_cast<uint32_t>(RENDER_WIDTH), static_cast<uint32_t>(RENDER_HEIGHT), 0.0f, 1.0f};
}

// Smallest power of two not below v: 640 gives 1024, 512 stays 512, and 0 gives 1.
uint32_t ceil_pow2(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Counts up until 1 << s reaches v, so 1024 gives 10. The result is a true logarithm only for a
// power of two, which the caller checks beforehand.
uint32_t log2_exact(uint32_t v) {
    uint32_t s = 0;
    while ((1u << s) < v) ++s;
    return s;
}

}   // namespace

// ---- Math -----------------------------------------------------------------------------------

void render_matrix_identity(RenderMatrix* out) {
    std::memset(out, 0, sizeof *out);
    for (int i = 0; i < 4; ++i) out->m[i][i] = 1.0f;
}

// Vectors are rows here (translation sits in the last row), so the product applies a first and
// then b.
void render_matrix_multiply(RenderMatrix* out, const RenderMatrix* a, const RenderMatrix* b) {
    // Built in a local and copied at the end, so out may be the same matrix as a or b.
    RenderMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a->m[i][k] * b->m[k][j];
            r.m[i][j] = s;
        }
    *out = r;
}

// Maps view depth zn to 0 and zf to 1 after the divide by w, which is the view z itself because of
// the 1 in m[2][3]. With zn 1 and zf 101 the two depth terms are 1.01 and -1.01: z = 1 gives 0,
// and z = 101 gives 101, divided by w = 101 to make 1. The field of view is the full vertical
// angle in radians; zn and zf must differ and aspect must not be zero.
RenderMatrix* render_matrix_perspective_fov_lh(RenderMatrix* out, float fov_y, float aspect, float zn, float zf) {
    float y_scale = 1.0f / std::tan(fov_y / 2.0f);
    float x_scale = y_scale / aspect;
    std::memset(out, 0, sizeof *out);
    out->m[0][0] = x_scale;
    out->m[1][1] = y_scale;
    out->m[2][2] = zf / (zf - zn);
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zn * zf / (zf - zn);
    return out;
}

namespace {
RenderVector3 v3_sub(RenderVector3 a, RenderVector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RenderVector3 v3_cross(RenderVector3 a, RenderVector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float v3_dot(RenderVector3 a, RenderVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back unchanged rather than being divided by zero.
RenderVector3 v3_normal(RenderVector3 a) {
    float len = std::sqrt(v3_dot(a, a));
    if (len == 0.0f) return a;
    return {a.x / len, a.y / len, a.z / len};
}
}   // namespace

// The camera's axes become the columns and the last row moves the eye to the origin. With the eye
// at (0, 0, -5) looking at the origin and up (0, 1, 0), the axes are the world's own and m[3][2]
// is 5, so the origin lies five units ahead. An up vector parallel to the view direction gives
// zero x and y axes, and so a matrix that flattens the scene.
RenderMatrix* render_matrix_look_at_lh(RenderMatrix* out, const RenderVector3* eye, const RenderVector3* at,
                                       const RenderVector3* up) {
    RenderVector3 z = v3_normal(v3_sub(*at, *eye));
    RenderVector3 x = v3_normal(v3_cross(*up, z));
    // Needs no normalising: z and x are already unit length and at right angles.
    RenderVector3 y = v3_cross(z, x);
    out->m[0][0] = x.x;
    out->m[0][1] = y.x;
    out->m[0][2] = z.x;
    out->m[0][3] = 0.0f;
    out->m[1][0] = x.y;
    out->m[1][1] = y.y;
    out->m[1][2] = z.y;
    out->m[1][3] = 0.0f;
    out->m[2][0] = x.z;
    out->m[2][1] = y.z;
    out->m[2][2] = z.z;
    out->m[2][3] = 0.0f;
    out->m[3][0] = -v3_dot(x, *eye);
    out->m[3][1] = -v3_dot(y, *eye);
    out->m[3][2] = -v3_dot(z, *eye);
    out->m[3][3] = 1.0f;
    return out;
}

// ---- System and device ---------------------------------------------------------------------

RenderSystem* render_create_system(uint32_t sdk_version) {
    // A caller built against another interface version gets null, just as when the back end has no
    // system to offer or memory runs out.
    if (sdk_version != RENDER_SDK_VERSION || !render_backend_system_available()) return nullptr;
    return new (std::nothrow) RenderSystem();
}

void render_release_system(RenderSystem* system) { delete system; }

RenderResult render_get_adapter_display_mode(RenderSystem* system, uint32_t adapter, RenderDisplayMode* mode) {
    if (!system || adapter != 0 || !mode) return RENDER_ERR_INVALID_CALL;
    render_backend_display_mode(mode);
    return RENDER_OK;
}

RenderResult render_create_device(RenderSystem* system, uint32_t adapter, RenderDeviceType type,
                                  HostWindow focus_window, uint32_t behavior_flags, RenderPresentParams* params,
                                  RenderDevice** out) {
    // The out pointer is checked first and cleared, so that the later failures leave the caller
    // with null rather than a stale handle.
    if (!out) return RENDER_ERR_INVALID_CALL;
    *out = nullptr;
    if (!system || adapter != 0 || !params) return RENDER_ERR_INVALID_CALL;
    if ((behavior_flags & (RENDER_CREATE_SOFTWARE_VERTEXPROCESSING | RENDER_CREATE_HARDWARE_VERTEXPROCESSING)) == 0)
        return RENDER_ERR_INVALID_CALL;
    // The size is fixed: the colour and depth buffers, and the row offsets used in clearing, are
    // all computed from RENDER_WIDTH and RENDER_HEIGHT.
    if (params->back_buffer_width != static_cast<uint32_t>(RENDER_WIDTH) ||
        params->back_buffer_height != static_cast<uint32_t>(RENDER_HEIGHT))
        return RENDER_ERR_NOT_AVAILABLE;
    RenderFormat format = params->back_buffer_format;
    if (format != RENDER_FMT_X8R8G8B8 && format != RENDER_FMT_R5G6B5) return RENDER_ERR_NOT_AVAILABLE;
    if (params->enable_auto_depth_stencil && params->auto_depth_stencil_format != RENDER_FMT_D16)
        return RENDER_ERR_NOT_AVAILABLE;
    RenderDevice* d = new (std::nothrow) RenderDevice();
    if (!d) return RENDER_ERR_OUT_OF_MEMORY;
    d->params = *params;
    d->type = type;
    d->behavior_flags = behavior_flags;
    // Colours are stored as 32 bits per pixel in either format; this flag makes a clear round its
    // colour to what 5-6-5 can hold.
    d->sixteen_bit = format == RENDER_FMT_R5G6B5;
    d->color.assign(static_cast<size_t>(RENDER_WIDTH) * RENDER_HEIGHT, 0xFF000000u);
    d->depth.assign(static_cast<size_t>(RENDER_WIDTH) * RENDER_HEIGHT, 0xFFFF);
    // Comes after params is copied, since the depth default is taken from it.
    reset_states(d);
    RenderResult r = render_backend_create_device(d, focus_window);
    // The device joins the live list only once the back end has accepted it, so a failure here has
    // just the device itself to undo.
    if (r < 0) {
        delete d;
        return r;
    }
    g_live_devices.push_back(d);
    *out = d;
    return RENDER_OK;
}

// The rasteriser and back end let go while the device is still whole. It then leaves the live list
// before it is deleted, because render_raster_flush_all and render_release_texture walk that list
// and would follow a dangling pointer. Bound textures are not freed; they remain the caller's to
// release.
void render_release_device(RenderDevice* device) {
    if (!device) return;
    render_raster_release(device);
    render_backend_release_device(device);
    g_live_devices.erase(std::remove(g_live_devices.begin(), g_live_devices.end(), device), g_live_devices.end());
    delete device;
}

// An empty rectangle or one reaching past the target is refused and the old viewport stays. On a
// target 640 wide, x = 320 with width 320 fits, while x = 321 with the same width is refused.
// render_clear relies on this, as it writes rows from the viewport without clipping them.
RenderResult render_set_viewport(RenderDevice* d, const RenderViewport* vp) {
    if (!d || !vp) return RENDER_ERR_INVALID_CALL;
    if (vp->x + vp->width > static_cast<uint32_t>(RENDER_WIDTH) ||
        vp->y + vp->height > static_cast<uint32_t>(RENDER_HEIGHT) || vp->width == 0 || vp->height == 0)
        return RENDER_ERR_INVALID_CALL;
    d->viewport = *vp;
    return RENDER_OK;
}

// The value is kept as given, with no check of its meaning; only the index is tested, because it
// addresses the array.
RenderResult render_set_render_state(RenderDevice* d, RenderStateType state, uint32_t value) {
    if (!d || state >= RENDER_RS_COUNT) return RENDER_ERR_INVALID_CALL;
    d->render_state[state] = value;
    return RENDER_OK;
}

RenderResult render_set_texture_stage_state(RenderDevice* d, uint32_t stage, RenderStageStateType type,
                                            uint32_t value) {
    if (!d || stage != 0 || type >= RENDER_TSS_COUNT) return RENDER_ERR_INVALID_CALL;
    d->stage_state[type] = value;
    return RENDER_OK;
}

RenderResult render_set_sampler_state(RenderDevice* d, uint32_t sampler, RenderSamplerStateType type, uint32_t value) {
    if (!d || sampler != 0 || type >= RENDER_SAMP_COUNT) return RENDER_ERR_INVALID_CALL;
    d->sampler_state[type] = value;
    return RENDER_OK;
}

// The device borrows the texture and does not own it. Null unbinds, and render_release_texture
// clears the binding when the texture goes away. Only stage 0 exists.
RenderResult render_set_texture(RenderDevice* d, uint32_t stage, RenderTexture* texture) {
    if (!d || stage != 0) return RENDER_ERR_INVALID_CALL;
    d->texture = texture;
    return RENDER_OK;
}

// Any value is accepted here; a format that cannot be drawn is refused later, by
// render_draw_primitive_up.
RenderResult render_set_fvf(RenderDevice* d, uint32_t fvf) {
    if (!d) return RENDER_ERR_INVALID_CALL;
    d->fvf = fvf;
    return RENDER_OK;
}

RenderResult render_set_transform(RenderDevice* d, RenderTransformType type, const RenderMatrix* matrix) {
    if (!d || type >= RENDER_TS_COUNT || !matrix) return RENDER_ERR_INVALID_CALL;
    d->transform[type] = *matrix;
    return RENDER_OK;
}

RenderResult render_set_light(RenderDevice* d, uint32_t index, const RenderLight* light) {
    if (!d || index >= RENDER_MAX_LIGHTS || !light) return RENDER_ERR_INVALID_CALL;
    d->lights[index] = *light;
    return RENDER_OK;
}

RenderResult render_set_material(RenderDevice* d, const RenderMaterial* material) {
    if (!d || !material) return RENDER_ERR_INVALID_CALL;
    d->material = *material;
    return RENDER_OK;
}

RenderResult render_light_enable(RenderDevice* d, uint32_t index, int32_t enable) {
    if (!d || index >= RENDER_MAX_LIGHTS) return RENDER_ERR_INVALID_CALL;
    d->light_enabled[index] = enable ? 1 : 0;
    return RENDER_OK;
}

// A null device or an index out of range reads as 0, which cannot be told apart from a state that
// really is 0.
uint32_t render_get_render_state(RenderDevice* d, RenderStateType state) {
    return d && state < RENDER_RS_COUNT ? d->render_state[state] : 0;
}
uint32_t render_get_sampler_state(RenderDevice* d, uint32_t sampler, RenderSamplerStateType type) {
    return d && sampler == 0 && type < RENDER_SAMP_COUNT ? d->sampler_state[type] : 0;
}
uint32_t render_get_texture_stage_state(RenderDevice* d, uint32_t stage, RenderStageStateType type) {
    return d && stage == 0 && type < RENDER_TSS_COUNT ? d->stage_state[type] : 0;
}
RenderTexture* render_get_texture(RenderDevice* d, uint32_t stage) { return d && stage == 0 ? d->texture : nullptr; }
uint32_t render_get_fvf(RenderDevice* d) { return d ? d->fvf : 0; }
// With a null device out is left untouched, so the caller should not count on it being filled. The
// light and material getters behave the same way.
void render_get_viewport(RenderDevice* d, RenderViewport* out) {
    if (d) *out = d->viewport;
}
int32_t render_get_light_enabled(RenderDevice* d, uint32_t index) {
    return d && index < RENDER_MAX_LIGHTS ? d->light_enabled[index] : 0;
}
void render_get_light(RenderDevice* d, uint32_t index, RenderLight* out) {
    if (d && index < RENDER_MAX_LIGHTS) *out = d->lights[index];
}
void render_get_material(RenderDevice* d, RenderMaterial* out) {
    if (d) *out = d->material;
}
// Points into the device itself, so it is valid only until the device is released.
const RenderPresentParams* render_get_present_params(RenderDevice* d) { return d ? &d->params : nullptr; }

// Flushes first so that a held rectangle shows up in what is read. The pointer belongs to the
// device and rows are RENDER_WIDTH pixels apart. After further drawing, ask again: a kept pointer
// does not cause a flush.
const uint32_t* render_back_buffer(RenderDevice* d) {
    if (!d) return nullptr;
    render_raster_flush(d);
    return d->color.data();
}

const uint16_t* render_depth_buffer(RenderDevice* d) {
    if (!d) return nullptr;
    render_raster_flush(d);
    return d->depth.data();
}

void render_raster_flush_all() {
    for (RenderDevice* d : g_live_devices) render_raster_flush(d);
}

bool g_render_raster_off = false;

// ---- Frame -----------------------------------------------------------------------------------

RenderResult render_clear(RenderDevice* d, uint32_t rect_count, const void* rects, uint32_t flags, uint32_t color,
                          float z, uint32_t) {
    if (!d || (rect_count != 0 && !rects)) return RENDER_ERR_INVALID_CALL;
    if (rect_count != 0) return RENDER_ERR_INVALID_CALL;   // whole-target clears only
    const RenderViewport& vp = d->viewport;
    // A held draw is painted before the target is overwritten, or it could land on top of the
    // cleared colour later. A depth-only clear skips this and tells the rasteriser through
    // render_raster_depth_cleared instead.
    if (flags & RENDER_CLEAR_TARGET) render_raster_flush(d);
    if (g_render_raster_off)
        return (flags & RENDER_CLEAR_ZBUFFER) && !d->params.enable_auto_depth_stencil ? RENDER_ERR_INVALID_CALL
                                                                                      : RENDER_OK;
    if (flags & RENDER_CLEAR_TARGET) {
        // Alpha is forced to opaque whatever the caller passed, matching the buffer's initial
        // fill.
        uint32_t c = 0xFF000000u | color;
        if (d->sixteen_bit) c = render_quantise_565(c);
        // One row filled, the others copied from it.
        uint32_t* first = d->color.data() + static_cast<size_t>(vp.y) * RENDER_WIDTH + vp.x;
        std::fill_n(first, vp.width, c);
        for (uint32_t y = vp.y + 1; y < vp.y + vp.height; ++y)
            std::memcpy(d->color.data() + static_cast<size_t>(y) * RENDER_WIDTH + vp.x, first, vp.width * 4u);
    }
    if (flags & RENDER_CLEAR_ZBUFFER) {
        if (!d->params.enable_auto_depth_stencil) return RENDER_ERR_INVALID_CALL;
        float zc = std::clamp(z, 0.0f, 1.0f);
        // Rounds to the nearest 16-bit step: 0.5 gives 32767.5, plus a half is 32768, and 1.0
        // gives 65535.5, cut to 65535. The clamp before it keeps the result within 16 bits.
        uint16_t dz = static_cast<uint16_t>(zc * 65535.0f + 0.5f);
        // Told before the buffer is written, so that the rasteriser can settle the depth of
        // anything it holds before the new values go in.
        render_raster_depth_cleared(d, dz);
        uint16_t* first = d->depth.data() + static_cast<size_t>(vp.y) * RENDER_WIDTH + vp.x;
        std::fill_n(first, vp.width, dz);
        for (uint32_t y = vp.y + 1; y < vp.y + vp.height; ++y)
            std::memcpy(d->depth.data() + static_cast<size_t>(y) * RENDER_WIDTH + vp.x, first, vp.width * 2u);
    }
    return RENDER_OK;
}

// Scenes do not nest: a second begin without an end fails, as does an end without a begin.
// render_present is refused while a scene is open.
RenderResult render_begin_scene(RenderDevice* d) {
    if (!d || d->in_scene) return RENDER_ERR_INVALID_CALL;
    d->in_scene = true;
    return RENDER_OK;
}

RenderResult render_end_scene(RenderDevice* d) {
    if (!d || !d->in_scene) return RENDER_ERR_INVALID_CALL;
    d->in_scene = false;
    return RENDER_OK;
}

// The vertex layout comes from the last render_set_fvf, which must be one of the two known
// formats. A stride larger than the layout is accepted, a smaller one is not.
RenderResult render_draw_primitive_up(RenderDevice* d, RenderPrimitiveType type, uint32_t primitive_count,
                                      const void* vertices, uint32_t stride) {
    if (!d || !vertices || primitive_count == 0) return RENDER_ERR_INVALID_CALL;
    uint32_t need = d->fvf == RENDER_FVF_SCREEN ? 28u : d->fvf == RENDER_FVF_WORLD ? 24u : 0u;
    if (need == 0 || stride < need) return RENDER_ERR_INVALID_CALL;
    if (type != RENDER_PT_TRIANGLELIST && type != RENDER_PT_TRIANGLESTRIP && type != RENDER_PT_TRIANGLEFAN)
        return RENDER_ERR_INVALID_CALL;
    // Besides bounding the work, the cap keeps primitive_count * 3 well inside 32 bits: at most
    // 3,145,728.
    if (primitive_count > (1u << 20)) return RENDER_ERR_INVALID_CALL;
    if (g_render_draw_log) {
        // Separate triangles take three vertices each, while strips and fans share them: two
        // triangles are 6 vertices in a list but 4 in a strip or fan. The bytes are copied, since
        // the caller's array need not outlive the call, and the record is made even when painting
        // is off.
        uint32_t count = type == RENDER_PT_TRIANGLELIST ? primitive_count * 3 : primitive_count + 2;
        const uint8_t* p = static_cast<const uint8_t*>(vertices);
        g_render_draw_log->push_back(
            {type, primitive_count, d->fvf, stride, std::vector<uint8_t>(p, p + static_cast<size_t>(count) * stride)});
    }
    if (!g_render_raster_off)
        render_raster_draw(d, type, primitive_count, static_cast<const uint8_t*>(vertices), stride);
    return RENDER_OK;
}

RenderResult render_present(RenderDevice* d) {
    if (!d || d->in_scene) return RENDER_ERR_INVALID_CALL;
    render_raster_flush(d);
    return render_backend_present(d);
}

// ---- Textures ------------------------------------------------------------------------------

namespace {

// A texture whose texels are left unset, for a caller that writes them all.
// Touches no shared state, so that a worker thread may make one.
RenderTexture* create_texture_unset(uint32_t width, uint32_t height, RenderFormat format) {
    if (width == 0 || height == 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return nullptr;
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 640 & 639 is
    // 512 and is refused.
    if ((width & (width - 1)) != 0 || (height & (height - 1)) != 0) return nullptr;
    RenderTexture* t = new (std::nothrow) RenderTexture();
    if (!t) return nullptr;
    t->width = width;
    t->height = height;
    t->width_shift = log2_exact(width);
    t->format = format;
    try {
        // The buffer's allocator leaves new texels unset, which saves a clear of memory that the
        // decode is about to write. Running out of memory throws, so the half-made texture is
        // deleted before the exception goes on.
        t->pixels.resize(static_cast<size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        delete t;
        throw;
    }
    return t;
}

// The texture of an image file in memory. *made is the texture, also when the
// decode failed part way (for the caller to release). Touches no shared state.
RenderResult decode_texture(const uint8_t* data, uint32_t size, uint32_t width, uint32_t height, RenderFormat format,
                            RenderTexture** made) {
    // The texture is made once the image's size is known and the image is
    // decoded straight into it; only one that must be cut down to a smaller
    // texture is decoded whole first.
    struct TextureTarget : ImageTarget {
        uint32_t width, height;
        RenderFormat format;
        RenderTexture* texture = nullptr;
        // Holds the full image only when the texture is smaller than it on some side; it stays
        // empty otherwise, and that is how the copy after the decode knows whether it is needed.
        HostImage whole;
        bool failed = false;
        // Called by the decoder once the image's size is known. It returns where the rows go and
        // sets their stride in pixels; null means that no memory could be provided.
        uint32_t* place(uint32_t w, uint32_t h, bool has_alpha, size_t* stride) override {
            // A default or zero size takes the image's own, and either way it is rounded up to a
            // power of two: a 640 x 480 image gets a 1024 x 512 texture.
            uint32_t tw = width == RENDER_DEFAULT_SIZE || width == 0 ? ceil_pow2(w) : ceil_pow2(width);
            uint32_t th = height == RENDER_DEFAULT_SIZE || height == 0 ? ceil_pow2(h) : ceil_pow2(height);
            if (format == RENDER_FMT_UNKNOWN) format = has_alpha ? RENDER_FMT_A8R8G8B8 : RENDER_FMT_X8R8G8B8;
            try {
                texture = create_texture_unset(tw, th, format);
                if (!texture) return failed = true, nullptr;
                if (tw >= w && th >= h) {
                    // The decode writes the image's rows; only what lies beyond them is cleared here.
                    uint32_t* p = texture->pixels.data();
                    // For 640 x 480 in 1024 x 512 this clears the last 384 texels of each of the
                    // 480 rows; the fill after it clears the 32 rows below.
                    if (tw > w)
                        for (uint32_t y = 0; y < h; ++y) std::fill_n(p + static_cast<size_t>(y) * tw + w, tw - w, 0u);
                    std::fill(p + static_cast<size_t>(h) * tw, p + static_cast<size_t>(th) * tw, 0u);
                    *stride = tw;
                    return p;
                }
                // Cleared whole, because the texture may be smaller on one side yet larger on the
                // other, leaving texels that the later copy does not reach.
                std::fill(texture->pixels.begin(), texture->pixels.end(), 0u);
                whole.width = w;
                whole.height = h;
                whole.pixels.assign(static_cast<size_t>(w) * h, 0);
            } catch (const std::bad_alloc&) {
                return failed = true, nullptr;
            }
            *stride = w;
            return whole.pixels.data();
        }
    } target;
    target.width = width;
    target.height = height;
    target.format = format;
    const bool decoded = image_decode_to(data, size, &target);
    RenderTexture* t = target.texture;
    *made = t;
    // The failed flag separates a refusal by place from image data that the decoder could not
    // read.
    if (!decoded) return target.failed ? RENDER_ERR_OUT_OF_MEMORY : RENDER_ERR_INVALID_DATA;
    // Keeps the top left corner and does not scale: a 640 x 480 image in a 256 x 256 texture loses
    // everything past column and row 256. Rows are copied singly because the two strides differ.
    if (!target.whole.pixels.empty()) {
        uint32_t cw = std::min(t->width, target.whole.width), ch = std::min(t->height, target.whole.height);
        for (uint32_t y = 0; y < ch; ++y)
            std::memcpy(t->pixels.data() + static_cast<size_t>(y) * t->width,
                        target.whole.pixels.data() + static_cast<size_t>(y) * target.whole.width,
                        static_cast<size_t>(cw) * 4);
    }
    return RENDER_OK;
}

// The image decoded ahead by render_decode_ahead's worker.
struct DecodeAhead {
    std::thread worker;
    bool read = false;   // the worker got the bytes
    std::vector<uint8_t> bytes;
    RenderTexture* texture = nullptr;
    RenderResult result = RENDER_ERR_INVALID_DATA;
    // Waits for the worker and forgets what it made.
    void drop() {
        // Joining comes first: until the worker has finished, the other fields are its to write.
        // The texture can be deleted directly because it was never handed out or bound to a
        // device.
        if (worker.joinable()) worker.join();
        delete texture;
        texture = nullptr;
        read = false;
        bytes = {};
    }
    // Destroying a thread that is still joinable ends the program, so the worker is waited for at
    // exit as well.
    ~DecodeAhead() { drop(); }
};
DecodeAhead g_ahead;

// The worker's texture, where it decoded these bytes as asked for here:
// true with *made and *result as the decode here would give them.
bool take_decoded_ahead(const uint8_t* data, uint32_t size, uint32_t width, uint32_t height, RenderFormat format,
                        RenderTexture** made, RenderResult* result) {
    // Not joinable means that no worker was started or that its result was already taken or
    // dropped.
    if (!g_ahead.worker.joinable()) return false;
    g_ahead.worker.join();
    // The worker decodes with default sizes and an unknown format, so a request for anything else
    // cannot use its result. The sizes are compared before the contents, so memcmp stays within
    // both buffers.
    const bool same = g_ahead.read && (width == RENDER_DEFAULT_SIZE || width == 0) &&
                      (height == RENDER_DEFAULT_SIZE || height == 0) && format == RENDER_FMT_UNKNOWN &&
                      g_ahead.bytes.size() == size && std::memcmp(g_ahead.bytes.data(), data, size) == 0;
    if (same) {
        *made = g_ahead.texture;
        *result = g_ahead.result;
        // Ownership passes to the caller; clearing the pointer keeps the drop below from deleting
        // the texture.
        g_ahead.texture = nullptr;
    }
    // The result is discarded on a mismatch too, so one decode ahead serves at most the next
    // texture request that gets this far.
    g_ahead.drop();
    return same;
}

}   // namespace

// Starts decoding one image in the background, for render_create_texture_from_file_in_memory to
// pick up. The read callback runs on the worker thread, so it must not rely on the caller's thread
// or on unguarded shared data.
void render_decode_ahead(bool (*read)(std::vector<uint8_t>* bytes)) {
    // Waits for any earlier worker; assigning over a thread that is still joinable would end the
    // program.
    g_ahead.drop();
    try {
        g_ahead.worker = std::thread([read] {
            DecodeAhead& a = g_ahead;
            try {
                // Empty input counts as not read, and the upper limit keeps the cast to 32 bits
                // below from cutting the size.
                a.read = read(&a.bytes) && !a.bytes.empty() && a.bytes.size() <= UINT32_MAX;
            } catch (const std::bad_alloc&) {
                a.read = false;   // left to the decode when the texture is asked for
            }
            if (a.read)
                a.result = decode_texture(a.bytes.data(), static_cast<uint32_t>(a.bytes.size()), RENDER_DEFAULT_SIZE,
                                          RENDER_DEFAULT_SIZE, RENDER_FMT_UNKNOWN, &a.texture);
        });
    } catch (const std::system_error&) {
        // No thread: the image is decoded when it is asked for.
    }
}

RenderTexture* render_create_texture(uint32_t width, uint32_t height, RenderFormat format) {
    RenderTexture* t = create_texture_unset(width, height, format);
    if (!t) return nullptr;
    std::fill(t->pixels.begin(), t->pixels.end(), 0u);
    render_raster_texels_changed();   // it may sit where a released one was
    return t;
}

RenderResult render_create_texture_from_file_in_memory(RenderDevice* device, const void* data, uint32_t size,
                                                       uint32_t width, uint32_t height, uint32_t mip_levels, uint32_t,
                                                       RenderFormat format, uint32_t, uint32_t, uint32_t,
                                                       uint32_t color_key, RenderTexture** out) {
    if (!out) return RENDER_ERR_INVALID_CALL;
    *out = nullptr;
    if (!device || !data || size == 0) return RENDER_ERR_INVALID_CALL;
    // Both 0 and 1 are accepted as the level count, and either gives a single level.
    if (mip_levels > 1 || color_key != 0) return RENDER_ERR_INVALID_CALL;   // one level, no colour key
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    RenderTexture* t = nullptr;
    RenderResult result = RENDER_OK;
    if (!take_decoded_ahead(bytes, size, width, height, format, &t, &result))
        result = decode_texture(bytes, size, width, height, format, &t);
    render_raster_texels_changed();   // it may sit where a released one was
    if (result != RENDER_OK) {
        // A decode that failed part way may have left a texture, and one that failed early leaves
        // null; the release accepts both.
        render_release_texture(t);
        return result;
    }
    *out = t;
    return RENDER_OK;
}

// The order matters: held draws that may sample the texture are painted while its texels still
// exist, then kept images are dropped, then the texture is unbound from live devices, and only
// then is it freed.
void render_release_texture(RenderTexture* texture) {
    if (!texture) return;
    render_raster_flush_all();
    render_raster_texels_changed();
    for (RenderDevice* d : g_live_devices)
        if (d->texture == texture) d->texture = nullptr;
    delete texture;
}

uint32_t render_texture_width(const RenderTexture* t) { return t ? t->width : 0; }
uint32_t render_texture_height(const RenderTexture* t) { return t ? t->height : 0; }
RenderFormat render_texture_format(const RenderTexture* t) { return t ? t->format : RENDER_FMT_UNKNOWN; }
// Ask again for each round of edits. Writing through a pointer kept from before later draws would
// neither flush those draws nor mark the rasteriser's images stale.
uint32_t* render_texture_pixels(RenderTexture* t) {
    if (!t) return nullptr;
    render_raster_flush_all();   // the caller may change texels a held draw samples
    render_raster_texels_changed();
    return t->pixels.data();
}

// ---- Pixel buffers ------------------------------------------------------------------------

namespace {
constexpr size_t HUGE_PAGE_BYTES = size_t{2} << 20;
}

// Requests under 1 MiB go to malloc, and larger ones get whole 2 MiB pages. A 640 x 480 colour
// buffer is 1,228,800 bytes and so takes one such page, while its 16-bit depth buffer of 614,400
// bytes uses malloc. Failure throws, as the vectors using this through RenderBufferAllocator
// expect.
void* render_buffer_allocate(size_t bytes) {
    if (bytes < HUGE_PAGE_BYTES / 2) {
        // malloc(0) may return null, which would look like a failure, so at least one byte is
        // requested.
        void* p = std::malloc(bytes > 0 ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    // Rounds up to a multiple of the page size, as aligned_alloc wants: 3 MiB becomes 4 MiB. A
    // size near the top of the range would wrap round to a small number, which the next test
    // catches.
    const size_t rounded = (bytes + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
    if (rounded < bytes) throw std::bad_alloc();
    void* p = std::aligned_alloc(HUGE_PAGE_BYTES, rounded);
    if (!p) throw std::bad_alloc();
    // Only a hint: where it is refused the buffer keeps small pages.
    madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

// One free serves both paths, as memory from aligned_alloc is released the same way as memory from
// malloc.
void render_buffer_free(void* p) { std::free(p); }
