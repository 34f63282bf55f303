// The presenter: the character who walks round the board in quick play. He stands on a square through a
// token of his own, picks the walk, run, turn and corner animations for a move of one or more squares,
// writes his entity's pose while walking and turning, fidgets and rests while idle, and guides the board
// camera along the squares he passes. The board module owns him and steps him every simulation step; the
// auction screen reaches him as the speech client he derives from, the client of the lines it plays.
// Only the state lives here: the behaviour is built above the entity and camera services
// (game/scene/presenter/), so this header stays light.
#pragma once
#include <array>
#include <cstdint>

#include "audio/game/audio_interface.h"
#include "foundation/maths/matrix.h"
#include "frontend/screens/hud/mr_vant_speech_client.h"

class Hybrid;
class cVNCustomCameraPath;

namespace Vant {

enum EMrVantState : std::int32_t {
    MR_VANT_INVALID = -1,
    MR_VANT_IDLE = 0,
    MR_VANT_IDLE_BRUSHHAT = 1,
    MR_VANT_IDLE_LOOKAROUND = 2,
    MR_VANT_IDLE_SHINECANE = 3,
    MR_VANT_REST = 4,
    MR_VANT_INTO_REST = 5,
    MR_VANT_OUTOF_REST = 6,
    MR_VANT_AUCTION_IDLE = 7,
    MR_VANT_WALK = 8,
    MR_VANT_TURN_INTO_WALK = 9,
    MR_VANT_TURN_INTO_WALK_180 = 10,
    MR_VANT_TURN_INTO_WALK_270 = 11,
    MR_VANT_TURN_OUTOF_WALK = 12,
    MR_VANT_TURN_OUTOF_WALK_STRAIGHT = 13,
    MR_VANT_MOVE_ONE_TILE = 14,
    MR_VANT_MOVE_TWO_TILES = 15,
    MR_VANT_MOVE_TWO_TILES_CORNER = 16,
    MR_VANT_MOVE_THREE_TILES_CORNER = 17,
    MR_VANT_MOVE_OUTOF_CORNER = 18,
    MR_VANT_TURN_45 = 19,
    MR_VANT_TURN_90 = 20,
    MR_VANT_RUN = 21,
    MR_VANT_TURN_INTO_RUN = 22,
    MR_VANT_TURN_INTO_RUN_180 = 23,
    MR_VANT_TURN_INTO_RUN_270 = 24,
    MR_VANT_TURN_OUTOF_RUN = 25,
    MR_VANT_TURN_OUTOF_RUN_STRAIGHT = 26,
    MR_VANT_INTO_TRANS_01 = 27,
    MR_VANT_OUTOF_TRANS_01 = 28,
    MR_VANT_CUTSCENE_S6_0081A_MRV_ALL = 29,  // the cut-scene states run to 68
    MR_VANT_CUTSCENE_S6_0335A_MRV_ALL = 50,  // the auction's lines run to 57
    MR_VANT_CUTSCENE_S6_0338A_MRV_ALL = 51,
    MR_VANT_CUTSCENE_S6_0336A_MRV_ALL = 52,
    MR_VANT_CUTSCENE_S6_0341A_MRV_ALL = 53,
    MR_VANT_CUTSCENE_S6_0342A_MRV_ALL = 54,
    MR_VANT_CUTSCENE_S6_0345A_MRV_ALL = 55,
    MR_VANT_CUTSCENE_S6_0346A_MRV_ALL = 56,
    MR_VANT_CUTSCENE_S6_0347A_MRV_ALL = 57,
    MR_VANT_CUTSCENE_S6_1056A_MRV_ALL = 68,
    MR_VANT_STATE_SIZE = 69,
};

enum EAnimRequest : std::int32_t {
    ANIM_REQUEST_NONE = 0,
    ANIM_REQUEST_COMPLETE_PREVIOUS = 1,  // once the animation playing has completed
    ANIM_REQUEST_IMMEDIATE = 2,
    ANIM_REQUEST_OVERRIDE = 3,  // at once, replacing a pending request
};

enum EPositionRequest : std::int32_t {
    POSITION_REQUEST_NONE = 0,
    POSITION_REQUEST_CUT = 1,
    POSITION_REQUEST_CONTINUOUS = 2,
};

struct AnimRequest {
    float mAnimSpeed = 1.0f;
    EAnimRequest mRequestType = ANIM_REQUEST_NONE;
    EMrVantState mState = MR_VANT_INVALID;
};

// Where the presenter stands and goes, in board positions 0 to 39.
struct cVNMrVantToken {
    std::int32_t mCurrentTile = 0;
    std::int32_t mTargetTile = 0;
    std::int32_t mTilesMoved = 0;
    float mTotalDistanceToTarget = 0.0f;
    cVector mDirection{0.0f, 0.0f, 0.0f, 0.0f};
    bool mInsideBoard = true;
    void* mpNext = nullptr;
};

// The presenter's animation plug-in as he drives it: states by name, started with or without a blend,
// whether the current one has completed or ended in the last frame, and a cut of the pose to the entity.
class iMrVantAnimation {
public:
    virtual ~iMrVantAnimation() = default;
    [[nodiscard]] virtual std::int32_t GetAnimationIdFromName(const char* name) const = 0;
    virtual void StartAnimationById(std::int32_t id, bool blend) = 0;
    [[nodiscard]] virtual std::int32_t GetCurrentAnimation() const = 0;
    [[nodiscard]] virtual bool IsAnimationComplete() const = 0;
    [[nodiscard]] virtual bool DidAnimationEndLastFrame() const = 0;
    // Speed 1, arm and foot IK off, the animation carrying the character (direct motion).
    virtual void Configure() = 0;
    // The pose shown at once at the entity's matrix, without a blend.
    virtual void Cut() = 0;
    // The frame the current animation shows; -1 for none.
    [[nodiscard]] virtual float GetCurrentFrame() const { return -1.0f; }
};

class cVNGameSceneMrVant : public cMrVantSpeechClient {
public:
    static constexpr const char* kEntityName = "Vantor_MrVant";
    static constexpr const char* kPodiumName = "Podium";
    static constexpr std::int32_t kIdleSteps = 96;
    static constexpr std::int32_t kRestSteps = 280;
    static constexpr float kWalkSpeed = 0.35f;
    static constexpr float kRunSpeed = 0.5f;
    static constexpr std::int32_t kRunTiles = 5;
    static constexpr float kWalkStop = 0.3f;
    static constexpr float kRunStop = 5.0f;
    static constexpr float kCameraTilesPerSecond = 3.2f;

    static constexpr float kAuctionTurn = -0.349066f;  // about the vertical
    static constexpr float kAuctionCameraPitch = -0.139626f;
    static constexpr float kAuctionCameraBlend = 0.01f;
    static constexpr float kPodiumAlongX = 2.0f;
    static constexpr float kPodiumBehind = 0.2f;
    static constexpr float kGavelFrame = 72.0f;
    static constexpr float kStreamStarted = 100.0f;  // percent of a line streamed before its animation starts

    using cMrVantSpeechClient::VorblePlayStreaming;
    // A line he asked for has streamed far enough: his animation for it starts. The screens that hold him
    // link without his behaviour, so the callback reaches it through msStreaming (installed with it).
    void VorblePlayStreaming(Vorble2Element* element, Vorble2CallState& state, long streamTime) override {
        (void)state;
        if (msStreaming != nullptr) {
            msStreaming(*this, element, streamTime);
        }
    }
    void OnSpeechStreaming(Vorble2Element* element, long streamTime);
    static inline void (*msStreaming)(cVNGameSceneMrVant& presenter, Vorble2Element* element,
                                      long streamTime) = nullptr;

    void Init();
    // Binds the presenter and podium entities (the podium hidden), sets the animation plug-in up and
    // switches the presenter off until he is placed.
    void Register();
    void Deinit() {}
    void RenderUpdate() {}
    void Show(bool visible);
    void SimUpdate();

    // A move to a board square; with changeCamera the camera follows along the squares passed.
    void StartMove(std::int32_t tile, bool changeCamera);
    // Placed at once (a cut) on the square his token stands on.
    void MoveToTile(std::int32_t tile);
    // The final lap: the target slides along the board to a fractional position.
    void UpdateTargetOnTheRun(float position);
    [[nodiscard]] bool ReachedTarget() const { return mReachedTarget; }
    [[nodiscard]] std::int32_t GetCurrentTile() const { return mToken.mCurrentTile; }

    // The auction: he turns beside the podium on his square and the camera takes a fixed shot of him; each
    // line he speaks plays its cut-scene, the sale's with the gavel.
    void EnterAuctionMode();
    void LeaveAuctionMode();
    void PlaySpeech(const BrimboAudio::AudioHash* line);
    void Say_Auction_NewBid();
    void Say_Auction_GoingOnce();
    void Say_Auction_GoingTwice();
    void Say_Auction_AnyMore();
    void Say_Auction_Gone(std::int32_t type);
    // The payoff screen: off the board, resting, the screen's camera.
    void EnterPayoffMode();
    void LeavePayoffMode() {}

    void PlayAnimNow(EMrVantState state, bool immediate);
    bool WantIdle();
    [[nodiscard]] bool IsAnimationComplete() const;
    void RequestNewState(EMrVantState state, EAnimRequest type);
    void SetIdle();
    void UpdateAnimationState();
    void UpdatePosition();
    void AnimCut();
    void SetTargetTransform() { mTransform = mTarget; }
    // Names on the trace where a move's own motion has carried him, before he is set on the square.
    void ReportArrival() const;
    void SetupCamera(std::int32_t tile);
    void EndMove();
    void UpdateDirection();
    [[nodiscard]] float DistanceFromTarget() const;
    [[nodiscard]] cMatrix GetMrVantPositionFromIndex(std::int32_t index) const;
    [[nodiscard]] cMatrix GetCurrentTokenPosition() const { return GetMrVantPositionFromIndex(mToken.mCurrentTile); }
    [[nodiscard]] cMatrix GetTargetTokenPosition() const { return GetMrVantPositionFromIndex(mToken.mTargetTile); }

    // The presenter's entity, null while unbound or not in the world.
    [[nodiscard]] Hybrid* GetEntity() const;
    [[nodiscard]] cVNCustomCameraPath& GetCameraPath();
    [[nodiscard]] static const char* AnimName(EMrVantState state);

    bool mbRegistered = false;                // the entity reference is bound (looked up by name while it exists)
    iMrVantAnimation* mpAnimation = nullptr;  // the entity's animation plug-in; null for none
    cMatrix mTransform{};
    cMatrix mTarget{};
    cVector mDirection{0.0f, 0.0f, 0.0f, 0.0f};
    float mSpeed = 0.0f;
    cVNMrVantToken mToken;
    EMrVantState mPrevAnimState = MR_VANT_INVALID;
    EMrVantState mState = MR_VANT_INVALID;
    std::int32_t mAnimId = -1;
    AnimRequest mRequest;
    EPositionRequest mPositionRequest = POSITION_REQUEST_NONE;
    float mMoveTime = 0.0f;
    std::int32_t mIdleCount = 0;
    std::int32_t mIdleTypeCounter = 0;
    std::int32_t mWantGotoTile = -1;
    bool mCanMoveNow = true;
    bool mAnimRequestPending = false;
    bool mQVEdition = false;
    bool mReachedTarget = false;
    bool mStartedAnim = false;
    bool mAnimCutRequired = true;
    bool mStopIdle = false;
    bool mLapOfHonour = false;
    std::array<std::uint32_t, MR_VANT_STATE_SIZE> mAudioHashes{};

private:
    void UpdateAuctionState();
    // Moves that cannot be animated are placed at once, so that whoever waits for them is released.
    [[nodiscard]] bool CanAnimate() const;
    void WriteEntityMatrix(const cMatrix& m) const;
};

inline cVNGameSceneMrVant gVNGameSceneMrVant;

}  // namespace Vant
