/*
 * Presents the larger moments of a game as scene actions that step through states instead of
 * blocking. Starters installed at the end of the file hand the scene pointers to shared global
 * actions, setting the event or winner first where one is needed. Init resets an action, Update
 * polls clocks, speech and input, and Trigger, where there is one, follows the condition given to
 * SetTrigger. Wipes report back through TransitionCallBack, which raises a static flag that the
 * waiting action reads. Several Deinit methods then tell the event manager or the simulator that
 * the moment is over, so the rules can go on.
 */
#include "game/scene/actions/presentation_actions.h"

#include <cstdio>

#include "entities/hybrid_system/hybrid_manager.h"
#include "framework/clocks/clocks.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/overlays/fade_screen.h"
#include "frontend/screens/hud/bankruptcy.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/game_options.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/simulator.h"
#include "game/rules/vantor.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/entities/board_entities.h"
#include "game/scene/events/game_scene_manager.h"
#include "game/scene/game_scene_mr_vant.h"
#include "game/scene/message/message_box.h"
#include "input/input_manager.h"

// The wrapper is constant-initialised and the selection itself is constructed later in its
// storage, so it does not depend on the order in which files initialise their statics.
constinit StartUpObject<cRandomSelection> s_EndGameSpeechSelectionStartUp{
    "s_EndGameSpeechSelection", [](cRandomSelection* at) { std::construct_at(at, 8, 6, RAND_SCENE); }};
// Bound to the storage before the object in it exists. Naming it early is fine, but calling Select
// needs the start-up to have run.
constinit cRandomSelection& s_EndGameSpeechSelection = s_EndGameSpeechSelectionStartUp.Object();

namespace {

// This file's own start-up of the scene actions, unless the program's start-up built them first.
const StartUpFallback gEndGameActionOwnStartUp(gEndGameActionStartUp);
const StartUpFallback gBeginTileProcessedActionOwnStartUp(gBeginTileProcessedActionStartUp);
const StartUpFallback gEndTileProcessedActionOwnStartUp(gEndTileProcessedActionStartUp);
const StartUpFallback gEndGameSpeechSelectionOwnStartUp(s_EndGameSpeechSelectionStartUp);

using Def = BrimboAudio::AudioEventDefinition;
using Line = BrimboAudio::AudioHash;

constexpr const char* kFlyByEntity = "FlyByCam";
constexpr const char* kFlyByCamera = "FlyByCamera";
constexpr const char* kTransitionAnim = "Transition_cam.anim";
constexpr const char* kEndGameFlyByAnim = "endgame_flyby_cam.anim";
constexpr const char* kWipe = "Transition.fng";
constexpr const char* kPayoff = "Payoff_Screen.fng";
constexpr const char* kFlyByPrompt = "GAME_INTRO_FLYBY_CONTINUE";
constexpr float kFlyByPromptY = 200.0f;
// Also the end of the lap of honour: cEndGameAction stops advancing the presenter's target once it
// reaches 40.
constexpr std::int32_t kDealSquares = 40;
// Given both when the die enters its dealing state and each time it is reduced, so the two calls
// must agree on it.
constexpr std::int32_t kDealDice = 4;

constexpr Def kAmbience{"themed_ambience", "ambience"};
constexpr Def kPresenterPan{"themed_ambience", "mrvantor_pan"};
constexpr Def kWinFireworks{"themed_ambience", "win_fireworks"};

// The transition's lines and the cut-scene each belongs to, by pick.
constexpr Line kTransitionLines[8] = {Line("Transitions-0142"), Line("Transitions-0144"), Line("Transitions-0146"),
                                      Line("Transitions-0149"), Line("Transitions-0150"), Line("Transitions-0152"),
                                      Line("Transitions-0154"), Line("Transitions-0184")};
// Runs parallel to the lines above: pick 0 pairs Transitions-0142 with state 31, pick 7 pairs
// Transitions-0184 with state 38. Both tables need eight entries because the pick is masked with
// 7.
constexpr Vant::EMrVantState kTransitionAnims[8] = {
    static_cast<Vant::EMrVantState>(31), static_cast<Vant::EMrVantState>(32), static_cast<Vant::EMrVantState>(33),
    static_cast<Vant::EMrVantState>(34), static_cast<Vant::EMrVantState>(35), static_cast<Vant::EMrVantState>(36),
    static_cast<Vant::EMrVantState>(37), static_cast<Vant::EMrVantState>(38)};

constexpr Line kEndGameInLine("Transitions-0424");
constexpr auto kEndGameInAnim = static_cast<Vant::EMrVantState>(59);
// Eight entries, matching the mask of 7 applied to the random pick.
constexpr Line kLapOfHonourLines[8] = {Line("EndGame-0427"), Line("EndGame-0430"), Line("EndGame-0431"),
                                       Line("EndGame-0432"), Line("EndGame-0433"), Line("EndGame-0434"),
                                       Line("EndGame-0435"), Line("EndGame-0436")};
constexpr auto kJoyAnim = static_cast<Vant::EMrVantState>(37);
constexpr Line kClosingLine("EndGame-0073");

// Built on the first call and kept for the whole run, so the selection's state carries over from
// one cut-scene to the next.
cRandomSelection& TransitionSelection() {
    static cRandomSelection selection(8, 6, RAND_SCENE);
    return selection;
}

cRandomSelection& EndGameSpeechSelection() {
    return s_EndGameSpeechSelection;
}

Vant::cVNGameSceneMrVant& Presenter() {
    return Vant::gVNGameSceneMrVant;
}

// The end-of-game states take both their start marks and their current time from this clock and
// ignore the time passed to Update, so the differences stay on one time base.
cTime PresentationNow() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

bool SpeechIdle() {
    return !gAudioInterface.SpeechQueued();
}

// The transition camera starts from the board camera of the presenter's square and moves with him. The
// names and the origin are copied: the board's camera name is one buffer every call overwrites.
struct TransitionCameraStart {
    char startCamera[32] = {};
    cMatrix origin{};
};

// Fills start before Build, because the camera data holds pointers into it and no copies. The
// caller must therefore keep start alive as long as the path may read it. A name longer than 31
// characters is cut to fit the buffer. Without an entity the presenter's own transform serves as
// the origin.
void BuildTransitionCamera(cVNAnimatedCameraPath& camera, TransitionCameraStart& start) {
    std::snprintf(start.startCamera, sizeof start.startCamera, "%s",
                  gVnGameSceneBoard.GetMrVantCameraName(Presenter().GetCurrentTile()));
    const Hybrid* const entity = Presenter().GetEntity();
    start.origin = entity != nullptr ? entity->mPosition : Presenter().mTransform;
    cVNAnimatedCameraPath::StartingData data;
    data.pStartCamera = start.startCamera;
    data.PlayBackSpeed = 1.0f;
    data.pOriginMatrix = &start.origin;
    camera.Build(kTransitionAnim, data);
    gVNCameraSystem.ChangeCamera(&camera);
}

// Static so that the pointers given to the camera outlive the call. The cut-scene and the end of
// the game share this one record, so building either camera overwrites the start of the other.
TransitionCameraStart& TransitionStart() {
    static TransitionCameraStart start;
    return start;
}

// A wipe the front end cannot show would never report its cover: the screen counts as covered at once.
void PushWipe(TransitionCallBack* callback) {
    // Registered before the push so the wipe has someone to report to from the start. If the push
    // fails, OnFullCover runs inside this call and the caller's flag is already true on return, so
    // callers must clear that flag beforehand.
    cFeTransition::mspTranisitionCallback = callback;
    if (VantorFEng::PushDialogPackage(kWipe, false) == nullptr) {
        callback->OnFullCover();
    }
}

}  // namespace

// ---- Fly-by ----

void cFlyByAction::Init() {
    Hybrid* const flyBy = gHybridManager.GetpHybridFromEntityName(kFlyByEntity, 0);
    // The type is checked before the cast, since the lookup goes by name alone. If the entity is
    // missing or of another type, the orbit camera is left out but the prompt, music and fade
    // still run.
    if (flyBy != nullptr && flyBy->mTypeID == cHybridVNFlyByCam::mBaseID) {
        const auto* const camera = static_cast<const cHybridVNFlyByCam*>(flyBy);
        cVNOrbitCamera::StartingData data;
        data.orbitTime = camera->mOrbitTime;
        data.offset = camera->mOffset;
        data.target = camera->mTarget;
        data.origin.BuildRotateY(kOriginTurn);
        // The action is a global that is used again, and Trigger leaves mStop set from the
        // previous fly-by.
        mOrbitCam.mStop = false;
        mOrbitCam.Build(kFlyByCamera, data);
        gVNCameraSystem.ChangeCamera(&mOrbitCam);
    }
    FE::gFadeScreen.Fade(0.0f, 500);
    mState = INIT;
    SmallScalableDialogData& record = cFeSmallScalableDialog::sm_DialogData;
    // The record is static and may hold another dialog's settings, so it is cleared first and
    // filled in before the popup is requested.
    record.Clear();
    record.m_OriginY = kFlyByPromptY;
    record.m_ScreenFade = false;
    Vant::gVNGameSceneMessageBox.DisplayMessagePopupKey(kFlyByPrompt, 0, nullptr);
    VantPrint(u"The fly-by waits for Start\n");  // a remote script waits on it to press Start
    const std::int32_t theme = Vant::GetLoadOptions().mVantThemeID;
    // Only themes 0 to 8 index the music table; any other value starts no music, while the
    // ambience plays regardless.
    if (theme >= 0 && theme < 9) {
        gAudioInterface.PlayMusic(&Sounds::Music::g_Main[theme]);
    }
    gAudioInterface.PlaySFX(&kAmbience, false);
    mAPressed = false;
}

// Polls the four player slots, skipping those without a controller. The first Start press begins
// the fade and hands over to Trigger; mAPressed then blocks further polling, so a second press
// cannot restart the fade.
void cFlyByAction::Update(const cTime&) {
    if (mAPressed) {
        return;
    }
    for (std::int32_t player = 0; player < 4; ++player) {
        const std::int32_t controller = InputManager::GetControllerIndexFromPlayerIndex(player);
        if (controller < 0) {
            continue;
        }
        if (InputManager::GetControllerMenuInput(static_cast<std::uint8_t>(controller)).StartState) {
            FE::gFadeScreen.Fade(1.0f, 500);
            SetTrigger(FadeCallBack);
            mAPressed = true;
            return;
        }
    }
}

void cFlyByAction::Trigger() {
    SetFinished(0.5f);
    mOrbitCam.mStop = true;
    mState = FINISH;
}

void cFlyByAction::Deinit() {
    // The game counts as running only from here, when the fly-by leaves its slot, not from the
    // moment Start is pressed.
    gVantor.m_State = Vantor::IN_GAME;
    mAPressed = false;
}

// ---- Cut-scene before a screen ----

bool cTransitionCutsceneAction::AnimationComplete() {
    return CameraWaitCallback() && Presenter().IsAnimationComplete();
}

void cTransitionCutsceneAction::Init() {
    // The flag is static and still true from the previous wipe; left so, TransitionComplete would
    // hold before the new wipe had covered anything.
    mSwipeFinished = false;
    mSpeechState = SPEECH_INIT;
}

void cTransitionCutsceneAction::Update(const cTime&) {
    switch (mSpeechState) {
        case SPEECH_INIT:
            // Nothing has been started yet, so the state stays at SPEECH_INIT and the test is
            // repeated on the next Update until the speech queue is empty and the presenter is
            // willing to idle.
            if (!SpeechIdle() || !Presenter().WantIdle()) {
                return;
            }
            mPick = TransitionSelection().Select() & 7;
            // Cleared before the speech is requested; a value left from the last line would start
            // the animation before this one is ready.
            mWatchSampleStart.IsReady = false;
            gAudioInterface.PlaySpeech(&kTransitionLines[mPick], &mWatchSampleStart);
            BuildTransitionCamera(mAnimCam, TransitionStart());
            gAudioInterface.PlaySFX(&kPresenterPan, false);
            SetTrigger(AnimationComplete);
            mSpeechState = SPEECH_WAIT;
            break;
        case SPEECH_WAIT:
            // The animation waits for the sample so that the gestures do not run ahead of the
            // voice.
            if (mWatchSampleStart.IsReady) {
                Presenter().PlayAnimNow(kTransitionAnims[mPick], true);
                mSpeechState = SPEECH_PLAYED;
            }
            break;
        case SPEECH_PLAYED:
        default:
            break;
    }
}

// Reached when camera and presenter are both done. The action then finishes on the wipe's cover,
// which hides the change of screen; if the wipe could not be pushed, TransitionComplete already
// holds.
void cTransitionCutsceneAction::Trigger() {
    PushWipe(this);
    SetFinished(TransitionComplete);
}

void cTransitionCutsceneAction::Deinit() {
    // Reports the event that the starter stored in mEvent, so the one action can serve several
    // kinds of screen.
    Vant::cVNGameSceneManager::m_Manager.EventEnded(mEvent);
}

// ---- End of the game ----

bool cEndGameAction::AnimationComplete() {
    return CameraWaitCallback() && Presenter().IsAnimationComplete();
}

// mHumanWinner is deliberately not reset here: the starter sets it before the action runs, and
// Update chooses its path by it.
void cEndGameAction::Init() {
    mSwipeFinished = false;
    mState = ENDGAME_WAIT_FOR_BANKRUPTCY;
    mSpeechPlayed = false;
}

void cEndGameAction::StartTransitionCamera() {
    BuildTransitionCamera(mAnimCam, TransitionStart());
}

// Seconds since mMoveStartTime, which each timed state sets again for its successor: a difference
// of half kTicksPerSecond gives 0.5.
float cEndGameAction::Elapsed(const cTime& now) const {
    return static_cast<float>(now.mTicks - mMoveStartTime.mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

// Handles one state per call. With a human winner it goes through speech, fade, lap and joy
// (states 0 to 10, then 12); otherwise it jumps from the wipe straight to the joy animation (0, 1,
// 8, 9, 10, 12).
void cEndGameAction::Update(const cTime&) {
    const cTime now = PresentationNow();
    Vant::cVNGameSceneMrVant& presenter = Presenter();
    switch (mState) {
        case ENDGAME_WAIT_FOR_BANKRUPTCY:
            // The bankruptcy screen must be gone first. The code below then runs once, because the
            // state changes in the same pass, so the profile is saved a single time.
            if (cFeBankruptcy::ms_bScreenStarted) {
                return;
            }
            gVantor.SaveProfile(true);
            // Without a human winner there is no speech or lap, so the presenter goes to square 0
            // at once. Otherwise he stays where he is to speak and is moved later, behind the
            // fade.
            if (!mHumanWinner) {
                mTargetTile = 0.0f;
                gVnGameSceneBoard.TeleportMrVant(0, true);
                presenter.MoveToTile(0);
                StartTransitionCamera();
            }
            // A quick-play game pushes no wipe here: its leaderboard's own wipe calls back.
            if (gVantor.m_StartGameOptions.m_GameType != Vantor::EGT_QuickPlay) {
                PushWipe(this);
            } else {
                cFeTransition::mspTranisitionCallback = this;
            }
            mState = ENDGAME_WIPE_TO_START;
            break;
        case ENDGAME_WIPE_TO_START:
            // Either OnFullCover or OnFinish raises this flag, so the sequence goes on whichever
            // report comes first.
            if (mSwipeFinished) {
                mState = mHumanWinner ? ENDGAME_SPEECH_INIT : ENDGAME_JOY_START;
            }
            break;
        case ENDGAME_SPEECH_INIT:
            if (SpeechIdle()) {
                mWatchSampleStart.IsReady = false;
                gAudioInterface.PlaySpeech(&kEndGameInLine, &mWatchSampleStart);
                StartTransitionCamera();
                gAudioInterface.PlaySFX(&kPresenterPan, false);
                mState = ENDGAME_SPEECH_WAIT;
            }
            break;
        case ENDGAME_SPEECH_WAIT:
            if (mWatchSampleStart.IsReady) {
                presenter.PlayAnimNow(kEndGameInAnim, true);
                mState = ENDGAME_SPEECH_PLAYED;
            }
            break;
        case ENDGAME_SPEECH_PLAYED:
            if (AnimationComplete()) {
                FE::gFadeScreen.Fade(1.0f, 1000);
                mMoveStartTime = now;
                mState = ENDGAME_FADE_DOWN_TO_FLYBY;
            }
            break;
        case ENDGAME_FADE_DOWN_TO_FLYBY:
            // Gives the fade requested by the previous state a full second, so that the teleport
            // and the camera change happen out of sight.
            if (Elapsed(now) > 1.0f) {
                mTargetTile = 0.0f;
                gVnGameSceneBoard.TeleportMrVant(0, true);
                presenter.MoveToTile(0);
                presenter.mLapOfHonour = true;
                cVNAnimatedCameraPath::StartingData data;
                data.PlayBackSpeed = 2.0f;
                mAnimCam.Build(kEndGameFlyByAnim, data);
                gVNCameraSystem.ChangeCamera(&mAnimCam);
                FE::gFadeScreen.Fade(0.0f, 500);
                mMoveStartTime = now;
                mState = ENDGAME_FADE_UP_TO_FLYBY;
            }
            break;
        case ENDGAME_FADE_UP_TO_FLYBY:
            if (Elapsed(now) > 0.25f) {
                gVnGameSceneBoard.TriggerEndFireWorks();
                gAudioInterface.PlaySFX(&kWinFireworks, false);
                mMoveStartTime = now;
                mTimeTillNextTile = 0.0f;
                mState = ENDGAME_FLYBY;
            }
            break;
        case ENDGAME_FLYBY:
            // A target of 0 marks a lap not yet begun, which is why the previous state leaves it
            // at 0. The presenter is sent to square 10 and gets two seconds before the target
            // starts to move on.
            if (mTargetTile == 0.0f) {
                mMoveStartTime = now;
                mTargetTile = 10.0f;
                mTimeTillNextTile = 2.0f;
                presenter.StartMove(10, false);
            } else if (mTargetTile < static_cast<float>(kDealSquares)) {
                // The start time is not renewed here, so after the first two seconds each Update
                // adds a step. Going from 10 to 40 in steps of 0.2 takes about 150 updates, and
                // the speech comes about a third of the way through.
                if (Elapsed(now) > mTimeTillNextTile) {
                    mTargetTile += kLapStep;
                    if (mTargetTile > 20.0f && !mSpeechPlayed) {
                        mSpeechPlayed = true;
                        gAudioInterface.PlaySpeech(&kLapOfHonourLines[EndGameSpeechSelection().Select() & 7], nullptr);
                    }
                    presenter.UpdateTargetOnTheRun(mTargetTile);
                }
            } else {
                presenter.mLapOfHonour = false;
            }
            // Tested on each pass whatever the target, so the lap can end before the target
            // reaches 40; that is why the lap flag is cleared here as well.
            if (CameraWaitCallback() && presenter.ReachedTarget()) {
                mTargetTile = 0.0f;
                presenter.mLapOfHonour = false;
                mState = ENDGAME_JOY_START;
            }
            break;
        case ENDGAME_JOY_START:
            presenter.PlayAnimNow(kJoyAnim, true);
            mMoveStartTime = now;
            mTimeTillNextTile = 1.0f;
            mState = ENDGAME_JOY_SPEECH_WAIT;
            break;
        case ENDGAME_JOY_SPEECH_WAIT:
            if (Elapsed(now) > 1.0f) {
                gAudioInterface.PlaySpeech(&kClosingLine, nullptr);
                mState = ENDGAME_JOY_ANIM_WAIT;
            }
            break;
        case ENDGAME_JOY_ANIM_WAIT:
            if (AnimationComplete()) {
                // Without an interface only the layer filtering is skipped; the game still moves
                // on to the payoff screen.
                if (FEInterface* iface = gFEngManager.mpFEInterface) {
                    iface->SetLayerFilteringOn(true);
                }
                gVantor.m_State = Vantor::GAME_OVER;
                VantorFEng::PushPackage(kPayoff, VantorFEng::DetermineControlMask(), nullptr, nullptr);
                SetFinished(0.0f);
                mState = ENDGAME_DONE;  // the payoff screen is asked for once
            }
            break;
        default:
            break;
    }
}

void cEndGameAction::Deinit() {
    Vant::cVNGameSceneManager::m_Manager.EventEnded(mEvent);
}

// ---- The deal of the counters ----

void cDealCountersAction::Init() {
    mState = STARTING;
    gVNCameraSystem.ChangeCamera(gVnGameSceneBoard.GetMrVantCameraName(0));
    // The path belongs to a reused global, so without this a second deal would add its 40 cameras
    // to those of the first.
    mCameraPath.Clear();
    SetTrigger(CameraWaitCallback);
    cVNBoardDie::SetRenderState(&gVnGameSceneBoard.GetDie(0), cVNBoardDie::DIESTATE_AT_CORNER_DEALING_TOKENS,
                                kDealDice);
}

// Runs twice: first when the camera rests at square 0, where it builds the sweep over all 40
// squares and sets the same wait again, then when the sweep has ended, where it finishes the
// action.
void cDealCountersAction::Trigger() {
    if (mState == STARTING) {
        mCameraPath.mBlendTime = kSweepTime;
        for (std::int32_t tile = 0; tile < kDealSquares; ++tile) {
            // The board overwrites its name buffer on each call, so each name is handed over
            // before the next one is requested.
            mCameraPath.AddCamera(gVnGameSceneBoard.GetMrVantCameraName(tile));
        }
        gVNCameraSystem.ChangeCamera(&mCameraPath);
        mState = CAMERA_PAN;
        SetTrigger(CameraWaitCallback);
    } else {
        SetFinished(1.0f);
    }
}

void cDealCountersAction::Deinit() {
    // There may be no simulator, in which case no one needs to hear that the deal is over.
    if (Vant::cVNSimulator* const simulator = gVnGameSceneBoard.GetSimulator()) {
        simulator->DealCountersFinished(-1);
    }
}

// Static, so it can be passed as a plain function pointer. The value is the amount taken off, and
// it applies to die 0, the same one that Init put into its dealing state.
void cDealCountersAction::PlacingCounterCallBack(long value) {
    cVNBoardDie::ReduceValue(&gVnGameSceneBoard.GetDie(0), static_cast<std::int32_t>(value), kDealDice);
}

// ---- The popup that ends a game, and the square markers ----

void cDebugPopupAction::Deinit() {
    gVantor.QuitGame();
}

// The marker does no work of its own. It finishes at once, and its report goes out when its turn
// in the action slots is over, which keeps the event in order with the actions around it.
void cBeginTileProcessedAction::Deinit() {
    Vant::cVNGameSceneManager::m_Manager.EventEnded(Vant::eVNE_BeginTileProcessing);
}

void cEndTileProcessedAction::Deinit() {
    Vant::cVNGameSceneManager::m_Manager.EventEnded(Vant::eVNE_EndTileProcessing);
}

namespace {

// The scene event manager and the board start these through the starters installed here.
const bool s_PresentationStartersInstalled = [] {
    // Runs during static initialisation; the bool exists only to make that happen. The starters
    // return addresses of globals, so the receiver must not delete them.
    Vant::sScenePresentationActions& starters = Vant::gScenePresentationActions;
    starters.dealCounters = []() -> cVNAction* { return &gDealCountersAction; };
    starters.tileProcessed = [](Vant::eVNEvent event) -> cVNAction* {
        // Any event other than the begin marker gets the end marker.
        return event == Vant::eVNE_BeginTileProcessing ? static_cast<cVNAction*>(&gBeginTileProcessedAction)
                                                       : static_cast<cVNAction*>(&gEndTileProcessedAction);
    };
    starters.transition = [](Vant::eVNEvent event) -> cVNAction* {
        // Stored before the action is handed out because Deinit reports it. There is one shared
        // object, so a new start replaces the event of the previous one.
        gTransitionCutsceneAction.mEvent = event;
        return &gTransitionCutsceneAction;
    };
    starters.flyBy = []() -> cVNAction* { return &gFlyByAction; };
    starters.endGame = [](bool humanWinner) -> cVNAction* {
        gEndGameAction.mHumanWinner = humanWinner;
        return &gEndGameAction;
    };
    // A fade query installed earlier by someone else is kept.
    if (gpSceneFadeIsFading == nullptr) {
        gpSceneFadeIsFading = [] { return FE::gFadeScreen.IsFading(); };
    }
    return true;
}();

}  // namespace
