/*
 * Holds the board state in plain arrays and lets each presentation request finish without
 * animation. A throw and the end of a go are only noted when they are asked for; Update acts on
 * them later, first reporting the rested dice to the simulator and then ending the round. Token
 * moves are funnelled through ActivateToken, which keeps a stored position either on the board or
 * at -1. The tile-selection methods forward to one global selection object, so that state is
 * shared by whatever scene is in use.
 */
#include "game/scene/least/zero_time_scene.h"

#include "frontend/screens/accounts/accounts_screen.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/scene/least/zero_time_tile_selection.h"

namespace zero_time_scene_detail {
// Zero-based index into the scene squares, where PutPlayerInJail sets the token.
constexpr std::int32_t kJailSquare = 10;
}  // namespace zero_time_scene_detail

void cVNZeroTimeScene::SetSquares(const SquareData (&squares)[kNumTiles]) {
    for (std::int32_t i = 0; i < kNumTiles; ++i) {
        const SquareData& s = squares[i];
        mTiles[static_cast<std::size_t>(i)] =
            cVNGameSceneTile(s.type, s.value, s.propertyType, s.group, s.name != nullptr ? s.name : "");
    }
    // Takes the tokens off the board. Without this the zero-initialised array would place each of
    // them on square 0.
    mTokenTiles.fill(-1);
}

bool cVNZeroTimeScene::SetSquares(std::vector<cVNGameSceneTile> tiles) {
    if (tiles.size() != static_cast<std::size_t>(kNumTiles)) {
        return false;
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        mTiles[i] = std::move(tiles[i]);
    }
    mTokenTiles.fill(-1);
    return true;
}

cVNGameSceneTile* cVNZeroTimeScene::GetSceneTile(std::int32_t index) {
    // An index outside the board gives null, so callers test the result before they touch a tag.
    return index >= 0 && index < kNumTiles ? &mTiles[static_cast<std::size_t>(index)] : nullptr;
}

std::int32_t cVNZeroTimeScene::GetTokenTile(std::int32_t token) const {
    return token >= 0 && token < kNumTokens ? mTokenTiles[static_cast<std::size_t>(token)] : -1;
}

std::int32_t cVNZeroTimeScene::GetDieFace(std::int32_t die) const {
    // A new throw does not reset this: the old face stays readable until the throw rests or
    // ClearAllDice sets it to 0. An index outside the dice also gives 0.
    return die >= 0 && die < cVNDie::kNumDice ? mDieFaces[static_cast<std::size_t>(die)] : 0;
}

void cVNZeroTimeScene::PurchaseProperty(Vant::cVNBasePlayer*, cVNTile* tile) {
    if (tile == nullptr || tile->m_TileType != eTT_Property) {
        return;
    }
    // The type check above is what makes this downcast valid. Only the pointer is kept, so the
    // tile has to outlive its use through GetLastPurchase.
    mpLastPurchase = static_cast<const cVNPropertyTile*>(tile);
    if (cVNGameSceneTile* scene = GetSceneTile(static_cast<std::int32_t>(tile->m_TileID))) {
        scene->mTag.state = cVNGameSceneTile::PLACED;  // the stamp is down at once
    }
}

void cVNZeroTimeScene::CollectStamp(cVNPropertyTile* property, Vant::cVNBasePlayer* player) {
    // A collected stamp leaves the same state as a purchase; a null property is turned away there.
    PurchaseProperty(player, property);
}

void cVNZeroTimeScene::ShowPropertyVantorFlag(cVNPropertyTile* property) {
    if (property != nullptr) {
        // A property shown twice is listed twice, so GetNumVantorFlags counts the calls and not
        // the distinct properties.
        mVantorFlags.push_back(property);
    }
}

void cVNZeroTimeScene::ActivateToken(std::int32_t token, std::int32_t tile) {
    if (token >= 0 && token < kNumTokens) {
        // A position off the board is stored as -1: 39 is kept, 40 becomes -1.
        mTokenTiles[static_cast<std::size_t>(token)] = tile >= 0 && tile < kNumTiles ? tile : -1;
    }
}

void cVNZeroTimeScene::TokenAddToTile(std::int32_t token, cVNSquareDescription* tile, bool, bool) {
    // The square is found by address among the scene's own squares. A null pointer, or one to a
    // square that is not in the array, leaves -1 and so takes the token off the board.
    std::int32_t position = -1;
    for (std::int32_t i = 0; i < kNumTiles && tile != nullptr; ++i) {
        position = &mTiles[static_cast<std::size_t>(i)] == tile ? i : position;
    }
    ActivateToken(token, position);
}

void cVNZeroTimeScene::PutPlayerInJail(Vant::cVNBasePlayer* player) {
    if (player != nullptr) {
        ActivateToken(player->GetTokenID(), zero_time_scene_detail::kJailSquare);
    }
}

void cVNZeroTimeScene::ClearAllDice() {
    // This also drops a throw that is still pending; the simulator gets no DiceRollFinished for
    // it.
    mThrow = PendingThrow{};
    mDieStates.fill(cVNDie::DIESTATE_WORLD);
    mDieFaces.fill(0);
}

void cVNZeroTimeScene::StartDiceRoll(std::uint32_t player, std::int32_t numDice, std::int32_t firstDie) {
    // A range that does not fit the dice is ignored and leaves a throw already pending as it was.
    if (numDice < 1 || firstDie < 0 || firstDie + numDice > cVNDie::kNumDice) {
        return;
    }
    // Only one throw can be pending, so a new one replaces it. Rolling starts false: the next
    // Update merely turns it on, and the Update after that rests the dice.
    mThrow = PendingThrow{true, false, player, numDice, firstDie};
    for (std::int32_t d = firstDie; d < firstDie + numDice; ++d) {
        mDieStates[static_cast<std::size_t>(d)] = cVNDie::DIESTATE_WORLD;
    }
}

void cVNZeroTimeScene::RestDice(const PendingThrow& thrown, std::int32_t* faces) const {
    // Without a simulator or a state the test below is false before the state is read, and the
    // faces come from the dice channel.
    const Vant::cVNGameState* state = mpSimulator != nullptr ? mpSimulator->GetGameState() : nullptr;
    // Only the roll of a go rests at the values the simulator drew; the start roll and the roll for
    // utility rent are throws of their own.
    const bool classicGo = state != nullptr && state->GetType() == 0 && thrown.firstDie == 0 && thrown.numDice <= 2 &&
                           state->GetCurrentState() == Vant::eVNC_RollDice && thrown.player < state->GetNumPlayers();
    // The index i fits the player's drawn dice only because a classic go starts at die 0 and
    // throws at most two.
    for (std::int32_t i = 0; i < thrown.numDice; ++i) {
        faces[i] = classicGo ? state->GetPlayer(thrown.player)->m_iDice[i]
                             : g_RandomNumberChannelManager.Rand(RAND_DICE, 1, 7);
    }
}

void cVNZeroTimeScene::Update() {
    if (mThrow.active && mThrow.rolling) {
        // The throw is copied and switched off before it is reported. If DiceRollFinished leads to
        // a new StartDiceRoll, that throw stays in mThrow for a later update, while the loop and
        // the call go on with the old values.
        const PendingThrow thrown = mThrow;
        mThrow.active = false;
        std::int32_t faces[cVNDie::kNumDice] = {};
        RestDice(thrown, faces);
        for (std::int32_t i = 0; i < thrown.numDice; ++i) {
            mDieFaces[static_cast<std::size_t>(thrown.firstDie + i)] = faces[i];
        }
        // The faces are already stored by now, so GetDieFace gives the new values while the
        // simulator handles the result. Without a simulator the dice still rest.
        if (mpSimulator != nullptr) {
            mpSimulator->DiceRollFinished(static_cast<std::int32_t>(thrown.player), thrown.numDice, faces);
        }
    }
    if (mbEndOfGoPresented) {
        // Cleared before EndRound, so that an end-of-go event raised during that call is kept for
        // the next update.
        mbEndOfGoPresented = false;
        // EndRound belongs to the Classic simulator, and the type check is what allows the cast.
        if (mpSimulator != nullptr && mpSimulator->GetType() == Vant::cVNSimulator::eST_Classic) {
            static_cast<Vant::cVNCSimulator*>(mpSimulator)->EndRound();
        }
    }
    // A throw started before or during this step rolls until the next one.
    mThrow.rolling = mThrow.active;
    // The mode has to be refreshed first, because the selection answers an exit request only in
    // accounts mode.
    FollowAccountsScreen();
    gZeroTimeTileSelection.Update();
}

void cVNZeroTimeScene::TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState*, cVNTile* tile, bool, bool) {
    if (event == Vant::eVNE_EndTileProcessing) {
        mbEndOfGoPresented = true;  // presented at once; the go ends on the next update
    }
    // A property that changed hands (an auction's, a trade's) shows its new owner's stamp at once.
    if (event == Vant::eVNE_PropertyTransferred && tile != nullptr && tile->m_TileType == eTT_Property) {
        // Sets the stamp only; unlike PurchaseProperty it leaves the last purchase alone.
        if (cVNGameSceneTile* scene = GetSceneTile(static_cast<std::int32_t>(tile->m_TileID))) {
            scene->mTag.state = cVNGameSceneTile::PLACED;
        }
    }
}

bool cVNZeroTimeScene::AreAllDiceStatesSet(std::int32_t firstDie, cVNDie::eDieState state, std::int32_t numDice) const {
    // A die outside the range makes the answer false, while an empty range, with numDice at 0, is
    // true.
    for (std::int32_t d = firstDie; d < firstDie + numDice; ++d) {
        if (d < 0 || d >= cVNDie::kNumDice || mDieStates[static_cast<std::size_t>(d)] != state) {
            return false;
        }
    }
    return true;
}

void cVNZeroTimeScene::DieFlyToPlayerCorner(std::int32_t seat, std::int32_t die) {
    // Each seat owns two neighbouring dice: seat 2 with die 1 is index 5.
    const std::int32_t index = seat * 2 + die;
    if (index >= 0 && index < cVNDie::kNumDice) {
        mDieStates[static_cast<std::size_t>(index)] = cVNDie::DIESTATE_AT_CORNER;
    }
}

void cVNZeroTimeScene::DiceZoom(std::int32_t firstDie, std::int32_t numDice, std::int32_t) {
    // The range is clipped to the dice that exist: firstDie -1 with three dice touches only dice 0
    // and 1.
    for (std::int32_t d = firstDie; d < firstDie + numDice && d < cVNDie::kNumDice; ++d) {
        if (d >= 0) {
            mDieStates[static_cast<std::size_t>(d)] = cVNDie::DIESTATE_SELECTION;
        }
    }
}

void cVNZeroTimeScene::DiceHide(std::int32_t firstDie, std::int32_t numDice) {
    for (std::int32_t d = firstDie; d < firstDie + numDice && d < cVNDie::kNumDice; ++d) {
        if (d >= 0) {
            // The same state that StartDiceRoll sets, so AreAllDiceStatesSet cannot tell a hidden
            // die from a thrown one.
            mDieStates[static_cast<std::size_t>(d)] = cVNDie::DIESTATE_WORLD;
        }
    }
}

bool cVNZeroTimeScene::UpdateGotoJailAnim() {
    // The token jumps straight to its destination. Without one it stays where it is, but the
    // animation still counts as finished on the first call.
    if (mGotoJailAnim.mpDest != nullptr) {
        ActivateToken(mGotoJailAnim.mToken, static_cast<std::int32_t>(mGotoJailAnim.mpDest->m_TileID));
    }
    mGotoJailAnim.mReady = Vant::GotoJainAnim::eGJA_State_Off;
    return true;
}

void cVNZeroTimeScene::StartEndGameAction(bool humanWinner) {
    mbEndGameStarted = true;
    mbHumanWinner = humanWinner;
}

void cVNZeroTimeScene::StartTileSelection(Vant::cVNPlayerState* player, std::int32_t, std::int32_t, cVNTile* const*,
                                          bool) {
    gZeroTimeTileSelection.Start(player, mpSimulator != nullptr ? mpSimulator->GetGameState() : nullptr,
                                 AccountsScreenUp());
}

std::int32_t cVNZeroTimeScene::TakeTileSelectionResult() {
    const std::int32_t result = gZeroTimeTileSelection.mResult;
    // Reading a result uses it up, so one pick is handed out once and the next call gives
    // kNoResult.
    gZeroTimeTileSelection.mResult = cZeroTimeTileSelection::kNoResult;
    return result;
}

bool cVNZeroTimeScene::IsTileSelectionActive() const {
    return gZeroTimeTileSelection.IsActive();
}

bool cVNZeroTimeScene::IsActionActive() const {
    // The selection is the only action this scene runs, so both questions have the same answer.
    return gZeroTimeTileSelection.IsActive();
}

void cVNZeroTimeScene::SetTileSelectionResult(const std::int32_t value) {
    // Writes the result without closing the selection; CloseTileSelection does that and leaves the
    // result to be taken.
    gZeroTimeTileSelection.mResult = value;
}

void cVNZeroTimeScene::CloseTileSelection() {
    gZeroTimeTileSelection.Close();
}

void cVNZeroTimeScene::SelectTile(const std::int32_t position) {
    // The screen may have opened or closed since the last Update, and the mode decides whether
    // this pick is the answer or opens a popup.
    FollowAccountsScreen();
    gZeroTimeTileSelection.SelectTile(position);
}

bool cVNZeroTimeScene::AccountsScreenUp() {
    return cFeAccounts2::smpThis != nullptr;
}

void cVNZeroTimeScene::FollowAccountsScreen() {
    // A selection may start in the update the accounts screen is still being pushed for, or outlive it:
    // over the screen a pick opens a popup and the screen's exit is answered, anywhere else it is the answer.
    if (gZeroTimeTileSelection.IsActive()) {
        gZeroTimeTileSelection.mbAccountsMode = AccountsScreenUp();
        gZeroTimeTileSelection.mbCanExit = gZeroTimeTileSelection.mbAccountsMode;
    }
}
