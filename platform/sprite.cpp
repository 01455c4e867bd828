// Sprite drawing: one quad per call, built on the stack and drawn at once.
#include "platform/sprite.h"

#include "platform/graphics.h"
#include "platform/keys.h"

// Builds textured quads in screen pixels and draws them immediately from stack memory. Each public
// call fills four corners through make_screen_vertex, which turns atlas pixels into texture units
// by dividing by 2048, so 512 becomes 0.25. finish_and_draw then adds colour and depth and submits
// the fan. The atlas must already be bound.
void make_screen_vertex(ScreenVertex* vertex, int32_t x, int32_t y, int32_t u_pixels, int32_t v_pixels) {
    vertex->x = static_cast<float>(x);
    vertex->y = static_cast<float>(y);
    vertex->u = static_cast<float>(u_pixels / 2048.0);
    vertex->v = static_cast<float>(v_pixels / 2048.0);
}

namespace {

// Colour, depth, rhw and the half-pixel shift that makes bilinear filtering hit texel centres.
void finish_and_draw(ScreenVertex* vertices, uint32_t colour) {
    for (int i = 0; i < 4; ++i) {
        vertices[i].diffuse = colour;
        vertices[i].rhw = 1.0f;
        vertices[i].z = 0.0f;
        // Direct3D 9 puts pixel centres on whole coordinates, so a left edge of 100 becomes 99.5.
        if (g_opt_bilinear != 0) {
            vertices[i].x -= 0.5f;
            vertices[i].y -= 0.5f;
        }
    }
    // Without a device the quad is silently dropped.
    if (g_device) {
        render_set_fvf(g_device, RENDER_FVF_SCREEN);
        render_draw_primitive_up(g_device, RENDER_PT_TRIANGLEFAN, 2, vertices, sizeof(ScreenVertex));
    }
}

}   // namespace

void draw_sprite_quad(const RECT* d, const RECT* s, uint32_t colour, TextureHandle) {
    ScreenVertex v[4];
    // Corners run clockwise from the top left, as the fan needs.
    make_screen_vertex(&v[0], d->left, d->top, s->left, s->top);
    make_screen_vertex(&v[1], d->right, d->top, s->right, s->top);
    make_screen_vertex(&v[2], d->right, d->bottom, s->right, s->bottom);
    make_screen_vertex(&v[3], d->left, d->bottom, s->left, s->bottom);
    finish_and_draw(v, colour);
}

void draw_sprite(const RECT* destination, const RECT* source, uint32_t colour, TextureHandle texture) {
    draw_sprite_quad(destination, source, colour, texture);
}

void draw_sprite_corners(const int32_t x[4], const int32_t y[4], const int32_t u[4], const int32_t v[4],
                         uint32_t colour, TextureHandle) {
    ScreenVertex q[4];
    // The caller's corners must follow the quad's outline; swapping two neighbours would fold the
    // shape over itself.
    for (int i = 0; i < 4; ++i) make_screen_vertex(&q[i], x[i], y[i], u[i], v[i]);
    finish_and_draw(q, colour);
}
