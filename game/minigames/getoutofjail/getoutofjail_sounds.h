// The jail break's sounds and music, and the common mini-game sounds it plays.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/base/minigame_sounds.h"
