#pragma once

// The spawn codes counted as a stage's enemies and hazards: the kinds an
// attack can destroy (9..11, 13..15, 18..24, 27, 29, 30, 32..34, 36); bosses
// apart. A map kind is numbered by its spawn code, so the search's playback
// asks the same of a kind.
bool is_enemy_or_hazard_code(int code);
