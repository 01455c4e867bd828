/*
 * Runs the short-lived visual effects: explosions, flash rings, block debris and afterimages. Each
 * init installs the record's hooks and fills its body, update advances a tick, an alpha or a fall
 * and clears active at the end, and draw takes the camera scroll into the stored point before
 * drawing. draw_glow_box and shake_screen_step create no object: the first draws at once, the
 * second files a scroll request for the camera.
 */
#include "world/effects.h"

#include "platform/colours.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/kinds.h"

namespace {

constexpr int32_t EXPLOSION_SIZE = 96;
constexpr int32_t EXPLOSION_TICKS = 24;
constexpr RECT RING_IMAGE = {644, 594, 867, 817};
constexpr RECT DEBRIS_IMAGE = {80, 499, 112, 531};
constexpr int32_t DEBRIS_FLOOR = 512;
constexpr int32_t SHAKE_STEP = 8;

// Puts alpha in the top byte over white: 255 gives 0xFFFFFFFF, 5 gives 0x05FFFFFF. The value must
// stay in 0 .. 255, since -5 would come out as alpha 251; the updates therefore clamp at 0.
uint32_t faded(int32_t alpha) { return (static_cast<uint32_t>(alpha) << 24) + 0xFFFFFFu; }

}   // namespace

void explode(int32_t x, int32_t y) {
    explode_silent(x, y);
    request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
}

// The 16 px shift centres the 96 px explosion on a 64 px box whose corner is (x, y): 16 + 64 + 16.
void explode_silent(int32_t x, int32_t y) { spawn_explosion(x - 16, y - 16, KIND_EXPLOSION, 0); }

void spawn_explosion(int32_t x, int32_t y, int32_t, int32_t) { spawn_object(x, y, KIND_EXPLOSION, 0, explosion_init); }

int explosion_init(GameObject* record, int32_t x, int32_t y) {
    record->draw_layer = 11;
    record->update = explosion_update;
    record->draw = explosion_draw;
    ExplosionBody* body = object_body<ExplosionBody>(record);
    body->x = x;
    body->y = y;
    body->w = EXPLOSION_SIZE;
    body->h = EXPLOSION_SIZE;
    body->tick = 0;
    return 1;
}

void explosion_update(GameObject* record) {
    ExplosionBody* body = object_body<ExplosionBody>(record);
    body->tick += 1;
    if (body->tick >= EXPLOSION_TICKS) {
        // Held at 23 so that a draw after the end still shows the last frame.
        body->tick = EXPLOSION_TICKS - 1;
        record->active = 0;
    }
}

void explosion_draw(GameObject* record) {
    ExplosionBody* body = object_body<ExplosionBody>(record);
    shift_point_by_scroll(&body->x, &body->y);
    draw_explosion_frame(body->x, body->y, body->x + body->w, body->y + body->h, body->tick);
}

void draw_explosion_frame(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t tick) {
    // Twelve frames of two ticks: five in the first atlas row, five in the
    // second, two in the third.
    int32_t frame = tick / 2;
    if (frame < 0) frame = 0;
    if (frame > 11) frame = 11;
    // Tick 15 is frame 7, which gives row 1, column 2 and the source corner (192, 96).
    const int32_t row = frame < 5 ? 0 : frame < 10 ? 1 : 2;
    const int32_t column = row == 2 ? frame - 10 : frame - 5 * row;
    const RECT src = {96 * column, 96 * row, 96 * column + 96, 96 * row + 96};
    const RECT dest = {left, top, right, bottom};
    draw_sprite(&dest, &src, OPAQUE, nullptr);
}

void spawn_flash_ring_behind(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, flash_ring_behind_init);
    request_sound(SOUND_IMPACT, SOUND_MODE_RESTART);
}

void spawn_flash_ring_front(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, flash_ring_front_init);
}

int flash_ring_behind_init(GameObject* record, int32_t x, int32_t y) { return flash_ring_init(record, x, y, 1); }

int flash_ring_front_init(GameObject* record, int32_t x, int32_t y) { return flash_ring_init(record, x, y, 11); }

// An init function has no layer parameter, so two thin wrappers supply it: 1 for the ring behind,
// 11 for the one in front.
int flash_ring_init(GameObject* record, int32_t x, int32_t y, int32_t layer) {
    record->update = flash_ring_update;
    record->draw = flash_ring_draw;
    record->draw_layer = layer;
    FlashRingBody* body = object_body<FlashRingBody>(record);
    body->x = x;
    body->y = y;
    body->size = 80;
    body->alpha = 255;
    return 1;
}

void flash_ring_update(GameObject* record) {
    // Grows about a fixed centre: 12 px out on each side, 24 px wider.
    FlashRingBody* body = object_body<FlashRingBody>(record);
    body->x -= 12;
    body->y -= 12;
    body->size += 24;
    // After 25 updates alpha is 5 and the ring is 680 px wide; the 26th update ends it.
    body->alpha -= 10;
    if (body->alpha < 0) {
        body->alpha = 0;
        record->active = 0;
    }
}

void flash_ring_draw(GameObject* record) {
    FlashRingBody* body = object_body<FlashRingBody>(record);
    shift_point_by_scroll(&body->x, &body->y);
    const RECT dest = {body->x, body->y, body->x + body->size, body->y + body->size};
    draw_sprite(&dest, &RING_IMAGE, faded(body->alpha), nullptr);
}

void spawn_block_debris(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, block_debris_init);
}

int block_debris_init(GameObject* record, int32_t x, int32_t y) {
    record->draw_layer = 9;
    record->update = block_debris_update;
    record->draw = block_debris_draw;
    BlockDebrisBody* body = object_body<BlockDebrisBody>(record);
    for (int i = 0; i < 2; ++i) {
        DebrisPiece& piece = body->pieces[i];
        piece.x = x;
        piece.y = y;
        // The two pieces start at the same point and fly apart, the first to the right.
        piece.dx = i == 0 ? 4 : -4;
        piece.hop_index = 0;
        piece.w = 32;
        piece.h = 32;
        piece.move_fn = debris_piece_move;
        piece.draw_fn = debris_piece_draw;
    }
    return 1;
}

void block_debris_update(GameObject* record) {
    BlockDebrisBody* body = object_body<BlockDebrisBody>(record);
    for (DebrisPiece& piece : body->pieces) piece.move_fn(&piece);
    // Testing one piece is enough: both start at the same height and step through the same hop
    // table together.
    record->active = body->pieces[0].y <= DEBRIS_FLOOR ? 1 : 0;
}

void block_debris_draw(GameObject* record) {
    BlockDebrisBody* body = object_body<BlockDebrisBody>(record);
    for (DebrisPiece& piece : body->pieces) piece.draw_fn(&piece);
}

void debris_piece_move(DebrisPiece* piece) {
    piece->x += piece->dx;
    piece->y += g_debris_hop_table[piece->hop_index];
    piece->hop_index += 1;
    // The last entry repeats from here on, so it must be positive for the debris to fall past
    // DEBRIS_FLOOR and end.
    if (piece->hop_index > DEBRIS_HOP_TABLE_SIZE - 1) piece->hop_index = DEBRIS_HOP_TABLE_SIZE - 1;
}

void debris_piece_draw(DebrisPiece* piece) {
    shift_point_by_scroll(&piece->x, &piece->y);
    const RECT dest = {piece->x, piece->y, piece->x + piece->w, piece->y + piece->h};
    draw_sprite(&dest, &DEBRIS_IMAGE, OPAQUE, nullptr);
}

// The size, image and texture are filled in after the spawn because init receives only a position
// and zeroes the body. The rectangle is copied, so the caller's may be temporary; the texture is
// kept as a handle and must stay valid until the image has faded.
void spawn_afterimage(int32_t x, int32_t y, int32_t w, int32_t h, const RECT* src, TextureHandle texture) {
    GameObject* record = spawn_object(x, y, KIND_AFTERIMAGE, 0, afterimage_init);
    if (!record) return;
    AfterimageBody* body = object_body<AfterimageBody>(record);
    body->src = *src;
    body->w = w;
    body->h = h;
    body->texture = texture;
}

int afterimage_init(GameObject* record, int32_t x, int32_t y) {
    record->update = afterimage_update;
    record->draw = afterimage_draw;
    AfterimageBody* body = object_body<AfterimageBody>(record);
    *body = AfterimageBody{};
    body->x = x;
    body->y = y;
    body->alpha = 255;
    return 1;
}

void afterimage_update(GameObject* record) {
    AfterimageBody* body = object_body<AfterimageBody>(record);
    // Alpha reaches 15 after 12 updates, and the 13th ends the image.
    body->alpha -= 20;
    if (body->alpha < 0) {
        body->alpha = 0;
        record->active = 0;
    }
}

void afterimage_draw(GameObject* record) {
    AfterimageBody* body = object_body<AfterimageBody>(record);
    shift_point_by_scroll(&body->x, &body->y);
    const RECT dest = {body->x, body->y, body->x + body->w, body->y + body->h};
    draw_sprite(&dest, &body->src, faded(body->alpha), body->texture);
}

// Stretches the ring image at about half opacity over the box, 24 px wider on each side and 8 px
// taller at top and bottom.
void draw_glow_box(int32_t x, int32_t y, int32_t w, int32_t h) {
    const RECT dest = {x - 24, y - 8, x + w + 24, y + h + 8};
    draw_sprite(&dest, &RING_IMAGE, 0x7FFFFFFFu, nullptr);
}

// Moves the view by the counter's parity: 4, 3, 2, 1 ask for down, up, down, up. The upward speed
// is negative because the camera adds the speed in both directions. The counter runs down even
// when another request holds the scroll. At 0 a call still asks for a downward step and the
// rumble, so the caller has to stop calling.
void shake_screen_step(int32_t* counter) {
    // Another object's vertical request this update takes precedence.
    if (g_scroll_v_state == 0) {
        if (*counter & 1) {
            g_scroll_v_state = 2;
            g_scroll_v_speed = -SHAKE_STEP;
        } else {
            g_scroll_v_state = 1;
            g_scroll_v_speed = SHAKE_STEP;
        }
    }
    *counter -= 1;
    if (*counter < 0) *counter = 0;
    request_sound(SOUND_RUMBLE, SOUND_MODE_CONTINUE);
}
