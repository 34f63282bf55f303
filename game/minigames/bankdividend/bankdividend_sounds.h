// The bank game's sounds and music; the common "safe" sound comes with the chase's.
#pragma once
#include "audio/game/game_sound_services.h"
#include "game/minigames/gotojail/gotojail_sounds.h"

namespace Sounds::SFX::Minigame::BankDividend {
inline constexpr Def g_DoorOpen{"minigames_bankdividend", "vault_door_open"};
inline constexpr Def g_DoorClose{"minigames_bankdividend", "Vault_door"};
inline constexpr Def g_CoinBurst{"minigames_bankdividend", "coin_vfx"};
inline constexpr Def g_GrabBag{"minigames_bankdividend", "moneybag_grab"};
inline constexpr Def g_Throw{"minigames_bankdividend", "whoosh"};
inline constexpr Def g_BagHitFloor{"minigames_bankdividend", "moneybag_large_miss"};
inline constexpr Def g_BagCollected{"minigames_bankdividend", "moneybag_large"};
}  // namespace Sounds::SFX::Minigame::BankDividend

namespace Sounds::Music::Minigame {
inline constexpr Def g_BankDividend{"vantor", "minigame_bankdividend"};
inline constexpr Def g_BankDividendEnd{"vantor", "minigame_bankdiv_stop"};
}  // namespace Sounds::Music::Minigame
