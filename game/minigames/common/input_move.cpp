/*
 * Keeps one player's motion in mvDelta, which has two possible sources. PreUpdate copies the
 * newest remote reading into it unless Init chose playback, when the variable tracker fills the
 * field through its registered address. The start and end of the mini-game start and stop the
 * tracker's stream, and Deinit frees it; with no stream name the tracker is not used.
 */
#include "game/minigames/common/input_move.h"

#include "game/minigames/base/minigame_base.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "input/input_manager.h"
#include "input/motion/motion.h"

namespace {

constexpr std::uint8_t kFloatWidth = 4;  // a vector is recorded as four 4-byte elements

}  // namespace

void cMGComponentInputMove::Create() {
    cMiniGameComponent::Create();
    mbTrackedVariablePlayback = false;
    mcpaVarTrackingStreamName = nullptr;
}

void cMGComponentInputMove::Init(const std::uint32_t player, const char* streamName) {
    cMiniGameComponent::Init();
    muPlayerIdx = player;
    mInputIndex = InputManager::GetControllerIndexFromPlayerIndex(static_cast<std::int32_t>(player));
    mvDelta = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    const bool human = _mpGameBase != nullptr && _mpGameBase->IsPlayerHuman(player);
    // Playback needs both a stream and a player who is not human; a missing game base counts as
    // not human.
    mbTrackedVariablePlayback = streamName != nullptr && !human;
    mcpaVarTrackingStreamName = streamName;
    if (streamName != nullptr) {
        gVariableTracker.SetIsRecordedVariable(&mvDelta, sizeof(mvDelta), kDeltaName, streamName, kFloatWidth,
                                               eTrackedValue::Float);
    }
}

void cMGComponentInputMove::PreUpdate(const cTime* /*time*/) {
    // Without a valid controller the delta stays at the zero set by Init.
    if (mbTrackedVariablePlayback || mInputIndex < 0 || mInputIndex >= 4) {
        return;
    }
    const cVector& reading = Wii::gMotion.mData[mInputIndex].remoteHistory[0];
    // The second and third axes change places: a reading of (1, 2, 3) is stored as (1, 3, 2, 0).
    mvDelta = cVector(reading.x, reading.z, reading.y, 0.0f);
}

void cMGComponentInputMove::OnMinigameStart() {
    if (mcpaVarTrackingStreamName == nullptr) {
        return;
    }
    if (mbTrackedVariablePlayback) {
        gVariableTracker.SetPlaybackFile(mcpaVarTrackingStreamName, mcpaVarTrackingStreamName);
    }
    gVariableTracker.StartPlaybackRecord(mcpaVarTrackingStreamName);
}

void cMGComponentInputMove::OnMinigameEnd() {
    if (mcpaVarTrackingStreamName != nullptr) {
        gVariableTracker.StopPlaybackRecord(mcpaVarTrackingStreamName);
    }
}

void cMGComponentInputMove::Deinit() {
    cMiniGameComponent::Deinit();
    if (mcpaVarTrackingStreamName != nullptr) {
        gVariableTracker.FreeStream(mcpaVarTrackingStreamName);
    }
}
