// Operations over groper and bind-group records: defaults, derived fields, the arrays the text loaders
// grow, and releasing what they own. Records built here come from the gropers' allocator and their strings
// from the small-block allocator, so that links stay console addresses as in a loaded file.
#pragma once
#include <cstdint>

#include "effects/gropers/groper_records.h"

namespace Groper {

// Blocks for groper structures: the registry's allocator, or the game heap before it has one.
[[nodiscard]] void* Alloc(std::uint32_t size, const char* name);
void Free(void* block);

void GroperInit(Bin::cGroper& groper);
void GroperBuild(Bin::cGroper& groper);  // the name hash
void GroperDeInit(Bin::cGroper& groper);
// Structural edits. Each array is remade one larger or smaller, the kept elements copied in order, so
// element addresses change; a remove that cannot be made (no such element, no smaller array) is false
// and changes nothing.
bool PassRemove(Bin::cGroper& groper, std::uint32_t pass);
[[nodiscard]] Bin::cGroperPass* PassAdd(Bin::cGroper& groper);  // the new last pass with its defaults, or null
[[nodiscard]] std::uint32_t PassIndex(const Bin::cGroper& groper, const Bin::cGroperPass* pass);  // count if none
[[nodiscard]] Bin::cGroperUV* UVAdd(Bin::cGroperPass& pass);
bool UVRemove(Bin::cGroperPass& pass, const Bin::cGroperUV* uv);
void PassWaveFormRemove(Bin::cGroperPass& pass, std::uint32_t index);
void UVWaveFormRemove(Bin::cGroperUV& uv);
[[nodiscard]] Bin::cGroperBinding* BindAdd(Bin::cGroperBindGroup& group);  // cleared
bool BindRemove(Bin::cGroperBindGroup& group, const Bin::cGroperBinding* binding);
[[nodiscard]] Bin::cGroperState* StateAdd(Bin::cGroperBinding& binding);  // cleared
bool StateRemove(Bin::cGroperBinding& binding, const Bin::cGroperState* state);

void PassInit(Bin::cGroperPass& pass);
void PassBuild(Bin::cGroperPass& pass);  // the colour base and range from RGBA0 and RGBA1
void PassDeInit(Bin::cGroperPass& pass);
void UVInit(Bin::cGroperUV& uv);
// n UVs with their defaults; false (and none) when they cannot be had.
bool UVsAlloc(Bin::cGroperPass& pass, std::uint32_t count);
// A new waveform with the groper defaults in one of the pass's four slots, or null.
Bin::cParticleWaveForm* PassWaveFormAdd(Bin::cGroperPass& pass, std::uint32_t index);
Bin::cParticleWaveForm* UVWaveFormAdd(Bin::cGroperUV& uv);

void BindGroupInit(Bin::cGroperBindGroup& group);
void BindGroupBuild(Bin::cGroperBindGroup& group);  // both name hashes
void BindGroupDeInit(Bin::cGroperBindGroup& group);
void BindingDeInit(Bin::cGroperBinding& binding);  // its states and strings
void StateDeInit(Bin::cGroperState& state);
bool BindingsAlloc(Bin::cGroperBindGroup& group, std::uint32_t count);
bool StatesAlloc(Bin::cGroperBinding& binding, std::uint32_t count);
void BindingBuild(Bin::cGroperBinding& binding);
void StateBuild(Bin::cGroperState& state);

}  // namespace Groper
