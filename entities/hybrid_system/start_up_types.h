// The registration records of the entity and plug-in types that the program's start-up registers in a
// fixed order (two units, each a table run before any other start-up object). Each type's own file
// defines its record on first use, and also asks for it at its own start-up, so a program without the
// table (a unit test) still registers it. A record may be made before its file's other objects are
// constructed: its plug-in offset table must be constant-initialised (it is read at once), while its
// attribute table is only pointed to.
#pragma once

struct HybridInfo;
struct HybridPluginInfo;

// The first unit's types.
HybridInfo& HybridBillboardRegistration();
HybridInfo& HybridCorvelObjectRegistration();
HybridInfo& HybridScriptGlobalRegistration();
HybridInfo& HybridMixerPlayerRegistration();
HybridPluginInfo& cPluginAnimModelRegistration();
HybridPluginInfo& PluginAmbienceRegistration();
HybridPluginInfo& PluginRegionRegistration();
HybridInfo& HybridVNTokenRegistration();

// The second unit's types.
HybridInfo& HybridBrimboRailCameraRegistration();
HybridInfo& HybridFogMapRegistration();
HybridInfo& HybridWorldRegistration();
HybridInfo& HybridRenderDebugText_OnlyUseInSandboxRegistration();
HybridPluginInfo& PluginNonCombatRegistration();
HybridPluginInfo& cPluginLightRegistration();
HybridPluginInfo& PluginMusicRegistration();
HybridPluginInfo& PluginNavLockRegistration();
HybridInfo& VNCameraHybridRegistration();
