/*
 * Moves the presenter round the forty squares as a machine of animation states. StartMove picks
 * the first state from the distance, the corners and his facing; each SimUpdate then turns a
 * pending request into a running clip, moves mTransform and writes it to the entity, and lets the
 * current state choose its successor. mTransform is where he stands and mTarget where he is going,
 * while mToken holds the square numbers. Init resets this state and Register then binds the
 * animation driver; without driver or entity a move ends at once. The board drives it through
 * hooks installed at the end.
 */
#include "game/scene/game_scene_mr_vant.h"

#include <cmath>
#include <numbers>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/animate/plugin_animate.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "game/rules/random/random_channels.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/presenter/mr_vant_board.h"
#include "game/scene/tokens/game_scene_token.h"
#include "platform/os/os_report.h"

namespace Vant {

namespace {

constexpr std::int32_t kSquares = 40;
// The cosine of 45 degrees. StartMove uses it with both signs to split his heading into ahead,
// sideways and behind.
constexpr float kStartTurnCosine = 0.7071f;
// About 26 degrees: within it EndMove treats him as already facing the way the target square does.
constexpr float kAlignedCosine = 0.9f;
// About 8 degrees: once he is this close to the wanted facing, UpdatePosition stops turning him.
constexpr float kFacingCosine = 0.99f;
constexpr float kStandingHeight = 0.6f;
constexpr float kHalfStepMinimum = 0.0001f;

// Indexed by EMrVantState, so the order here must follow the enum. The bare numbers in the InState
// lists below are the same indices: 8 is the walk and 21 the run. Some clips serve several states,
// so a clip name does not identify a state.
const char* const kAnimNames[MR_VANT_STATE_SIZE] = {
    "idle",
    "idle_brushhat",
    "idle_lookaround",
    "idle_shinecane",
    "rest_idle",
    "into_rest_idle",
    "outof_rest_idle",
    "auction_idle",
    "walk",
    "into_walk",
    "into_run_180",
    "into_walk_180",
    "outof_walk",
    "outof_walk_straight",
    "walk_1sq",
    "walk_2sq",
    "walk_1sq_45",
    "walk_2sq_45",
    "turn_45",
    "turn_45",
    "turn_90",
    "run",
    "into_run",
    "into_run_180",
    "into_walk_180",
    "outof_run",
    "outof_run_straight",
    "into_trans_01",
    "outof_trans_01",
    "cutscene_S6_0081A_MRV_ALL",
    "cutscene_S6_0108A_MRV_ALL",
    "cutscene_S6_0142A_MRV_ALL",
    "cutscene_S6_0144A_MRV_ALL",
    "cutscene_S6_0146A_MRV_ALL",
    "cutscene_S6_0149A_MRV_ALL",
    "cutscene_S6_0150A_MRV_ALL",
    "cutscene_S6_0152A_MRV_ALL",
    "cutscene_S6_0154A_MRV_ALL",
    "cutscene_S6_0184A_MRV_ALL",
    "cutscene_S6_0145A_MRV_ALL",
    "cutscene_S6_0153A_MRV_ALL",
    "cutscene_S6_0187A_MRV_ALL",
    "cutscene_S6_0183A_MRV_ALL",
    "cutscene_S6_0193A_MRV_ALL",
    "cutscene_S6_0162A_MRV_ALL",
    "cutscene_S6_0168A_MRV_ALL",
    "cutscene_S6_0164A_MRV_ALL",
    "cutscene_S6_0308A_MRV_ALL",
    "cutscene_S6_0315A_MRV_ALL",
    "cutscene_S6_0480A_MRV_ALL",
    "cutscene_S6_0335A_MRV_ALL",
    "cutscene_S6_0338A_MRV_ALL",
    "cutscene_S6_0336A_MRV_ALL",
    "cutscene_S6_0341A_MRV_ALL",
    "cutscene_S6_0342A_MRV_ALL",
    "cutscene_S6_0345A_MRV_ALL",
    "cutscene_S6_0346A_MRV_ALL",
    "cutscene_S6_0347A_MRV_ALL",
    "cutscene_S6_0350A_MRV_ALL",
    "cutscene_S6_0424A_MRV_ALL",
    "cutscene_S6_0409A_MRV_ALL",
    "cutscene_S6_0356A_MRV_ALL",
    "cutscene_S6_0556A_MRV_ALL",
    "cutscene_S6_0492A_MRV_ALL",
    "cutscene_S6_0493A_MRV_ALL",
    "cutscene_S6_0494A_MRV_ALL",
    "cutscene_S6_0518A_MRV_ALL",
    "cutscene_S6_1061A_MRV_ALL",
    "cutscene_S6_1056A_MRV_ALL",
};

// The fidgets, in the order of the selection's picks.
constexpr EMrVantState kFidgets[4] = {MR_VANT_INTO_REST, MR_VANT_IDLE_BRUSHHAT, MR_VANT_IDLE_LOOKAROUND,
                                      MR_VANT_IDLE_SHINECANE};

// Built on the first call and kept from then on, so the sequence of picks carries over from one
// game to the next; Init does not reset it.
cRandomSelection& FidgetSelection() {
    static cRandomSelection selection(4, 1, RAND_SCENE);
    return selection;
}

// The presenter's piece in the squares' token slots: it stands inside the board, so the pieces of the
// square keep clear of him.
cVNGameSceneToken& SlotToken() {
    static cVNGameSceneToken token;
    return token;
}

// Places the shared slot token, which is separate from mToken: that one records square numbers,
// this one takes up room on the square. An index for which the board returns no tile changes no
// slots.
void JoinSlots(std::int32_t tile) {
    cVNGameSceneToken& token = SlotToken();
    token.mInsideBoard = true;
    if (cVNGameSceneTile* const square = gVnGameSceneBoard.GetSceneTile(tile)) {
        square->AddToken(&token, false, false);
    }
}

// Static because SetupCamera hands its address to the camera system, so it must outlive that call.
cVNCustomCameraPath& PresenterPath() {
    static cVNCustomCameraPath path;
    return path;
}

// The entity's animate plug-in as the presenter drives it.
class cPluginAnimateDriver final : public iMrVantAnimation {
public:
    // The plug-in must not be null, since the other methods use it unchecked; Register binds after
    // testing it. The render plug-in may be null, and Cut allows for that.
    void Bind(PluginAnimate* plugin, PluginRender* render) {
        mpPlugin = plugin;
        mpRender = render;
    }
    [[nodiscard]] std::int32_t GetAnimationIdFromName(const char* name) const override {
        return mpPlugin->GetAnimationIdFromName(name);
    }
    void StartAnimationById(std::int32_t id, bool blend) override {
        (void)mpPlugin->StartAnimationById(id, blend, false);
    }
    [[nodiscard]] std::int32_t GetCurrentAnimation() const override { return mpPlugin->GetCurrentAnimation(); }
    [[nodiscard]] bool IsAnimationComplete() const override { return mpPlugin->IsAnimationComplete(); }
    [[nodiscard]] bool DidAnimationEndLastFrame() const override { return mpPlugin->DidAnimationEndLastFrame(); }
    [[nodiscard]] float GetCurrentFrame() const override { return mpPlugin->GetCurrentFrameNumber(); }
    void Configure() override {
        mpPlugin->SetAnimSpeed(1.0f);
        mpPlugin->m_ArmIkWandLagEnabled = false;
        mpPlugin->m_FootPlacementOn = false;
        mpPlugin->m_FootIkLockOrientation = false;
        mpPlugin->EnableDirectMotion();
    }
    void Cut() override {
        mpPlugin->TeleportWithCut();
        if (mpRender != nullptr) {
            mpRender->TeleportWithCut();
        }
    }

private:
    PluginAnimate* mpPlugin = nullptr;
    PluginRender* mpRender = nullptr;
};

cPluginAnimateDriver gAnimateDriver;

// Gives null when there is no such plug-in or when the one found reports another type; the type
// check is what makes the static_cast valid.
template <class Plugin>
Plugin* PluginOf(Hybrid* hybrid) {
    HybridPlugin* const plugin = gHybridManager.GetpPlugin(hybrid, Plugin::kEnum);
    return plugin != nullptr && plugin->GetTypeID() == Plugin::mBaseID ? static_cast<Plugin*>(plugin) : nullptr;
}

bool InState(EMrVantState state, std::initializer_list<std::int32_t> states) {
    for (const std::int32_t s : states) {
        if (state == s) {
            return true;
        }
    }
    return false;
}

// For directions and axes, hence w = 0; positions in this code are built with w = 1.
cVector Flat(float x, float y, float z) {
    return cVector(x, y, z, 0.0f);
}

// Last digit of a square number, from 0 to 9 for negative input too: -1 gives 9. A result of 0
// means a corner, 9 the square before it and 1 the square after.
std::int32_t Ends(std::int32_t index) {
    return ((index % 10) + 10) % 10;
}

// The step onto a corner from the square before it shares its state with the turns off a corner, which
// turn him on the spot; it plays a clip of its own that carries him onto the corner. A character without
// that clip plays the state's.
constexpr const char* kOntoCornerAnim = "turn_45_into_corner";

// The tile is the one he ends on. From 9 to 10 it ends in 0, so the corner clip is tried first;
// from 10 to 11 the state's own clip is used. An id of -1 means the character lacks the clip.
std::int32_t AnimationIdOf(const iMrVantAnimation& animation, EMrVantState state, std::int32_t tile) {
    if (state == MR_VANT_TURN_45 && Ends(tile) == 0) {
        if (const std::int32_t id = animation.GetAnimationIdFromName(kOntoCornerAnim); id != -1) {
            return id;
        }
    }
    return animation.GetAnimationIdFromName(cVNGameSceneMrVant::AnimName(state));
}

}  // namespace

// A state outside the table gives null, so a caller that needs a string must pass a real state.
const char* cVNGameSceneMrVant::AnimName(EMrVantState state) {
    return state >= 0 && state < MR_VANT_STATE_SIZE ? kAnimNames[state] : nullptr;
}

cVNCustomCameraPath& cVNGameSceneMrVant::GetCameraPath() {
    return PresenterPath();
}

// Looked up by name on each call rather than kept as a pointer. Until Register has set
// mbRegistered the answer is null, which turns the entity writes into no-ops.
Hybrid* cVNGameSceneMrVant::GetEntity() const {
    return mbRegistered ? gHybridManager.GetpHybridFromEntityName(kEntityName, 0) : nullptr;
}

bool cVNGameSceneMrVant::CanAnimate() const {
    return mpAnimation != nullptr && GetEntity() != nullptr;
}

void cVNGameSceneMrVant::WriteEntityMatrix(const cMatrix& m) const {
    if (Hybrid* const entity = GetEntity()) {
        entity->mPosition = m;
    }
}

void cVNGameSceneMrVant::Init() {
    // The slot token is static and outlives a game, so it has to leave the last game's square
    // here.
    SlotToken().RemoveFromTile();
    // A new game starts him on go: a square left from the last game would start its first camera path there.
    mToken.mCurrentTile = 0;
    mToken.mTargetTile = 0;
    mToken.mpNext = nullptr;
    mToken.mInsideBoard = true;
    mAnimRequestPending = false;
    mRequest = AnimRequest{};
    // RequestNewState drops a request for the current state. If idle were left over from the last
    // game, the first request for idle would be lost.
    mState = MR_VANT_INVALID;
    mPrevAnimState = MR_VANT_INVALID;
    mAnimId = -1;
    mPositionRequest = POSITION_REQUEST_NONE;
    mCanMoveNow = true;
    mWantGotoTile = -1;
    mIdleCount = 0;
    mIdleTypeCounter = 0;
    mTransform.BuildIdentity();
    mTarget.BuildIdentity();
    mSpeed = 0.0f;
    mMoveTime = 0.0f;
    // Makes the first clip started in this game jump to its place instead of being carried on from
    // wherever the entity was.
    mAnimCutRequired = true;
    mQVEdition = false;
    mReachedTarget = false;
    mStartedAnim = false;
    mStopIdle = false;
    mPlayedSound = false;
    mLapOfHonour = false;
    mWaitingForSpeechStream = false;
    mAudioHashes.fill(0);
    // The auction's lines, each with the cut-scene recorded for it.
    static constexpr const char* kAuctionLines[] = {"S6_0335A_MRV_ALL-1", "S6_0338A_MRV_ALL-1", "S6_0336A_MRV_ALL-1",
                                                    "S6_0341A_MRV_ALL-1", "S6_0342A_MRV_ALL-1", "S6_0345A_MRV_ALL-1",
                                                    "S6_0346A_MRV_ALL-1", "S6_0347A_MRV_ALL-1"};
    for (std::size_t i = 0; i < std::size(kAuctionLines); ++i) {
        // The sum relies on these eight states being consecutive in the enum and in the same order
        // as the lines: i = 2 must land on 0336A, which follows 0338A here and in kAnimNames.
        mAudioHashes[MR_VANT_CUTSCENE_S6_0335A_MRV_ALL + i] = audio::SoundNameHash(kAuctionLines[i]);
    }
}

void cVNGameSceneMrVant::Register() {
    if (Hybrid* const podium = gHybridManager.GetpHybridFromEntityName(kPodiumName, 0)) {
        if (PluginRender* const render = PluginOf<PluginRender>(podium)) {
            render->SetHiddenFlag(true);
        }
    }
    // Has to come before GetEntity below, which returns null while the flag is unset.
    mbRegistered = true;
    // Cleared first so that an entity without an animate plug-in does not leave the driver bound
    // to the previous one.
    mpAnimation = nullptr;
    Hybrid* const entity = GetEntity();
    if (PluginAnimate* const animate = PluginOf<PluginAnimate>(entity)) {
        gAnimateDriver.Bind(animate, PluginOf<PluginRender>(entity));
        mpAnimation = &gAnimateDriver;
        mpAnimation->Configure();
    }
    if (entity != nullptr) {
        // He starts switched off; StartMove and MoveToTile switch him on through Show.
        entity->SetOff(1);
    }
}

void cVNGameSceneMrVant::Show(bool visible) {
    if (Hybrid* const entity = GetEntity()) {
        entity->SetOff(visible ? 0 : 1);
    }
}

// Reports true when nothing was started or nothing can play, so a state waiting for its clip is
// not stuck. Otherwise the clip must still be the one started last: if another is current, the
// answer is false.
bool cVNGameSceneMrVant::IsAnimationComplete() const {
    if (!mStartedAnim || !CanAnimate()) {
        return true;
    }
    return mpAnimation->GetCurrentAnimation() == mAnimId && mpAnimation->IsAnimationComplete();
}

// There is one request slot and no queue. A request for the current state is dropped even as an
// override; another one is dropped while the slot is taken, unless it is an override, which
// replaces what was waiting. The state itself changes later, in UpdateAnimationState.
void cVNGameSceneMrVant::RequestNewState(EMrVantState state, EAnimRequest type) {
    if (state == mState || (mAnimRequestPending && type != ANIM_REQUEST_OVERRIDE)) {
        return;
    }
    mRequest = AnimRequest{1.0f, type, state};
    mAnimRequestPending = true;
}

void cVNGameSceneMrVant::SetIdle() {
    mStopIdle = false;
    // The slot is emptied first, because the request below is no override and would be refused
    // while another one waits.
    mAnimRequestPending = false;
    mIdleCount = 0;
    RequestNewState(MR_VANT_IDLE, ANIM_REQUEST_COMPLETE_PREVIOUS);
}

// Starts the pending request or, with none pending, follows a finished starting clip with its walk
// or run. It also decides how UpdatePosition is to treat this step.
void cVNGameSceneMrVant::UpdateAnimationState() {
    if (mpAnimation == nullptr) {
        return;
    }
    // In these states (idling, resting, walking, running and stopping) the matrix is rewritten on
    // each step. The other states, such as the one-square moves and turns, leave the entity to the
    // clip unless a cut is due.
    if (InState(mState, {0, 1, 2, 3, 4, 5, 6, 8, 12, 13, 21, 25, 26})) {
        mPositionRequest = POSITION_REQUEST_CONTINUOUS;
    }
    if (mAnimRequestPending) {
        // The old state stays in force until its clip is done; the request remains pending and is
        // tried again on the next step.
        if (mRequest.mRequestType == ANIM_REQUEST_COMPLETE_PREVIOUS && !IsAnimationComplete()) {
            return;
        }
        mPrevAnimState = mState;
        mState = mRequest.mState;
        if (mRequest.mRequestType != ANIM_REQUEST_NONE) {
            mAnimRequestPending = false;
            // The token already stands on the move's target.
            const std::int32_t id = AnimationIdOf(*mpAnimation, mState, mToken.mCurrentTile);
            mpAnimation->StartAnimationById(id, true);
            mAnimId = id;
            mStartedAnim = true;
        }
        // Entering a walk or run, or leaving one or its straight stop, turns the continuous
        // request set above into a cut. So does mAnimCutRequired, which is used up here by one
        // clip start.
        if (mAnimCutRequired || InState(mPrevAnimState, {8, 13, 21, 26}) || InState(mState, {8, 21})) {
            mPositionRequest = POSITION_REQUEST_CUT;
            mAnimCutRequired = false;
        }
        return;
    }
    // Reached with no request pending, so a move or stop already asked for wins over the automatic
    // change to the walk or run. What is requested here starts on the next step.
    if (mpAnimation->DidAnimationEndLastFrame()) {
        if (InState(mState, {9, 10, 11})) {
            RequestNewState(MR_VANT_WALK, ANIM_REQUEST_OVERRIDE);
        } else if (InState(mState, {22, 23, 24})) {
            RequestNewState(MR_VANT_RUN, ANIM_REQUEST_OVERRIDE);
        }
    }
}

// The matrix goes in before the cut, so the plug-ins are told of the jump when the entity is
// already at its new place.
void cVNGameSceneMrVant::AnimCut() {
    WriteEntityMatrix(mTransform);
    if (CanAnimate()) {
        mpAnimation->Cut();
    }
}

// Finds the position in one of three ways: along mDirection while walking or running, by a
// shrinking step towards the target while stopping, or from the entity itself in the other states.
// Then it turns him where the state asks for it and writes the matrix.
void cVNGameSceneMrVant::UpdatePosition() {
    cVector& at = mTransform.wa;
    if (mState == MR_VANT_WALK || mState == MR_VANT_RUN) {
        const cVector& d = mDirection;
        // The x axis is up crossed with forward: heading (0, 0, 1) gives (1, 0, 0). mSpeed below
        // is a distance per step, as no time enters the sum.
        mTransform.xa = Flat(d.z, 0.0f, -d.x);
        mTransform.ya = Flat(0.0f, 1.0f, 0.0f);
        mTransform.za = Flat(d.x, d.y, d.z);
        at = cVector(at.x + mSpeed * d.x, at.y + mSpeed * d.y, at.z + mSpeed * d.z, 1.0f);
    } else if (InState(mState, {12, 13, 25, 26})) {
        // Half of what is left, capped at mSpeed, so he slows into place. With a speed of 0.2 and
        // 1.0 to go, 0.5 is cut to 0.2; with 0.2 to go he moves 0.1, then 0.05. Under the minimum
        // he stays where he is.
        cVector h = (mTarget.wa - at) * 0.5f;
        const float length = h.Length();
        if (length > kHalfStepMinimum) {
            if (length > mSpeed) {
                h = h * (mSpeed / length);
            }
            at = cVector(at.x + h.x, at.y + h.y, at.z + h.z, 1.0f);
        }
    } else if (const Hybrid* const entity = GetEntity()) {
        // Whatever moved the entity since the last step is taken over here; otherwise writing
        // mTransform below would pull him back.
        at = cVector(entity->mPosition.wa.x, entity->mPosition.wa.y, entity->mPosition.wa.z, 1.0f);
    }
    if (InState(mState, {0, 1, 2, 3, 4, 5, 6, 13, 26})) {
        cVector v = mTarget.za;
        if (mState == MR_VANT_TURN_OUTOF_WALK_STRAIGHT || mState == MR_VANT_TURN_OUTOF_RUN_STRAIGHT) {
            // In a straight stop he turns towards the target's x axis instead of its facing: (0,
            // 0, 1) becomes (1, 0, 0).
            v = Flat(v.z, 0.0f, -v.x);
        }
        if (v.Dot(mTransform.za) < kFacingCosine) {
            // One part wanted facing to three parts present facing, so the turn eases out. From 90
            // degrees apart, the first step turns him about 18 degrees.
            const cVector z = Normalised(v + mTransform.za * 3.0f);
            mTransform.za = Flat(z.x, z.y, z.z);
            mTransform.ya = Flat(0.0f, 1.0f, 0.0f);
            mTransform.xa = Flat(z.z, 0.0f, -z.x);
        }
    }
    WriteEntityMatrix(mTransform);
    // Comes after the turn, so the cut takes the finished matrix.
    if (mPositionRequest == POSITION_REQUEST_CUT) {
        AnimCut();
    }
}

// The order matters: the clip first, then the position, then the state's own decision. A request
// made in the switch is therefore picked up on the next step, when UpdateAnimationState runs
// again.
void cVNGameSceneMrVant::SimUpdate() {
    if (GetEntity() != nullptr) {
        UpdateAnimationState();
    }
    if (mPositionRequest != POSITION_REQUEST_NONE) {
        UpdatePosition();
        // A position request lasts one step; UpdateAnimationState has to renew it.
        mPositionRequest = POSITION_REQUEST_NONE;
    }
    switch (mState) {
        case MR_VANT_IDLE:
            mCanMoveNow = true;
            // A move that came while he could not walk was stored here, and reaching idle is what
            // releases it. It goes before the idle count, so no fidget gets in between.
            if (mWantGotoTile != -1) {
                StartMove(mWantGotoTile, true);
                break;
            }
            mReachedTarget = true;
            if (mIdleCount < kIdleSteps && !mStopIdle) {
                ++mIdleCount;
            }
            if (mIdleCount == kIdleSteps) {
                // One past the limit, so neither test above holds again and a single fidget is
                // asked for. SetIdle puts the count back to zero afterwards.
                mIdleCount = kIdleSteps + 1;
                ++mIdleTypeCounter;
                // The mask keeps the index within the four fidgets whatever the selection returns.
                RequestNewState(kFidgets[FidgetSelection().Select() & 3], ANIM_REQUEST_COMPLETE_PREVIOUS);
            }
            break;
        case MR_VANT_IDLE_BRUSHHAT:
        case MR_VANT_IDLE_LOOKAROUND:
        case MR_VANT_IDLE_SHINECANE:
        case MR_VANT_OUTOF_REST:
            if (IsAnimationComplete()) {
                SetIdle();
            }
            break;
        case MR_VANT_INTO_REST:
            mIdleCount = 0;
            // From here until idle is reached StartMove just stores its tile; cutting the sit-down
            // short would skip the way out of the rest.
            mCanMoveNow = false;
            if (IsAnimationComplete()) {
                RequestNewState(MR_VANT_REST, ANIM_REQUEST_COMPLETE_PREVIOUS);
            }
            break;
        case MR_VANT_REST:
            // A waiting move ends the rest early. He still goes through the way out and idle,
            // where the stored move starts.
            if (mIdleCount == kRestSteps || mWantGotoTile != -1) {
                mCanMoveNow = false;
                ++mIdleCount;
                RequestNewState(MR_VANT_OUTOF_REST, ANIM_REQUEST_OVERRIDE);
            } else if (mIdleCount < kRestSteps) {
                ++mIdleCount;
            }
            break;
        case MR_VANT_WALK:
            if (DistanceFromTarget() < kWalkStop) {
                EndMove();
            }
            break;
        case MR_VANT_RUN:
            // On the lap of honour the target keeps moving ahead of him, so coming close to it
            // must not stop him.
            if (DistanceFromTarget() < kRunStop && !mLapOfHonour) {
                // The stop caps its steps at mSpeed, so he must slow to walking pace before it
                // begins.
                mSpeed = kWalkSpeed;
                EndMove();
            }
            break;
        case MR_VANT_TURN_OUTOF_WALK:
        case MR_VANT_TURN_OUTOF_RUN:
            if (IsAnimationComplete()) {
                mReachedTarget = true;
                ReportArrival();
                SetIdle();
            }
            break;
        case MR_VANT_TURN_OUTOF_WALK_STRAIGHT:
        case MR_VANT_TURN_OUTOF_RUN_STRAIGHT:
        case MR_VANT_MOVE_ONE_TILE:
        case MR_VANT_MOVE_TWO_TILES:
            if (IsAnimationComplete()) {
                mReachedTarget = true;
                // Reported before SetTargetTransform, so the distance logged is the one the clip
                // itself left.
                ReportArrival();
                SetTargetTransform();
                SetIdle();
            }
            break;
        case MR_VANT_MOVE_TWO_TILES_CORNER:
        case MR_VANT_MOVE_THREE_TILES_CORNER:
        case MR_VANT_TURN_45:
        case MR_VANT_TURN_90:
            if (IsAnimationComplete()) {
                // The next clip after a corner move has to begin with a cut from the target pose.
                mAnimCutRequired = true;
                mReachedTarget = true;
                ReportArrival();
                SetTargetTransform();
                SetIdle();
            }
            break;
        case MR_VANT_MOVE_OUTOF_CORNER:
            if (IsAnimationComplete()) {
                mAnimCutRequired = true;
                if (mWantGotoTile != -1) {
                    // Copied and cleared before the call because StartMove may store a tile there
                    // itself.
                    const std::int32_t tile = mWantGotoTile;
                    mWantGotoTile = -1;
                    StartMove(tile, true);
                } else {
                    SetIdle();
                }
            }
            break;
        default:
            UpdateAuctionState();
            break;
    }
}

// The pose for a square, with the index wrapped both ways: -1 is square 39 and 40 is square 0. He
// stands raised above the square and shifted by half its offset. A corner borrows the next
// square's place, so 10 and 11 share a position and differ in facing.
cMatrix cVNGameSceneMrVant::GetMrVantPositionFromIndex(std::int32_t index) const {
    index = ((index % kSquares) + kSquares) % kSquares;
    const bool corner = index % 10 == 0;
    if (corner) {
        index = (index + 1) % kSquares;
    }
    const sMrVantSquare square = GetMrVantSquare(index);
    const cMatrix& tile = square.world;
    cMatrix pose = tile;
    // The position is cleared so that the quarter turn below rotates the axes without swinging him
    // round the world's origin.
    pose.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    cMatrix turn;
    turn.BuildRotateY(std::numbers::pi_v<float> / 2.0f);
    pose = pose * turn;
    pose.Normalise();
    const cVector p = tile.wa + pose.ya * (kStandingHeight * square.yScale);
    const cVector o = tile.ApplyAxes(square.offset);
    pose.wa = cVector(p.x - 0.5f * o.x, p.y + 0.5f * o.y, p.z - 0.5f * o.z, 1.0f);
    if (corner) {
        const cVector& a = tile.za;
        // The sum of two unit vectors at right angles points midway between them: for a = (0, 0,
        // 1) it is (-1, 0, 0) + (0, 0, 1), or (-0.71, 0, 0.71) once normalised. So on a corner he
        // looks along the diagonal.
        const cVector f = Normalised(Normalised(Flat(-a.z, a.y, a.x)) + Normalised(a));
        pose.xa = Flat(f.z, 0.0f, -f.x);
        pose.ya = Flat(0.0f, 1.0f, 0.0f);
        pose.za = Flat(f.x, f.y, f.z);
    }
    return pose;
}

void cVNGameSceneMrVant::ReportArrival() const {
    const Hybrid* const entity = GetEntity();
    if (entity == nullptr) {
        return;
    }
    const cVector& at = entity->mPosition.wa;
    const cVector& z = entity->mPosition.za;
    // Zero degrees is along +z and 90 along +x.
    const float heading = std::atan2(z.x, z.z) * 180.0f / std::numbers::pi_v<float>;
    const cVector off = mTarget.wa - at;
    OSReport(
        "vantor: the presenter's %s brought him to square %d at (%.2f, %.2f), facing %.0f degrees, %.2f "
        "from his place there\n",
        AnimName(mState), static_cast<int>(mToken.mCurrentTile), static_cast<double>(at.x), static_cast<double>(at.z),
        static_cast<double>(heading), static_cast<double>(std::sqrt(off.x * off.x + off.z * off.z)));
}

void cVNGameSceneMrVant::UpdateDirection() {
    const cVector d = mTarget.wa - mTransform.wa;
    // Start and target can coincide, as for 10 to 11, and a zero vector cannot be normalised; his
    // x axis stands in as the direction.
    mDirection = d.Length() > 0.0f ? Normalised(d) : Flat(mTransform.xa.x, mTransform.xa.y, mTransform.xa.z);
}

float cVNGameSceneMrVant::DistanceFromTarget() const {
    return (mTarget.wa - mTransform.wa).Length();
}

// Begins a move to a square, or stores it for later when he cannot walk yet. Moves count forwards
// round the board, so a lower number means passing go.
void cVNGameSceneMrVant::StartMove(std::int32_t tile, bool changeCamera) {
    mReachedTarget = false;
    Show(true);
    if (!mCanMoveNow) {
        mWantGotoTile = tile;
        return;
    }
    if (!CanAnimate()) {
        // Nothing could play the move or report its end: he stands on the square at once.
        mWantGotoTile = -1;
        const std::int32_t target = ((tile % kSquares) + kSquares) % kSquares;
        // The camera path starts from mCurrentTile, so it has to be built before that changes.
        if (changeCamera) {
            SetupCamera(target);
        }
        mToken.mCurrentTile = target;
        MoveToTile(target);
        return;
    }
    const std::int32_t c = mToken.mCurrentTile;
    if (c % 10 == 0) {
        const std::int32_t t = tile < c ? tile + kSquares : tile;
        const std::int32_t away = (t - c) % kSquares;
        // Two to four squares from a corner, he first steps off it and walks the rest as a second
        // move. From 10 to 13 he goes to 11 now, and 13 waits in mWantGotoTile until that clip
        // ends.
        if (away >= 2 && away <= 4) {
            mToken.mCurrentTile = (c + 1) % kSquares;
            RequestNewState(MR_VANT_MOVE_OUTOF_CORNER, ANIM_REQUEST_OVERRIDE);
            mWantGotoTile = t;
            return;
        }
    }
    mWantGotoTile = -1;
    mIdleCount = 0;
    mAnimRequestPending = false;
    // Takes off one lap, so the tile passed in must be below 80.
    if (tile >= kSquares) {
        tile -= kSquares;
    }
    mToken.mTilesMoved = 0;
    mToken.mTotalDistanceToTarget = 0.0f;
    mToken.mDirection = VectorZero;
    mReachedTarget = tile == c;
    std::int32_t steps = tile - c;
    // From 38 to 3 the difference is -35, which becomes 5 steps across go.
    if (steps < 0) {
        steps += kSquares;
    }
    mToken.mTargetTile = tile;
    mTransform = GetMrVantPositionFromIndex(c);
    mTarget = GetMrVantPositionFromIndex(tile);
    if (changeCamera) {
        // Must precede the change of mCurrentTile below, as SetupCamera reads the start square
        // from it.
        SetupCamera(tile);
    }
    mToken.mCurrentTile = tile;  // the token stands in the target square's slots from now on
    JoinSlots(tile);
    UpdateDirection();
    WriteEntityMatrix(mTransform);
    if (tile == c) {
        SetIdle();
        return;
    }
    const float facing = mDirection.Dot(mTransform.za);
    // 0 is ahead, 1 sideways and 2 behind: a cosine of 0.8 gives 0, 0.1 gives 1 and -0.9 gives 2.
    // Added to the first starting state, it selects one of three, which must be consecutive in the
    // enum.
    const std::int32_t k = facing >= kStartTurnCosine ? 0 : (facing < -kStartTurnCosine ? 2 : 1);
    const bool toCorner = Ends(tile) == 0;
    EMrVantState first = MR_VANT_MOVE_ONE_TILE;
    // The cases run from special to general, so a corner move is caught before the plain one- and
    // two-square moves. From 19 to 21 is a 90-degree turn, 9 to 10 and 10 to 11 are 45-degree
    // turns, and 27 to 30 is three squares onto a corner. Longer moves walk below kRunTiles steps
    // and run from there on.
    if (steps == 2 && Ends(c) == 9 && Ends(tile) == 1) {
        first = MR_VANT_TURN_90;
    } else if (steps == 1 && ((Ends(c) == 0 && Ends(tile) == 1) || (Ends(c) == 9 && Ends(tile) == 0))) {
        first = MR_VANT_TURN_45;
    } else if (toCorner && steps == 2) {
        first = MR_VANT_MOVE_TWO_TILES_CORNER;
    } else if (toCorner && steps == 3) {
        first = MR_VANT_MOVE_THREE_TILES_CORNER;
    } else if (steps == 1) {
        first = MR_VANT_MOVE_ONE_TILE;
    } else if (steps == 2) {
        first = MR_VANT_MOVE_TWO_TILES;
    } else if (steps < kRunTiles) {
        first = static_cast<EMrVantState>(MR_VANT_TURN_INTO_WALK + k);
        mSpeed = kWalkSpeed;
    } else {
        first = static_cast<EMrVantState>(MR_VANT_TURN_INTO_RUN + k);
        mSpeed = kRunSpeed;
    }
    RequestNewState(first, ANIM_REQUEST_OVERRIDE);
}

// Builds the shared camera path from the present square to the target, with a blend time that
// grows with the distance. The tile must already be wrapped to 0 to 39.
void cVNGameSceneMrVant::SetupCamera(std::int32_t tile) {
    const std::int32_t c = mToken.mCurrentTile;
    std::int32_t target = tile;
    if (target == 0 && c != 0) {
        // Go counts as 40 when approached from elsewhere, so from 37 the loop below visits 37, 38
        // and 39 before go's camera.
        target = kSquares;
    }
    std::int32_t n = target - c;
    if (n < 0) {
        n = -n;
    }
    // The shorter way round counts for the time: from 38 to 3 the difference of 35 becomes 5.
    if (n > kSquares / 2) {
        n = kSquares - n;
    }
    cVNCustomCameraPath& path = GetCameraPath();
    path.Clear();
    path.mBlendTime = static_cast<float>(n) / kCameraTilesPerSecond;
    // A target below the start (a move across go) adds no squares on the way: the path goes straight to
    // the target's camera. Deliberate; the blend time still counts the squares.
    for (std::int32_t i = c; i < target; ++i) {
        const std::int32_t index = i % kSquares;
        // Corners on the way are passed over, but a corner he starts from keeps its camera, and
        // the target's is added after the loop in either case.
        if (index == c % kSquares || !GetMrVantSquare(index).corner) {
            path.AddCamera(GetMrVantCameraName(index));
        }
    }
    path.AddCamera(GetMrVantCameraName(target % kSquares));
    gVNCameraSystem.ChangeCamera(&path);
}

void cVNGameSceneMrVant::EndMove() {
    mMoveTime = 0.0f;
    // These clips end on the spot and cutscenes have no stop, so both go straight to idle.
    if ((mState >= MR_VANT_MOVE_ONE_TILE && mState <= MR_VANT_TURN_90) || mState >= MR_VANT_CUTSCENE_S6_0081A_MRV_ALL) {
        SetIdle();
        return;
    }
    // Chooses between the two stops: the plain one if he already faces the target's way, the
    // straight one if not.
    const bool aligned = mTarget.za.Dot(mTransform.za) > kAlignedCosine;
    if (mState >= MR_VANT_WALK && mState <= MR_VANT_TURN_OUTOF_WALK_STRAIGHT) {
        RequestNewState(aligned ? MR_VANT_TURN_OUTOF_WALK : MR_VANT_TURN_OUTOF_WALK_STRAIGHT, ANIM_REQUEST_OVERRIDE);
    } else {
        RequestNewState(aligned ? MR_VANT_TURN_OUTOF_RUN : MR_VANT_TURN_OUTOF_RUN_STRAIGHT, ANIM_REQUEST_OVERRIDE);
    }
}

// Puts him on a square at once. The pose comes from mCurrentTile, not from the argument, so a
// caller must set mCurrentTile to the same square first, as StartMove and the teleport hook do.
void cVNGameSceneMrVant::MoveToTile(std::int32_t tile) {
    mTransform = GetMrVantPositionFromIndex(mToken.mCurrentTile);
    mTarget = mTransform;
    mToken.mTargetTile = tile;
    JoinSlots(tile);
    mToken.mCurrentTile = tile;
    mCanMoveNow = true;
    mReachedTarget = true;
    mAnimCutRequired = true;
    WriteEntityMatrix(mTransform);
    Show(true);
    RequestNewState(MR_VANT_IDLE, ANIM_REQUEST_OVERRIDE);
    // Run here rather than left to the next step, so the idle clip has started when the cut is
    // made.
    UpdateAnimationState();
    AnimCut();
    SetIdle();
    // Must follow SetIdle, which clears the flag. It holds back the fidgets after a jump.
    mStopIdle = true;
}

// Sets a target between squares: 12.25 lies a quarter of the way from 12 to 13, with the facing of
// 12. At 39.5 the next index wraps to go, and from 40 on the target is go itself.
void cVNGameSceneMrVant::UpdateTargetOnTheRun(float position) {
    mReachedTarget = false;
    if (position < static_cast<float>(kSquares)) {
        const auto i = static_cast<std::int32_t>(position);
        const float f = position - static_cast<float>(i);
        mToken.mTargetTile = i;
        mTarget = GetMrVantPositionFromIndex(i);
        const cMatrix next = GetMrVantPositionFromIndex(i + 1);
        mTarget.wa =
            cVector(mTarget.wa.x + f * (next.wa.x - mTarget.wa.x), mTarget.wa.y + f * (next.wa.y - mTarget.wa.y),
                    mTarget.wa.z + f * (next.wa.z - mTarget.wa.z), 1.0f);
    } else {
        mToken.mTargetTile = 0;
        mTarget = GetMrVantPositionFromIndex(0);
    }
    UpdateDirection();
}

// With immediate set, the state changes and its clip starts within this call. Otherwise just the
// clip is swapped: mState stays, and the new id is recorded so that IsAnimationComplete follows
// it.
void cVNGameSceneMrVant::PlayAnimNow(EMrVantState state, bool immediate) {
    if (immediate) {
        RequestNewState(state, ANIM_REQUEST_OVERRIDE);
    } else if (mpAnimation != nullptr) {
        const std::int32_t id = mpAnimation->GetAnimationIdFromName(AnimName(state));
        mpAnimation->StartAnimationById(id, true);
        mAnimId = id;
    }
    UpdateAnimationState();
    AnimCut();
}

// Tells whether he is clear of fidgets and rests. On false the caller has to ask again, also
// because the SetIdle at the end of a fidget clears mStopIdle. Walks and turns are not waited for
// and give true.
bool cVNGameSceneMrVant::WantIdle() {
    mIdleCount = 0;
    mStopIdle = true;
    if (InState(mState, {1, 2, 3, 5, 6})) {
        return false;
    }
    if (mState == MR_VANT_REST) {
        RequestNewState(MR_VANT_OUTOF_REST, ANIM_REQUEST_OVERRIDE);
        return false;
    }
    return true;
}

}  // namespace Vant

namespace {

// The board module below runs the presenter through these once he is linked in.
const bool s_BoardHooksInstalled = [] {
    gBoardPresenterHooks.simUpdate = [] { Vant::gVNGameSceneMrVant.SimUpdate(); };
    // The reset runs for each game, but the entity is bound just when he presents.
    gBoardPresenterHooks.startGame = [](bool presenting) {
        Vant::gVNGameSceneMrVant.Init();
        if (presenting) {
            Vant::gVNGameSceneMrVant.Register();
        }
    };
    gBoardPresenterHooks.teleport = [](std::int32_t tile) {
        // MoveToTile takes its pose from mCurrentTile, so this has to come first.
        Vant::gVNGameSceneMrVant.mToken.mCurrentTile = tile;
        Vant::gVNGameSceneMrVant.MoveToTile(tile);
    };
    gBoardPresenterHooks.sayAuctionNewBid = [] { Vant::gVNGameSceneMrVant.Say_Auction_NewBid(); };
    gBoardPresenterHooks.enterAuction = [] { Vant::gVNGameSceneMrVant.EnterAuctionMode(); };
    gBoardPresenterHooks.leaveAuction = [] { Vant::gVNGameSceneMrVant.LeaveAuctionMode(); };
    return true;
}();

}  // namespace
