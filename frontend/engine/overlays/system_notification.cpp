/*
 * Each pass polls the four controllers, then decides what to show: a lost controller hides the
 * other notices and pauses a running game, otherwise battery and nunchuk are checked in turn.
 * Process leads this through PollController, UpdateBattery and UpdateNunchuck, which keep a status
 * per controller and start times between passes. Initialise registers the texts and the icon
 * switched off, and Render draws the texts that Process left enabled.
 */
#include "frontend/engine/overlays/system_notification.h"

#include <utility>

#include "framework/clocks/clocks.h"
#include "framework/text/rundel_database.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "input/speaker/wiimote_speaker.h"

namespace FE {

namespace {

constexpr const char* kNoticeTable = "FrontEnd.tx";
constexpr const char* kNunchuckKey = "GUI_ATTATCH_NUNCHUCK";
constexpr const char* kNoControllerKey = "WII_BATTERY_CHARGE";
constexpr std::int32_t kNoController = -1;
constexpr std::uint32_t kNunchuckType = 1;

// Both notices share this layout and differ only in key and height. They start disabled, so
// neither shows until Process enables it.
void RegisterNotice(UIComponentText& text, const char* key, const float height) {
    UIComponentText::SRegisterInfo info;
    info.StringId = KRELL::gRundelDataBase.GetStringIndex(key, kNoticeTable);
    info.pDatabase = kNoticeTable;
    info.Screen = {Screen::MapToScreenX(61.71875f), Screen::MapToScreenY(height)};
    info.Scale = 1.0f;
    info.Colour = 0x80F3F3F3u;
    info.FontIndex = 0;
    info.Justification = 2;
    info.DropShadow = true;
    info.DropShadowColour = 0;
    info.m_Transform.GetAxisW() = cVector(Screen::MapToScreenX(1.09375f), Screen::MapToScreenY(4.3055558f), 0.0f, 1.0f);
    text.Register(&info);
    text.SetEnabled(false);
}

}  // namespace

WiiSystemNotification gWiiSystemNotification;

float WiiSystemNotification::DefaultClock() {
    return KRELL::Clocks::Time::GetTimeStamp().Get_s();
}

void WiiSystemNotification::Initialise() {
    RegisterNotice(m_NunchuckUnattachedPrompt, kNunchuckKey, 13.888889f);
    RegisterNotice(m_NoControllerPrompt, kNoControllerKey, 19.444445f);
    UIComponentBitmap::SRegisterInfo battery;
    battery.pFilename = "tf_low_battery";
    battery.Screen = {Screen::MapToScreenX(10.0f), Screen::MapToScreenY(10.0f)};
    battery.m_Transform.GetAxisW() = cVector(Screen::MapToScreenX(80.0f), Screen::MapToScreenY(50.0f), 0.0f, 1.0f);
    battery.OnTopLayer = false;
    m_LowBattery.Register(&battery);
    m_LowBattery.SetEnabled(false);
    m_LowBatteryStartTime = 0.0f;
    m_NunchuckDisconnectTime = -1.0f;
    m_Transform.BuildIdentity();
    m_SystemErrHandlingEnabled = true;
}

// A notice can still lack its text after registration, so each pass looks the key up again until
// both have one; the flag then ends the lookups.
void WiiSystemNotification::CheckTextElements() {
    if (m_TextLoaded) {
        return;
    }
    for (auto [text, key] :
         {std::pair{&m_NunchuckUnattachedPrompt, kNunchuckKey}, std::pair{&m_NoControllerPrompt, kNoControllerKey}}) {
        if (text->GetText() == nullptr) {
            const std::int32_t id = KRELL::gRundelDataBase.GetStringIndex(key, kNoticeTable);
            if (id >= 0) {
                text->SetText(id, kNoticeTable);
            }
        }
    }
    m_TextLoaded = m_NunchuckUnattachedPrompt.GetText() != nullptr && m_NoControllerPrompt.GetText() != nullptr;
}

// Process spends the count after making its own choice: with 3, its next three working passes keep
// the notice hidden and the fourth may show it.
void WiiSystemNotification::hideDisconnectMessage(const int frames) {
    m_HideDisconnectMessageFrameCount = frames;
    m_NoControllerPrompt.SetEnabled(false);
}

bool WiiSystemNotification::IsValidControllerForDisconnectMessage(const std::int32_t controller) {
    std::int32_t players[InputManager::kPlayers] = {};
    const std::int32_t n = InputManager::GetPlayerIndicesFromControllerIndex(controller, players);
    if (n == 0) {
        return false;
    }
    // During a rules game, a controller used by one player counts only while that player is an
    // active human. With two or more players on it, the mapping alone decides.
    if (n == 1 && s_pGame != nullptr && s_pGame->RulesGameActive() && !s_pGame->PlayerIsActiveHuman(players[0])) {
        return false;
    }
    return InputManager::IsControllerIndexMapped(controller);
}

int WiiSystemNotification::TestBatteryLevel() {
    int result = 4;
    for (std::uint8_t c = 0; c < kControllers; ++c) {
        if (!InputManager::IsControllerIndexMapped(c)) {
            continue;
        }
        const std::uint8_t level = PlatformPadManager::GetPadInfoRecord(c).battery;
        // Empty outranks low, so the search stops here, while a low level is only remembered:
        // levels 3, 1, 0 give 0, and 3, 1, 2 give 1.
        if (level == 0) {
            return 0;
        }
        if (level == 1) {
            result = 1;
        }
    }
    return result;
}

// A query takes two passes: one starts it and sets the pending flag, a later one fetches the
// result and clears the flag. The status keeps its old value in between.
void WiiSystemNotification::PollController(const std::uint8_t c) {
    const ChannelManager& speaker = gWiimoteSpeaker.m_ChannelManager[c];
    if (speaker.m_NumActiveVoices > 0 && !gWiimoteSpeaker.m_bBadConnection) {
        return;  // a query would break the sound the remote is playing
    }
    if (!IsValidControllerForDisconnectMessage(c)) {
        m_PadStatus[c] = 0;
        return;
    }
    if (!m_bPadInfoResultPending[c]) {
        const std::int8_t started = PlatformPadManager::GetPadInfo(c);
        if (started == 0) {
            m_bPadInfoResultPending[c] = true;
        } else if (started == kNoController) {
            m_PadStatus[c] = kNoController;
        }
        return;
    }
    m_bPadInfoResultPending[c] = false;
    const std::int32_t result = PlatformPadManager::GetPadInfoResult(c);
    // Any other result, minus one included, leaves the status as it was, so a lost controller
    // stays lost until one of these arrives or it stops being valid.
    if (result == -3 || result == -2 || result == 0) {
        m_PadStatus[c] = result;
    }
}

void WiiSystemNotification::UpdateBattery(const float now) {
    // The strap reminder forces level 4, which hides the icon and clears the start time.
    const int level = s_pGame != nullptr && s_pGame->StrapReminderShowing() ? 4 : TestBatteryLevel();
    if (level == 0 || level == 1) {
        m_LowBatteryColour = level == 0 ? kBatteryEmptyColour : kBatteryLowColour;
        m_LowBattery.SetColour(m_LowBatteryColour, true);
        m_LowBattery.SetEnabled(true);
        if (m_LowBatteryStartTime == 0.0f) {
            m_LowBatteryStartTime = now;
        }
        return;
    }
    m_LowBattery.SetEnabled(false);
    m_LowBatteryStartTime = 0.0f;
}

bool WiiSystemNotification::UpdateNunchuck(const float now) {
    const auto type = static_cast<std::int32_t>(PlatformPadManager::GetPadType(0));
    if (type == static_cast<std::int32_t>(kNunchuckType) || type < 0) {
        m_NunchuckUnattachedPrompt.SetEnabled(false);
        return false;
    }
    if (m_NunchuckDisconnectTime == -1.0f) {
        m_NunchuckDisconnectTime = now;
    }
    // The wait must exceed 1.5 seconds: with a start at 10.0, the notice is off at 11.5 and on at
    // 11.75.
    m_NunchuckUnattachedPrompt.SetEnabled(now - m_NunchuckDisconnectTime > kNunchuckDelay);
    return true;
}

int WiiSystemNotification::Process(Screen* /*screen*/, int /*layer*/) {
    if (!m_SystemErrHandlingEnabled) {
        return 1;
    }
    CheckTextElements();
    for (std::uint8_t c = 0; c < kControllers; ++c) {
        PollController(c);
    }
    m_PadStatusToDisplay = 0;
    for (std::uint8_t c = 0; c < kControllers; ++c) {
        if (InputManager::IsControllerIndexMapped(c) && m_PadStatus[c] == kNoController) {
            m_PadStatusToDisplay = kNoController;
        }
    }
    bool nunchuckMissing = false;
    if (m_PadStatusToDisplay == kNoController) {
        m_LowBattery.SetEnabled(false);
        m_NunchuckUnattachedPrompt.SetEnabled(false);
        m_NoControllerPrompt.SetEnabled(true);
        // The pause is requested on every pass while a controller is lost, even when the notice is
        // muted or hidden. It names player 0's controller, whichever one was lost.
        if (s_pGame != nullptr && s_pGame->GameRunning()) {
            const std::int32_t controller = InputManager::GetControllerIndexFromPlayerIndex(0);
            s_pGame->PauseGameForController(static_cast<std::uint8_t>(controller));
        }
    } else {
        const float now = s_Clock();
        m_NoControllerPrompt.SetEnabled(false);
        UpdateBattery(now);
        nunchuckMissing = UpdateNunchuck(now);
    }
    // This and the mute test must follow the choice above, which would otherwise switch the notice
    // on again.
    if (m_HideDisconnectMessageFrameCount > 0) {
        m_NoControllerPrompt.SetEnabled(false);
        --m_HideDisconnectMessageFrameCount;
    }
    if (m_IsMute) {
        m_NoControllerPrompt.SetEnabled(false);
    }
    // A lost controller also ends up here, because the nunchuk check was skipped; the wait then
    // starts afresh once the controller is back.
    if (!nunchuckMissing) {
        m_NunchuckDisconnectTime = -1.0f;
    }
    return 1;
}

void WiiSystemNotification::Render(Screen* screen, int /*layer*/) {
    if (m_NunchuckUnattachedPrompt.IsEnabled()) {
        m_NunchuckUnattachedPrompt.Render(screen, m_Transform);
    }
    if (m_NoControllerPrompt.IsEnabled()) {
        m_NoControllerPrompt.Render(screen, m_Transform);
    }
}

}  // namespace FE
