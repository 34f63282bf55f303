// The ambulance chase's sounds and music.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/gotojail/gotojail_sounds.h"  // the common safe sound
