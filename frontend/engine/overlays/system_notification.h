// The first overlay of layer 1: watches the controllers the players use. A mapped controller that
// stops answering shows the controller notice and pauses the game for player 0; the first controller
// without its nunchuk shows the nunchuk notice after a while; low batteries light an icon.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "frontend/engine/screen/screen.h"
#include "frontend/engine/ui/ui_component_bitmap.h"
#include "frontend/engine/ui/ui_component_text.h"

namespace FE {

// What the notifications need of the game module and the rules, which link above the front end; the
// game installs it. Without it no game runs: every controller counts by its mapping alone.
class NotificationGameServices {
public:
    virtual ~NotificationGameServices() = default;
    // The game intro, a game or the mini-games are running: a lost controller pauses them.
    [[nodiscard]] virtual bool GameRunning() = 0;
    // A game (running or paused) with a rules game state.
    [[nodiscard]] virtual bool RulesGameActive() = 0;
    // The player is a human still in the game (not inactive, not bankrupt).
    [[nodiscard]] virtual bool PlayerIsActiveHuman(std::int32_t player) = 0;
    virtual void PauseGameForController(std::uint8_t controller) = 0;
    [[nodiscard]] virtual bool StrapReminderShowing() = 0;
};

class WiiSystemNotification : public ISharedObject {
public:
    static constexpr int kControllers = 4;
    static constexpr std::uint32_t kBatteryEmptyColour = 0x80808080u;
    static constexpr std::uint32_t kBatteryLowColour = 0x40808080u;
    static constexpr float kNunchuckDelay = 1.5f;

    WiiSystemNotification() { m_Transform.BuildIdentity(); }

    void Initialise() override;
    void DeInitialise() override {}
    int Process(Screen* screen, int layer) override;
    void Render(Screen* screen, int layer) override;

    void CheckTextElements();
    void hideDisconnectMessage(int frames);
    [[nodiscard]] bool IsValidControllerForDisconnectMessage(std::int32_t controller);
    // 0 when a mapped controller's battery is empty, else 1 when one is low, else 4.
    [[nodiscard]] static int TestBatteryLevel();

    void SetMute(bool mute) { m_IsMute = mute; }
    [[nodiscard]] bool IsMute() const { return m_IsMute; }
    void SetSystemErrHandlingEnabled(bool on) { m_SystemErrHandlingEnabled = on; }
    [[nodiscard]] std::int32_t PadStatus(int c) const { return m_PadStatus[c]; }
    [[nodiscard]] std::int32_t PadStatusToDisplay() const { return m_PadStatusToDisplay; }
    [[nodiscard]] bool NoControllerShown() const { return m_NoControllerPrompt.IsEnabled(); }
    [[nodiscard]] bool NunchuckShown() const { return m_NunchuckUnattachedPrompt.IsEnabled(); }
    [[nodiscard]] bool LowBatteryShown() const { return m_LowBattery.IsEnabled(); }
    [[nodiscard]] std::uint32_t LowBatteryColour() const { return m_LowBatteryColour; }

    static void SetGameServices(NotificationGameServices* services) { s_pGame = services; }
    // Seconds of the clock the notices are timed with; tests may set their own (null: the default).
    using Clock = float (*)();
    static void SetClock(Clock clock) { s_Clock = clock != nullptr ? clock : &DefaultClock; }

private:
    void PollController(std::uint8_t c);
    void UpdateBattery(float now);
    // True when the nunchuk check ran with no nunchuk.
    bool UpdateNunchuck(float now);

    cMatrix m_Transform;
    bool m_bPadInfoResultPending[kControllers] = {};
    std::int32_t m_PadStatus[kControllers] = {};
    std::int32_t m_PadStatusToDisplay = 0;
    UIComponentBitmap m_LowBattery;
    std::uint32_t m_LowBatteryColour = 0;
    float m_LowBatteryStartTime = 0.0f;
    UIComponentText m_NunchuckUnattachedPrompt;
    UIComponentText m_NoControllerPrompt;
    float m_NunchuckDisconnectTime = -1.0f;
    bool m_SystemErrHandlingEnabled = true;
    bool m_TextLoaded = false;
    int m_HideDisconnectMessageFrameCount = 0;
    bool m_IsMute = true;

    static inline NotificationGameServices* s_pGame = nullptr;
    static float DefaultClock();
    static inline Clock s_Clock = &DefaultClock;
};

extern WiiSystemNotification gWiiSystemNotification;

}  // namespace FE
