// The scene actions that move things on the board and tell the rules engine when the move is over: the
// four-dice roll, a token's walk, the presenter's walk, and the fast first round's claims resolved square
// by square as the presenter's camera passes them.
#pragma once
#include <array>
#include <cstdint>

#include "game/scene/actions/action.h"
#include "game/scene/actions/scene_token_mover.h"

class cVNTile;
namespace Vant {
class cVNPlayerState;
}  // namespace Vant

class cRollDiceAction final : public cVNAction {
public:
    static constexpr std::int32_t kDice = 4;

    enum eState : std::int32_t { WAIT_ROLLING = 0, WAIT_SELECTION = 1 };

    void Init() override;
    void Update(const cTime& time) override;
    void Deinit() override;
    [[nodiscard]] static bool HaveAllDiceFinished();

    eState mState = WAIT_ROLLING;
};

class cMoveTokenAction final : public cVNAction {
public:
    void Init() override;
    void Update(const cTime& time) override;
    void Deinit() override;
    // The presenter has reached his square and the board camera rests.
    [[nodiscard]] static bool ReachedTarget();

    Vant::cVNPlayerState* pPlayerState = nullptr;
    cVNTile* pTile = nullptr;
    bool m_bBackwards = false;
    std::int32_t mToken = -1;   // the player's token id
    bool mTokenMoving = false;  // until the token has arrived
};

class cMoveMrVantAction final : public cVNAction {
public:
    void Init() override;
    void Update(const cTime& time) override;
    void Trigger() override;
    void Deinit() override;
    [[nodiscard]] static bool ReachedTarget();

    std::int32_t mTargetTileIndex = 0;  // may exceed 39
    cTime mLastTime{0};
    float mMoveTime = 1.0f;
};

// Positions listed but met unclaimed are passed over; the action ends when its list is used up or the
// presenter's camera goes past the last square, so a list the walk cannot finish never holds the round.
class cFastFirstRoundAction final : public cVNAction {
public:
    static constexpr std::int32_t kMaxTiles = 40;
    static constexpr std::int32_t kLastSquare = 39;

    void Init() override;
    void Update(const cTime& time) override;

    std::array<std::int32_t, kMaxTiles> m_TileList{};
    std::int32_t m_TileListIndex = 0;
    std::int32_t m_NumTiles = 0;
    std::int32_t m_CurrentTile = 0;
    bool m_ProcessTile = false;
};

// The camera path's process callback: one square more reached.
void cFastFirstRoundActionCallBack(cFastFirstRoundAction* action);

inline cRollDiceAction gRollDiceAction;
inline cMoveTokenAction gMoveTokenAction;
inline cMoveMrVantAction gMoveMrVantAction;
inline cFastFirstRoundAction gFastFirstRoundAction;
