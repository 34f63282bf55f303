// The sounds of the board's squares: tags going on and off, the gold rim, buildings formed and destroyed.
#pragma once
#include "audio/game/game_sound_services.h"

namespace Sounds::SFX {
namespace Tags {
inline constexpr Def g_Out[4] = {
    {"SFX", "Tags-P1Out"}, {"SFX", "Tags-P2Out"}, {"SFX", "Tags-P3Out"}, {"SFX", "Tags-P4Out"}};
inline constexpr Def g_In[4] = {{"SFX", "Tags-P1In"}, {"SFX", "Tags-P2In"}, {"SFX", "Tags-P3In"}, {"SFX", "Tags-P4In"}};
}  // namespace Tags
namespace Vantor {
inline constexpr Def g_GoldRim{"SFX", "Vantor-GoldRim"};
inline constexpr Def g_VantorBroken{"SFX", "Vantor-Broken"};
}  // namespace Vantor
namespace Properties {
inline constexpr Def g_HouseFX{"SFX", "Properties-HouseFX"};
inline constexpr Def g_HouseFireworks{"SFX", "Properties-HouseFireworks"};
inline constexpr Def g_HotelFX{"SFX", "Properties-HotelFX"};
inline constexpr Def g_HotelFireworks{"SFX", "Properties-HotelFireworks"};
}  // namespace Properties
namespace ZevaderizOdive {
inline constexpr Def g_EarthquakeExplode{"SFX", "ZevaderizOdive-EarthquakeExplode"};
}  // namespace ZevaderizOdive
}  // namespace Sounds::SFX
