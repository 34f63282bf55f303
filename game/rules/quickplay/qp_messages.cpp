/*
 * Translates the numeric id of a quick-play message into the text key under which its wording is
 * looked up. The pairs sit in one constant table, and GetQuickPlayGameMessageKey searches it from
 * the top. Nothing is stored between calls, so the lookup may be made at any time and in any
 * order.
 */
#include "game/rules/quickplay/qp_messages.h"

namespace Vant {

namespace qp_messages_detail {

// Pairs an id with its key, so that an entry carries its own id and doesn't rely on its place in
// the table.
struct MessageKey {
    std::uint32_t message;
    const char* key;
};

// Because the search compares ids, entries may be reordered, and gaps in the numbering do no harm.
// A new message needs a row here, or its lookup yields null. Several messages come as a singular
// and a plural, such as QP_OwesAPropertyInRent and QP_OwesPropertiesInRent; the caller chooses
// between them by the id it passes, as no count reaches this code.
constexpr MessageKey kMessageKeys[] = {
    {eQPGM_PressAToRollDice, "QP_PressAToRollDice"},
    {eQPGM_NoPropertiesAvailable, "QP_NoPropertiesAvailable"},
    {eQPGM_CollectedForPassingGo, "QP_CollectedForPassingGo"},
    {eQPGM_OwesAPropertyInRent, "QP_OwesAPropertyInRent"},
    {eQPGM_OwesPropertiesInRent, "QP_OwesPropertiesInRent"},
    {eQPGM_HasNoPropertiesToPayTax, "QP_HasNoPropertiesToPayTax"},
    {eQPGM_GaveToAsRent, "QP_GaveToAsRent"},
    {eQPGM_OwesAPropertyInTaxes, "QP_OwesAPropertyInTaxes"},
    {eQPGM_OwesPropertiesInTaxes, "QP_OwesPropertiesInTaxes"},
    {eQPGM_PaidToTheBankerAsTax, "QP_PaidToTheBankerAsTax"},
    {eQPGM_NoPropertiesAvailableToSteal, "QP_NoPropertiesAvailableToSteal"},
    {eQPGM_NoVantorsAvailableToSteal, "QP_NoVantorsAvailableToSteal"},
    {eQPGM_StoleFrom, "QP_StoleFrom"},
    {eQPGM_PassedGoChooseAProperty, "QP_PassedGoChooseAProperty"},
    {eQPGM_LandedOnZiruruPickAPropertyToSteal, "QP_LandedOnZiruruPickAPropertyToSteal"},
    {eQPGM_ZevaderizOdiveLoserStealsFromEach, "QP_ZevaderizOdiveLoserStealsFromEach"},
    {eQPGM_ZevaderizOdiveLoserStealsVantor, "QP_ZevaderizOdiveLoserStealsVantor"},
    {eQPGM_ZevaderizOdiveLeaderGivesOneToEach, "QP_ZevaderizOdiveLeaderGivesOneToEach"},
    {eQPGM_ZevaderizOdiveLoserTakesThree, "QP_ZevaderizOdiveLoserTakesThree"},
    {eQPGM_BuildOrSteal, "QP_BuildOrSteal"},
    {eQPGM_BuildAHouse, "QP_BuildAHouse"},
    {eQPGM_NoPropertiesAvailableToBuild, "QP_NoPropertiesAvailableToBuild"},
    {eQPGM_TookHousesFrom, "QP_TookHousesFrom"},
    {eQPGM_TransferAreYouSure, "QP_TransferAreYouSure"},
    {eQPGM_VerifyTakeProperties, "QP_VerifyTakeProperties"},
    {eQPGM_VerifyGiveProperties, "QP_VerifyGiveProperties"},
    {eQPGM_VerifyTakeHouses, "QP_VerifyTakeHouses"},
    {eQPGM_VerifyBuildHouses, "QP_VerifyBuildHouses"},
    {eQPGM_VerifyGiveHouses, "QP_VerifyGiveHouses"},
    {eQPGM_TradingBeginTrading, "QP_TradingBeginTrading"},
    {eQPGM_TradingDoYouWantToTrade, "QP_TradingDoYouWantToTrade"},
    {eQPGM_TradingDealAccepted, "QP_TradingDealAccepted"},
    {eQPGM_TradingDealRefused, "QP_TradingDealRefused"},
    {eQPGM_SelectACounter, "QP_SelectACounter"},
    {eQPGM_SelectADestination, "QP_SelectADestination"},
    {eQPGM_CounterWasMoved, "QP_CounterWasMoved"},
    {eQPGM_DoYouWantToMoveACounter, "QP_DoYouWantToMoveACounter"},
    {eQPGM_DoesntPayRent, "QP_DoesntPayRent"},
    {eQPGM_JustVisiting, "QP_JustVisiting"},
    {eQPGM_OwesAPropertyToTheBailiff, "QP_OwesAPropertyToTheBailiff"},
    {eQPGM_OwesPropertiesToTheBailiff, "QP_OwesPropertiesToTheBailiff"},
    {eQPGM_PaidToTheBailiff, "QP_PaidToTheBailiff"},
    {eQPGM_GaveHousesToAsRent, "QP_GaveHousesToAsRent"},
    {eQPGM_PaidHousesToTheBankerAsTax, "QP_PaidHousesToTheBankerAsTax"},
    {eQPGM_PaidHousesToTheBailiff, "QP_PaidHousesToTheBailiff"},
    {eQPGM_GenericOwesPropertiesSingular, "QP_GenericOwesPropertiesSingular"},
    {eQPGM_GenericOwesPropertiesPlural, "QP_GenericOwesPropertiesPlural"},
    {eQPGM_GenericOwesPropertiesToTheBankerSingular, "QP_GenericOwesPropertiesToTheBankerSingular"},
    {eQPGM_GenericOwesPropertiesToTheBankerPlural, "QP_GenericOwesPropertiesToTheBankerPlural"},
    {eQPGM_GenericOweSinglePropertyToTheBanker, "QP_GenericOweSinglePropertyToTheBanker"},
    {eQPGM_GenericTakePropertiesSingular, "QP_GenericTakePropertiesSingular"},
    {eQPGM_GenericTakePropertiesPlural, "QP_GenericTakePropertiesPlural"},
    {eQPGM_ZevaderizOdiveNeedToResolve, "QP_ZevaderizOdiveNeedToResolve"},
    {eQPGM_ZevaderizOdivePlayerRollDice, "QP_ZevaderizOdivePlayerRollDice"},
    {eQPGM_ZevaderizOdivePlayerGotHighest, "QP_ZevaderizOdivePlayerGotHighest"},
    {eQPGM_ZevaderizOdiveNeedToReRoll, "QP_ZevaderizOdiveNeedToReRoll"},
    {eQPGM_FirstRoundSpeedThingsUp, "QP_FirstRoundSpeedThingsUp"},
};

}  // namespace qp_messages_detail

// Returns a pointer to a string literal, which stays valid for the whole run and must not be freed
// or changed by the caller.
const char* GetQuickPlayGameMessageKey(std::uint32_t message) {
    // A linear scan that stops at the first match, so if an id were listed twice the later row
    // would have no effect.
    for (const qp_messages_detail::MessageKey& entry : qp_messages_detail::kMessageKeys) {
        if (entry.message == message) {
            return entry.key;
        }
    }
    // Reached for an id without a row, so callers must be ready for null before using the result
    // as a string.
    return nullptr;
}

}  // namespace Vant
