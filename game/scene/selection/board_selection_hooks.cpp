// The board's selection calls, run by the pick actions through the action manager.
#include "frontend/screens/accounts/accounts_screen.h"
#include "game/rules/board/game_state.h"
#include "game/rules/vantor.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/actions/tile_selection_action.h"
#include "game/scene/dice/die.h"
#include "game/scene/dice/die_entity.h"
#include "game/scene/selection/board_selections.h"
#include "game/scene/selection/corner_selection.h"
#include "game/scene/selection/die_selection.h"
#include "game/scene/selection/region_selection.h"
#include "game/scene/selection/selection_actions.h"

namespace {

// The result of a finished action, taken once.
std::int32_t TakeWhenDone(const cVNAction& action, std::int32_t& result) {
    // While the action is still active the stored result stays untouched, so a later call can
    // still collect it. Once it has finished, the value is copied out before the slot goes back to
    // -1, so a second call in a row returns -1.
    if (action.IsActive()) {
        return -1;
    }
    const std::int32_t taken = result;
    result = -1;
    return taken;
}

// Turns a seat number into its player. A missing game state, a negative seat or one at or above
// the player count gives null: with three players, seats 0 to 2 are looked up while 3 and -1 give
// null. Callers store that null in their lists as it is.
Vant::cVNBasePlayer* Seat(std::int32_t seat) {
    Vant::cVNGameState* state = gVantor.GetGameState();
    return state != nullptr && seat >= 0 && static_cast<std::uint32_t>(seat) < state->GetNumPlayers()
               ? state->GetPlayer(static_cast<std::uint32_t>(seat))
               : nullptr;
}

// Translates the board's calls into fields on the global action objects and hands those to the
// action manager; results come back through each action's mResult. The corner pick is the
// exception: it goes straight to the static corner selection and has no action.
class cBoardSelections final : public iBoardSelections {
public:
    // Clears results left over from an earlier game, which the first Take call would otherwise
    // return as a fresh choice. It closes no action that is running.
    void StartGame() override {
        gTileSelectionAction.mResult = -1;
        gPlayerSelectionAction.mResult = -1;
        gDieSelectionAction.mResult = -1;
        gForcedDieSelection.mResult = -1;
    }
    // The region pick closed here is the one the die pick shares; the corner pick owns a separate
    // one, which its own Reset closes. Stored results are left alone.
    void Reset() override {
        gVNGameSceneRegionSelection.Deinit();
        cVNGameSceneCornerSelection::Reset();
        gTileSelectionAction.mTileSelection.Disable();
    }
    void SetTileSelectionInputs(bool process) override { gTileSelectionAction.mbProcessInputs = process; }
    void StartTileSelection(Vant::cVNPlayerState* player, std::int32_t targetPlayer, std::int32_t count,
                            cVNTile* const* properties, const eTileSelectionMode mode,
                            const bool showAllPropInfo) override {
        cTileSelectionAction& action = gTileSelectionAction;
        // Clears the slots past the new count too, so no square of an earlier, longer list stays
        // behind.
        mProperties.fill(nullptr);
        // Keeps the count within mProperties: 55 becomes 40 and -3 becomes 0.
        const std::int32_t n = count < 0 ? 0 : (count > 40 ? 40 : count);
        for (std::int32_t i = 0; i < n && properties != nullptr; ++i) {
            mProperties[static_cast<std::size_t>(i)] = properties[i];
        }
        action.pPlayerState = player;
        action.mpGameState = gVantor.GetGameState();
        action.mPropertiesInfo.m_TargetPlayer = targetPlayer;
        action.mPropertiesInfo.m_NumProperties = n;
        // The action gets a pointer to this object's own array, not to the caller's, so the
        // caller's list need not outlive the call. The next start overwrites the array in place.
        action.mPropertiesInfo.m_ppProperties = mProperties.data();
        // The other picks follow an accounts screen that is up, as in a quick-play trade.
        action.mbAccountsMode = mode == eTileSelectionMode::Accounts || cFeAccounts2::smpThis != nullptr;
        action.mbCanExit = action.mbAccountsMode;
        action.mbMultiSelect = mode == eTileSelectionMode::Multi;
        action.mbShowAllPropInfo = showAllPropInfo;
        action.mbTileSelected = false;
        (void)gVNActionManager.SetAction(&action);
    }
    // Unlike the die and player results, this one is handed out without asking whether the action
    // has finished, because a multiple pick delivers choices while it is still running. Going back
    // to -1 makes each choice come out once.
    std::int32_t TakeTileSelectionResult() override {
        const std::int32_t result = gTileSelectionAction.mResult;
        gTileSelectionAction.mResult = -1;
        return result;
    }
    [[nodiscard]] bool IsTileSelectionActive() const override { return gTileSelectionAction.IsActive(); }
    // Places a value where the next take will find it; the action itself is neither closed nor
    // told.
    void SetTileSelectionResult(std::int32_t value) override { gTileSelectionAction.mResult = value; }
    void CloseTileSelection() override { gTileSelectionAction.Close(); }

    void StartDieSelection(Vant::cVNPlayerState* player) override {
        gDieSelectionAction.pPlayerState = player;
        (void)gVNActionManager.SetAction(&gDieSelectionAction);
    }
    std::int32_t TakeDieSelectionResult() override {
        return TakeWhenDone(gDieSelectionAction, gDieSelectionAction.mResult);
    }
    [[nodiscard]] bool IsDieSelectionActive() const override { return gDieSelectionAction.IsActive(); }
    void CloseDieSelection() override { gDieSelectionAction.Close(); }
    void StartForcedDieSelection(Vant::cVNPlayerState* player, std::int32_t value) override {
        gForcedDieSelection.pPlayerState = player;
        // Here mResult carries an input, the value of the die to pick, so it has to be in place
        // before the action is handed over.
        gForcedDieSelection.mResult = value;
        (void)gVNActionManager.SetAction(&gForcedDieSelection);
    }
    [[nodiscard]] bool IsForcedDieSelectionActive() const override { return gForcedDieSelection.IsActive(); }

    void StartSelectingPlayer(std::int32_t player, const std::int32_t* players, std::int32_t count) override {
        Vant::sPlayerChoiceInfo choice;
        // Stops at four, the size of m_pPlayers. A seat that yields no player still uses up an
        // entry as null, which the corner test later skips. The list may be a local because the
        // corner selection copies it.
        for (std::int32_t i = 0; i < count && players != nullptr && choice.m_NumPlayers < 4; ++i) {
            choice.m_pPlayers[static_cast<std::size_t>(choice.m_NumPlayers++)] = Seat(players[i]);
        }
        cVNGameSceneCornerSelection::StartSelectingPlayer(Seat(player), choice);
    }
    void StopSelectingPlayer() override { cVNGameSceneCornerSelection::StopSelectingPlayer(); }
    // Reports the corner stored by the last render pass or query and does not read the pointer
    // again.
    [[nodiscard]] std::int32_t GetSelectedCorner() const override {
        return cVNGameSceneCornerSelection::HasValidSelectedCorner()
                   ? cVNGameSceneCornerSelection::mCurrentlySelectedCorner
                   : -1;
    }

    void StartPlayerSelection(Vant::cVNPlayerState* player, const std::int32_t* seats, std::int32_t count) override {
        cPlayerSelectionAction& action = gPlayerSelectionAction;
        action.pPlayerState = player;
        action.mpGameState = gVantor.GetGameState();
        // Starts from an empty list, since the loop below appends at m_NumPlayers; without this a
        // second pick would add its seats after those of the first.
        action.mPlayersInfo = Vant::sPlayerChoiceInfo{};
        for (std::int32_t i = 0; i < count && seats != nullptr && action.mPlayersInfo.m_NumPlayers < 4; ++i) {
            action.mPlayersInfo.m_pPlayers[static_cast<std::size_t>(action.mPlayersInfo.m_NumPlayers++)] =
                Seat(seats[i]);
        }
        (void)gVNActionManager.SetAction(&action);
    }
    std::int32_t TakePlayerSelectionResult() override {
        return TakeWhenDone(gPlayerSelectionAction, gPlayerSelectionAction.mResult);
    }
    [[nodiscard]] bool IsPlayerSelectionActive() const override { return gPlayerSelectionAction.IsActive(); }
    void ClosePlayerSelection() override { gPlayerSelectionAction.Close(); }

private:
    // The tile action points into this array, so it must live as long as the action may run. Its
    // size and the limit of 40 in StartTileSelection have to change together.
    std::array<cVNTile*, 40> mProperties{};
};

// Lives for the whole program, so the pointer installed below stays valid.
cBoardSelections s_BoardSelections;

// The board module below forwards its selection calls here once this is linked in.
const bool s_Installed = [] {
    // Runs during dynamic initialisation. The pointer's own null is a constant initialiser and so
    // is set earlier, which means it cannot overwrite this assignment.
    gpBoardSelections = &s_BoardSelections;
    return true;
}();

// The die pick reads a die's entity through the die: its off flag and its physics body's box, and lights
// the die's own selection effect.
const bool s_DieHooksInstalled = [] {
    // A die without an entity counts as not off.
    gDieSelectionHooks.isOff = [](const cVNBoardDie& die) {
        return die.m_pEntity != nullptr && die.m_pEntity->IsOff();
    };
    // Returns false without touching size when there is no entity, so the caller's preset size
    // stays in force.
    gDieSelectionHooks.localBox = [](const cVNBoardDie& die, cVector& size) {
        return die.m_pEntity != nullptr && die.m_pEntity->GetLocalBox(size);
    };
    gDieSelectionHooks.highlight = [](cVNBoardDie& die, std::int32_t player) { die.OnPlayerHighlight(player); };
    gDieSelectionHooks.unhighlight = [](cVNBoardDie& die, std::int32_t player) { die.OnPlayerUnhighlight(player); };
    return true;
}();

}  // namespace
