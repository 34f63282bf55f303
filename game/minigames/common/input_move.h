// The motion input of one player: each frame the remote's newest motion reading, or for a computer player
// the value its recorded run plays back into the same field.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"
#include "game/minigames/base/minigame_component.h"

class cMGComponentInputMove : public cMiniGameComponent {
public:
    static constexpr const char* kDeltaName = "WiimoteChange";

    void Create() override;
    using cMiniGameComponent::Init;
    // With a stream, a computer player's motion comes from its recording.
    virtual void Init(std::uint32_t player, const char* streamName);
    void Deinit() override;
    void PreUpdate(const cTime* time) override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    cVector mvPosition{0.0f, 0.0f, 0.0f};  // the owning game's
    cVector mvDelta{0.0f, 0.0f, 0.0f};     // this frame's motion
    std::uint32_t muPlayerIdx = 0;
    std::int32_t mInputIndex = -1;
    bool mbTrackedVariablePlayback = false;
    const char* mcpaVarTrackingStreamName = nullptr;
};
