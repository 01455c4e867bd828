/*
 * Runs two kinds of pooled object through function pointers kept in their bodies. A shell climbs
 * out of the top of the view, waits there undrawn, then falls at a new column until it is shot or
 * drops past the bottom; where the look changes, the state installs the matching draw along with
 * the next state. The fade raises its alpha to full and holds it until start_backdrop_fade_out
 * swaps its state, after which it counts down and ends. Clearing alive in a state makes that same
 * update release the record.
 */
#include "kinds/bosses/mortar.h"

#include <cstddef>
#include "platform/archive.h"
#include "platform/colours.h"
#include "platform/draw2d.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/kinds.h"

static_assert(offsetof(BackdropFadeBody, alpha) == 0, "the stage object reads the alpha first");

namespace {

constexpr RECT SHELL_IMAGE = {539, 456, 566, 483};

}   // namespace

void spawn_mortar_shell(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, mortar_shell_init);
}

int mortar_shell_init(GameObject* record, int32_t x, int32_t y) {
    // This layer lasts until the first update, which copies body->layer over it.
    record->draw_layer = 3;
    record->update = mortar_shell_update;
    record->draw = mortar_shell_draw;
    MortarShellBody* body = object_body<MortarShellBody>(record);
    body->alive = 1;
    body->layer = 1;
    body->x = x;
    body->y = y;
    body->wait = MORTAR_SHELL_WAIT;
    body->w = 32;
    body->h = 32;
    body->state_fn = mortar_shell_rise;
    body->draw_fn = mortar_shell_draw_body;
    return 1;
}

void mortar_shell_update(GameObject* record) {
    MortarShellBody* body = object_body<MortarShellBody>(record);
    body->state_fn(body);
    // Copied after the state has run, so the layer 8 that mortar_shell_wait sets counts from that
    // same update.
    record->draw_layer = body->layer;
    if (!body->alive) record->active = 0;
}

void mortar_shell_draw(GameObject* record) {
    MortarShellBody* body = object_body<MortarShellBody>(record);
    body->draw_fn(body);
}

// Out of the top of the view, harmless on the way up.
void mortar_shell_rise(MortarShellBody* body) {
    body->y -= 16;
    if (body->y < -64) {
        body->state_fn = mortar_shell_wait;
        body->draw_fn = mortar_shell_draw_hidden;
    }
}

// Comes back in at a random column, bigger and dangerous.
void mortar_shell_wait(MortarShellBody* body) {
    if (body->wait > 0) {
        body->wait -= 1;
        return;
    }
    body->layer = 8;
    body->w = 64;
    body->h = 64;
    body->state_fn = mortar_shell_fall;
    body->draw_fn = mortar_shell_draw_body;
    // Columns run from 0 to 39 * 16 = 624. y is not set: the fall starts from where the climb
    // ended.
    body->x = random_below(40) * 16;
}

void mortar_shell_fall(MortarShellBody* body) {
    body->y += 8;
    hurt_player_on_contact(body->x + 12, body->y + 12, body->w - 20, body->h - 20, CONTACT_DAMAGE);
    // A throwaway counter for the call's pointer argument; the return value alone decides, so one
    // hit destroys the shell.
    int32_t one = 1;
    if (hit_by_player_shots(body->x, body->y, body->w, body->h, &one)) {
        body->alive = 0;
        explode(body->x, body->y);
    }
    if (body->y > MORTAR_SHELL_BOTTOM) body->alive = 0;
}

void mortar_shell_draw_body(MortarShellBody* body) {
    shift_point_by_scroll(&body->x, &body->y);
    const RECT dest = {body->x, body->y, body->x + body->w, body->y + body->h};
    draw_sprite(&dest, &SHELL_IMAGE, OPAQUE, nullptr);
}

// Nothing is drawn, but the position must still follow the camera, as the fall resumes from this
// y.
void mortar_shell_draw_hidden(MortarShellBody* body) { shift_point_by_scroll(&body->x, &body->y); }

void spawn_backdrop_fade(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, backdrop_fade_init);
}

int backdrop_fade_init(GameObject* record, int32_t, int32_t) {
    record->update = backdrop_fade_update;
    record->draw = backdrop_fade_draw;
    BackdropFadeBody* body = object_body<BackdropFadeBody>(record);
    body->alpha = 0;
    body->alive = 1;
    body->state_fn = backdrop_fade_in;
    body->paint_fn = backdrop_fade_paint;
    return 1;
}

void backdrop_fade_update(GameObject* record) {
    BackdropFadeBody* body = object_body<BackdropFadeBody>(record);
    body->state_fn(body);
    if (!body->alive) record->active = 0;
}

void backdrop_fade_draw(GameObject* record) {
    BackdropFadeBody* body = object_body<BackdropFadeBody>(record);
    body->paint_fn(body);
}

void backdrop_fade_in(BackdropFadeBody* body) {
    body->alpha += 5;
    if (body->alpha > 255) body->alpha = 255;
}

void backdrop_fade_out(BackdropFadeBody* body) {
    body->alpha -= 5;
    // The test is for below zero, so from 255 the 51st step reaches 0 and the 52nd ends the fade.
    if (body->alpha < 0) {
        body->alpha = 0;
        body->alive = 0;
    }
}

void backdrop_fade_paint(BackdropFadeBody* body) { draw_fade_overlay(body->alpha); }

void start_backdrop_fade_out() {
    // Repeated calls just set the same pointer again, and with no fade in the list nothing
    // happens.
    GameObject* record = find_object_by_kind(g_active_head.next, KIND_BACKDROP_FADE);
    if (record) object_body<BackdropFadeBody>(record)->state_fn = backdrop_fade_out;
}
