// The ballot game's sounds and music; the common "safe" sound comes with the chase's.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/gotojail/gotojail_sounds.h"
