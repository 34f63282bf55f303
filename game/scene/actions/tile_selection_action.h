// The scene action in which a player chooses one or several squares on the board with the pointer, also
// inside the accounts screen. The client fills the parameter fields, starts the action, polls IsActive and
// reads mResult; a multiple pick never ends by itself and is ended with Close. While it runs, pointing at
// another player's corner shows that player's properties.
#pragma once
#include <cstdint>

#include "game/rules/board/player_state.h"
#include "game/scene/actions/action.h"
#include "game/scene/selection/corner_selection.h"
#include "game/scene/selection/tile_selection.h"

namespace Vant {
class cVNGameState;
}  // namespace Vant

class cTileSelectionAction final : public cVNAction {
public:
    static constexpr std::int32_t kNoResult = -1;
    static constexpr std::int32_t kExited = -2;
    static constexpr float kPanUpSeconds = 1.0f;

    enum State : std::int32_t { NONE = 0, PANNING_UP = 1, FADING_OUT = 2, PANNING_DOWN = 3 };

    void Init() override;
    void Update(const cTime& time) override;
    void Render(sRenderScene& scene, const cTime& time) override;
    void Trigger() override;
    void Deinit() override;
    // Ends the pick with -2 at once.
    void Close();
    // The other players the chooser may point at: not bankrupt, and in quick play holding an unlocked property.
    void EnableCornerSelection();

    Vant::cVNPlayerState* pPlayerState = nullptr;
    Vant::sPlayerChoiceInfo mOtherPlayers;
    Vant::sPropertyChoiceInfo mPropertiesInfo;
    Vant::cVNGameState* mpGameState = nullptr;
    std::int32_t mResult = kNoResult;  // the chosen square, -1 none yet, -2 closed or exited
    bool mbMultiSelect = false;
    bool mbCanExit = false;
    bool mbShowAllPropInfo = false;
    bool mbTileSelected = false;
    bool mbAccountsMode = false;
    bool mbProcessInputs = false;
    std::int32_t mNumPropertiesLeftToPick = 0;  // kept for the client
    std::int32_t mPreviousMessage = 0;          // kept for the client
    cVNGameSceneTileSelection mTileSelection;
    State mState = NONE;

private:
    void EnableTileSelection();
    void UpdateInputs();
};

inline cTileSelectionAction gTileSelectionAction;
