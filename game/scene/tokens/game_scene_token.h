// A playing piece on the board: it shows its token entity's model, stands in one slot of a scene square
// and, when moved, hops square by square to its target, trailing its move effect and landing with its
// move sound. The move-token scene action starts moves with Move and waits for IsAtTarget.
#pragma once
#include <cstdint>

#include "effects/pyra_instance.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"

class cHybridVNToken;
struct cInstanceMesh;
class cVNGameSceneTile;

class cVNGameSceneToken {
public:
    static constexpr float kMoveSpeed = 0.0006f;  // hop step per elapsed millisecond
    static constexpr float kMinStep = 0.4f;
    static constexpr float kMaxStep = 0.9f;
    static constexpr float kHopHeight = 1.5f;

    cVNGameSceneToken() = default;
    cVNGameSceneToken(const cVNGameSceneToken&) = delete;
    cVNGameSceneToken& operator=(const cVNGameSceneToken&) = delete;

    void Init(cHybridVNToken* token);
    void Deinit();
    void SwitchOff();
    void AddToTile(cVNGameSceneTile* tile, bool teleport, bool inJail);
    void RemoveFromTile();
    // Starts a move to that board position, up the board or (backwards) down it.
    void Move(std::int32_t tile, bool backwards);
    [[nodiscard]] bool IsAtTarget() const { return !mMovingToTile; }
    void Update(const cTime& time);
    [[nodiscard]] float GetYPos() const { return mCurrentPosition.y; }
    void SetYPos(float y);
    cMatrix UpdateWorldMatrix();
    [[nodiscard]] std::uint32_t GetTokenIndex() const;

    cVNGameSceneToken* mpNext = nullptr;  // next token on the same square
    cMatrix mPosition{};
    cHybridVNToken* mpToken = nullptr;
    cInstanceMesh* mpInstanceMesh = nullptr;
    std::uint32_t mTargetTile = 0;
    std::uint32_t mCurrentTile = 0;
    std::uint32_t mTilesMoved = 0;
    float mMoveSpeed = kMoveSpeed;
    cVNGameSceneTile* mpCurrentTile = nullptr;
    cVector mTargetPosition{0.0f, 0.0f, 0.0f, 0.0f};
    cVector mCurrentPosition{0.0f, 0.0f, 0.0f, 0.0f};
    float mTotalDistanceToTarget = 0.0f;
    float mCurrDistanceToTarget = 0.0f;
    cVector mDirection{0.0f, 0.0f, 0.0f, 0.0f};
    bool mInsideBoard = false;  // stands inside the board beside its square (the presenter's piece)
    bool mMovingToTile = false;
    std::uint32_t mTileSubIndex = 0;
    cTime mLastMoveTime{0};
    bool mbBackwards = false;
    bool mbTeleport = false;
    bool mbSpecialOutJail = false;  // a piece of player 2 or 3 on square 10, not in jail
    cPyraInstance mMoveEffect;      // the move trail

private:
    [[nodiscard]] bool BuildWorldMatrix(cMatrix& out) const;
    void StartHop();
    void Landed() const;
    void MoveEffectOn();
    void MoveEffectOff();
    [[nodiscard]] bool IsSpecialOutJail(std::uint32_t square) const;
};
