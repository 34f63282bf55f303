// What a board scene without pictures does for a quick-play game: it finishes each presentation the
// simulator waits for one scene update later. The game begins, the presenter arrives where he was
// sent, thrown dice rest on faces from the dice channel, the podium deals a seat's counters one per
// update, and the Zevaderiz Odive scene action builds or knocks down one building on every property
// of each qualifying set.
#pragma once
#include <cstdint>
#include <deque>

#include "game/rules/services/board_scene_services.h"

namespace Vant {

class cVNQPSimulator;

class cVNQPHeadlessPresenter {
public:
    void SetSimulator(cVNQPSimulator* simulator) { mpSimulator = simulator; }

    // The board scene hands these on as the simulator asks for them.
    void OnEvent(eVNEvent event, const cVNTile* tile);
    void OnCardResult(std::int32_t seat, std::int32_t numCounters);
    void OnDiceRoll(std::uint32_t player, std::int32_t numDice);

    // Once per simulation step, after the simulator's: delivers what has finished.
    void Update();
    [[nodiscard]] bool IsIdle() const;

private:
    struct Throw {
        std::int32_t player;
        std::int32_t numDice;
    };
    void ApplyHouseChange() const;

    cVNQPSimulator* mpSimulator = nullptr;
    bool mbBeginningGame = false;
    bool mbPresenterWalking = false;
    std::deque<Throw> mThrows;
    std::deque<std::int32_t> mCounterDeals;  // one entry per DealCounter call still to make
};

}  // namespace Vant
