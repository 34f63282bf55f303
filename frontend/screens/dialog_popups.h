// The game pop-ups a dialog can be filled from: the title and body string keys of each and the speech
// line it plays.
#pragma once
#include <cstdint>

#include "audio/game/audio_interface.h"

namespace DialogPopup {

enum Enum : std::int32_t {
    eQPGP_Go = 0,
    eQPGP_Ziruru = 1,
    eQPGP_ZevaderizOdiveSuperQuick = 2,
    eQPGP_ZevaderizOdiveLoserStealsVantor = 3,
    eQPGP_ZevaderizOdiveLandslide = 4,
    eQPGP_ZevaderizOdiveLoserStealsThree = 5,
    eQPGP_ZevaderizOdiveEarthquake = 6,
    eQPGP_ZevaderizOdivePropertyBoom = 7,
    eQPGP_IncomeTax = 8,
    eQPGP_SuperTax = 9,
    eQPGP_GoToJail = 10,
    eQPGP_FreeParking = 11,
    eQPGP_JustVisiting = 12,
    eQPGP_BuyProperty = 13,
    eQPGP_CollectedStamp = 14,
    eQPGP_PayRent = 15,
    eQPGP_VantorFormed = 16,
    eQPGP_TransportVantorFormed = 17,
    eQPGP_UtilityVantorFormed = 18,
    eQPGP_HouseBuilt = 19,
    eQPGP_HotelBuilt = 20,
    eQPGP_HotelBuiltNonDeveloper = 21,
    eQPGP_SelectDice = 22,
    eQPGP_DealingCounters = 23,
    eQPGP_FirstRound = 24,
    eQPGP_PayRentOnVantor = 25,
    eQPGP_PayRentOnHouse = 26,
    eQPGP_PayRentOnHotel = 27,
    eQPGP_HouseBuiltByLanding = 28,
    eQPGP_HouseBuiltByZiruru = 29,
    eQPGP_FirstRoundEnds = 30,
    eQPGP_TabAppears = 31,
    eQPGP_TabChanges = 32,
    eQPGP_Trading = 33,
    eQPGP_ReadyForDiceRoll = 34,
    eQPGP_DiceRolledReadyForMiniGame = 35,
    eCGP_AccountsInstruction = 36,
    eCGP_TradingInstruction = 37,
    eCGP_PlayerOrderInstruction = 38,
    eCGP_PlayerOrderTie = 39,
    eCGP_PlayerOrder = 40,
    eCGP_Bankrupt = 41,
};

struct Row {
    Enum popup;
    const char* titleKey;  // null: no title
    const char* bodyKey;
    const BrimboAudio::AudioHash* speech;  // null: none
};

// The row of the pop-up, or null (a pop-up without a row leaves the dialog's record cleared).
[[nodiscard]] const Row* Find(std::int32_t popup);

}  // namespace DialogPopup
