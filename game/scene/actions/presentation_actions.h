// The scene actions that present the larger moments of a game: the orbiting fly-by before play, the
// presenter's cut-scene before the auction, accounts and trading screens, the end of the game with its lap
// of honour and payoff screen, the camera sweep while the quick-play counters are dealt, the timed popup
// that ends a game, and the two markers that keep the processing of a square in step with the action slots.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/core/start_up_object.h"
#include "frontend/screens/transition.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/services/board_scene_services.h"
#include "game/scene/actions/action.h"
#include "game/scene/camera/camera_transitions.h"

class cFlyByAction final : public cVNAction {
public:
    enum State : std::int32_t { INIT = 0, FINISH = 1 };
    static constexpr float kOriginTurn = 2.356194f;  // 135 degrees about the vertical

    void Init() override;
    void Update(const cTime& time) override;
    void Trigger() override;
    void Deinit() override;

    State mState = INIT;
    cVNOrbitCamera mOrbitCam;
    bool mAPressed = false;
};

class cTransitionCutsceneAction final : public cVNAction, public TransitionCallBack {
public:
    enum SpeechState : std::int32_t { SPEECH_INIT = 0, SPEECH_WAIT = 1, SPEECH_PLAYED = 2 };

    void Init() override;
    void Update(const cTime& time) override;
    void Trigger() override;
    void Deinit() override;
    void OnFullCover() override { mSwipeFinished = true; }

    // The camera rests and the presenter's animation has finished.
    [[nodiscard]] static bool AnimationComplete();
    // The wipe covers the screen.
    [[nodiscard]] static bool TransitionComplete() { return mSwipeFinished; }

    Vant::eVNEvent mEvent = Vant::eVNE_StartAuction;
    cVNAnimatedCameraPath mAnimCam;
    SampleStart mWatchSampleStart;
    SpeechState mSpeechState = SPEECH_INIT;
    std::int32_t mSpeechTime = 0;
    std::int32_t mPick = 0;  // the line and animation chosen

    static inline bool mSwipeFinished = false;
};

class cEndGameAction final : public cVNAction, public TransitionCallBack {
public:
    enum EndGameState : std::int32_t {
        ENDGAME_WAIT_FOR_BANKRUPTCY = 0,
        ENDGAME_WIPE_TO_START = 1,
        ENDGAME_SPEECH_INIT = 2,
        ENDGAME_SPEECH_WAIT = 3,
        ENDGAME_SPEECH_PLAYED = 4,
        ENDGAME_FADE_DOWN_TO_FLYBY = 5,
        ENDGAME_FADE_UP_TO_FLYBY = 6,
        ENDGAME_FLYBY = 7,
        ENDGAME_JOY_START = 8,
        ENDGAME_JOY_SPEECH_WAIT = 9,
        ENDGAME_JOY_ANIM_WAIT = 10,
        ENDGAME_WIPE_TO_PAYOFF = 11,
        ENDGAME_DONE = 12,
    };
    static constexpr float kLapStep = 0.2f;  // of a square, each step of the lap of honour

    void Init() override;
    void Update(const cTime& time) override;
    void Deinit() override;
    void OnFullCover() override { mSwipeFinished = true; }
    void OnFinish() override { mSwipeFinished = true; }

    [[nodiscard]] static bool AnimationComplete();

    Vant::eVNEvent mEvent = Vant::eVNE_NumEvents;
    cVNAnimatedCameraPath mAnimCam;
    SampleStart mWatchSampleStart;
    EndGameState mState = ENDGAME_WAIT_FOR_BANKRUPTCY;
    std::int32_t mSpeechTime = 0;
    float mTargetTile = 0.0f;
    cTime mMoveStartTime{0};
    float mTimeTillNextTile = 0.0f;
    bool mSpeechPlayed = false;
    bool mHumanWinner = false;

    static inline bool mSwipeFinished = false;

private:
    void StartTransitionCamera();
    [[nodiscard]] float Elapsed(const cTime& now) const;
};

class cDealCountersAction final : public cVNAction {
public:
    enum State : std::int32_t { STARTING = 0, CAMERA_PAN = 1 };
    static constexpr float kSweepTime = 11.0f;

    void Init() override;
    void Trigger() override;
    void Deinit() override;
    // A counter of the player has landed: the dice show one less.
    static void PlacingCounterCallBack(long value);

    State mState = STARTING;
    cVNCustomCameraPath mCameraPath;
};

class cDebugPopupAction final : public cVNAction {
public:
    void Init() override { SetFinished(3.0f); }
    void Deinit() override;
};

class cBeginTileProcessedAction final : public cVNAction {
public:
    void Init() override { SetFinished(0.0f); }
    void Deinit() override;
};

class cEndTileProcessedAction final : public cVNAction {
public:
    void Init() override { SetFinished(0.0f); }
    void Deinit() override;
};

inline cFlyByAction gFlyByAction;
inline cTransitionCutsceneAction gTransitionCutsceneAction;
inline constinit StartUpObject<cEndGameAction> gEndGameActionStartUp{
    "gEndGameAction"};  // built by the program's start-up
inline constinit cEndGameAction& gEndGameAction = gEndGameActionStartUp.Object();
inline cDealCountersAction gDealCountersAction;
inline cDebugPopupAction gDebugPopupAction;
inline constinit StartUpObject<cBeginTileProcessedAction> gBeginTileProcessedActionStartUp{
    "gBeginTileProcessedAction"};  // built by the program's start-up
inline constinit cBeginTileProcessedAction& gBeginTileProcessedAction = gBeginTileProcessedActionStartUp.Object();
inline constinit StartUpObject<cEndTileProcessedAction> gEndTileProcessedActionStartUp{
    "gEndTileProcessedAction"};  // built by the program's start-up
inline constinit cEndTileProcessedAction& gEndTileProcessedAction = gEndTileProcessedActionStartUp.Object();

// The lap-of-honour lines: 8 of them, none of the last 6 again, on the scene's channel.
extern StartUpObject<cRandomSelection> s_EndGameSpeechSelectionStartUp;  // built by the program's start-up
extern cRandomSelection& s_EndGameSpeechSelection;
