// Character select: the camera moves in on the turntable, the arrows turn it
// by half a circle, and a confirmation starts the game with the front figure.
#include "frontend/character_select.h"

#include <cmath>

#include "frontend/play.h"
#include "platform/draw2d.h"
#include "platform/floor3d.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "world/fp.h"
#include "world/scene.h"

// The index is also the character number. Both figures take the same turn speed and start 180
// degrees apart, so one comes to the front as the other reaches the back.
TurntableFigure g_turntable[2];

namespace {

// On the circle of radius 4, 250 degrees is about (-1.37, -3.76) in x and z, on the side of the
// eye at z = -10; 70 degrees is the point opposite.
constexpr float FRONT_ANGLE = 250.0f;
constexpr float BACK_ANGLE = 70.0f;
constexpr float EYE_Z_NEAR = -10.0f;
// Past the right edge of a screen 640 wide, so the plate slides in from outside.
constexpr int32_t PLATE_REST_X = 672;

// Walk images A, B, C and the name plate of each character.
constexpr RECT WALK_IMAGES[2][3] = {
    {{5, 297, 28, 340}, {34, 298, 59, 340}, {102, 298, 127, 340}},
    {{258, 294, 287, 340}, {290, 295, 319, 340}, {354, 295, 383, 340}},
};
constexpr RECT NAME_PLATES[2] = {{347, 1634, 597, 1647}, {347, 1654, 856, 1666}};
// Which image each of the 16 walk frames shows: A, B, A, C for four frames each.
constexpr int32_t WALK_CYCLE[4] = {0, 1, 0, 2};

int confirm_pressed() { return key_pressed(KEY_ENTER) || key_pressed(KEY_Z); }

}   // namespace

// Sets x and z from the angle in degrees and leaves y alone. Call it after each change of the
// angle.
void turntable_place(TurntableFigure* figure) {
    double a = fp_div(fp_mul(figure->angle, 3.14159), 180.0);
    figure->x = static_cast<float>(fp_mul(4.0, std::cos(a)));
    figure->z = static_cast<float>(fp_mul(4.0, std::sin(a)));
}

void turntable_init() {
    for (int32_t i = 0; i < 2; ++i) {
        TurntableFigure* f = &g_turntable[i];
        f->character = i;
        f->angle = i == 0 ? FRONT_ANGLE : BACK_ANGLE;
        f->turn_speed = 0.0f;
        f->frame = 0;
        for (int32_t k = 0; k < 16; ++k) {
            // k / 4 holds each image for four frames: 0-3 show A, 4-7 B, 8-11 A and 12-15 C.
            const RECT& r = WALK_IMAGES[i][WALK_CYCLE[k / 4]];
            f->frames[k][0] = static_cast<float>(r.left);
            f->frames[k][1] = static_cast<float>(r.top);
            f->frames[k][2] = static_cast<float>(r.right);
            f->frames[k][3] = static_cast<float>(r.bottom);
        }
        f->y = 0.0f;
        turntable_place(f);
        f->behaviour = turntable_idle;
        f->plate_x = PLATE_REST_X;
        f->plate_src = NAME_PLATES[i];
    }
    g_character = 0;
}

// The speed must bring the angles exactly onto 250 and 70, since turntable_turn tests for
// equality. Ten degrees either way does it in 18 updates; a step that misses both values turns on
// past them.
void turntable_start_turn(float speed) {
    for (TurntableFigure& f : g_turntable) {
        f.behaviour = turntable_turn;
        f.turn_speed = speed;
    }
    request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
}

void turntable_reset_plates() {
    for (TurntableFigure& f : g_turntable) f.plate_x = PLATE_REST_X;
}

int turntable_turn(TurntableFigure* figure) {
    figure->frame = 0;
    figure->angle += figure->turn_speed;
    // From 250 at +10 the eleventh step gives 360, which becomes 0, and seven more reach 70.
    // Without the wrap the angle would run on to 430 and miss the test below.
    if (figure->angle >= 360.0f) figure->angle -= 360.0f;
    if (figure->angle < 0.0f) figure->angle += 360.0f;
    turntable_place(figure);
    if (figure->angle == FRONT_ANGLE || figure->angle == BACK_ANGLE) figure->behaviour = turntable_idle;
    figure->plate_x = PLATE_REST_X;
    // Zero even on the step that arrives, so keys are taken from the next update on.
    return 0;
}

// The figure at the back stands still on frame 0, where the turn left it, but still counts as
// idle.
int turntable_idle(TurntableFigure* figure) {
    if (figure->angle == FRONT_ANGLE) {
        figure->frame += 1;
        if (figure->frame > 15) figure->frame = 0;
        figure->plate_x -= 2;
        // The plate is drawn at twice its size; it comes round again once wholly off the left.
        int32_t plate_width = figure->plate_src.right - figure->plate_src.left;
        // Plate 0 is 250 wide and drawn 500 wide, so it goes back to the right at x = -518.
        if (figure->plate_x + 2 * plate_width < -16) figure->plate_x = PLATE_REST_X;
    }
    turntable_place(figure);
    return 1;
}

int character_select_handle_keys() {
    int32_t idle = 0;
    for (TurntableFigure& f : g_turntable) {
        // Set from the angle before this update's step. As the last step of a turn still returns
        // 0, a confirmation is taken at the earliest one update later, when g_character already
        // names the new front figure.
        if (f.angle == FRONT_ANGLE) g_character = f.character;
        idle += f.behaviour(&f);
    }
    // Each idle figure adds 1, so 2 means that neither is turning.
    if (idle != 2) return 0;   // keys are ignored during a turn
    if (confirm_pressed()) return 1;
    if (key_pressed(KEY_RIGHT) || key_pressed(KEY_DOWN))
        turntable_start_turn(10.0f);
    else if (key_pressed(KEY_LEFT) || key_pressed(KEY_UP))
        turntable_start_turn(-10.0f);
    return 0;
}

void character_select_update() {
    poll_keys();
    if (g_camera_eye.z < EYE_Z_NEAR) {
        // The intro: the eye moves in; a confirmation only cuts it short.
        if (confirm_pressed()) g_camera_eye.z = EYE_Z_NEAR;
        g_camera_eye.z += 1.0f;
        // After a confirmation the step above has taken the eye to -9. It must end on exactly -10,
        // because character_select_draw_scene compares for equality.
        if (g_camera_eye.z > EYE_Z_NEAR) g_camera_eye.z = EYE_Z_NEAR;
        // Leaving here keeps the key that cut the intro short from also starting the game in the
        // same update.
        return;
    }
    if (key_pressed(KEY_CONTROL)) {
        // Puts back the plates alone; the angles and a turn under way stay as they are.
        turntable_reset_plates();
        set_scene(SCENE_TITLE);
        return;
    }
    if (character_select_handle_keys()) {
        turntable_reset_plates();
        start_new_game();
    }
}

void turntable_render_figure(TurntableFigure* figure) {
    const float* f = figure->frames[figure->frame];
    float left = f[0], top = f[1], right = f[2], bottom = f[3];
    WorldVertex v[4];
    // The figure is an upright picture one unit wide and two high, with its lower edge at y = -1,
    // the height of the floor in turntable_render.
    make_world_vertex(&v[0], figure->x - 0.5f, figure->y + 1.0f, figure->z, left, top);
    make_world_vertex(&v[1], figure->x + 0.5f, figure->y + 1.0f, figure->z, right, top);
    make_world_vertex(&v[2], figure->x + 0.5f, figure->y - 1.0f, figure->z, right, bottom);
    make_world_vertex(&v[3], figure->x - 0.5f, figure->y - 1.0f, figure->z, left, bottom);
    draw_world_fan(v);
}

void turntable_render() {
    WorldVertex floor[4];
    make_world_vertex(&floor[0], -10.0f, -1.0f, 10.0f, 354.0f, 1024.0f);
    make_world_vertex(&floor[1], 10.0f, -1.0f, 10.0f, 641.0f, 1024.0f);
    make_world_vertex(&floor[2], 10.0f, -1.0f, -10.0f, 641.0f, 1311.0f);
    make_world_vertex(&floor[3], -10.0f, -1.0f, -10.0f, 354.0f, 1311.0f);
    draw_world_fan(floor);
    turntable_render_figure(&g_turntable[0]);
    turntable_render_figure(&g_turntable[1]);
}

void character_select_draw_scene() {
    draw_3d_pass(turntable_render);
    if (g_camera_eye.z != EYE_Z_NEAR) return;   // no plate during the intro
    // Once a turn has moved the figures neither stands at 250, so the plate is gone until one
    // arrives.
    for (TurntableFigure& f : g_turntable)
        if (f.angle == FRONT_ANGLE) draw_sprite_scaled(f.plate_x, 430, 2, 0xFFFFFFFFu, &f.plate_src, nullptr);
}

void character_select_draw() {
    draw_background_2();
    character_select_draw_scene();
    draw_sprite_centered(1208, 15, 1397, 42, 60, 1, 0xFFFFFFFFu, nullptr);
}
