// Stand-ins for parts of the game not built yet. Each is a weak definition, so
// the real one replaces it as soon as its file exists; delete an entry here
// when you build it.
#include "frontend/flow.h"
#include "frontend/menu.h"
#include "frontend/ranking.h"
#include "frontend/screens.h"
#include "platform/draw2d.h"
#include "platform/floor3d.h"
#include "platform/graphics.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"
#include "world/spawn.h"

#define PLACEHOLDER __attribute__((weak))

// Map, spawning, camera, player, input, HUD.
