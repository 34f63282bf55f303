// The share game's sounds and music.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/base/minigame_sounds.h"

namespace Sounds::SFX::Minigame::SaleOfStock {
// Being inline, each Def is one object with one address, however many source files include this
// header. That matters to code that passes a sound by its address, since a play and a later stop
// then point at the same object.
inline constexpr Def g_Atmosphere{"minigames_saleofstock", "StockAtmos"};
inline constexpr Def g_Countdown{"minigames_saleofstock", "timer_counter"};
inline constexpr Def g_TradingBell{"minigames_saleofstock", "tradingbell"};
inline constexpr Def g_Ticker{"minigames_saleofstock", "SaleOfStock_Ticker"};
inline constexpr Def g_ResultsUp{"minigames_saleofstock", "bigarrow_results_up"};
inline constexpr Def g_ResultsDown{"minigames_saleofstock", "bigarrow_results_down"};
inline constexpr Def g_GuessCorrect{"minigames_saleofstock", "Correct"};
inline constexpr Def g_GuessIncorrect{"minigames_saleofstock", "Incorrect"};
inline constexpr Def g_ScoringStockWhoosh{"minigames_saleofstock", "Slip_whoosh"};
inline constexpr Def g_ScoringStockHit{"minigames_saleofstock", "Slip_down"};
inline constexpr Def g_SelectHigh{"minigames_saleofstock", "SaleOfStock_High"};
inline constexpr Def g_SelectLow{"minigames_saleofstock", "SaleOfStock_Low"};
}  // namespace Sounds::SFX::Minigame::SaleOfStock

namespace Sounds::Music::Minigame {
// Music lives under Sounds::Music, apart from the effects, and the second Def is a separate piece
// with its own name, not a flag on the first.
inline constexpr Def g_SaleOfStock{"vantor", "minigame_salestock"};
inline constexpr Def g_SaleOfStockEnd{"vantor", "minigame_salestock_stop"};
}  // namespace Sounds::Music::Minigame
