// A scene action: one timed piece of presentation on the board, run from a slot of the action manager.
// Actions are static objects reused for every run; a starter writes the parameter fields and calls
// gVNActionManager.SetAction. The single trigger record chains an action's steps.
#pragma once
#include <cstdint>

#include "audio/game/audio_interface.h"
#include "foundation/maths/time.h"

struct sRenderScene;
namespace Vant {
class cVNPlayerState;
}  // namespace Vant

class cVNAction {
public:
    enum State : std::int32_t { TIME = 0, FUNC = 1, FINISH = 2 };
    struct TriggerData {
        bool active = false;
        State state = TIME;
        cTime triggerOnTime{0};
        bool (*pFunc)() = nullptr;
    };

    enum Input : std::int32_t {
        Accept = 0,
        Decline = 1,
        Finalise = 1,
        None = 6,
        Zoom = 7,
        PanLeft = 8,
        PanUp = 9,
        PanRight = 10,
        PanDown = 11,
    };

    // Notes when a speech line has really begun streaming.
    class SampleStart : public Vorble2Callback {
    public:
        using Vorble2Callback::VorblePlayStreaming;
        void VorblePlayStreaming(Vorble2Element* element, Vorble2CallState& state, long streamTime) override;
        bool IsReady = false;
    };

    cVNAction() = default;
    virtual ~cVNAction() = default;
    cVNAction(const cVNAction&) = delete;
    cVNAction& operator=(const cVNAction&) = delete;

    virtual void Init() {}
    virtual void Update(const cTime& time) { (void)time; }
    virtual void Render(sRenderScene& scene, const cTime& time) {
        (void)scene;
        (void)time;
    }
    virtual void Trigger() {}
    virtual void Deinit() {}
    // False once the action has finished.
    virtual bool UpdateTrigger(const cTime& time);

    // Trigger in seconds from now, or when the callback answers true.
    void SetTrigger(float seconds);
    void SetTrigger(bool (*func)());
    // Finish in seconds from now, or when the callback answers true.
    void SetFinished(float seconds);
    void SetFinished(bool (*func)());
    // Held by the global manager (in a slot, or waiting for one).
    [[nodiscard]] bool IsActive() const;

    // The player's button pressed in this frame / held, Accept first; None while a modal dialog is up or
    // was up in the previous frame, or when the player has no controller.
    [[nodiscard]] static Input GetPlayerButtonPress(const Vant::cVNPlayerState* player);
    [[nodiscard]] static Input GetPlayerButtonState(const Vant::cVNPlayerState* player);

    // Wait callbacks for SetTrigger / SetFinished.
    static bool CameraWaitCallback();
    static bool FadeCallBack();
    static bool PopupWaitCallback();

    TriggerData mTrigger;
};

// The board camera system's current entry is idle, as CameraWaitCallback reads it; null: the board answers.
inline bool (*gpCameraSystemIsIdle)() = nullptr;
// The front end's full-screen fade as FadeCallBack reads it; null: no fade is running.
inline bool (*gpSceneFadeIsFading)() = nullptr;
