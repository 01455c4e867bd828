/*
 * Moves the companion with two states held in state_fn: it chases a point 64 px above the player's
 * corner, then hovers once near enough. Both states end in companion_bob, which derives drawn_y
 * from y, so the bob never feeds back into the movement.
 */
#include "world/companion.h"

#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"

// A triangle of 8 pixels either way over 32 updates.
const int32_t g_companion_bob_wave[COMPANION_BOB_STEPS] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6, -7, -8, -7, -6, -5, -4, -3, -2, -1,
};

namespace {

constexpr RECT COMPANION_IMAGE = {822, 1024, 852, 1053};
constexpr int32_t COMPANION_SIZE = 64;
constexpr int32_t HOVER_REACH = 96;
constexpr int32_t CHASE_SPEED_MAX = 8;

// A square test between top-left corners with inclusive limits: 96 px apart is within reach, 97 is
// not.
bool within_reach(const CompanionBody* body, const ActorBody* player) {
    const int32_t dx = player->x - body->x;
    const int32_t dy = player->y - body->y;
    return dx >= -HOVER_REACH && dx <= HOVER_REACH && dy >= -HOVER_REACH && dy <= HOVER_REACH;
}

}   // namespace

void spawn_companion(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, companion_init);
}

int companion_init(GameObject* record, int32_t, int32_t) {
    const ActorBody* player = find_player();
    if (!player) return 0;
    record->update_priority = 1;
    record->draw_layer = 10;
    record->update = companion_update;
    record->draw = companion_draw;
    CompanionBody* body = object_body<CompanionBody>(record);
    body->x = player->x - 16;
    body->y = player->y - 64;
    body->drawn_y = player->y - 64;
    body->bob = 0;
    body->speed = 0;
    body->w = COMPANION_SIZE;
    body->h = COMPANION_SIZE;
    body->state_fn = companion_chase;
    return 1;
}

void companion_update(GameObject* record) {
    CompanionBody* body = object_body<CompanionBody>(record);
    body->state_fn(body);
}

// Moves before speeding up, so a chase from rest covers 0, 1, 2 and so on up to 8 px per update.
void companion_chase(CompanionBody* body) {
    const ActorBody* player = find_player();
    if (!player) return;
    move_toward_point(&body->x, &body->y, &body->heading, body->speed, player->x, player->y - 64);
    // Measured to the player's corner, not to the point chased.
    if (within_reach(body, player)) body->state_fn = companion_hover;
    companion_bob(body);
    body->speed += 1;
    if (body->speed > CHASE_SPEED_MAX) body->speed = CHASE_SPEED_MAX;
}

// Stands still and only lets the speed run down. If the player leaves on the third hover update
// after a chase at 8, the next chase starts at 5.
void companion_hover(CompanionBody* body) {
    const ActorBody* player = find_player();
    if (!player) return;
    if (!within_reach(body, player)) body->state_fn = companion_chase;
    companion_bob(body);
    body->speed -= 1;
    if (body->speed < 0) body->speed = 0;
}

void companion_bob(CompanionBody* body) {
    body->bob += 1;
    if (body->bob >= COMPANION_BOB_STEPS) body->bob = 0;
    body->drawn_y = body->y + g_companion_bob_wave[body->bob];
}

void companion_draw(GameObject* record) {
    CompanionBody* body = object_body<CompanionBody>(record);
    int32_t scratch_x = 0;
    // drawn_y needs the vertical scroll as well, but x may be shifted only once, so this call gets
    // a throwaway x.
    shift_point_by_scroll(&scratch_x, &body->drawn_y);
    shift_point_by_scroll(&body->x, &body->y);
    const RECT dest = {body->x, body->drawn_y, body->x + body->w, body->drawn_y + body->h};
    draw_sprite(&dest, &COMPANION_IMAGE, 0xFFFFFFFFu, nullptr);
}
