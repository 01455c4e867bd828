// Shared effects: explosions, flash rings, block debris, after-images, the
// glow box and the screen shake.
#pragma once
#include <cstdint>
#include "platform/types.h"
#include "world/pool.h"

struct ExplosionBody {
    int32_t x, y;
    int32_t w, h;
    int32_t tick;
};

struct FlashRingBody {
    int32_t x, y;
    int32_t size;
    int32_t alpha;
};

struct DebrisPiece;
using DebrisFn = void (*)(DebrisPiece* piece);

struct DebrisPiece {
    int32_t x, y;
    int32_t dx;
    int32_t hop_index;
    int32_t w, h;
    DebrisFn move_fn;
    DebrisFn draw_fn;
};

struct BlockDebrisBody {
    DebrisPiece pieces[2];
};

struct AfterimageBody {
    int32_t x, y;
    int32_t w, h;
    int32_t alpha;
    RECT src;
    TextureHandle texture;
};

// (x, y) is the top-left of the destroyed 64-pixel body.
void explode(int32_t x, int32_t y);
void explode_silent(int32_t x, int32_t y);
void spawn_explosion(int32_t x, int32_t y, int32_t kind, int32_t cell);
int explosion_init(GameObject* record, int32_t x, int32_t y);
void explosion_update(GameObject* record);
void explosion_draw(GameObject* record);
void draw_explosion_frame(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t tick);

void spawn_flash_ring_behind(int32_t x, int32_t y, int32_t kind, int32_t cell);
void spawn_flash_ring_front(int32_t x, int32_t y, int32_t kind, int32_t cell);
int flash_ring_behind_init(GameObject* record, int32_t x, int32_t y);
int flash_ring_front_init(GameObject* record, int32_t x, int32_t y);
int flash_ring_init(GameObject* record, int32_t x, int32_t y, int32_t layer);
void flash_ring_update(GameObject* record);
void flash_ring_draw(GameObject* record);

void spawn_block_debris(int32_t x, int32_t y, int32_t kind, int32_t cell);
int block_debris_init(GameObject* record, int32_t x, int32_t y);
void block_debris_update(GameObject* record);
void block_debris_draw(GameObject* record);
void debris_piece_move(DebrisPiece* piece);
void debris_piece_draw(DebrisPiece* piece);

void spawn_afterimage(int32_t x, int32_t y, int32_t w, int32_t h, const RECT* src, TextureHandle texture);
int afterimage_init(GameObject* record, int32_t x, int32_t y);
void afterimage_update(GameObject* record);
void afterimage_draw(GameObject* record);

// A drawing call, not an object: the ring image, half transparent, around a box.
void draw_glow_box(int32_t x, int32_t y, int32_t w, int32_t h);

// One step of a boss's shake; the counter's parity alternates the direction.
void shake_screen_step(int32_t* counter);
