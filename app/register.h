// The registration unit: the one part of the game that sees every layer. It
// fills the scene and spawn tables, holds the program-start initialisation that
// resets every layer's state, and gives the shell the game it runs.
#pragma once
#include "host/host.h"

void register_scenes();
// The spawn table with every kind's spawner, the probe tables, and the partner
// figure's closing states that the player's final walk hands over to.
void register_spawn_table();
void init_game(HostWindow window);
// All of init_game before start-up: the state of a fresh program with no
// resources taken yet (tests build a game this way without a window).
void init_game_state();
