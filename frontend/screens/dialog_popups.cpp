/*
 * Maps a pop-up number to the text keys and the optional spoken line its dialog shows. Everything
 * is constant data: named speech lines, a table of rows that point to them, and Find, which
 * searches the table by number. The numbers are shared with the game rules and the board scene, so
 * compile-time checks compare some of them with the definitions used there. A new pop-up needs a
 * row here before Find can return it.
 */
#include "frontend/screens/dialog_popups.h"

#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/services/board_scene_services.h"

namespace DialogPopup {

// The pop-up numbers the rules and the board scene already use must agree with ours.
static_assert(eQPGP_FirstRound == static_cast<std::int32_t>(Vant::eQPGP_FirstRound));
// The two enums are separate types, so nothing else makes the compiler compare them. If one of the
// checked numbers moves on one side alone, the build stops here and no wrong pop-up is shown at
// run time.
static_assert(eQPGP_PayRentOnHotel == static_cast<std::int32_t>(Vant::eQPGP_PayRentOnHotel));
static_assert(eQPGP_DiceRolledReadyForMiniGame == static_cast<std::int32_t>(Vant::eQPGP_DiceRolledReadyForMiniGame));
static_assert(eCGP_PlayerOrderTie == static_cast<std::int32_t>(Vant::eCGP_PlayerOrderTie));

namespace {

namespace Speech {
using Line = BrimboAudio::AudioHash;
// These objects last for the whole run, which the table needs because its rows keep their
// addresses and not copies. The strings are names to be matched, so their spelling must stay as it
// is, Aquire included; the compiler cannot tell a mistyped one.
inline constexpr Line Go{"Richest-Fast-LandOn-Go"};
inline constexpr Line Ziruru{"Richest-SuperFast-LandOn-Ziruru-Pre"};
inline constexpr Line ZevPre{"Richest-SuperFast-LandOn-ZevaderizOdive-Pre"};
inline constexpr Line ZevTakeAVantor{"Richest-Fast-LandOn-ZevaderizOdive-TakeAVantor"};
inline constexpr Line ZevTake{"Richest-SuperFast-LandOn-ZevaderizOdive-Take"};
inline constexpr Line ZevEarthquake{"Richest-Fast-LandOn-ZevaderizOdive-Earthquake"};
inline constexpr Line ZevHousingBoom{"Richest-Strategist-ZevaderizOdive-HousingBoom"};
inline constexpr Line IncomeTax{"Richest-Fast-LandOn-IncomeTax-Pre"};
inline constexpr Line FreeParking{"Richest-Fast-LandOn-FreeParking"};
inline constexpr Line OthersProperty{"Richest-SuperFast-LandOn-OthersProperty"};
inline constexpr Line AquireVantor{"Richest-SuperFast-Aquire-Vantor"};
// Shared by three rows: a house built, a house built by landing and a house built by Ziruru.
inline constexpr Line AquireHouses{"Richest-SuperFast-Aquire-Houses-Pre"};
inline constexpr Line OwnershipTag{"Richest-SuperFast-OwnershipTag"};
}  // namespace Speech

// The columns are number, title key, text key and speech. Rows are found by number, so their order
// has no meaning, but each number should appear once because the first match wins. Null speech
// means that nothing is spoken, and the bankrupt row has no title either, so users of a row must
// accept null in both places. Two rows may share their texts and still differ: the super-quick and
// the steal-three rows of ZevaderizOdive have the same title and text but speak ZevPre and
// ZevTake.
constexpr Row kRows[] = {
    {eQPGP_Go, "GoTitle", "GoText", &Speech::Go},
    {eQPGP_Ziruru, "ZiruruTitle", "ZiruruText", &Speech::Ziruru},
    {eQPGP_ZevaderizOdiveSuperQuick, "ZevOdiveTitle", "ZevOdiveStealThreeText", &Speech::ZevPre},
    {eQPGP_ZevaderizOdiveLoserStealsVantor, "ZevOdiveTitle", "ZevOdiveStealVantorText", &Speech::ZevTakeAVantor},
    {eQPGP_ZevaderizOdiveLandslide, "ZevOdiveTitle", "ZevaderizOdiveLandslide", nullptr},
    {eQPGP_ZevaderizOdiveLoserStealsThree, "ZevOdiveTitle", "ZevOdiveStealThreeText", &Speech::ZevTake},
    {eQPGP_ZevaderizOdiveEarthquake, "ZevOdiveTitle", "ZevaderizOdiveEarthquake", &Speech::ZevEarthquake},
    {eQPGP_ZevaderizOdivePropertyBoom, "ZevOdiveTitle", "ZevaderizOdiveHousingBoom", &Speech::ZevHousingBoom},
    {eQPGP_IncomeTax, "IncomeTaxTitle", "IncomeTaxText", &Speech::IncomeTax},
    {eQPGP_SuperTax, "SuperTaxTitle", "SuperTaxText", nullptr},
    {eQPGP_GoToJail, "GoToJailTitle", "GoToJailText", nullptr},
    {eQPGP_FreeParking, "FreeParkingTitle", "FreeParkingText", &Speech::FreeParking},
    {eQPGP_JustVisiting, "JustVisitingTitle", "JustVisitingText", nullptr},
    {eQPGP_BuyProperty, "PropertyBuyTitle", "PropertyBuyText", nullptr},
    {eQPGP_CollectedStamp, "FirstCollectedStampTitle", "FirstCollectedStampBody", nullptr},
    {eQPGP_PayRent, "PropertyRentTitle", "PropertyRentText", &Speech::OthersProperty},
    {eQPGP_VantorFormed, "VantorFormedTitle", "VantorFormedText", &Speech::AquireVantor},
    {eQPGP_TransportVantorFormed, "VantorFormedTitle", "TransportVantorFormedText", nullptr},
    {eQPGP_UtilityVantorFormed, "VantorFormedTitle", "UtilityVantorFormedText", nullptr},
    {eQPGP_HouseBuilt, "HouseBuiltTitle", "HouseBuiltText", &Speech::AquireHouses},
    {eQPGP_HotelBuilt, "HotelBuiltTitle", "FirstTimeHotels", nullptr},
    {eQPGP_SelectDice, "SelectDiceTitle", "SelectDiceText", nullptr},
    {eQPGP_DealingCounters, "DealingCountersTitle", "DealingCountersText", nullptr},
    {eQPGP_FirstRound, "FirstRoundTitle", "FirstRoundText", nullptr},
    {eQPGP_PayRentOnVantor, "LandingOnVantorTitle", "LandingOnVantorText", nullptr},
    {eQPGP_PayRentOnHouse, "PayRentOnHouseTitle", "PayRentOnHouseText", nullptr},
    {eQPGP_PayRentOnHotel, "PayRentOnHotelTitle", "PayRentOnHotelText", nullptr},
    {eQPGP_HouseBuiltByLanding, "HouseBuiltByLandingTitle", "HouseBuiltByLandingText", &Speech::AquireHouses},
    {eQPGP_HouseBuiltByZiruru, "HouseBuiltByZiruruTitle", "HouseBuiltByZiruruText", &Speech::AquireHouses},
    {eQPGP_FirstRoundEnds, "FirstRoundEndsTitle", "FirstRoundEndsText", nullptr},
    {eQPGP_TabAppears, "TabAppearsTitle", "TabAppearsText", &Speech::OwnershipTag},
    {eQPGP_TabChanges, "TabChangesTitle", "TabChangesText", nullptr},
    {eQPGP_Trading, "TradingPopupTitle", "TradingPopupBody", nullptr},
    {eQPGP_ReadyForDiceRoll, "ReadyForDiceRollTitle", "ReadyForDiceRoll", nullptr},
    {eQPGP_DiceRolledReadyForMiniGame, "DiceRolledTitle", "DiceRolled", nullptr},
    {eCGP_AccountsInstruction, "AccountsInstructionTitle", "AccountsInstructionText", nullptr},
    {eCGP_TradingInstruction, "TradingFirstTimeTitle", "TradingFirstTime", nullptr},
    {eCGP_PlayerOrderInstruction, "ClassicIntroTitle", "ClassicIntroText", nullptr},
    {eCGP_PlayerOrderTie, "ClassicIntroTitle", "IntroTie", nullptr},
    {eCGP_PlayerOrder, "IntroWinnerTitle", "IntroWinnerText", nullptr},
    {eCGP_Bankrupt, nullptr, "CLA_ACC_Bankrupt", nullptr},
};

}  // namespace

// Goes through the rows from the top and returns the address of the one that matches, so the
// pointer stays valid for the whole run and must not be freed. For eQPGP_HouseBuiltByZiruru it
// gives the row with its own title and text and the shared AquireHouses line.
const Row* Find(const std::int32_t popup) {
    for (const Row& row : kRows) {
        if (row.popup == popup) {
            return &row;
        }
    }
    // A number without a row gives null, so callers have to test the result before reading it.
    return nullptr;
}

}  // namespace DialogPopup
