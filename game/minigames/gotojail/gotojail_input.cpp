/*
 * Supplies a runner's jump flag, read from the remote in live play and left to the tracker during
 * playback. The choice of recordings is shared by the four players and redrawn whole by each Init,
 * so all players should be initialised before the first OnMinigameStart reads it.
 */
#include "game/minigames/gotojail/gotojail_input.h"

#include "game/minigames/helpers/unique_random_list.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "input/input_manager.h"

std::uint32_t cMGComponentGoToJailInput::mgauPlaybackStreamIndexForPlayer[4] = {0, 1, 2, 3};

void cMGComponentGoToJailInput::Init(const std::uint32_t player) {
    cMGComponentInputMove::Init(player, kapacStreamNames[player & 3]);
    mbJump = false;
    gVariableTracker.SetIsRecordedVariable(&mbJump, sizeof(mbJump), kJumpName, mcpaVarTrackingStreamName, 1,
                                           eTrackedValue::Bool);
    (void)GetUniqueRandomList(mgauPlaybackStreamIndexForPlayer, 4, 0, kNumPlaybackStreams - 1);
}

void cMGComponentGoToJailInput::PreUpdate(const cTime* time) {
    cMGComponentInputMove::PreUpdate(time);
    // During playback the flag is not touched, or the live buttons would overwrite the recorded
    // jump.
    if (!mbTrackedVariablePlayback) {
        const sLocalGameInput& input = InputManager::GetPlayerGameInput(static_cast<std::int32_t>(muPlayerIdx));
        mbJump = input.Accept || input.Decline;
    }
}

void cMGComponentGoToJailInput::OnMinigameStart() {
    if (mcpaVarTrackingStreamName == nullptr) {
        return;
    }
    // The recording has to be chosen before the stream starts; a live player's stream starts
    // without one.
    if (mbTrackedVariablePlayback) {
        gVariableTracker.SetPlaybackFile(mcpaVarTrackingStreamName,
                                         kapacPlaybackStreamNames[mgauPlaybackStreamIndexForPlayer[muPlayerIdx & 3]]);
    }
    gVariableTracker.StartPlaybackRecord(mcpaVarTrackingStreamName);
}
