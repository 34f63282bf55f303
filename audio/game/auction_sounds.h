// The auction screens' sounds and the presenter's bidding lines come from the sound tables.
#pragma once
#include "audio/game/sound_tables.h"
