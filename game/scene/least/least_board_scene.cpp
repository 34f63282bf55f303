/*
 * Answers the rules engine's calls to the board scene without drawing anything in 3-D. Calls that
 * move dice or stamp squares change the stored state at once, while throws and the end of a go are
 * only noted and then handed back to the simulator by Update. Update must therefore run after each
 * simulator step, and without a simulator both stay waiting. Messages are looked up by key, filled
 * in with their parameters and printed.
 */
#include "game/scene/least/least_board_scene.h"

#include <algorithm>

#include "frontend/screens/screens_services.h"
#include "game/rules/board/game_state.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/format/locale.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/scene/message/game_message_table.h"
#include "world/string_manager_services.h"

namespace {

constexpr std::uint32_t kLeastSceneTextLength = 512;
constexpr std::int32_t kLeastSceneNoDie = -1;

// A key without a text shows the key itself, as the message box does.
std::u16string LeastSceneText(const char* key) {
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    const char16_t* text = strings != nullptr ? strings->GetString(key) : nullptr;
    if (text != nullptr) {
        return text;
    }
    std::u16string wide;
    // Going through unsigned char stops a byte above 127 from being sign-extended where char is
    // signed: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (const char* p = key; *p != 0; ++p) {
        wide.push_back(static_cast<unsigned char>(*p));
    }
    return wide;
}

}  // namespace

cVNLeastBoardScene::cVNLeastBoardScene() {
    // The array has no initializer in the class, so it must be filled before AreAllDiceStatesSet
    // can read it.
    for (std::int32_t& die : mDice) {
        die = kLeastSceneNoDie;
    }
    mBoardDevice.Init();
}

// The pointer leads into mTiles, so it is good only until SetTiles replaces the list. An index
// outside the list gives null, which PurchaseProperty relies on.
cVNGameSceneTile* cVNLeastBoardScene::GetSceneTile(std::int32_t index) {
    return index >= 0 && index < static_cast<std::int32_t>(mTiles.size()) ? &mTiles[index] : nullptr;
}

// The ownership stamp is down at once.
void cVNLeastBoardScene::PurchaseProperty(Vant::cVNBasePlayer*, cVNTile* tile) {
    if (tile != nullptr) {
        if (cVNGameSceneTile* scene = GetSceneTile(static_cast<std::int32_t>(tile->m_TileID))) {
            scene->mTag.state = cVNGameSceneTile::PLACED;
        }
    }
}

// The player is passed on but plays no part in the result: only the square's tag changes.
void cVNLeastBoardScene::CollectStamp(cVNPropertyTile* property, Vant::cVNBasePlayer* player) {
    PurchaseProperty(player, property);
}

// Dice outside the array are skipped without a report, so a range that is partly outside still
// sets the dice inside it.
void cVNLeastBoardScene::SetDice(std::int32_t first, std::int32_t count, std::int32_t state) {
    for (std::int32_t i = first; i < first + count && i < cVNDie::kNumDice; ++i) {
        if (i >= 0) {
            mDice[i] = state;
        }
    }
}

// Throws still queued are dropped and never reported to the simulator. The count kept from the
// last step may then exceed the queue, which is why Update takes the smaller of the two.
void cVNLeastBoardScene::ClearAllDice() {
    SetDice(0, cVNDie::kNumDice, kLeastSceneNoDie);
    mThrows.clear();
}

// The dice keep their present states until Update takes the throw from the queue.
void cVNLeastBoardScene::StartDiceRoll(std::uint32_t player, std::int32_t numDice, std::int32_t firstDie) {
    mThrows.push_back({player, numDice, firstDie});
}

// A range that reaches outside the array is false, whatever the other dice show; a count of zero
// is true.
bool cVNLeastBoardScene::AreAllDiceStatesSet(std::int32_t firstDie, cVNDie::eDieState state,
                                             std::int32_t numDice) const {
    for (std::int32_t i = firstDie; i < firstDie + numDice; ++i) {
        if (i < 0 || i >= cVNDie::kNumDice || mDice[i] != state) {
            return false;
        }
    }
    return true;
}

// Each seat has two dice of its own in the array: seat 2 with die 1 is die 5.
void cVNLeastBoardScene::DieFlyToPlayerCorner(std::int32_t seat, std::int32_t die) {
    SetDice(2 * seat + die, 1, cVNDie::DIESTATE_AT_CORNER);
}

void cVNLeastBoardScene::DiceZoom(std::int32_t firstDie, std::int32_t numDice, std::int32_t) {
    SetDice(firstDie, numDice, cVNDie::DIESTATE_SELECTION);
}

void cVNLeastBoardScene::DiceHide(std::int32_t firstDie, std::int32_t numDice) {
    SetDice(firstDie, numDice, kLeastSceneNoDie);
}

void cVNLeastBoardScene::TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState*, cVNTile* tile, bool, bool) {
    switch (event) {
        // Only noted here, so that the round is ended from Update and not from inside the call
        // that raised the event.
        case Vant::eVNE_EndTileProcessing: mEndOfGoPending = true; break;
        case Vant::eVNE_PropertyTransferred: PurchaseProperty(nullptr, tile); break;
        // No auction screen to wait for: it is up at once.
        case Vant::eVNE_StartAuction: cFeAuction::smAuctionData.meState = EAS_Normal; break;
        default: break;
    }
}

void cVNLeastBoardScene::Update() {
    // Dice thrown during this step's rules update rest on the next step, once the rules have moved on to
    // waiting for them.
    for (std::size_t resting = std::min(mThrowsBeforeThisStep, mThrows.size()); resting > 0 && mSimulator != nullptr;
         --resting) {
        // Copied and removed before the simulator is told, so a throw it starts in reply joins the
        // back of the queue undisturbed.
        const Throw t = mThrows.front();
        mThrows.pop_front();
        std::int32_t faces[2];
        Vant::cVNGameState* state = mSimulator->GetGameState();
        // A go's throw shows what the simulator drew for the seat; the start roll is the scene's own.
        if (t.firstDie == 0 && state != nullptr && state->GetCurrentState() != Vant::eVNC_IntroRollDice) {
            const Vant::cVNPlayerState* player = state->GetPlayer(t.player);
            faces[0] = player->m_iDice[0];
            faces[1] = player->m_iDice[1];
        } else {
            faces[0] = g_RandomNumberChannelManager.Rand(RAND_SCENE, 1, 7);
            faces[1] = g_RandomNumberChannelManager.Rand(RAND_SCENE, 1, 7);
        }
        // Set before the report, so rules that ask for the dice states during DiceRollFinished
        // already find them at rest.
        SetDice(t.firstDie, t.numDice, cVNDie::DIESTATE_WORLD);
        mSimulator->DiceRollFinished(static_cast<std::int32_t>(t.player), 2, faces);
    }
    // A throw made in step 5 meets a count of 0 in that step's Update, which leaves it queued and
    // records 1 here; the Update of step 6 then takes it.
    mThrowsBeforeThisStep = mThrows.size();
    // The type test makes the cast below valid. With another type of simulator the flag simply
    // stays set.
    if (mEndOfGoPending && mSimulator != nullptr && mSimulator->GetType() == Vant::cVNSimulator::eST_Classic) {
        // Cleared before EndRound, so an end of go raised during that call is kept for the next
        // Update.
        mEndOfGoPending = false;
        PrintBoard();
        static_cast<Vant::cVNCSimulator*>(mSimulator)->EndRound();
    }
}

void cVNLeastBoardScene::PrintBoard() {
    Vant::cVNGameState* state = mSimulator != nullptr ? mSimulator->GetGameState() : nullptr;
    if (state == nullptr) {
        return;
    }
    mBoardDevice.Init();
    for (std::int32_t i = 0; i < state->GetNumTiles(); ++i) {
        mBoardDevice.DrawTile(state->GetTile(i));
    }
    for (std::uint32_t i = 0; i < state->GetNumPlayers(); ++i) {
        const Vant::cVNPlayerState* player = state->GetPlayer(i);
        // Inactive seats are left out of the print, though they still count in GetNumPlayers.
        if (player->GetPlayerStatus() != Vant::ePS_Inactive) {
            mBoardDevice.DrawPlayer(player);
        }
    }
    mBoardDevice.PostRender();
}

void cVNLeastBoardScene::PrintTemplate(const char16_t* format, std::uint32_t numParams, const Param* const* params) {
    char16_t text[kLeastSceneTextLength];
    // A null format or a failed formatting prints nothing. The finished text goes in as an
    // argument, so a percent sign in it is not read as a format.
    if (format != nullptr && Vant::Locale::FormatParams(text, kLeastSceneTextLength, format, numParams, params)) {
        VantPrint(u"%s\n", text);
    }
}

void cVNLeastBoardScene::DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS, Vant::cVNBasePlayer*, std::uint32_t message,
                                            std::uint32_t numParams, const Param* const* params) {
    // A message without a classic key is dropped silently.
    if (const char* key = Vant::GetClassicGameMessageKey(message)) {
        // The temporary string lives until the end of the full expression, so its pointer holds
        // throughout the call.
        PrintTemplate(LeastSceneText(key).c_str(), numParams, params);
    }
}

void cVNLeastBoardScene::DisplayMessagePopupText(const char16_t* text) {
    if (text != nullptr) {
        // This text is printed as it stands, with no key lookup and no parameters.
        VantPrint(u"%s\n", text);
    }
}

void cVNLeastBoardScene::DisplayMessagePopupKey(const char* key, std::uint32_t numParams, const Param* const* params) {
    if (key != nullptr) {
        PrintTemplate(LeastSceneText(key).c_str(), numParams, params);
    }
}

void cVNLeastBoardScene::DisplayMessagePopupFormat(const char16_t* format, std::uint32_t numParams,
                                                   const Param* const* params) {
    // The caller brings the format itself, so no lookup is made; PrintTemplate deals with a null
    // one.
    PrintTemplate(format, numParams, params);
}
