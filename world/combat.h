// Combat and steering routines shared by the enemies, bosses and items.
#pragma once
#include "world/actor.h"

ActorBody* find_player();
