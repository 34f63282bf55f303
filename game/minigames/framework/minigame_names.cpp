/*
 * Turns mini-game and state identifiers into readable names by table lookup, with a range check in
 * front so that a stray value cannot index past the tables.
 */
#include "game/minigames/framework/minigame_names.h"

#include <iterator>

namespace {

// The order must follow eMiniGame. The size is fixed, so a forgotten name leaves a null pointer at
// the end rather than failing the build.
constexpr const char* kGameNames[eMiniGame_NumGames] = {
    "GoToJail",    "TrainRide",       "GoToHospital", "BankDividend", "GetOutOfJail",  "ElectedChairperson",
    "AdvanceToGo", "NearestRailroad", "SchoolTax",    "SaleOfStock",  "ChristmasFund", "DoctorsFee"};

constexpr const char* kStateNames[] = {"none",
                                       "intro screen",
                                       "instruction screen loads",
                                       "instruction screen starts",
                                       "instruction screen",
                                       "intro",
                                       "countdown",
                                       "play",
                                       "results"};
// Nine names for states 0 to 8.
static_assert(std::size(kStateNames) == eMiniGameFrameworkState_WaitForExit + 1);

}  // namespace

const char* MiniGameIdName(const eMiniGame game) {
    return game >= 0 && game < eMiniGame_NumGames ? kGameNames[game] : "unknown";
}

const char* MiniGameStateName(const eMiniGameFrameworkState state) {
    return state >= 0 && state <= eMiniGameFrameworkState_WaitForExit ? kStateNames[state] : "unknown";
}
