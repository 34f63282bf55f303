/*
 * Shows each player's result as a short timeline: a success or failure picture fades in, a stamp
 * and a place word shrink onto it, then the picture fades out. ShowResult starts the timeline by
 * noting the time and the state, and AlwaysUpdate moves it on by the time elapsed. Each player
 * runs on his own clock, so players may finish at different moments, while a shared stamp counter
 * sets the drawing depth. Init must run before ShowResult, since it binds the images and resets
 * that counter.
 */
#include "game/minigames/screens/results_screen.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/base/minigame_sounds.h"
#include "game/minigames/fe/minigame_fe_link.h"

namespace {

constexpr float kEndStateFadeIn = 0.2f;
constexpr float kEndStateFadeOut = 0.5f;
constexpr float kStampDelay = 0.8f;
// Counted from ShowResult, like kStampDelay, so the fade starts 0.5 s after the stamp does. Stamp
// and fade both end 1.8 s after the result was shown.
constexpr float kFadeOutDelay = 1.3f;
constexpr float kStampDuration = 1.0f;
constexpr float kShownDepth = 15.0f;
// Stamps lie behind every end state (whose pictures stand 11 and 12 behind their root, at 26 and 27) and
// each behind the ones stamped before it, so that a stamp still large and clear, as it shrinks onto its
// place, is never drawn over a word already shown; each place's word a quarter in front of its stamp.
constexpr float kStampDepth = 28.0f;
// The four stamps lie at 28, 28.5, 29 and 29.5 and their words at 27.75, 28.25, 28.75 and 29.25,
// so the second word still lies behind the first stamp.
constexpr float kStampStep = 0.5f;
constexpr float kPlaceInFront = 0.25f;
const cVector kOpaque(1.0f, 1.0f, 1.0f, 1.0f);
// White with no opacity: fading between this and kOpaque changes only the alpha, so the picture
// keeps its own colours.
const cVector kClear(1.0f, 1.0f, 1.0f, 0.0f);
const cVector kActiveColour(1.0f, 1.0f, 1.0f, 1.0f);
const cVector kNonActiveColour(0.0f, 0.0f, 0.0f, 0.0f);
constexpr FEVector2 kStartSize{512.0f, 512.0f};
constexpr FEVector2 kEndSize{128.0f, 128.0f};

// The flags are assigned, not added to, so only the colour is animated and the image keeps its
// place and size.
void FadeColour(cFEngDynamicImage& image, const cVector& from, const cVector& to, float seconds) {
    image.mStartColour = from;
    image.mEndColour = to;
    image.mx8Flags = cFEngDynamicObject::kColour;
    image.Animate(seconds, nullptr);
}

// Measured on the mini-game's interface clock, the same one ShowResult reads, and not on the time
// passed to the updates.
[[nodiscard]] float SecondsSince(const cTime& start) {
    return static_cast<float>((GetMiniGameFEngTime() - start).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

}  // namespace

void cMGComponentEndStates::Create(const char* name) {
    cMiniGameComponentFEPackage::Create();
    PushPackage(name, 0);
}

void cMGComponentEndStates::Init() {
    cMiniGameComponentFEPackage::Init();
    mSuccessBackground.Init(GetFEngObject(kSuccessBackground));
    mSuccessForeground.Init(GetFEngObject(kSuccessForeground));
    mFailureBackground.Init(GetFEngObject(kFailureBackground));
    mFailureForeground.Init(GetFEngObject(kFailureForeground));
    for (cFEngDynamicImage* image :
         {&mSuccessBackground, &mSuccessForeground, &mFailureBackground, &mFailureForeground}) {
        // All four start hidden; ShowPair later shows just the two that match the result.
        HideFEngObject(image->GetObject());
    }
    mu8NothingSuccessFail = 0;
}

void cMGComponentEndStates::Update(const cTime* time) {
    mSuccessBackground.Update(time);
    mSuccessForeground.Update(time);
    mFailureBackground.Update(time);
    mFailureForeground.Update(time);
}

void cMGComponentEndStates::Deinit() {
    mSuccessBackground.Deinit();
    mSuccessForeground.Deinit();
    mFailureBackground.Deinit();
    mFailureForeground.Deinit();
    cMiniGameComponentFEPackage::Deinit();
}

// Moving the root group carries both pictures to the player's place at once, so neither needs a
// position of its own.
void cMGComponentEndStates::ShowPair(cFEngDynamicImage& background, cFEngDynamicImage& foreground,
                                     const FEVector3& position) {
    if (mpRootGroup != nullptr) {
        mpRootGroup->SetPosition(position, false);
    }
    for (cFEngDynamicImage* image : {&background, &foreground}) {
        ShowFEngObject(image->GetObject());
        FadeColour(*image, kClear, kOpaque, kEndStateFadeIn);
    }
}

void cMGComponentEndStates::SetPlayerSucceeded(const FEVector3& position) {
    ShowPair(mSuccessBackground, mSuccessForeground, position);
    mu8NothingSuccessFail = 1;
}

void cMGComponentEndStates::SetPlayerFailed(const FEVector3& position) {
    ShowPair(mFailureBackground, mFailureForeground, position);
    mu8NothingSuccessFail = 2;
}

// Does nothing if no result has been shown. The stored result is kept, so a second call would
// start again from opaque; AlwaysUpdate calls this once for each result.
void cMGComponentEndStates::FadeOutEndState() {
    if (mu8NothingSuccessFail == 0) {
        return;
    }
    const bool success = mu8NothingSuccessFail == 1;
    FadeColour(success ? mSuccessBackground : mFailureBackground, kOpaque, kClear, kEndStateFadeOut);
    FadeColour(success ? mSuccessForeground : mFailureForeground, kOpaque, kClear, kEndStateFadeOut);
}

void cMGComponentResultsScreen::Create(const char* endStatesName) {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
    for (std::uint32_t i = 0; i < 4; ++i) {
        maEndStatesComponent[i].Create(endStatesName);
        AddComponent(&maEndStatesComponent[i]);
        maeTimelineResultState[i] = eTimelineResultState_None;
    }
}

void cMGComponentResultsScreen::Init() {
    cMiniGameComponentFEPackage::Init();
    for (std::uint32_t i = 0; i < 4; ++i) {
        maResultsBackground[i].Init(GetFEngObject(kaStampHashes[i]));
        maResultsNumbers[i].Init(GetFEngObject(kaPlaceHashes[i]));
    }
    // Depths start again at 28 for a new set of results.
    mu8CurrentStampIndex = 0;
    for (cMGComponentEndStates& endState : maEndStatesComponent) {
        endState.Init();
    }
}

void cMGComponentResultsScreen::Deinit() {
    for (std::uint32_t i = 0; i < 4; ++i) {
        maResultsBackground[i].Deinit();
        maResultsNumbers[i].Deinit();
        maEndStatesComponent[i].Deinit();
    }
    cMiniGameComponentFEPackage::Deinit();
}

void cMGComponentResultsScreen::Destroy() {
    for (cMGComponentEndStates& endState : maEndStatesComponent) {
        endState.Destroy();
    }
    cMiniGameComponentFEPackage::Destroy();
}

// An index past 3 is dropped before it can reach the four-entry arrays. The picture stands at
// depth 15 whatever z is passed in, while the game is given the position unchanged. A new call for
// the same player restarts his timeline.
void cMGComponentResultsScreen::ShowResult(const FEVector3& position, std::uint32_t player, std::uint32_t place,
                                           bool success) {
    if (player >= 4 || place >= 4) {
        return;
    }
    maPositions[player] = {position.x, position.y, kShownDepth};
    if (success) {
        maEndStatesComponent[player].SetPlayerSucceeded(maPositions[player]);
    } else {
        maEndStatesComponent[player].SetPlayerFailed(maPositions[player]);
    }
    mau8PlayerPositionMap[player] = static_cast<std::uint8_t>(place);
    maResultsTime[player] = GetMiniGameFEngTime();
    maeTimelineResultState[player] = eTimelineResultState_ShowEndState;
    if (_mpGameBase != nullptr) {
        _mpGameBase->SetResult(position, static_cast<std::uint8_t>(player), static_cast<std::uint8_t>(place));
    }
}

// Start and end positions are equal, so the image stays put while it shrinks from 512 to 128, a
// quarter of its size, and turns from clear to opaque.
void cMGComponentResultsScreen::Stamp(cFEngDynamicImage& image, const FEVector3& position) const {
    image.mStartPosition = position;
    image.mEndPosition = position;
    image.mStartColour = kNonActiveColour;
    image.mEndColour = kActiveColour;
    image.mStartSize = kStartSize;
    image.mEndSize = kEndSize;
    image.mx8Flags = cFEngDynamicObject::kPosition | cFEngDynamicObject::kColour | cFEngDynamicObject::kSize;
    image.Animate(kStampDuration, nullptr);
}

void cMGComponentResultsScreen::AlwaysUpdate(const cTime* time) {
    for (std::uint32_t player = 0; player < 4; ++player) {
        const float elapsed = SecondsSince(maResultsTime[player]);
        // One stage is taken per update: if the first update comes 1.4 s after the result, it
        // stamps, and the next one starts the fade.
        if (maeTimelineResultState[player] == eTimelineResultState_ShowEndState && elapsed >= kStampDelay) {
            FEVector3 at = maPositions[player];
            if (mpRootGroup != nullptr) {
                const FEVector3 root = mpRootGroup->GetPosition();
                // The stored place is turned into one relative to the root group, since the stamps
                // are set inside it.
                at = {at.x - root.x, at.y - root.y, at.z - root.z};
            }
            // Replaces the z worked out above. The counter goes up with each stamp, so depth
            // follows the order of stamping and not the player's number.
            at.z = kStampDepth + kStampStep * static_cast<float>(mu8CurrentStampIndex++);
            Stamp(maResultsBackground[player], at);
            at.z -= kPlaceInFront;
            // Backgrounds go by player but words by place: player 2 in place 0 uses background 2
            // and word 0. Two players given the same place would animate the same word.
            Stamp(maResultsNumbers[mau8PlayerPositionMap[player]], at);
            gAudioInterface.PlaySFX(&Sounds::MiniGameFramework::g_CardOrder, false);
            maeTimelineResultState[player] = eTimelineResultState_ShowResults;
        } else if (maeTimelineResultState[player] == eTimelineResultState_ShowResults && elapsed >= kFadeOutDelay) {
            maEndStatesComponent[player].FadeOutEndState();
            maeTimelineResultState[player] = eTimelineResultState_None;
        }
        // Updated in every state, because the stamp and the fade are still running after the
        // timeline has gone back to None at 1.3 s.
        maResultsBackground[player].Update(time);
        maResultsNumbers[player].Update(time);
        maEndStatesComponent[player].Update(time);
    }
}
