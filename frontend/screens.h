// Every front-end screen, for the scene tables and the global initialisation.
#pragma once
#include "frontend/character_select.h"
#include "frontend/ending.h"
#include "frontend/key_config.h"
#include "frontend/name_entry.h"
#include "frontend/options.h"
#include "frontend/ranking.h"
#include "frontend/stage_select.h"
