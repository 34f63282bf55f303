/*
 * Runs the board's movement scenes: throwing the dice, moving a token, walking the presenter to a
 * square, and a first round in which claimed squares are bought as the presenter passes. An action
 * starts its motion in Init, watches it in Update or a callback, and calls SetFinished once the
 * motion is done. The dice, token and presenter actions report back in Deinit, to the simulator or
 * the scene event manager. The actions are shared global objects, and the hooks installed at the
 * end fill in their parameters before handing them out.
 */
#include "game/scene/actions/move_actions.h"

#include <algorithm>

#include "framework/clocks/clocks.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/simulator/simulator.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/events/game_scene_manager.h"
#include "game/scene/game_scene_mr_vant.h"

namespace {

constexpr std::int32_t kSquares = 40;
const BrimboAudio::AudioEventDefinition& kDiceFall = Sounds::SFX::Dice::g_Fall;
const BrimboAudio::AudioEventDefinition& kDiceUp = Sounds::SFX::Podium::g_DiceUp;
const cVector kThrowDirection(-0.707f, 0.0f, 0.707f, 0.0f);
constexpr float kThrowPower = 20.0f;
constexpr float kThrowSpin = 2.0f;

// Points at die 0. Callers index onward from it or pass it with kDice, so the board's dice must
// lie next to each other in memory.
cVNBoardDie* Dice() {
    return &gVnGameSceneBoard.GetDie(0);
}

float Seconds(const cTime& t) {
    return static_cast<float>(t.mTicks) * (1.0f / static_cast<float>(cTime::kTicksPerSecond));
}

// The camera is asked only once the presenter has arrived, because && stops at the first false.
bool PresenterAndCameraRest() {
    return Vant::gVNGameSceneMrVant.ReachedTarget() && cVNAction::CameraWaitCallback();
}

}  // namespace

void cRollDiceAction::Init() {
    cVNBoardDie* const dice = Dice();
    for (std::int32_t i = 0; i < kDice; ++i) {
        // Die 0 starts at x 24, z -30 and die 1 at x 26, z -28. That offset is at right angles to
        // the throw direction, so the dice fly side by side.
        const auto step = static_cast<float>(2 * i);
        dice[i].m_Owner = static_cast<std::uint32_t>(i);
        dice[i].SetPosition(cVector(24.0f + step, 15.0f, -30.0f + step, 1.0f));
        dice[i].ThrowDie(kThrowDirection, kThrowPower, kThrowSpin, true);
    }
    gAudioInterface.PlaySFX(&kDiceFall, false);
    mState = WAIT_ROLLING;
}

bool cRollDiceAction::HaveAllDiceFinished() {
    return !cVNBoardDie::IsRolling(Dice(), kDice);
}

void cRollDiceAction::Update(const cTime&) {
    // The state change makes the zoom and its sound start only once. The action then stays open
    // until the dice have all reached the selection state.
    if (mState == WAIT_ROLLING) {
        if (HaveAllDiceFinished()) {
            cVNBoardDie::Zoom(Dice(), gVnGameSceneBoard.GetView(), kDice, 0);
            gAudioInterface.PlaySFX(&kDiceUp, false);
            mState = WAIT_SELECTION;
        }
    } else if (cVNBoardDie::AreAllStatesSet(Dice(), cVNBoardDie::DIESTATE_SELECTION, kDice)) {
        SetFinished(0.0f);
    }
}

void cRollDiceAction::Deinit() {
    std::int32_t values[kDice] = {};
    cVNBoardDie::GetResult(Dice(), values, kDice);
    if (Vant::cVNSimulator* const simulator = gVnGameSceneBoard.GetSimulator()) {
        simulator->DiceRollFinished(0, kDice, values);
    }
}

bool cMoveTokenAction::ReachedTarget() {
    return PresenterAndCameraRest();
}

void cMoveTokenAction::Init() {
    // Without a player the token is -1: no token is moved and Update finishes at its first call.
    // The presenter is still sent to the square, or to square 0 if there is no tile.
    mToken = pPlayerState != nullptr ? pPlayerState->GetTokenID() : -1;
    mTokenMoving = true;
    const auto tile = pTile != nullptr ? static_cast<std::int32_t>(pTile->m_TileID) : 0;
    if (mToken >= 0 && gSceneTokenMover.move != nullptr) {
        gSceneTokenMover.move(mToken, tile, m_bBackwards);
    }
    Vant::gVNGameSceneMrVant.StartMove(tile, true);
}

void cMoveTokenAction::Update(const cTime&) {
    if (!mTokenMoving) {
        return;
    }
    // A missing isAtTarget hook counts as arrival, so the action cannot wait forever. Clearing
    // mTokenMoving keeps SetFinished from being called again while the presenter and camera come
    // to rest.
    if (mToken < 0 || gSceneTokenMover.isAtTarget == nullptr || gSceneTokenMover.isAtTarget(mToken)) {
        SetFinished(&ReachedTarget);
        mTokenMoving = false;
    }
}

void cMoveTokenAction::Deinit() {
    Vant::cVNGameSceneManager::m_Manager.EventEnded(Vant::eVNE_MoveToken);
}

bool cMoveMrVantAction::ReachedTarget() {
    return PresenterAndCameraRest();
}

void cMoveMrVantAction::Init() {
    // The remainder of a negative number is negative in C++, hence the second step: -3 gives -3,
    // then 37, and stays 37, while 43 gives 3.
    mTargetTileIndex = ((mTargetTileIndex % kSquares) + kSquares) % kSquares;
    Vant::gVNGameSceneMrVant.StartMove(mTargetTileIndex, true);
    mLastTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    // Keep this equal to the trigger time below, so that the walk's fraction reaches 1 about when
    // Trigger starts waiting for arrival.
    mMoveTime = 1.0f;
    SetTrigger(1.0f);
}

void cMoveMrVantAction::Update(const cTime& time) {
    // mLastTime is the start of the walk and does not advance per frame, so this is the total time
    // elapsed. The clamp holds late frames at 1.
    const float elapsed = Seconds(time) - Seconds(mLastTime);
    Vant::gVNGameSceneMrVant.mMoveTime = std::clamp(elapsed / mMoveTime, 0.0f, 1.0f);
}

void cMoveMrVantAction::Trigger() {
    SetFinished(&ReachedTarget);
}

void cMoveMrVantAction::Deinit() {
    Vant::cVNGameSceneManager::m_Manager.m_bPausedForEvent = false;
}

void cFastFirstRoundAction::Init() {
    m_TileListIndex = 0;
    m_ProcessTile = false;
    // The position carries on from its earlier value and is not reset here, so it must be set
    // before the action starts.
    m_CurrentTile += 1;
}

void cFastFirstRoundAction::Update(const cTime&) {
    // The walk's path is the presenter's; the callback follows it while it is the entry's transition.
    cVNCustomCameraPath& path = Vant::gVNGameSceneMrVant.GetCameraPath();
    if (gVNCameraSystem.Current().pIntroOutroCameraTransition == &path) {
        path.AddProcessCallback(
            [](void* user) { cFastFirstRoundActionCallBack(static_cast<cFastFirstRoundAction*>(user)); }, this);
    }
}

namespace {

// The claimant buys the square: its counter goes, its stamp is collected and the purchase (or the whole
// set's flag) is shown. An unclaimed square buys nothing.
void Claim(cVNTile* tile) {
    Vant::cVNGameState* const state = gVnGameSceneBoard.GetGameState();
    // A negative m_OccupiedPlayer means no claimant. It must be ruled out before the cast below,
    // which would turn -1 into a huge index.
    if (state == nullptr || tile == nullptr || tile->m_OccupiedPlayer < 0) {
        return;
    }
    Vant::cVNPlayerState* const owner = state->GetPlayer(static_cast<std::uint32_t>(tile->m_OccupiedPlayer));
    auto* const property = tile->m_TileType == eTT_Property ? static_cast<cVNPropertyTile*>(tile) : nullptr;
    if (owner == nullptr || property == nullptr) {
        return;
    }
    (void)owner->BuyProperty(property);
    gVnGameSceneBoard.ResetCounter(static_cast<std::int32_t>(tile->m_TileID));
    gVnGameSceneBoard.CollectStamp(property, owner);
    // Tested after BuyProperty so that the square just bought can count towards the set. A
    // completed set shows its flags in place of the single purchase.
    if (property->IsSetComplete() && property->m_pVantor != nullptr) {
        property->m_pVantor->ShowVantorFlagForAllProperties();
    } else {
        gVnGameSceneBoard.PurchaseProperty(owner, tile);
    }
}

}  // namespace

void cFastFirstRoundActionCallBack(cFastFirstRoundAction* action) {
    if (action == nullptr || !action->IsActive()) {
        return;
    }
    // One call handles one square. The list must be ascending, since its index only moves forward:
    // with 6 and 8 listed and the walk at 6, the first call buys 6, the second passes 7, and the
    // third buys 8 and finishes. An empty list finishes at the first call.
    cFastFirstRoundAction& a = *action;
    a.m_ProcessTile = true;
    // A listed position behind the presenter can no longer be met: it is passed over.
    while (a.m_TileListIndex < a.m_NumTiles &&
           a.m_TileList[static_cast<std::size_t>(a.m_TileListIndex)] < a.m_CurrentTile) {
        ++a.m_TileListIndex;
    }
    if (a.m_TileListIndex < a.m_NumTiles &&
        a.m_CurrentTile == a.m_TileList[static_cast<std::size_t>(a.m_TileListIndex)]) {
        Vant::cVNGameState* const state = gVnGameSceneBoard.GetGameState();
        cVNTile* const tile = state != nullptr && a.m_CurrentTile >= 0 && a.m_CurrentTile < kSquares
                                  ? state->GetTile(a.m_CurrentTile)
                                  : nullptr;
        Claim(tile);  // an unclaimed position is consumed without a purchase
        ++a.m_TileListIndex;
    }
    if (a.m_TileListIndex >= a.m_NumTiles) {
        a.SetFinished(0.0f);
        return;
    }
    a.m_CurrentTile += 1;
    // Steps over the corners: after 9 comes 11, so a listed 10 is then passed over without a
    // purchase.
    if (a.m_CurrentTile % 10 == 0) {
        a.m_CurrentTile += 1;
    }
    if (a.m_CurrentTile > cFastFirstRoundAction::kLastSquare) {
        a.SetFinished(0.0f);  // past the last square nothing listed can be met any more
    }
}

namespace {

// The scene event manager below starts these once they are linked in.
const bool s_SceneMoveActionsInstalled = [] {
    // The lambda runs during static initialisation, and the bool exists only to make that happen.
    Vant::gSceneMoveActions.rollDice = []() -> cVNAction* { return &gRollDiceAction; };
    Vant::gSceneMoveActions.moveToken = [](Vant::cVNPlayerState* player, cVNTile* tile, bool backwards) -> cVNAction* {
        if (tile == nullptr) {
            return nullptr;  // nowhere to go: the event ends at once
        }
        // All three fields are written at every start, so nothing is left from the previous move.
        // Init reads them, so they must be set before the action begins.
        gMoveTokenAction.pPlayerState = player;
        gMoveTokenAction.pTile = tile;
        gMoveTokenAction.m_bBackwards = backwards;
        return &gMoveTokenAction;
    };
    Vant::gSceneMoveActions.moveMrVant = [](std::int32_t tile) -> cVNAction* {
        gMoveMrVantAction.mTargetTileIndex = tile;
        return &gMoveMrVantAction;
    };
    return true;
}();

}  // namespace
