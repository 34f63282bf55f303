/*
 * Gives a runner his own tracking stream and, for a played-back variable, points that stream at
 * one of four recorded runs when the game starts.
 */
#include "game/minigames/gotohospital/gotohospital_input.h"

#include "game/minigames/helpers/unique_random_list.h"
#include "game/minigames/tracker/variable_tracker.h"

std::uint32_t cMGComponentGoToHospitalInput::_gauPlaybackStreamIndexForPlayer[4] = {0, 1, 2, 3};

void cMGComponentGoToHospitalInput::Init(const std::uint32_t player) {
    cMGComponentInputMove::Init(player, kapacStreamNames[player & 3]);
    (void)GetUniqueRandomList(_gauPlaybackStreamIndexForPlayer, 4, 0, 3);
}

void cMGComponentGoToHospitalInput::OnMinigameStart() {
    // Without a stream name there is nothing to record or replay.
    if (mcpaVarTrackingStreamName == nullptr) {
        return;
    }
    if (mbTrackedVariablePlayback) {
        // The file must be set before the call below starts the stream.
        gVariableTracker.SetPlaybackFile(
            mcpaVarTrackingStreamName, kapacPlaybackStreamNames[_gauPlaybackStreamIndexForPlayer[muPlayerIdx & 3] & 3]);
    }
    gVariableTracker.StartPlaybackRecord(mcpaVarTrackingStreamName);
}
