/*
 * Takes the title screen from black, through loading, to the start message and on to the game
 * select. Initialize covers the screen, starts the first movie and saves a controller preset;
 * Update then waits for the data, uncovers the screen, swaps in the looping movie and reveals the
 * start message. Messages come in through NotificationMessage, and a start request can rely on a
 * controller index that Update noted earlier. The same handler works a small sub-panel whose state
 * is the header's m_flagMask, held outside the screen object, so it outlives a single instance.
 */
#include "frontend/screens/boot/opening_splash.h"

#include <cstring>

#include "audio/game/audio_interface.h"
#include "framework/clocks/clocks.h"
#include "framework/movie/sm_player.h"
#include "framework/movie/vantor_movie_player.h"
#include "framework/system/product_codes.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/splash_sounds.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/services/frontend_engine_services.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "platform/dvd/dvd.h"
#include "render/shader/screen.h"

namespace {

constexpr std::int32_t kStartMessageDelayTicks = cTime::kTicksPerSecond / 2;

}  // namespace

cFeMenuScreen* CreateOpeningSplashKPW(const ScreenConstructorData& data) {
    return new cFeOpeningSplashKPW(data);
}

// The code is compared as four raw bytes, so it needs no terminating zero. A null code counts as
// not North American: null with wide true gives game_select_KPW_16_9_NOE.fng.
const char* cFeOpeningSplashKPW::GameSelectPackage(const char gameCode[4], const bool wide) {
    const bool northAmerican = gameCode != nullptr && std::memcmp(gameCode, ZTS::StartUp::g_ProductCode_US, 4) == 0;
    if (northAmerican) {
        return wide ? "game_select_KPW_16_9.fng" : "game_select_KPW.fng";
    }
    return wide ? "game_select_KPW_16_9_NOE.fng" : "game_select_KPW_NOE.fng";
}

// Messages without a case of their own are tried as splash sounds. Each message then goes on to
// the base class, even after Start has switched packages.
void cFeOpeningSplashKPW::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                              FEPackage* package) {
    switch (msg) {
        case kMsgInitialize:
            if (FEInterface* fe = gFEngManager.mpFEInterface) {
                for (long c = 0; c < 4; ++c) {
                    fe->SetPointerEnabled(c, c == 0);
                }
            }
            break;
        case kMsgStart:
            Start();
            break;
        case kMsgSubPanelToggle:
            ToggleSubPanel();
            break;
        case kMsgLeft:
        case kMsgRight:
            MoveSubPanel(msg == kMsgLeft);
            break;
        default:
            (void)SplashSounds::Play(msg);
            break;
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeOpeningSplashKPW::Initialize() {
    // A movie can still be running when this screen opens, so it is stopped before BG starts.
    if (VantorMoviePlayer::IsPlaying()) {
        VantorMoviePlayer::Stop();
    }
    // 1 marks the first movie; Update sets 2 when it starts the loop, so that swap happens once.
    m_aviFlag = 1;
    VantorMoviePlayer::Play("BG");
    cFeMenuScreen::Initialize();
    Fade(1.0f, 0);
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        fe->SetCurrentPointerToGeneric();
        fe->SetCurrentPointerEnabled(true);
    }
    UpdateStrings();
    SetInitialButton(kInitialButton);

    mStartControllerIdx = -1;
    mActive = true;
    mMovieStartTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    IgnoreAndHideObject(kStartMessage);
    mPlayIntroAnim = false;
    m_WaitingForThemeToLoad = true;
    m_WaitOneMoreUpdate = true;
    m_StartPressedFlag = false;
    // Must be read before the loop below sets the presets to 0, or the value to restore is lost.
    // Start later gives this one value to all four controllers.
    m_PreviousMenuPreset = InputManager::GetMenuPresetIndex(0);
    m_HidingStartMessage = true;
    for (std::uint8_t c = 0; c < 4; ++c) {
        InputManager::SetMenuPresetIndex(c, 0);
    }
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        fe->SetCurrentPointerEnabled(false);
    }
}

void cFeOpeningSplashKPW::Update() {
    UpdateStrings();
    // While this flag is set each update ends inside this block, so presses, the movie swap and
    // the start message all wait for loading.
    if (m_WaitingForThemeToLoad) {
        if (!gVantor.CheckChapterLocalisationLoaded() || !gVantor.CheckThemeLoaded()) {
            return;
        }
        // The theme's textures bind one update after the stream reports it parsed.
        if (m_WaitOneMoreUpdate) {
            m_WaitOneMoreUpdate = false;
            return;
        }
        VantorFEng::FixupAfterThemeChange();
        // The start time is taken again here so that the message's delay counts from the fade-in
        // and not from a load of unknown length.
        mMovieStartTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        m_WaitingForThemeToLoad = false;
        Fade(0.0f, 250);
        return;
    }
    if (mActive) {
        // The lowest-numbered controller with a press wins, as the loop stops at the first. A
        // later press may change the index, but the time of the first one is kept.
        for (std::uint8_t c = 0; c < 4; ++c) {
            if (!InputManager::DetectMenuInputButtonPress(c)) {
                continue;
            }
            mStartControllerIdx = c;
            mPlayIntroAnim = true;
            if (!m_StartPressedFlag) {
                m_StartPressedFlag = true;
                mStartPressedTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
            }
            break;
        }
    }
    if (!VantorMoviePlayer::IsPlaying() && m_aviFlag == 1) {
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_PageBack, false);
        VantorMoviePlayer::Play("BG_loop");
        m_aviFlag = 2;
    }
    // Cleared as soon as it is seen, so one raised flag gives one sound.
    if (MOVRA::g_IsRestartMovie != 0) {
        MOVRA::g_IsRestartMovie = 0;
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_PageBack, false);
    }
    // The hiding flag makes this a one-time step; without it the object would be shown again on
    // each update after the delay.
    if (m_HidingStartMessage &&
        (KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] - mMovieStartTime).mTicks > kStartMessageDelayTicks) {
        m_HidingStartMessage = false;
        UnIgnoreAndUnHideObject(kStartMessage);
    }
}

void cFeOpeningSplashKPW::Start() {
    // A button pressed right now decides the index; if none is, the one Update noted stands.
    for (std::uint8_t c = 0; c < 4; ++c) {
        if (InputManager::DetectMenuInputButtonPress(c)) {
            mStartControllerIdx = c;
            break;
        }
    }
    if (mStartControllerIdx == -1) {
        return;  // only a remote pressing a button may start
    }
    for (std::uint8_t c = 0; c < 4; ++c) {
        InputManager::SetMenuPresetIndex(c, static_cast<std::uint8_t>(m_PreviousMenuPreset));
    }
    // Controller 0 becomes the active one whichever remote was pressed.
    InputManager::SetActiveControllerIndex(0);
    mStartControllerIdx = 0;
    Fade(1.0f, 0);
    const DVDDiskID* disc = DVDGetCurrentDiskID();
    const char* package =
        GameSelectPackage(disc != nullptr ? disc->gameName : nullptr, ::Screen::m_TVAspectType == eTVASPECT_16_9);
    gAudioInterface.StopSFX(&Sounds::SFX::GUI::g_PageBack);
    VantorFEng::SwitchPackage(package);
    gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Select, false);
}

// An object the package does not have is skipped. One that is found is also set to be ignored
// after its script starts.
void cFeOpeningSplashKPW::ApplyScript(const std::uint32_t object, const std::uint32_t script) const {
    if (FEObject* target = FindObject(object)) {
        target->SetScript(target->FindScript(script), false);
        IgnoreObject(target);
    }
}

// Opening highlights the first option, whatever was highlighted before. Closing picks the option
// to close from m_flagMask, so 2 closes kOptions[1], and this must be read before the mask returns
// to 0.
void cFeOpeningSplashKPW::ToggleSubPanel() {
    if (m_flagMask == 0) {
        ApplyScript(kOptions[0], 0x44807DC7u);
        for (const std::uint32_t member : kMembers) {
            ApplyScript(member, 0x44807DC7u);
        }
        ApplyScript(kFrame, 0xAC5E6C50u);
        m_flagMask = 1;
        return;
    }
    const std::uint32_t highlighted = m_flagMask == 1 ? kOptions[0] : m_flagMask == 2 ? kOptions[1] : kOptions[2];
    ApplyScript(highlighted, 0x6D1FD1D0u);
    for (const std::uint32_t member : kMembers) {
        ApplyScript(member, 0x6D1FD1D0u);
    }
    ApplyScript(kFrame, 0x0012E1A4u);
    m_flagMask = 0;
}

// With two options to step between, left and right both swap the highlight, and the direction only
// picks the arrows' script. From 1 either message leads to 2, and the next one back to 1. A closed
// panel ignores both.
void cFeOpeningSplashKPW::MoveSubPanel(const bool left) {
    if (m_flagMask == 0) {
        return;
    }
    ApplyScript(kArrows, left ? 0xAF3E2261u : 0xAF3E2267u);
    constexpr std::uint32_t kLeaving = 0xC383F6F3u;
    constexpr std::uint32_t kArriving = 0x53801DF2u;
    if (m_flagMask == 1) {
        ApplyScript(kOptions[0], kLeaving);
        ApplyScript(kOptions[1], kArriving);
        m_flagMask = 2;
    } else {
        ApplyScript(kOptions[1], kLeaving);
        ApplyScript(kOptions[0], kArriving);
        m_flagMask = 1;
    }
}
