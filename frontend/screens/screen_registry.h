// The screen registry: which screen object each front-end package file gets when it is loaded, one row a
// package, matched by FEPackageNameHash (in any case, with or without ".fng": a streamed package takes the
// name its file holds, without the extension). The names are fixed here; each screen
// fills its creator in when its library is linked. A row without a creator runs its package without a
// screen, as does a name no row holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"

inline constexpr std::size_t kScreenFactoryEntries = 65;

// Non-const: the rows' creators are filled in at start-up.
inline ScreenFactoryDatum ScreenFactoryData[kScreenFactoryEntries] = {
    {"PlayersNames.fng"},
    {"RollDice.fng"},
    {"RollDiceRound2.fng"},
    {"Accounts.fng"},
    {"Accounts2.fng"},
    {"Auction.fng"},
    {"Auction_TurnBased.fng"},
    {"Bankruptcy.fng"},
    {"TradingPlayerSelect.fng"},
    {"Trading.fng"},
    {"Calculator.fng"},
    {"FinalScores.fng"},
    {"LanguageSelect.fng"},
    {"GoToJail.fng"},
    {"GoToHospital.fng"},
    {"GetOutOfJail.fng"},
    {"DoctorsFee_KPW_169.fng"},
    {"MrV_v1.fng"},
    {"MrV_v2.fng"},
    {"MrV_v3.fng"},
    {"MrV_v4.fng"},
    {"mid_message_flash.fng"},
    {"mid_message_noflash.fng"},
    {"vant_KPW_splash.fng"},
    {"game_select_KPW_16_9.fng"},
    {"game_select_KPW.fng"},
    {"game_select_KPW_16_9_NOE.fng"},
    {"game_select_KPW_NOE.fng"},
    {"choose_players_KPW.fng"},
    {"HowManyControllers.fng"},
    {"new_vant_richest_trade.fng"},
    {"vant_KPW_intro.fng"},
    {"vant_KPW_monthlyscores.fng"},
    {"Payoff_Screen.fng"},
    {"round_number_screen_KPW.fng"},
    {"vant_KPW_podium.fng"},
    {"WrapperScalableDialog.fng"},
    {"TRCScalableDialog.fng"},
    {"PauseScalableDialog.fng"},
    {"SmallScalableDialog.fng"},
    {"TutorialSmallScalableDialog.fng"},
    {"PlayerSetup.fng"},
    {"PlayerSummary.fng"},
    {"vant_KPW_richest_mode_select.fng"},
    {"SelectBoard.fng"},
    {"PlayerCorners.fng"},
    {"ClassicHouseRules.fng"},
    {"vant_KPW_Tellus_splash.fng"},
    {"vant_KPW_Richlist_splash.fng"},
    {"Options.fng"},
    {"QVLegalFMV.fng"},
    {"BrimboLegalFMV.fng"},
    {"LegalText.fng"},
    {"XKIntroFMV.fng"},
    {"PassportIntroFMV.fng"},
    {"PassportInfo.fng"},
    {"AutoSaveWarning.fng"},
    {"Transition.fng"},
    {"SelectNumPlayers.fng"},
    {"SelectMiniGame.fng"},
    {"typewriter_page.fng"},
    {"Loading.fng"},
    {"PropInfo.fng"},
    {"RichestSplashCombined.fng"},
    {"Credits.fng"},
};

// Row numbers the screen framework fills.
namespace ScreenRow {
inline constexpr std::size_t kLanguageSelect = 12;
inline constexpr std::size_t kGoToJail = 13;
inline constexpr std::size_t kDoctorsFee = 16;
inline constexpr std::size_t kWrapperDialog = 36;
inline constexpr std::size_t kTRCDialog = 37;
inline constexpr std::size_t kPauseDialog = 38;
inline constexpr std::size_t kSmallDialog = 39;
inline constexpr std::size_t kTutorialDialog = 40;
inline constexpr std::size_t kOpeningSplash = 23;
inline constexpr std::size_t kGameSelectFirst = 24;
inline constexpr std::size_t kGameSelectLast = 27;
inline constexpr std::size_t kXKSplash = 47;
inline constexpr std::size_t kRichestSplash = 48;
inline constexpr std::size_t kQVLegalFMV = 50;
inline constexpr std::size_t kBrimboLegalFMV = 51;
inline constexpr std::size_t kLegalText = 52;
inline constexpr std::size_t kXKIntroFMV = 53;
inline constexpr std::size_t kTransition = 57;
inline constexpr std::size_t kLoading = 61;
inline constexpr std::size_t kCredits = 64;
inline constexpr std::size_t kPlayersNames = 0;
inline constexpr std::size_t kTypeWriter = 60;
inline constexpr std::size_t kPlayerSetup = 41;
inline constexpr std::size_t kPlayerSummary = 42;
inline constexpr std::size_t kChoosePlayers = 28;
inline constexpr std::size_t kHowManyControllers = 29;
inline constexpr std::size_t kSelectBoard = 44;
inline constexpr std::size_t kClassicHouseRules = 46;
}  // namespace ScreenRow

// Hashes are FEPackageNameHash of a package's name.
// The creator's screen for the first row of that hash that has a creator; null when none matches.
[[nodiscard]] cFeMenuScreen* ScreenFactory(std::uint32_t hash, FEPackage* package, std::uint32_t arg);
// The first row of that hash, or null.
[[nodiscard]] const ScreenFactoryDatum* FindScreenCreateData(std::uint32_t hash);
