/*
 * Gives the silent debug sink and the statistics sink static storage.
 */
#include "audio/game/audio_debug_sinks.h"

namespace pav_gamesystems {

AudioDebug gAudioDebug;

}  // namespace pav_gamesystems

AudioStats gAudioStats;
