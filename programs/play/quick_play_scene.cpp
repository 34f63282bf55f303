/*
 * Prints a quick-play game as text while the rules call it like a board. Messages, property
 * transfers and the ends of rounds become lines at once, while events, dice and card results go to
 * the presenter, whose Update lets the rules go on. Most overrides also pass the call to a base
 * class, so its own bookkeeping still happens.
 */
#include "programs/play/quick_play_scene.h"

#include "entities/presentation/string_manager_services.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/simulator/simulator.h"

namespace Vant {

namespace {

// A key without a text shows the key itself, as the message box does.
std::u16string QuickPlayText(const char* key) {
    // Both a missing string service and a missing text lead to the key being shown.
    iStringManagerServices* strings = Service<iStringManagerServices>::Get();
    const char16_t* text = strings != nullptr ? strings->GetString(key) : nullptr;
    if (text != nullptr) {
        return text;
    }
    // Widens byte by byte; the unsigned cast keeps a byte such as 0xE9 at 0x00E9 instead of
    // sign-extending it to 0xFFE9.
    std::u16string wide;
    for (const char* p = key; *p != 0; ++p) {
        wide.push_back(static_cast<unsigned char>(*p));
    }
    return wide;
}

}  // namespace

// The presenter hears of the event first, and the base last, after the board is printed.
void cVNQPTextScene::TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool showStamp,
                                  bool flag) {
    mPresenter.OnEvent(event, tile);
    if (event == eVNE_EndRound) {
        const cVNSimulator* simulator = GetSimulator();
        const cVNGameState* state = simulator != nullptr ? simulator->GetGameState() : nullptr;
        if (state != nullptr) {
            // The turn index counts from 0, so index 0 is printed as round 1.
            VantPrint(u"End of round %d\n", state->GetCurrentTurnIndex() + 1);
        }
        PrintBoard();
    }
    // The base's own presentation is the Classic one: only the stamps of purchases are taken from it.
    cVNZeroTimeScene::TriggerEvent(event, player, tile, showStamp, flag);
}

// The base gets every message; a line is printed only for those that have a quick-play key.
void cVNQPTextScene::DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS position, Vant::cVNBasePlayer* focus,
                                        std::uint32_t message, std::uint32_t numParams, const Param* const* params) {
    cVNZeroTimeScene::DisplayGameMessage(position, focus, message, numParams, params);
    if (const char* key = GetQuickPlayGameMessageKey(message)) {
        PrintTemplate(QuickPlayText(key).c_str(), numParams, params);
    }
}

// Both arrays hold one owner per property, in the order of the state's property numbers.
void cVNQPTextScene::TriggerPropertiesTransferred(Vant::cVNBasePlayer* const* before,
                                                  Vant::cVNBasePlayer* const* after) {
    cVNSimulator* simulator = GetSimulator();
    cVNGameState* state = simulator != nullptr ? simulator->GetGameState() : nullptr;
    for (std::int32_t i = 0; state != nullptr && i < state->GetNumProperties(); ++i) {
        const cVNBasePlayer* from = before[i];
        const cVNBasePlayer* to = after[i];
        // Skips properties that stay, those with an owner missing on either side, and those the
        // bank hands out. A seat's loss to the bank is still printed.
        if (from == to || from == nullptr || to == nullptr || from->IsBanker()) {
            continue;
        }
        VantPrint(u"%ls passes from %ls to %ls\n", state->GetProperty(i)->GetName(), from->GetName(),
                  to->IsBanker() ? u"the bank" : to->GetName());
    }
    cVNTextBoardScene::TriggerPropertiesTransferred(before, after);
}

void cVNQPTextScene::ShowPlayerCardResult(std::int32_t seat, std::int32_t numCounters, const std::int32_t*) {
    mPresenter.OnCardResult(seat, numCounters);
}

void cVNQPTextScene::StartDiceRoll(std::uint32_t player, std::int32_t numDice, std::int32_t) {
    mPresenter.OnDiceRoll(player, numDice);
}

// Must run once after each rules step; without it the presenter's waits would not move on.
void cVNQPTextScene::Update() {
    mPresenter.Update();
}

}  // namespace Vant
