/*
 * Turns a Classic message number into its string key and pause type; the number is simply the
 * row's index.
 */
#include "game/scene/message/game_message_table.h"

namespace Vant {

// The order is the contract: row 1 is PressAToRollDice and row 23 is CLA_GETOUTOFJAIL, and the
// message box tests such numbers directly. A row inserted in the middle renumbers those after it.
// A surplus row does not compile, but a missing one does and leaves a null key at the end.
const sGameMessageLookup k_ClassicGameMessageLookups[kNumClassicGameMessages] = {
    {"TurnBegins", eGMType_AllPause},
    {"PressAToRollDice", eGMType_AllPause},
    {"RollingDice", eGMType_AllPause},
    {"BuyProperty", eGMType_AllPause},
    {"SelectPropertyToBuy", eGMType_AllPause},
    {"PropertyBought", eGMType_AllPause},
    {"BuyHouse", eGMType_AllPause},
    {"BoughtHouse", eGMType_AllPause},
    {"BoughtHotel", eGMType_AllPause},
    {"SelectPropertyToSell", eGMType_AllPause},
    {"SellHouse", eGMType_AllPause},
    {"SoldHouse", eGMType_AllPause},
    {"ThreeDoubleInARowRollGoToJail", eGMType_AllPause},
    {"MakeABidV2", eGMType_AllPause},
    {"ChooseAccounts", eGMType_AllPause},
    {"Accept_Trade", eGMType_AllPause},
    {"Reject_Trade", eGMType_AllPause},
    {"MovedTo", eGMType_AllPause},
    {"PassedGoCollect", eGMType_AllPause},
    {"PayRent", eGMType_AllPause},
    {"PayTax", eGMType_AllPause},
    {"PayOutOfJail", eGMType_AllPause},
    {"CardOutOfJail", eGMType_AllPause},
    {"CLA_GETOUTOFJAIL", eGMType_AllPause},
    {"LandedOnFreeParking", eGMType_AllPause},
    {"PropertyWon", eGMType_AllPause},
    {"Continue", eGMType_AllPause},
    {"GetOutOfJailCardUsed", eGMType_AllPause},
    {"FinePaidToGetOutOfJail", eGMType_AllPause},
    {"PlayerBankrupt", eGMType_AllPause},
    {"CLA_MortageConfirmation", eGMType_AllPause},
    {"CLA_UnmortageConfirmation", eGMType_AllPause},
    {"CLA_Buy1HouseConfirmation", eGMType_AllPause},
    {"CLA_BuySetHouseConfirmation", eGMType_AllPause},
    {"CLA_SellHouseConfirmation", eGMType_AllPause},
    {"CLA_SellSetHouseConfirmation", eGMType_AllPause},
    {"CLA_Buy1HotelConfirmation", eGMType_AllPause},
    {"CLA_BuySetHotelConfirmation", eGMType_AllPause},
    {"CLA_SellHotelConfirmation", eGMType_AllPause},
    {"CLA_SellSetHotelConfirmation", eGMType_AllPause},
    {"CLA_ACC_Bankrupt_Confirmation", eGMType_AllPause},
    {"CLA_LastTurnOutOfJailOptions", eGMType_AllPause},
    {"CLA_LastTurnOutOfJailBail", eGMType_AllPause},
};

const char* GetClassicGameMessageKey(std::uint32_t message) {
    // The number is unsigned, so one comparison covers the whole range: 42 gives the last key, 43
    // gives null, and a negative value converted by a caller becomes large and gives null too.
    return message < kNumClassicGameMessages ? k_ClassicGameMessageLookups[message].pString : nullptr;
}

}  // namespace Vant
