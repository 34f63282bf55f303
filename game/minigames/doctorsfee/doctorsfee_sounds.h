// The doctor's game's sounds and music; the common "safe" sound is the framework's.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/base/minigame_sounds.h"
