// The music, sounds and instruction voices of the mini-game framework and its screens, and the sounds
// every game shares.
#pragma once
#include "audio/game/game_sound_services.h"

namespace Sounds::MiniGameFramework {
inline constexpr const Def& g_Instructions = Music::Minigame::g_Instructions;
inline constexpr const Def& g_FadeOut = Music::g_FadeOut;
inline constexpr const Def& g_CardOrder = SFX::Minigame::g_CardOrder;

// The speech line played when a game's intro screen is dismissed, by game (the last for any other value).
inline constexpr Line g_InstructionVoices[13] = {
    Line("MiniGame-Instructions-GoToJail"),
    Line("MiniGame-Instructions-RideToReading"),
    Line("MiniGame-Instructions-PayHospitalBill"),
    Line("MiniGame-Instructions-BankPaysYouDividends"),
    Line("MiniGame-Instructions-GetOutOfJail"),
    Line("MiniGame-Instructions-ElectedChairpersonOfTheBoard"),
    Line("MiniGame-Instructions-AdvanceToGo"),
    Line("MiniGame-Instructions-AdvanceToTheNearestRailroad"),
    Line("MiniGame-Instructions-PaySchoolTax"),
    Line("MiniGame-Instructions-SaleOfStock"),
    Line("MiniGame-Instructions-ChristmasFundMatures"),
    Line("MiniGame-Instructions-DoctorsFee"),
    Line("MiniGame-Instructions-Generic"),
};
}  // namespace Sounds::MiniGameFramework
