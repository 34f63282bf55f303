// The text view of the board for quick-play games: the quick-play game messages are printed as text
// lines, the board is printed at the end of every round, and what the rules wait for (the presenter's
// walk, the table's dice, the podium's dealing, the Zevaderiz Odive scene action) finishes one update
// later.
#pragma once
#include <cstdint>

#include "game/rules/quickplay/qp_headless_presenter.h"
#include "game/scene/least/text_board_scene.h"

namespace Vant {

class cVNQPSimulator;

class cVNQPTextScene final : public cVNTextBoardScene {
public:
    cVNQPTextScene() {
        SetQVEdition(true);
        SetBoardShowsMoney(false);  // quick play counts properties, not money
    }

    void SetQuickPlaySimulator(cVNQPSimulator* simulator) { mPresenter.SetSimulator(simulator); }
    void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool showStamp,
                      bool flag) override;
    void DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS position, Vant::cVNBasePlayer* focus, std::uint32_t message,
                            std::uint32_t numParams, const Param* const* params) override;
    // Names every property that leaves a seat (rent, the takes and steals, the bailiff), as the bank's
    // hand-outs are named by the rules.
    void TriggerPropertiesTransferred(Vant::cVNBasePlayer* const* before, Vant::cVNBasePlayer* const* after) override;
    void ShowPlayerCardResult(std::int32_t seat, std::int32_t numCounters, const std::int32_t* positions) override;
    void StartDiceRoll(std::uint32_t player, std::int32_t numDice, std::int32_t firstDie) override;
    // Once a simulation step, after the rules.
    void Update() override;

private:
    cVNQPHeadlessPresenter mPresenter;
};

}  // namespace Vant
