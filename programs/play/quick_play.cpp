/*
 * Plays one quick-play game between computer seats from set-up to final standings. RunQuickPlay
 * writes the mode's rules and the seat names into the profile's slot, puts the mini-game service
 * in place, and then drives the rules and the text scene in turn from a single loop. The loop ends
 * when the game is over or the step budget is spent, and the return value tells which. The scene
 * must already be installed, since what the rules report during a step is printed through it.
 */
#include "programs/play/quick_play.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/rules/quickplay/qp_computer_game.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/minigame_services.h"
#include "platform/os/os_report.h"
#include "programs/play/quick_play_minigames.h"
#include "programs/play/quick_play_scene.h"

namespace Vant {

namespace {

// Indexed by the mode without a check, as are the profile's slots, so the caller must pass a mode
// from 0 to 2.
constexpr const char16_t* kModeNames[3] = {u"SuperQuick", u"Fast", u"Richest"};

// Sorts seat numbers rather than players, richest first. The sort is stable, so equal wealths keep
// seat order: 5, 7, 7, 2 gives seats 1, 2, 0, 3.
void PrintQuickPlayStandings(cVNQPGameState& state) {
    std::vector<std::int32_t> order = {0, 1, 2, 3};
    std::stable_sort(order.begin(), order.end(), [&state](std::int32_t a, std::int32_t b) {
        return state.GetPlayer(static_cast<std::uint32_t>(a))->CalcTotalWealth() >
               state.GetPlayer(static_cast<std::uint32_t>(b))->CalcTotalWealth();
    });
    VantPrint(u"Final standings\n");
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const cVNPlayerState* player = state.GetPlayer(static_cast<std::uint32_t>(order[rank]));
        VantPrint(u"%d. %s: %d properties, %d in all\n", static_cast<int>(rank + 1), player->GetName(),
                  player->GetNumOwnedProperties(), player->CalcTotalWealth());
    }
}

}  // namespace

// Names are found by position, so they must stand in the order of the enum's values; a state put
// in the middle of the enum needs its name at the same place.
const char* QuickPlayStateName(std::uint32_t state) {
    static constexpr const char* kNames[eVNQP_NumStates] = {"BeginGame",
                                                            "BeginRound",
                                                            "RollDice",
                                                            "DealCounters",
                                                            "BeginProcessBoard",
                                                            "FastFirstRound",
                                                            "ProcessBoard",
                                                            "PrepareMrVant",
                                                            "MoveMrVant",
                                                            "TradingPopup",
                                                            "Trading",
                                                            "ResetMrVant",
                                                            "EndRound",
                                                            "EndGame",
                                                            "ReadyForMiniGame",
                                                            "MiniGameMode",
                                                            "PodiumResults",
                                                            "MiniGamesOnly",
                                                            "RollForLowestPriority"};
    return state < eVNQP_NumStates ? kNames[state] : "unknown";
}

int RunQuickPlay(const ClassicPlayOptions& options, std::int32_t seed, cVantorProfile& profile, cVNQPTextScene& scene,
                 const QuickPlayServiceSlots& beforeText, const QuickPlayObserver& observer) {
    const std::int32_t mode = options.quickPlayMode;
    // A reference into the profile: what is set here stays in the caller's profile after the game.
    cVantorProfile::QuickPlayGameSlot& slot = profile.mQuickPlayGameSlots[mode];
    cVNQPComputerGame::SetupSlot(slot, mode, options.levels);
    slot.mHouseRules.mMinigamesActive = 1;  // played on the engine
    slot.mLoadData.SetTheme(cVantorProfile::LoadData::THEME_CLASSIC);
    // Builds "Player 1", "Player 2" and so on: seat 2 gets '1' + 2 = '3'. The closing 0 is copied
    // too, and one digit is enough for nine seats at most.
    for (std::int32_t seat = 0; seat < ClassicPlayOptions::kMaxSeats; ++seat) {
        const char16_t name[] = {u'P', u'l', u'a', u'y', u'e', u'r', u' ', static_cast<char16_t>(u'1' + seat), 0};
        std::copy(std::begin(name), std::end(name), slot.mLoadData.mPlayerNames[seat]);
    }
    VantPrint(u"Quick play, %s, seed %d, %d rounds\n", kModeNames[mode], seed, slot.mHouseRules.mNumRounds);
    // Locals go in reverse order, so the game is destroyed before the service slot, and the slot
    // before the service it points to.
    cVNQPEngineMiniGames miniGames(beforeText, seed);
    const ScopedService<iMiniGameServices> miniGameSlot(&miniGames);
    cVNQPComputerGame game;
    scene.SetQuickPlaySimulator(&game.GetSimulator());
    if (!game.Start(mode, seed)) {
        OSReport("The game could not start\n");
        return 2;
    }
    int status = 0;
    std::int64_t step = 0;
    // The scene updates after each rules step, so a wait that the step began can finish before the
    // next one. The observer sees the game after both.
    for (; step < options.maxSteps && !game.IsOver(); ++step) {
        game.Step();
        scene.Update();
        if (observer) {
            observer(game);
        }
    }
    // Asked again because the loop also ends on the budget; a game that ends on its last allowed
    // step still counts as ended.
    if (game.IsOver()) {
        PrintQuickPlayStandings(game.GetGameState());
    } else {
        OSReport("The game did not end within %lld steps; it is in state %s\n",
                 static_cast<long long>(options.maxSteps), QuickPlayStateName(game.GetGameState().GetCurrentState()));
        status = 1;
    }
    // Stopped only now, since both branches above still read the game's state.
    game.Stop();
    scene.SetQuickPlaySimulator(nullptr);
    return status;
}

}  // namespace Vant
