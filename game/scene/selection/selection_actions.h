// The scene actions in which a player picks a trade partner on the trading screen or one of the four
// quick-play dice, and the pick a computer player's die gets made for it. The client fills the parameter
// fields, starts the action, polls IsActive and reads mResult.
#pragma once
#include <cstdint>

#include "game/rules/board/player_state.h"
#include "game/scene/actions/action.h"
#include "game/scene/selection/corner_selection.h"
#include "game/scene/selection/die_selection.h"
#include "game/scene/selection/tile_selection.h"

class cVNBoardDie;
namespace Vant {
class cVNGameState;
}  // namespace Vant

// A trade partner, chosen on the trading screen's player select.
class cPlayerSelectionAction final : public cVNAction {
public:
    static constexpr const char* kPackage = "TradingPlayerSelect.fng";
    static constexpr float kPanUpSeconds = 1.0f;

    enum State : std::int32_t { NONE = 0, PANNING_UP = 1, FADING_OUT = 2, PANNING_DOWN = 3 };

    void Init() override;
    void Update(const cTime& time) override;
    void Trigger() override;
    void Close();

    Vant::cVNPlayerState* pPlayerState = nullptr;
    Vant::sPlayerChoiceInfo mPlayersInfo;
    Vant::sPropertyChoiceInfo mPropertiesInfo;
    Vant::cVNGameState* mpGameState = nullptr;
    std::int32_t mResult = -1;                 // the chosen player's id
    cVNGameSceneTileSelection mTileSelection;  // not used by this action
    State mState = NONE;
};

// A human player picks one of the four quick-play dice; it flies to the player's corner.
class cDieSelectionAction final : public cVNAction {
public:
    static constexpr std::int32_t kNumDice = 4;

    enum State : std::int32_t { SELECTING = 0, FLYING = 1 };

    void Init() override;
    void Update(const cTime& time) override;
    void Render(sRenderScene& scene, const cTime& time) override;
    void Deinit() override;
    void Close();

    Vant::cVNPlayerState* pPlayerState = nullptr;
    std::int32_t mResult = -1;  // the picked die's value
    State mState = SELECTING;
    cVNGameSceneDieSelection mDieSelection;
    cVNBoardDie* mpSelectedDie = nullptr;
};

// A computer player's die, named by value in mResult, is picked for it and flies to its corner. With no
// visible die of that value nothing flies and the action does not end.
class cForcedDieSelection final : public cVNAction {
public:
    void Init() override;
    void Update(const cTime& time) override;

    Vant::cVNPlayerState* pPlayerState = nullptr;
    std::int32_t mResult = -1;  // the value to pick
    cVNBoardDie* mpSelectedDie = nullptr;
    cVNGameSceneDieSelection mDieSelection;
};

// A die the player may still pick: it has an entity and is not switched off.
[[nodiscard]] bool IsDieOffered(const cVNBoardDie& die);

inline cPlayerSelectionAction gPlayerSelectionAction;
inline cDieSelectionAction gDieSelectionAction;
inline cForcedDieSelection gForcedDieSelection;
