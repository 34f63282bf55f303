// The item-type and preset tables of the three mappers the input manager owns.
#pragma once
#include <cstdint>

namespace InputTables {

inline constexpr std::uint16_t kGameItems = 23;
inline constexpr std::uint16_t kMenuItems = 15;
inline constexpr std::uint16_t kDebugCamItems = 53;

// One byte per item (bit 0: digital), then 0xFF.
extern const std::uint8_t sGameInputs[kGameItems + 1];
extern const std::uint8_t sMenuInputs[kMenuItems + 1];
extern const std::uint8_t sDebugCamInputs[kDebugCamItems + 1];

extern const std::uint32_t sGamePresets[];
extern const std::uint32_t sMenuPresets[];
extern const std::uint32_t sDebugCamPresets[];

}  // namespace InputTables
