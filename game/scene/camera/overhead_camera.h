// The board's overhead shot: a cut to "Diagonal" (its 4:3 twin on a narrow screen) that the camera system
// plays, covered by the transition wipe on the way in or out when asked. A presenter move asked with it
// happens under the cover, or at once when the shot is already current. One transition per stack level,
// so a pushed overhead shot can be popped back to the one beneath.
#pragma once
#include <array>
#include <cstdint>

#include "frontend/screens/transition.h"
#include "game/scene/camera/camera_transitions.h"

class cOverheadCamTransition final : public iVNCameraTransiiton, public TransitionCallBack {
public:
    enum State : std::int32_t { TRANSITION_TO_INTRO = 0, TRANSITION_TO_OUTRO = 1, INTRO = 2, OUTRO = 3 };

    void Init(CameraShotState& state) override;
    // Waits for the wipe's cover, then cuts and lights the plan markers.
    bool Intro(CameraShotState& state, float seconds) override;
    // Covers the way out with the wipe when asked; done once covered.
    bool Outro(CameraShotState& state, float seconds) override;
    void Deinit(CameraShotState& state) override;
    void OnFullCover() override;

    cVNCutTransition mCut;
    State mState = INTRO;
    std::int32_t mMoveMrVant = -1;
    bool mPushed = false;
    bool mTransitionIn = false;
    bool mTransitionOut = false;
};

class cOverheadCamera {
public:
    static constexpr std::int32_t kLevels = 5;

    void To(bool in, bool out, std::int32_t tile, bool push);
    void Pop();
    // The front end took the world camera for its own shot.
    void Left() { mInOverHeadCam = false; }
    void Reset();
    [[nodiscard]] bool IsCurrent() const { return mInOverHeadCam; }
    [[nodiscard]] bool IsMoveRequested() const { return mRequestingMove; }
    [[nodiscard]] std::int32_t GetStackPos() const { return mStackPos; }
    [[nodiscard]] cOverheadCamTransition& Transition(std::int32_t level) {
        return mTransitions[static_cast<std::size_t>(level)];
    }

private:
    friend class cOverheadCamTransition;
    std::array<cOverheadCamTransition, kLevels> mTransitions{};
    std::int32_t mStackPos = 0;
    bool mInOverHeadCam = false;
    bool mRequestingMove = false;
};

extern cOverheadCamera gOverheadCamera;
