// The program's start-up in three units, each a table run in its order before the game's main code:
// the first and second units register entity and plug-in types and build global objects of other
// subsystems; the framework unit builds the framework's handlers, text data and movie tables. The
// tables run before any other start-up object, so every object they list is built in their order
// whatever order the program's files are linked in (the start-up log holds that order), and is
// destroyed at exit in the reverse order.
#pragma once
#include <array>

namespace StartUpRegistrations {

// The entity and plug-in types of the first and second units, in their order.
inline constexpr std::array<const char*, 8> kUnitFour = {
    "HybridBillboard",  "HybridCorvelObject", "HybridScriptGlobal", "HybridMixerPlayer",
    "cPluginAnimModel", "PluginAmbience",     "PluginRegion",       "HybridVNToken"};
inline constexpr std::array<const char*, 9> kUnitEight = {
    "HybridBrimboRailCamera", "HybridFogMap", "HybridWorld", "HybridRenderDebugText_OnlyUseInSandbox",
    "PluginNonCombat",        "cPluginLight", "PluginMusic", "PluginNavLock",
    "VNCameraHybrid"};

}  // namespace StartUpRegistrations
