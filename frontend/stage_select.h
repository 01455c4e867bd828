// Stage select: sets the stage the next game starts at.
#pragma once

void stage_select_update();
void stage_select_draw();
void stage_select_handle_keys();
void stage_select_draw_choice();
