// The fixed sequence every mini-game runs through on its own clock: intro and instruction screens, the
// countdown, the play, and the results, with the pause handling of the play.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/common/countdown.h"
#include "game/minigames/common/screen_borders.h"
#include "game/minigames/screens/intro_instruction_screens.h"
#include "game/minigames/screens/results_screen.h"

// MiniGameStateName uses the values as table indices, so they must run from 0 without gaps and end
// with WaitForExit. A new state needs a name there and its entry and exit work in SetState.
enum eMiniGameFrameworkState : std::int32_t {
    eMiniGameFrameworkState_None = 0,
    eMiniGameFrameworkState_IntroScreen = 1,
    eMiniGameFrameworkState_LoadInstructionScreen = 2,
    eMiniGameFrameworkState_InitInstructionScreen = 3,
    eMiniGameFrameworkState_DisplayInstructionScreen = 4,
    eMiniGameFrameworkState_Intro = 5,
    eMiniGameFrameworkState_CountDown = 6,
    eMiniGameFrameworkState_Update = 7,
    eMiniGameFrameworkState_WaitForExit = 8,
};

class cMiniGameFramework : public cMiniGameBase {
public:
    // Four seconds on the mini-game clock; the test is strict, so play begins on the first update
    // past them.
    static constexpr std::int32_t kCountDownTicks = 4 * cTime::kTicksPerSecond;
    // Two and a half seconds, kept in whole ticks.
    static constexpr std::int32_t kResultsTicks = 2 * cTime::kTicksPerSecond + cTime::kTicksPerSecond / 2;

    using cMiniGameBase::Create;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void BaseRender() override;
    void BaseUpdate(const cTime* time) override;
    void ExitGame() override;
    void OnUnpause() override;
    [[nodiscard]] const cTime* GetMiniGameTime() const override { return &mMiniGameTime; }

    // The intro and instruction screens show only when both names are given.
    virtual void Create(std::uint8_t numPlayers, bool* humans, const char* introName, const char* instructionName,
                        const char* endStatesName);
    // Asked in Init and again as the countdown starts; a game overrides it to get another kind of
    // countdown.
    [[nodiscard]] virtual eCountdownType GetCountdownType() { return eCountdownType_321Go; }

    void SetState(eMiniGameFrameworkState state);
    void CheckPaused();
    void DestroyIntroScreen();
    void DestroyInstructionScreen();
    void DestroyCountDownScreen();
    void DestroyResultsScreen();

    cMGComponentIntroScreen mIntroScreenComponent;
    cMGComponentInstructionScreen mInstructionScreenComponent;
    cMGComponentCountDown mCountDownComponent;
    cMGComponentResultsScreen mResultsScreenComponent;
    // Clock reading at which the current countdown, play or results began.
    cTime mMiniGameStartTime{0};
    cTime mMiniGameTime{0};
    eMiniGameFrameworkState meMiniGameFrameworkState = eMiniGameFrameworkState_None;
    cMGComponentScreenBorders mScreenBorders;
    // Kept as a bare pointer and read when the instruction screen loads, so the string must live
    // at least until then.
    const char* mpacInstructionForegroundFileName = nullptr;
    // While true, holds the sequence in Intro with the countdown hidden.
    bool mWaitForIntro = false;
    bool mbShowIntroScreens = false;
    // These flags start as true so that Destroy without a Create leaves the screens alone.
    bool mCountDownDestroyed = true;
    bool mResultsDestroyed = true;
    bool mPausedDestroyed = true;
    bool mInstructionScreenDestroyed = true;
    bool mIntroScreenDestroyed = true;
    bool m_PlayedStartingSpeech = false;
    bool mbIsPaused = false;  // the framework paused the music

private:
    [[nodiscard]] bool StartPressed() const;
    void SetCountDownVisible(bool visible);
};
