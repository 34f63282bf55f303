// One keyword of a record of the effect text: the member it writes, as the runtime's member tokens do.
#pragma once
#include <cstdint>
#include <span>

#include "effects/pyra_runtime/pyra_enum_names.h"

namespace Tools::Effect {

enum class Member : std::uint8_t { U8, U32, S32, FP32, Flag, Rgba, String, Vector };

using PyraTokenBuild::kBlendModeNames;
using PyraTokenBuild::kWaveTypeNames;

struct Token {
    Member type;
    std::uint32_t offset;  // of the member, or of the flag word
    const char* keyword;
    std::uint32_t mask = 0;                   // flags
    std::span<const char* const> names = {};  // enumerated members: the value's name is its index
};

}  // namespace Tools::Effect
