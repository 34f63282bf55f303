// The auction screens' sounds: the crowd, the three countdown speeds, the going-once and going-twice
// stings and the bid panel's move, and the presenter's lines that close the bidding.
#pragma once
#include "audio/game/game_sound_services.h"

namespace Sounds {
namespace SFX::Auction {
inline constexpr Def g_Crowd{"common", "auction_crowd"};
inline constexpr Def g_TimerSlow{"common", "timer_slow"};
inline constexpr Def g_TimerMedium{"common", "timer_medium"};
inline constexpr Def g_TimerFast{"common", "timer_fast"};
inline constexpr Def g_GoingOnce{"common", "going_once"};
inline constexpr Def g_GoingTwice{"common", "going_twice"};
inline constexpr Def g_BidMoveStart{"common", "bidmoveup"};
inline constexpr Def g_BidMoveEnd{"common", "bidmoveup_stop"};
}  // namespace SFX::Auction
namespace Voice::Classic::Auction {
inline constexpr Line NewBid{"Classic-Auction-NewBid"};
inline constexpr Line AnyMore{"Classic-Auction-AnyMore"};
inline constexpr Line GoingOnce{"Classic-Auction-GoingOnce"};
inline constexpr Line GoingTwice{"Classic-Auction-GoingTwice"};
inline constexpr Line Sold{"Classic-Auction-Sold"};
inline constexpr Line SoldBad{"Classic-Auction-SoldBad"};
inline constexpr Line SoldGood{"Classic-Auction-SoldGood"};
}  // namespace Voice::Classic::Auction
}  // namespace Sounds
