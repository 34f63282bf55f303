// The vocabulary of the effect text form: the names of enumerated values, chunk kinds and sections, and
// one keyword table per record kind. All of it is constant but for the name hashes, which the runtime's
// static initialisation fills once, before any module starts.
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/pyra_tokeniser.h"
#include "foundation/hash/key_string_table.h"

// Names of enumerated values.
extern cKeyStringTable gPyraParticleShapeTokenTable;
extern cKeyStringTable gPyraParticleAlphaTestModeTokenTable;
extern cKeyStringTable gPyraParticleZTestModeTokenTable;
extern cKeyStringTable gPyraParticleBlendModeTokenTable;
extern cKeyStringTable gPyraFlexibleTintBlendModeTokenTable;
extern cKeyStringTable gPyraTextureTintBlendModeTokenTable;
extern cKeyStringTable gPyraParticleWaveTypeTokenTable;
extern cKeyStringTable gPyraLightBehaviourWaveTypeTokenTable;
extern cKeyStringTable gPyraLightPostProPluginCameraShakeWaveTypeTokenTable;
extern cKeyStringTable gPyraGeomWaveTypeTokenTable;
extern cKeyStringTable gPyraParticleBehRgbaVarTokenTable;
extern cKeyStringTable gPyraParticleUVOptionTokenTable;
extern cKeyStringTable gPyraLightTypeTokenTable;
extern cKeyStringTable gPyraTextureTintTypeTokenTable;

// Kinds of chunk, and the section names of the text form.
inline constexpr std::uint32_t kPyraChunkTypeCount = 33;
extern cKeyStringTable gPyraChunkTypeTable;
extern cKeyStringTable gPyraTextParserChunkTable;
extern cKeyStringTable gPyraParticleParserTokenTable;
extern cKeyStringTable gPyraParticleBehWaveTokenTable;
extern cKeyStringTable gPyraGeomParserTokenTable;
extern cKeyStringTable gPyraLightParserTokenTable;
extern cKeyStringTable gPyraPostProParserTokenTable;

// Keyword tables, one per record kind.
extern cPyraTokenTable gPyraForceParserTokenTable;
extern cPyraTokenTable gPyraParticleParserDesTokenTable;
extern cPyraTokenTable gPyraParticleParserBehTokenTable;
extern cPyraTokenTable gPyraParticleParserMatTokenTable;
extern cPyraTokenTable gPyraParticleParserWaveTokenTable;
extern cPyraTokenTable gPyraGeomParserEffTokenTable;
extern cPyraTokenTable gPyraGeomParserDesTokenTable;
extern cPyraTokenTable gPyraGeomPluginCubeTokenTable;
extern cPyraTokenTable gPyraGeomPluginCylinderTokenTable;
extern cPyraTokenTable gPyraGeomPluginQuadTokenTable;
extern cPyraTokenTable gPyraGeomPluginSplineTokenTable;
extern cPyraTokenTable gPyraGeomPluginSphereTokenTable;
extern cPyraTokenTable gPyraLightBehaviourTokenTable;
extern cPyraTokenTable gPyraLightParserDesTokenTable;
extern cPyraTokenTable gPyraPostProParserDesTokenTable;
extern cPyraTokenTable gPyraPostProParserEffTokenTable;
extern cPyraTokenTable gPyraPostProPluginBloomTokenTable;
extern cPyraTokenTable gPyraPostProPluginBulgeTokenTable;
extern cPyraTokenTable gPyraPostProPluginCameraShakeTokenTable;
extern cPyraTokenTable gPyraPostProPluginFastTintTokenTable;
extern cPyraTokenTable gPyraPostProPluginFlexibleTintTokenTable;
extern cPyraTokenTable gPyraPostProPluginGloomTokenTable;
extern cPyraTokenTable gPyraPostProPluginLensTokenTable;
extern cPyraTokenTable gPyraPostProPluginMotionBlurTokenTable;
extern cPyraTokenTable gPyraPostProPluginTextureTintTokenTable;

// The property table of a chunk kind; null for kinds without properties, for the two plug-in behaviour
// kinds (their table is their descriptor's plug-in's) and for unknown kinds.
[[nodiscard]] const cPyraTokenTable* PyraChunkTypeTokenTable(std::uint32_t kind);
// The behaviour table of a geometry or post-processing plug-in by name (ignoring case); null for none.
[[nodiscard]] const cPyraTokenTable* PyraGeomPluginTokenTable(const char* plugin);
[[nodiscard]] const cPyraTokenTable* PyraPostProPluginTokenTable(const char* plugin);

// Every keyword table above, for walks over all of them.
struct sPyraNamedTokenTable {
    const char* mpName;
    const cPyraTokenTable* mpTable;
    std::uint32_t mRecordSize;  // bytes of the record kind the table writes
};
[[nodiscard]] const sPyraNamedTokenTable* PyraTokenTables(std::uint32_t* count);
// Every key-string table above and of the gropers.
[[nodiscard]] cKeyStringTable* const* PyraKeyStringTables(std::uint32_t* count);
