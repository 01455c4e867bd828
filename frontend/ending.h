// The ending: the picture drops in and bounces, then the tiles fade in.
#pragma once
#include <cstdint>
#include "platform/types.h"

struct EndingPicture;
using EndingStep = int (*)(EndingPicture* picture);

struct EndingPicture {
    int32_t y;
    int32_t step_index;
    int32_t fade;
    int32_t phase;   // bounce 0..6; 7 once all are done
    int32_t timer;
    RECT dest;
    EndingStep behaviour;
};

constexpr int32_t ENDING_TABLE_END = -1000;

extern EndingPicture g_ending;

void ending_init();
void ending_update();
void ending_draw();
int ending_bounce(EndingPicture* picture);
void ending_bounce_step(EndingPicture* picture, const int32_t* table);
int ending_fade_in(EndingPicture* picture);
int ending_finished(EndingPicture* picture);
void ending_render(EndingPicture* picture);
void ending_draw_tiles(int32_t fade);
void ending_draw_end_caption(int32_t timer);
