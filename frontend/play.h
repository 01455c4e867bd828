// The play and pause scenes, and the starts of a game and of a stage: the
// running world between the stage flow's steps, which it hands over to.
#pragma once
#include <cstdint>

void play_update();
void play_draw();
void pause_update();
void pause_draw();
void start_new_game();
void start_stage(int32_t mode);
// Score, high score (the score table's best), HP and specials of a new game.
void reset_new_game();
