// The keywords of the groper text form: names of the groper enumerations and one keyword table per record
// kind. Hashed once by the runtime's static initialisation.
#pragma once
#include "effects/PyraRuntime/pyra_tokeniser.h"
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
