// The spawn-code table and map spawning.
#pragma once

void register_spawn_table();
void spawn_view();
void spawn_view_edges();
