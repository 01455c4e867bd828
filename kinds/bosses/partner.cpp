/*
 * Drives a figure that hovers on a bob wave while glowing, then falls to the floor, walks up
 * beside the player, pans the camera until it is centred and clears the stage. Hover has no exit
 * of its own; from the fall onward the states hand over to one another until the empty last one.
 * Hover keeps the real y as its base and puts the bobbing height in a separate word, whereas the
 * later states work on y itself and so belong with the plain draw.
 */
#include "kinds/bosses/partner.h"

#include <cstdlib>

#include "kinds/bosses/warper.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/figures.h"
#include "world/fp.h"
#include "world/scene.h"

namespace {

constexpr int32_t PARTNER_FACING_FLOAT = 4;
constexpr int32_t PAUSE_TIME = 100;
constexpr int32_t NEAR_PLAYER = 128;
constexpr int32_t BESIDE_PLAYER = 32;
constexpr int32_t SCREEN_CENTRE_X = 320;
constexpr int32_t CENTRED = 8;
constexpr int32_t PAN_SPEED = 2;

// The floating figure's shown height lives in the body's input word.
int32_t shown_y(const ActorBody* body) { return static_cast<int32_t>(body->input); }
// The casts carry a negative height, above the view, through the unsigned word and back unchanged.
void set_shown_y(ActorBody* body, int32_t y) { body->input = static_cast<uint32_t>(y); }

void draw_figure(const ActorBody* body, int32_t y) {
    RECT src;
    get_figure_frame(&src, FIGURE_ROW_PARTNER + g_character, body->facing, body->anim_frame);
    const RECT dst{body->x, y, body->x + body->w, y + body->h};
    draw_sprite(&dst, &src, 0xFFFFFFFFu, nullptr);
}

}   // namespace

int warper_partner_init(GameObject* record, int32_t x, int32_t y) {
    record->update = warper_partner_update;
    record->draw = warper_partner_draw;
    ActorBody* body = object_body<ActorBody>(record);
    *body = ActorBody{};
    body->x = x;
    body->y = y;
    set_shown_y(body, y);
    body->w = 32;
    body->h = 64;
    body->facing = PARTNER_FACING_FLOAT;
    // Hover leaves the index alone, so a later fall starts from this entry.
    body->fall_index = FALL_INDEX_FALL;
    body->state_fn = warper_partner_hover;
    body->draw_fn = warper_partner_draw_glow;
    return 1;
}

void warper_partner_update(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->state_fn(body);
}

void warper_partner_draw(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->draw_fn(body);
}

void warper_partner_draw_glow(ActorBody* body) {
    shift_point_by_scroll(&body->x, &body->y);
    // x has already been shifted above, so a dummy takes the helper's second x shift.
    int32_t ignored_x = 0, y = shown_y(body);
    shift_point_by_scroll(&ignored_x, &y);
    set_shown_y(body, y);
    draw_figure(body, y);
    draw_glow_box(body->x, y, body->w, body->h);
}

void warper_partner_draw_plain(ActorBody* body) {
    shift_point_by_scroll(&body->x, &body->y);
    draw_figure(body, body->y);
}

// Floats on the warper's wave; animates only with the player near.
void warper_partner_hover(ActorBody* body) {
    const ActorBody* player = find_player();
    if (!player) return;
    set_shown_y(body, body->y + next_bob_offset(&body->timer));
    if (std::abs((body->x + 15) - (player->x + 15)) <= NEAR_PLAYER)
        body->anim_frame += 1;
    else
        body->anim_frame = 0;
    if (body->anim_frame > 7) body->anim_frame = 0;
}

void warper_partner_fall(ActorBody* body) {
    body->anim_frame = 0;
    if (body->fall_index > FALL_INDEX_MAX) body->fall_index = FALL_INDEX_MAX;
    body->y += g_fall_table[body->fall_index];
    const uint32_t flags = probe_floor(body);
    body->fall_index += 1;
    if (flags & PROBE_LANDED) {
        // The timer carried the bob phase until now and becomes the pause: the 100th walk update
        // brings it to 0 and is the first to move.
        body->timer = PAUSE_TIME;
        body->state_fn = warper_partner_walk_to_player;
    }
}

// A pause, then one pixel an update at its landing height, without tile probes.
void warper_partner_walk_to_player(ActorBody* body) {
    body->timer -= 1;
    if (body->timer > 0) return;
    const ActorBody* player = find_player();
    if (!player) return;
    body->anim_frame += 1;
    if (body->anim_frame > 7) body->anim_frame = 0;
    if (body->x < player->x) {
        body->facing = FACING_RIGHT;
        body->vx = 1.0;
    } else {
        body->facing = FACING_LEFT;
        body->vx = -1.0;
    }
    body->x += fp_trunc(body->vx);
    if (std::abs(body->x - player->x) <= BESIDE_PLAYER) {
        // Ends exactly 32 to one side: with the player at 200, coming from 100 it stops at 168;
        // one that landed at 210 is moved to 232 at once.
        body->x = body->x < player->x ? player->x - BESIDE_PLAYER : player->x + BESIDE_PLAYER;
        body->anim_frame = 0;
        body->state_fn = warper_partner_pan_camera;
    }
}

// Moves nothing itself: the scroll it asks for shifts body->x in the draw, until x lies between
// 312 and 328.
void warper_partner_pan_camera(ActorBody* body) {
    const int32_t d = std::abs(body->x - SCREEN_CENTRE_X);
    if (d > CENTRED) {
        if (body->x < SCREEN_CENTRE_X) {
            g_scroll_h_state = SCROLL_LEFT;
            g_scroll_h_speed = -PAN_SPEED;
        } else {
            g_scroll_h_state = SCROLL_RIGHT;
            g_scroll_h_speed = PAN_SPEED;
        }
        return;
    }
    // Moving on to the empty state makes the stage clear run once.
    body->state_fn = warper_partner_done;
    set_stage_cleared();
}

void warper_partner_done(ActorBody*) {}
