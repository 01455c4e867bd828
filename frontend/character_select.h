// Character select: the two characters on a 3D turntable.
#pragma once
#include <cstdint>
#include "platform/types.h"

struct TurntableFigure;
using TurntableStep = int (*)(TurntableFigure* figure);

struct TurntableFigure {
    float x, y, z;
    float angle;        // degrees; 250 is the front place, 70 the back
    float turn_speed;   // degrees per frame during a turn
    int32_t character;
    int32_t frame;         // walk frame 0..15
    float frames[16][4];   // atlas left, top, right, bottom per walk frame
    TurntableStep behaviour;
    RECT plate_src;
    int32_t plate_x;
};

extern TurntableFigure g_turntable[2];

void turntable_init();
void turntable_place(TurntableFigure* figure);
void character_select_update();
void character_select_draw();
int character_select_handle_keys();
void turntable_start_turn(float speed);
void turntable_reset_plates();
int turntable_idle(TurntableFigure* figure);
int turntable_turn(TurntableFigure* figure);
void character_select_draw_scene();
void turntable_render();
void turntable_render_figure(TurntableFigure* figure);
