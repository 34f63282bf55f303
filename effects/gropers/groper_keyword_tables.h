// The keywords of the groper text form: names of the groper enumerations and one keyword table per record
// kind. Hashed once by the runtime's static initialisation.
#pragma once
#include "effects/pyra_runtime/pyra_keyword_tables.h"
#include "effects/pyra_runtime/pyra_tokeniser.h"
#include "foundation/hash/key_string_table.h"

extern cKeyStringTable gGroperAlphaTestModeTokenTable;
extern cKeyStringTable gGroperZTestModeTokenTable;
extern cKeyStringTable gGroperBlendModeTokenTable;
extern cKeyStringTable gGroperWaveTypeTokenTable;
extern cKeyStringTable gGroperCullTypeTokenTable;
extern cKeyStringTable gGroperGropeTypeTokenTable;
extern cKeyStringTable gGroperShaderTypeTokenTable;
extern cKeyStringTable gGroperSurfaceTokenTable;
extern cKeyStringTable gGroperTextureModeTokenTable;
extern cKeyStringTable gGroperUVTypeTokenTable;
extern cKeyStringTable gGroperPassWaveTokenTable;

extern cPyraTokenTable gGroperTokenTable;
extern cPyraTokenTable gGroperPassTokenTable;
extern cPyraTokenTable gGroperUVTokenTable;
extern cPyraTokenTable gGroperBindGroupTokenTable;
extern cPyraTokenTable gGroperBindingTokenTable;
extern cPyraTokenTable gGroperStateTokenTable;
extern cPyraTokenTable gGroperWaveTokenTable;

// Every groper table, for walks over all of them.
[[nodiscard]] const sPyraNamedTokenTable* GroperTokenTables(std::uint32_t* count);
[[nodiscard]] cKeyStringTable* const* GroperKeyStringTables(std::uint32_t* count);
