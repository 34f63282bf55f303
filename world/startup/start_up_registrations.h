// The entity and plug-in types two program units register at start-up, in their order. The tables run
// before any other start-up object of the program, so the registry lists hold them in that order (each
// list newest first) whatever order the program's files are linked in.
#pragma once
#include <array>
#include <cstddef>

namespace StartUpRegistrations {

inline constexpr std::array<const char*, 8> kUnitFour = {
    "HybridBillboard",  "HybridCorvelObject", "HybridScriptGlobal", "HybridMixerPlayer",
    "cPluginAnimModel", "PluginAmbience",     "PluginRegion",       "HybridVNToken"};
inline constexpr std::array<const char*, 9> kUnitEight = {
    "HybridBrimboRailCamera", "HybridFogMap", "HybridWorld", "HybridRenderDebugText_OnlyUseInSandbox",
    "PluginNonCombat",        "cPluginLight", "PluginMusic", "PluginNavLock",
    "VNCameraHybrid"};

// The names in the order the tables registered them; empty in a program without the tables.
[[nodiscard]] const char* const* RegisteredOrder(std::size_t& count);

}  // namespace StartUpRegistrations
