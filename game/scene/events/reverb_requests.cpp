/*
 * Sets, reads and clears the two request flags kept as statics of the reverb player entity;
 * setting one leaves the other alone, so both can be pending.
 */
#include "game/scene/events/reverb_requests.h"

#include "entities/hybrids/audio/audio_players.h"

namespace Vant::SceneReverb {

void RequestStop() {
    cHybridReverbPlayer::smStopReverb = 1;
}

void RequestStart() {
    cHybridReverbPlayer::smStartReverb = 1;
}

bool StopRequested() {
    return cHybridReverbPlayer::smStopReverb != 0;
}

bool StartRequested() {
    return cHybridReverbPlayer::smStartReverb != 0;
}

void ClearRequests() {
    cHybridReverbPlayer::smStopReverb = 0;
    cHybridReverbPlayer::smStartReverb = 0;
}

}  // namespace Vant::SceneReverb
