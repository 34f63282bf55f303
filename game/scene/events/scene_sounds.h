// The sounds and speech lines of the board's events.
#pragma once
#include "audio/game/game_sound_services.h"

namespace Sounds::Board {
inline constexpr const Def& g_FadeOut = Music::g_FadeOut;
inline constexpr const Def (&g_Bankrupt)[9] = Music::Classic::g_Bankrupt;
inline constexpr const Line& g_TransitionToBoard = Voice::Richest::SuperFast::TransitionToBoard;
inline constexpr const Line& g_LandOnUnowned = Voice::Richest::SuperFast::LandOn::UnownedProperty;
inline constexpr const Line& g_NothingToGive = Voice::Richest::SuperFast::PayingRent::NothingToGive;
}  // namespace Sounds::Board
