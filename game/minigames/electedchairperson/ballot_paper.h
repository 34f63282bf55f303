// A ballot of the ballot game: it crosses the screen in its lane until someone clicks it, then is stamped,
// shrinks, flies to the box of the player it was dealt to and drops in, whoever clicked it.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/fe/selectable_object.h"

enum eBallotState : std::int32_t {
    eBallotState_Inactive = 0,  // hidden, free to be dealt
    eBallotState_Collectable = 1,
    eBallotState_Shrinking = 2,
    eBallotState_FlyingToBox = 3,
    eBallotState_DroppingIntoBox = 4,  // until the game counts it
};

class BallotPaper : public cFEngSelectableDynamicImage {
public:
    static constexpr std::uint32_t kNoPlayer = 0xFFFFFFFFu;
    static constexpr FEVector2 kv2VoteFullSize{256.0f, 128.0f};
    static constexpr FEVector3 kvAboveBallotBoxOffset{0.0f, 64.0f, 0.0f};
    static constexpr FEVector3 kvInBallotBoxOffset{0.0f, -30.0f, 0.0f};
    static constexpr float kBallotZ = 50.0f;
    static constexpr float kStampedZ = 51.0f;
    static constexpr float kStampedScale = 0.2f;
    static constexpr float kShrinkSeconds = 0.5f;
    static constexpr float kFlySeconds = 0.5f;
    static constexpr float kDropSeconds = 0.6f;
    static constexpr float kQuarterTurn = 1.5707964f;

    // The boxes' positions, written by the game.
    static inline FEVector3 mgaPlayerBallotBoxPositions[4] = {};

    // Until Init nobody can take it.
    BallotPaper() { cSelectableObject::mx8Flags = kLocked; }

    // Hidden, unassigned, locked and inactive.
    void Init(FEObject* object, std::uint8_t selectableFlags);
    void SetupBallot(std::uint32_t player, std::int32_t idTag, FEVector3 start, FEVector3 end, float lifeSpan);
    void Update(const cTime* time);
    void CollectBallot();
    void RecycleBallot();

    void OnButtonDown(bool flag) override;
    void OnButtonUp(bool flag) override;

    std::uint32_t m_PlayerIndex = kNoPlayer;
    std::int32_t m_BallotIDTag = 0;
    eBallotState meState = eBallotState_Inactive;

private:
    [[nodiscard]] FEVector3 Box() const;
    void CopyEndToStart();
};
