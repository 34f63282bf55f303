/*
 * Drives a mini-game as a state machine on its own clock. Create builds the components, Init picks
 * the first state, and BaseUpdate then does the current state's work and decides when to move on.
 * The moves go through SetState, which tears down what the old state showed before the entry work
 * of the new one. The destroyed flags join these paths: a screen released on leaving its state is
 * not released again by Destroy. CheckPaused mirrors the manager's pause flag, which stops both
 * the clock and the game's own update.
 */
#include "game/minigames/framework/minigame_framework.h"

#include "audio/game/audio_interface.h"
#include "framework/clocks/dispatcher.h"
#include "frontend/screens/fe_menu_screen.h"
#include "game/minigames/base/minigame_sounds.h"
#include "game/minigames/framework/minigame_names.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "platform/os/os_report.h"

void cMiniGameFramework::Create(std::uint8_t numPlayers, bool* humans, const char* introName,
                                const char* instructionName, const char* endStatesName) {
    cMiniGameBase::Create(numPlayers, humans);
    mbShowIntroScreens = introName != nullptr && instructionName != nullptr;
    // Without intro screens the component is not created, so it counts as destroyed from the
    // start.
    mIntroScreenDestroyed = !mbShowIntroScreens;
    if (mbShowIntroScreens) {
        mIntroScreenComponent.Create(introName);
    }
    mCountDownComponent.Create();
    mCountDownDestroyed = false;
    mResultsScreenComponent.Create(endStatesName);
    mResultsDestroyed = false;
    mPausedDestroyed = false;
    mScreenBorders.Create();
    if (mbShowIntroScreens) {
        AddComponent(&mIntroScreenComponent);
    }
    AddComponent(&mCountDownComponent);
    AddComponent(&mResultsScreenComponent);
    AddComponent(&mScreenBorders);
    mpacInstructionForegroundFileName = instructionName;
    // Set directly rather than through SetState, so no exit work runs for a state left over from
    // an earlier game.
    meMiniGameFrameworkState = eMiniGameFrameworkState_None;
    mWaitForIntro = false;
    // The instruction screen is built later, once the intro screen has been closed; until then
    // there is nothing to destroy.
    mInstructionScreenDestroyed = true;
    m_PlayedStartingSpeech = false;
}

void cMiniGameFramework::Init() {
    cMiniGameBase::Init();
    mMiniGameTime = cTime(0);
    if (mbShowIntroScreens) {
        mIntroScreenComponent.Init();
    }
    mResultsScreenComponent.Init();
    mCountDownComponent.Init(GetCountdownType());
    // Without intro screens the sequence starts at Intro, the step just before the countdown.
    SetState(mbShowIntroScreens ? eMiniGameFrameworkState_IntroScreen : eMiniGameFrameworkState_Intro);
    gAudioInterface.PlayMusic(&Sounds::MiniGameFramework::g_Instructions);
    mbIsPaused = false;
}

void cMiniGameFramework::Deinit() {
    mScreenBorders.Deinit();
    // SetState may already have run Deinit on the intro, instruction and countdown components as
    // their states ended, so theirs must bear a second call.
    mResultsScreenComponent.Deinit();
    mIntroScreenComponent.Deinit();
    mCountDownComponent.Deinit();
    mInstructionScreenComponent.Deinit();
    cMiniGameBase::Deinit();
}

void cMiniGameFramework::Destroy() {
    mScreenBorders.Destroy();
    DestroyResultsScreen();
    DestroyCountDownScreen();
    DestroyIntroScreen();
    DestroyInstructionScreen();
    cMiniGameBase::Destroy();
}

void cMiniGameFramework::DestroyIntroScreen() {
    if (!mIntroScreenDestroyed) {
        mIntroScreenComponent.Destroy();
        mIntroScreenDestroyed = true;
    }
}

void cMiniGameFramework::DestroyInstructionScreen() {
    if (!mInstructionScreenDestroyed) {
        mInstructionScreenComponent.Destroy();
        mInstructionScreenDestroyed = true;
    }
}

void cMiniGameFramework::DestroyCountDownScreen() {
    if (!mCountDownDestroyed) {
        mCountDownComponent.Destroy();
        mCountDownDestroyed = true;
    }
}

void cMiniGameFramework::DestroyResultsScreen() {
    if (!mResultsDestroyed) {
        mResultsScreenComponent.Destroy();
        mResultsDestroyed = true;
    }
}

void cMiniGameFramework::ExitGame() {
    // Going to None first runs the exit work of the state being left, so a game quit during play
    // still gets OnMinigameEnd before the base class exits.
    SetState(eMiniGameFrameworkState_None);
    cMiniGameBase::ExitGame();
}

void cMiniGameFramework::BaseRender() {
    cMiniGameBase::BaseRender();
}

void cMiniGameFramework::SetCountDownVisible(bool visible) {
    if (mCountDownComponent.mpRootGroup != nullptr) {
        SetFEngObjectVisible(mCountDownComponent.mpRootGroup, visible);
    }
}

// Listens to the first player index that has a controller, or to controller 0 if none has: indices
// mapped to -1, -1, 2 give controller 2. Both flags are needed, so a held button does not skip
// through the screens.
bool cMiniGameFramework::StartPressed() const {
    std::uint8_t controller = 0;
    for (std::int32_t p = 0; p < 4; ++p) {
        const std::int32_t c = InputManager::GetControllerIndexFromPlayerIndex(p);
        if (c >= 0) {
            controller = static_cast<std::uint8_t>(c);
            break;
        }
    }
    const sLocalMenuInput& input = InputManager::GetControllerMenuInput(controller);
    return input.StartState && input.StartChanged;
}

// The hooks called from the first switch still see the old state. Going from play to results runs
// OnMinigameEnd before the results are filled out for the manager.
void cMiniGameFramework::SetState(eMiniGameFrameworkState state) {
    switch (meMiniGameFrameworkState) {
        case eMiniGameFrameworkState_IntroScreen:
            RemoveComponent(&mIntroScreenComponent);
            mIntroScreenComponent.Deinit();
            DestroyIntroScreen();
            OnMinigameIntroScreenDisappear();
            break;
        case eMiniGameFrameworkState_DisplayInstructionScreen:
            RemoveComponent(&mInstructionScreenComponent);
            mInstructionScreenComponent.Deinit();
            DestroyInstructionScreen();
            break;
        case eMiniGameFrameworkState_CountDown:
            RemoveComponent(&mCountDownComponent);
            mCountDownComponent.Deinit();
            DestroyCountDownScreen();
            break;
        case eMiniGameFrameworkState_Update:
            OnMinigameEnd();
            break;
        default:
            break;
    }
    meMiniGameFrameworkState = state;
    if (state != eMiniGameFrameworkState_None) {
        OSReport("Mini-game: %s\n", MiniGameStateName(state));  // the trace a remote script's waits hear
    }
    switch (state) {
        case eMiniGameFrameworkState_IntroScreen:
            SetCountDownVisible(false);
            cFeMenuScreen::Fade(0.0f, 100, false);
            break;
        case eMiniGameFrameworkState_CountDown:
            mMiniGameStartTime = mMiniGameTime;
            OnMinigameCountDownStart();
            break;
        case eMiniGameFrameworkState_Update:
            OnMinigameStart();
            mMiniGameStartTime = mMiniGameTime;
            break;
        case eMiniGameFrameworkState_WaitForExit:
            FillOutMiniGameManagerResults();
            mMiniGameStartTime = mMiniGameTime;
            break;
        default:
            break;
    }
}

void cMiniGameFramework::BaseUpdate(const cTime*) {
    const bool start = StartPressed();
    if (!mbIsPaused) {
        // Whole ticks are added and the fraction is dropped: a sim rate of 1/60 adds 50. The clock
        // stands still during a pause, so the timed states wait too.
        mMiniGameTime.mTicks += static_cast<std::int32_t>(3000.0f * KRELL::Clocks::Dispatcher::GetSimRate());
    }
    const cTime* now = &mMiniGameTime;
    switch (meMiniGameFrameworkState) {
        case eMiniGameFrameworkState_IntroScreen:
            mIntroScreenComponent.Update(now);
            if (start) {
                if (m_pStartingSpeech != nullptr && !m_PlayedStartingSpeech) {
                    m_PlayedStartingSpeech = true;
                    gAudioInterface.PlaySpeech(m_pStartingSpeech, nullptr);
                }
                // This fade comes before the intro is torn down and the one back to 0.0 after the
                // instruction screen's Init, so the two bracket the load.
                cFeMenuScreen::Fade(1.0f, 0, false);
                SetState(eMiniGameFrameworkState_LoadInstructionScreen);
            }
            break;
        case eMiniGameFrameworkState_LoadInstructionScreen:
            mInstructionScreenComponent.Create(mpacInstructionForegroundFileName);
            // From here Destroy releases the component even if the game is left while it loads;
            // SetState has no exit work for the two loading states.
            mInstructionScreenDestroyed = false;
            AddComponent(&mInstructionScreenComponent);
            SetState(eMiniGameFrameworkState_InitInstructionScreen);
            break;
        case eMiniGameFrameworkState_InitInstructionScreen:
            if (mInstructionScreenComponent.IsLoaded()) {
                mInstructionScreenComponent.Init();
                SetState(eMiniGameFrameworkState_DisplayInstructionScreen);
                cFeMenuScreen::Fade(0.0f, 1000, false);
            }
            break;
        case eMiniGameFrameworkState_DisplayInstructionScreen:
            mInstructionScreenComponent.Update(now);
            if (start) {
                SetState(eMiniGameFrameworkState_Intro);
            }
            break;
        case eMiniGameFrameworkState_Intro:
            cFeMenuScreen::Fade(0.0f, 0, false);
            SetCountDownVisible(false);
            if (!mWaitForIntro) {
                // Init has already set the countdown up, so it is reset and set up again to start
                // afresh. SetState comes in between, so OnMinigameCountDownStart runs before
                // GetCountdownType is asked again.
                mCountDownComponent.Deinit();
                SetState(eMiniGameFrameworkState_CountDown);
                mCountDownComponent.Init(GetCountdownType());
                SetCountDownVisible(true);
            }
            break;
        case eMiniGameFrameworkState_CountDown:
            mCountDownComponent.Update(now);
            if ((mMiniGameTime - mMiniGameStartTime).mTicks > kCountDownTicks) {
                gAudioInterface.PlayMusic(&Sounds::MiniGameFramework::g_FadeOut);
                SetState(eMiniGameFrameworkState_Update);
            }
            break;
        case eMiniGameFrameworkState_Update:
            if (!mbIsPaused) {
                cMiniGameBase::BaseUpdate(now);
            }
            // Runs during a pause as well, since this is what notices its end. A pause found now
            // holds the game back from the next update on.
            CheckPaused();
            break;
        case eMiniGameFrameworkState_WaitForExit:
            if ((mMiniGameTime - mMiniGameStartTime).mTicks > kResultsTicks) {
                ExitGame();
                // Leaves at once so that BaseAlwaysUpdate does not run on a game that has been
                // exited.
                return;
            }
            break;
        case eMiniGameFrameworkState_None:
            break;
    }
    BaseAlwaysUpdate(now);
}

void cMiniGameFramework::CheckPaused() {
    for (std::uint8_t c = 0; c < 4; ++c) {
        const sLocalGameInput& input = InputManager::GetControllerGameInput(c);
        if (input.PauseState && input.PauseStateChanged) {
            gVantor.PauseGameForController(c);
        }
    }
    // The button just asks for a pause; the manager's flag decides. Comparing it with the local
    // copy acts on changes alone, so the music is paused once and resumed once per pause.
    const bool managerPaused = gMiniGameManager.mData.mbIsPaused;
    if (managerPaused && !mbIsPaused) {
        mbIsPaused = true;
        gAudioInterface.PauseMusic();
    } else if (!managerPaused && mbIsPaused) {
        OnUnpause();
    }
}

void cMiniGameFramework::OnUnpause() {
    mbIsPaused = false;
    gAudioInterface.UnPauseMusic();
}
