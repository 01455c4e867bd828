/*
 * Draws batches of textured, tinted quads into a 640 by 480 memory surface with SDL's software
 * renderer. Creation makes the surface, then the renderer on it, then the texture for that
 * renderer; destruction undoes them in reverse. Drawing refills the vertex and index arrays kept
 * in the struct and flushes before it returns, so the pixel getter can hand out the surface's own
 * memory.
 */
#include "host/bench/sdl_quads.h"

#include <SDL.h>

#include <vector>

struct SdlQuadRenderer {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

SdlQuadRenderer* sdl_quads_create(const uint32_t* texels, int width, int height) {
    // SDL reads this hint when a texture is created, so it has to come before the texture below.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SdlQuadRenderer* r = new SdlQuadRenderer();
    r->surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    if (r->surface) r->renderer = SDL_CreateSoftwareRenderer(r->surface);
    if (r->renderer) {
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(texels), width, height, 32,
                                                                width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (image) {
            r->texture = SDL_CreateTextureFromSurface(r->renderer, image);
            SDL_FreeSurface(image);
        }
    }
    // A failure at any step leaves the texture null, so this one test covers them all.
    if (!r->texture) {
        sdl_quads_destroy(r);
        return nullptr;
    }
    SDL_SetTextureBlendMode(r->texture, SDL_BLENDMODE_BLEND);
    return r;
}

void sdl_quads_destroy(SdlQuadRenderer* r) {
    if (!r) return;
    if (r->texture) SDL_DestroyTexture(r->texture);
    if (r->renderer) SDL_DestroyRenderer(r->renderer);
    if (r->surface) SDL_FreeSurface(r->surface);
    delete r;
}

void sdl_quads_draw(SdlQuadRenderer* r, const SdlQuad* quads, size_t count) {
    r->vertices.resize(count * 4);
    r->indices.resize(count * 6);
    for (size_t i = 0; i < count; ++i) {
        const SdlQuad& q = quads[i];
        // The casts keep the low byte: 0x80FF4020 gives red FF, green 40, blue 20, alpha 80.
        SDL_Color c = {static_cast<Uint8>(q.colour >> 16), static_cast<Uint8>(q.colour >> 8),
                       static_cast<Uint8>(q.colour), static_cast<Uint8>(q.colour >> 24)};
        for (int k = 0; k < 4; ++k) r->vertices[i * 4 + k] = {{q.x[k], q.y[k]}, c, {q.u[k], q.v[k]}};
        // Quad 2 owns vertices 8 to 11 and draws triangles 8, 9, 10 and 8, 10, 11.
        const int base = static_cast<int>(i * 4);
        const int fan[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k) r->indices[i * 6 + k] = base + fan[k];
    }
    SDL_SetRenderDrawColor(r->renderer, 0, 0, 0, 255);
    SDL_RenderClear(r->renderer);
    SDL_RenderGeometry(r->renderer, r->texture, r->vertices.data(), static_cast<int>(r->vertices.size()),
                       r->indices.data(), static_cast<int>(r->indices.size()));
    // SDL may batch its commands; unflushed, the surface could still hold the earlier picture.
    SDL_RenderFlush(r->renderer);
}

const uint32_t* sdl_quads_pixels(SdlQuadRenderer* r) { return static_cast<const uint32_t*>(r->surface->pixels); }
