// The board's one camera shot. Every board camera move is a transition played on it: a stack of up to four
// entries, each with its own camera, plays the outro of the transition being left and then the intro of
// the one being entered, or a push or a pop. Transitions belong to their users; the system only points at
// them, so a transition must outlive every entry that refers to it.
#pragma once
#include <array>
#include <cstdint>

#include "entities/camera_shot.h"
#include "foundation/maths/time.h"
#include "game/scene/camera/camera_transitions.h"

class cVNCameraSystem final : public CameraShotBase {
public:
    static constexpr const char* kShotName = "VantorCameraSystem";
    static constexpr std::uint32_t kStackSize = 4;

    struct CameraInfo {
        enum State : std::int32_t { IDLE = 0, INTRO = 1, OUTRO = 2, PUSH = 3, POP = 4 };

        // The entry's camera: the view matrix with its x and z rows negated.
        [[nodiscard]] cMatrix GetMatrix();
        void SetMatrix(const cMatrix& m);

        State state = IDLE;
        iVNCameraTransiiton* pLastIntroOutroCameraTransition = nullptr;
        iVNCameraTransiiton* pIntroOutroCameraTransition = nullptr;
        iVNCameraTransiiton* pPushPopCameraTransition = nullptr;
        CameraShotState shotState;
    };

    // Names the shot; it joins the camera manager on the first camera change.
    void Init();
    // Leaves the camera manager (and the director, when it is current) and empties the stack.
    void Deinit();

    void ChangeCamera(iVNCameraTransiiton* transition);
    void ChangeCamera(const char* name);
    // At most three pushes may be outstanding; a push beyond that is refused (false).
    bool PushCamera(iVNCameraTransiiton* transition);
    bool PushCamera(const char* name);
    void PopCamera();
    CameraShotState& UpdateShotState() override;
    // Joins the camera manager's shot list when it is not there yet and becomes the director's shot.
    void Register();

    [[nodiscard]] CameraInfo& Current() { return mCameraShotStateStack[mCameraShotStateStackPosition]; }
    [[nodiscard]] const CameraInfo& Current() const { return mCameraShotStateStack[mCameraShotStateStackPosition]; }
    [[nodiscard]] bool IsIdle() const { return Current().state == CameraInfo::IDLE; }

    std::array<cVNCutTransition, kStackSize> mCutTransition{};
    std::array<CameraInfo, kStackSize> mCameraShotStateStack{};
    std::uint32_t mCameraShotStateStackPosition = 0;
    cTime mLastTime{0};

private:
    void RunIntro(CameraInfo& entry, float seconds);
};

extern cVNCameraSystem gVNCameraSystem;
