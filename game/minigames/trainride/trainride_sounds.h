// The railway ride's sounds, music and the horn on the remote's speaker.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/gotojail/gotojail_sounds.h"  // the common safe sound
