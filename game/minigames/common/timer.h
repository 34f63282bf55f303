// An on-screen count-down of whole seconds.
#pragma once
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/fe/feng_object.h"

class cMGComponentTimer : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "TimerComponent.fng";

    void Create() override;
    using cMiniGameComponentFEPackage::Init;
    // Stopped, showing seconds.
    virtual void Init(float seconds);
    void Deinit() override;
    // While running, counts down by the simulation step, on past zero.
    void Update(const cTime* time) override;
    void StartClock() { m_ClockActive = true; }
    [[nodiscard]] bool HasTimeRunOut() const { return m_SecondsLeft <= 0.0f; }

    cFEngString m_TimeString;
    float m_SecondsLeft = 0.0f;
    bool m_ClockActive = false;

private:
    void ShowTime() const;
};
