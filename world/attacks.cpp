/*
 * Creates the player's attack boxes and runs them as pooled objects. player_attack picks a spawner
 * by g_character, and each init fills an OrbitBody with its motion and two function pointers.
 * player_shot_update and player_shot_draw then call through those pointers, so both attacks share
 * one pair of record hooks. A body ends by clearing alive, which player_shot_update turns into an
 * inactive record. hit_by_player_shots in world/combat.cpp reads the box left in x, y, w and h.
 */
#include "world/attacks.h"

#include "platform/app.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/companion.h"
#include "world/effects.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/scene.h"

// An init function receives only a position, so the radius must be stored here before each
// spawn_object call.
int32_t g_orbit_radius_param = 0;

const AttackSpawner g_attack_spawners[2] = {spawn_orbit_attack, spawn_shot_attack};

namespace {

constexpr RECT ORBIT_PIECE_IMAGE = {512, 456, 539, 483};
constexpr RECT SHOT_IMAGE = {822, 1024, 852, 1053};
constexpr int32_t ORBIT_PIECES = 5;
// 26 updates of 15 degrees place a piece from 0 to 375 degrees past its start, a little over one
// full turn.
constexpr int32_t ORBIT_LIFETIME = 26;
constexpr int32_t ORBIT_TURN = 15;
constexpr int32_t SHOT_STEP = 32;

bool any_attack_alive() { return find_object_by_kind(g_active_head.next, KIND_PLAYER_SHOT) != nullptr; }

void set_attack_record(GameObject* record) {
    record->update_priority = 2;
    record->draw_layer = 10;
    record->update = player_shot_update;
    record->draw = player_shot_draw;
}

// The centre is shifted along with the box because a shot's next update rebuilds x and y from it;
// shifting the box alone would lose the scroll.
void draw_box(OrbitBody* body, const RECT& image) {
    shift_point_by_scroll(&body->x, &body->y);
    shift_point_by_scroll(&body->centre_x, &body->centre_y);
    const RECT dest = {body->x, body->y, body->x + body->w, body->y + body->h};
    draw_sprite(&dest, &image, 0xFFFFFFFFu, nullptr);
}

}   // namespace

void player_attack(int32_t x, int32_t y, int32_t, int32_t) {
    // Only the two characters exist; anything else makes no attack.
    if (g_character < 0 || g_character > 1) return;
    g_attack_spawners[g_character](x, y, KIND_PLAYER_SHOT, 0);
}

// The radii are 32, 64, 96, 128 and 160, so at angle 0 the 32 px pieces lie edge to edge.
void spawn_orbit_attack(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    if (any_attack_alive()) return;
    for (int32_t i = 0; i < ORBIT_PIECES; ++i) {
        g_orbit_radius_param = 32 * (i + 1);
        spawn_object(x, y, kind, cell, orbit_piece_init);
    }
    request_sound(SOUND_ATTACK, SOUND_MODE_CONTINUE);
}

int orbit_piece_init(GameObject* record, int32_t, int32_t) {
    const ActorBody* player = find_player();
    if (!player) return 0;
    set_attack_record(record);
    OrbitBody* body = object_body<OrbitBody>(record);
    *body = OrbitBody{};
    body->alive = 1;
    body->w = 32;
    body->h = 32;
    body->lifetime = ORBIT_LIFETIME;
    body->radius = g_orbit_radius_param;
    body->update_fn = orbit_piece_update;
    body->draw_fn = orbit_piece_draw;
    body->centre_x = player->x;
    body->centre_y = player->y;
    // 90 degrees points down, so both sides swing downward first: 0, 15, 30 on the right and 180,
    // 165, 150 on the left.
    if (player->facing == FACING_RIGHT) {
        body->angle = 0;
        body->angle_step = ORBIT_TURN;
    } else {
        body->angle = 180;
        body->angle_step = -ORBIT_TURN;
    }
    polar_offset(&body->x, &body->y, body->centre_x, body->centre_y, body->angle, body->radius);
    return 1;
}

// Without a player the centre keeps its last value, and the piece still finishes this update
// before its record goes inactive.
void orbit_follow_player(OrbitBody* body) {
    const ActorBody* player = find_player();
    if (!player) {
        body->alive = 0;
        return;
    }
    body->centre_x = player->x;
    body->centre_y = player->y;
}

void orbit_piece_update(OrbitBody* body) {
    orbit_follow_player(body);
    polar_offset(&body->x, &body->y, body->centre_x, body->centre_y + 15, body->angle, body->radius);
    // Advanced after the box is placed, so the first update uses the starting angle. One
    // correction keeps it in 0 .. 359 because a step is only 15: 345 wraps to 0, and 0 to 345 the
    // other way.
    body->angle += body->angle_step;
    if (body->angle >= 360) body->angle -= 360;
    if (body->angle < 0) body->angle += 360;
    body->lifetime -= 1;
    if (body->lifetime <= 0) body->alive = 0;
    break_blocks_in_box(body);
}

void orbit_piece_draw(OrbitBody* body) { draw_box(body, ORBIT_PIECE_IMAGE); }

// The check runs once, ahead of both spawns, since the first shot would otherwise block the
// second.
void spawn_shot_attack(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    if (any_attack_alive()) return;
    spawn_object(x, y, kind, cell, shot_from_player_init);
    spawn_object(x, y, kind, cell, shot_from_companion_init);
    request_sound(SOUND_ATTACK, SOUND_MODE_RESTART);
}

int shot_from_player_init(GameObject* record, int32_t, int32_t) {
    const ActorBody* player = find_player();
    if (!player) return 0;
    set_attack_record(record);
    setup_shot(object_body<OrbitBody>(record), player, player->x - 16, player->y);
    return 1;
}

// Starts from drawn_y, the height at which the orb is seen with its bob; the direction still comes
// from the player.
int shot_from_companion_init(GameObject* record, int32_t, int32_t) {
    const ActorBody* player = find_player();
    if (!player) return 0;
    GameObject* companion_record = find_object_by_kind(g_active_head.next, KIND_COMPANION);
    if (!companion_record) return 0;
    set_attack_record(record);
    const CompanionBody* companion = object_body<CompanionBody>(companion_record);
    setup_shot(object_body<OrbitBody>(record), player, companion->x, companion->drawn_y);
    return 1;
}

void setup_shot(OrbitBody* body, const ActorBody* player, int32_t cx, int32_t cy) {
    *body = OrbitBody{};
    body->alive = 1;
    body->w = 64;
    body->h = 64;
    body->radius = 0;
    body->radius_step = SHOT_STEP;
    body->update_fn = shot_update;
    body->draw_fn = shot_draw;
    body->centre_x = cx;
    body->centre_y = cy;
    body->angle = player->facing == FACING_RIGHT ? 0 : 180;
    // The later test wins: up beats down, and either beats the facing.
    if (player->input & INPUT_DOWN) body->angle = 90;
    if (player->input & INPUT_UP) body->angle = 270;
    body->x = cx;
    body->y = cy;
}

// A shot has no lifetime; it moves 32 px further from its centre per update until its box is off
// screen.
void shot_update(OrbitBody* body) {
    body->radius += body->radius_step;
    polar_offset(&body->x, &body->y, body->centre_x, body->centre_y - 15, body->angle, body->radius);
    break_blocks_in_box(body);
    if (is_off_screen(body->x, body->y, body->w, body->h)) body->alive = 0;
}

void shot_draw(OrbitBody* body) { draw_box(body, SHOT_IMAGE); }

void player_shot_update(GameObject* record) {
    OrbitBody* body = object_body<OrbitBody>(record);
    body->update_fn(body);
    if (body->alive == 0) record->active = 0;
}

void player_shot_draw(GameObject* record) {
    OrbitBody* body = object_body<OrbitBody>(record);
    body->draw_fn(body);
}

// A 32 px box is probed at 3 by 3 points, a 64 px box at 5 by 5.
void break_blocks_in_box(OrbitBody* body) {
    // Points 16 px apart over the box, both far edges included (one pixel
    // outside it); the first point outside the map ends the scan silently.
    bool broke = false;
    for (int32_t i = 0; i <= body->h / 16; ++i) {
        for (int32_t j = 0; j <= body->w / 16; ++j) {
            const int32_t px = body->x + 16 * j;
            const int32_t py = body->y + 16 * i;
            if (!is_in_map_interior(px, py)) return;
            if (get_layer_byte(px, py, g_tile_layer) == TILE_BREAKABLE) {
                // Cleared at once, so another point in the same cell does not spawn debris again.
                set_layer_byte(px, py, g_tile_layer, 0);
                spawn_block_debris(px, py, KIND_BLOCK_DEBRIS, 0);
                broke = true;
            }
        }
    }
    if (broke) request_sound(SOUND_BLOCK_BREAK, SOUND_MODE_CONTINUE);
}
