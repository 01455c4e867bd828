/*
 * Runs the map's pickups and the stage goal as small state machines held in pooled records. A
 * spawn function hands spawn_object an init function, which fills the body and hooks the record to
 * wrappers that call the body's current state and draw pointers. States move an object on by
 * replacing those pointers. Drawing also shifts the stored position by the scroll, so even an
 * unseen object needs its draw call.
 */
#include "kinds/items.h"

#include "platform/app.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/player.h"
#include "world/scene.h"

namespace {

constexpr int32_t COLLECTED_UPDATES = 16;
constexpr int32_t COLLECTED_RISE = 4;
// Counts hit points, not updates: 50 falling by HEAL_PER_UPDATE, 2, gives 25 healing updates.
constexpr int32_t HEAL_UPDATES_TIMER = HEAL_AMOUNT;

constexpr RECT GEM_COLLECTED_IMAGE = {113, 499, 145, 531};
constexpr RECT HEAL_IMAGES[2] = {{0, 499, 24, 523}, {27, 499, 51, 523}};
constexpr RECT GOAL_IMAGE = {474, 182, 506, 246};

// Tile codes are signed bytes; above TILE_DECOR stops a falling item
// (sinking tiles included).
int32_t tile_code_at(int32_t x, int32_t y) { return static_cast<int8_t>(get_layer_byte(x, y, g_tile_layer)); }

// Moves first, then probes the bottom row of the box at its left edge. With y 100 and h 32, y
// becomes 116 and the tile at 147 decides whether snap_y_up corrects it.
void fall_onto_floor(int32_t x, int32_t* y, int32_t h) {
    *y += PICKUP_FALL_SPEED;
    if (tile_code_at(x, *y + h - 1) > TILE_DECOR) snap_y_up(y);
}

// x and y are pointers because the scroll shift must stay in the body; a second call in one frame
// would shift the object twice.
void draw_box(int32_t* x, int32_t* y, int32_t w, int32_t h, const RECT& image) {
    shift_point_by_scroll(x, y);
    const RECT dest = {*x, *y, *x + w, *y + h};
    draw_sprite(&dest, &image, 0xFFFFFFFFu, nullptr);
}

}   // namespace

void spawn_score_gem(int32_t x, int32_t y, int32_t code, int32_t cell) {
    if (g_opt_score_items != 1) return;
    spawn_object(x, y, code, cell, score_gem_init);
}

void spawn_heal_item(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, heal_item_init);
}

void spawn_goal(int32_t x, int32_t y, int32_t code, int32_t cell) { spawn_object(x, y, code, cell, goal_init); }

int pickup_init(GameObject* record, int32_t x, int32_t y, PickupFn state, PickupFn draw) {
    record->draw_layer = PICKUP_DRAW_LAYER;
    record->update = pickup_update;
    record->draw = pickup_draw;
    PickupBody* body = object_body<PickupBody>(record);
    *body = PickupBody{};
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->w = PICKUP_SIZE;
    body->h = PICKUP_SIZE;
    body->anim = 0;
    body->timer = 0;
    body->keep = 1;
    body->state = state;
    body->draw = draw;
    return is_off_screen(x, y, PICKUP_SIZE, PICKUP_SIZE);
}

int score_gem_init(GameObject* record, int32_t x, int32_t y) {
    return pickup_init(record, x, y, score_gem_idle, score_gem_draw);
}

int heal_item_init(GameObject* record, int32_t x, int32_t y) {
    return pickup_init(record, x, y, heal_item_hidden, heal_item_hidden_draw);
}

int goal_init(GameObject* record, int32_t x, int32_t y) {
    record->draw_layer = GOAL_DRAW_LAYER;
    record->update = goal_update;
    record->draw = goal_draw;
    GoalBody* body = object_body<GoalBody>(record);
    *body = GoalBody{};
    body->x = x;
    body->y = y;
    body->w = GOAL_W;
    body->h = GOAL_H;
    body->state = goal_fall;
    body->draw = goal_body_draw;
    return 1;
}

// The state runs first so that its changes to keep and alive count in this same update. A gem that
// leaves the active area untouched still has keep at 1.
void pickup_update(GameObject* record) {
    PickupBody* body = object_body<PickupBody>(record);
    body->state(body);
    // Revealed or collected: the release leaves the cell empty for good.
    if (body->keep == 0) record->kind = KIND_NONE;
    if (!rect_in_active_area(body->x, body->y, body->w, body->h)) record->active = 0;
    if (body->alive == 0) record->active = 0;
}

void pickup_draw(GameObject* record) {
    PickupBody* body = object_body<PickupBody>(record);
    body->draw(body);
}

// Has no active-area test, unlike pickup_update, so scrolling away does not release the goal here.
void goal_update(GameObject* record) {
    GoalBody* body = object_body<GoalBody>(record);
    body->state(body);
}

void goal_draw(GameObject* record) {
    GoalBody* body = object_body<GoalBody>(record);
    body->draw(body);
}

void score_gem_idle(PickupBody* body) {
    body->anim += 1;
    if (body->anim > 3) body->anim = 0;
    if (overlaps_player(body->x, body->y, body->w, body->h) == 1) {
        body->timer = COLLECTED_UPDATES;
        body->keep = 0;
        body->state = score_gem_collected;
        body->draw = score_gem_collected_draw;
        add_score(MAP_GEM_POINTS);
        request_sound(SOUND_GEM, SOUND_MODE_RESTART);
    }
}

// Rises 16 times by 4, 64 pixels in all, and clears alive in the same update that takes the timer
// to 0.
void score_gem_collected(PickupBody* body) {
    if (body->timer > 0) {
        body->timer -= 1;
        body->y -= COLLECTED_RISE;
    }
    if (body->timer <= 0) body->alive = 0;
}

void score_gem_draw(PickupBody* body) {
    // The four frames lie 33 apart: anim 2 gives left 212 and right 244.
    const RECT frame = {146 + 33 * body->anim, 499, 178 + 33 * body->anim, 531};
    draw_box(&body->x, &body->y, body->w, body->h, frame);
}

void score_gem_collected_draw(PickupBody* body) { draw_box(&body->x, &body->y, body->w, body->h, GEM_COLLECTED_IMAGE); }

// Waits while the tile at its top left corner is breakable. keep drops at the reveal, not at the
// pickup, so a revealed item that is left behind does not return.
void heal_item_hidden(PickupBody* body) {
    if (tile_code_at(body->x, body->y) == TILE_BREAKABLE) return;
    body->keep = 0;
    body->state = heal_item_fall;
    body->draw = heal_item_draw;
}

void heal_item_fall(PickupBody* body) {
    fall_onto_floor(body->x, &body->y, body->h);
    if (overlaps_player(body->x, body->y, body->w, body->h) == 1) {
        body->timer = HEAL_UPDATES_TIMER;
        body->state = heal_item_heal;
        body->draw = heal_item_used_draw;
        // At full health the item pays points instead, yet still passes through heal_item_heal,
        // where the clamp undoes the additions.
        if (g_player_hp == PLAYER_HP_MAX) {
            add_score(FULL_HP_HEAL_POINTS);
            request_sound(SOUND_FANFARE, SOUND_MODE_RESTART);
        } else {
            request_sound(SOUND_HEAL, SOUND_MODE_CONTINUE);
        }
    }
}

// Adds 2 on each of 25 updates, then ends on the 26th. The clamp follows each addition, so this
// never leaves g_player_hp above the maximum.
void heal_item_heal(PickupBody* body) {
    if (body->timer > 0) {
        body->timer -= HEAL_PER_UPDATE;
        g_player_hp += HEAL_PER_UPDATE;
        if (g_player_hp > PLAYER_HP_MAX) g_player_hp = PLAYER_HP_MAX;
    } else {
        body->alive = 0;
    }
}

// Without this shift the stored position would part from the block as the screen scrolls, and
// heal_item_hidden would test the wrong tile.
void heal_item_hidden_draw(PickupBody* body) { shift_point_by_scroll(&body->x, &body->y); }

void heal_item_draw(PickupBody* body) {
    const RECT& image = HEAL_IMAGES[g_character == 1 ? 1 : 0];
    draw_box(&body->x, &body->y, body->w, body->h, image);
}

void heal_item_used_draw(PickupBody* body) { shift_point_by_scroll(&body->x, &body->y); }

void goal_fall(GoalBody* body) {
    fall_onto_floor(body->x, &body->y, body->h);
    if (overlaps_player(body->x, body->y, body->w, body->h) != 0) {
        // The state stays goal_fall, so this block repeats on each update while the overlap lasts.
        set_stage_cleared();
        body->draw = goal_hidden_draw;
        ActorBody* player = find_player();
        if (player) player->anim_frame = 0;
    }
}

void goal_body_draw(GoalBody* body) { draw_box(&body->x, &body->y, body->w, body->h, GOAL_IMAGE); }

void goal_hidden_draw(GoalBody* body) { shift_point_by_scroll(&body->x, &body->y); }
