// One keyword of a record of the effect text: the member it writes, as the runtime's member tokens do.
#pragma once
#include <cstdint>
#include <span>

namespace Tools::Effect {

enum class Member : std::uint8_t { U8, U32, S32, FP32, Flag, Rgba, String, Vector };

// Names of enumerated values that several records share: the value is the name's index.
inline constexpr const char* kBlendModeNames[] = {
    "COPYRGB",          "SRCALPHA",          "SRCALPHA_KEEP",      "COPYALPHA",         "DESTALPHA",
    "DESTALPHA_KEEP",   "SRCALPHA_ADD",      "DESTALPHA_ADD",      "SRCALPHA_SUB",      "DESTALPHA_SUB",
    "SRCDEST_5050",     "SRCALPHA_ADD_KEEP", "DESTALPHA_ADD_KEEP", "COPYRGB_KEEP",      "SRCINVALPHA",
    "SRCINVALPHA_KEEP", "DESTINVALPHA",      "DESTINVALPHA_KEEP",  "SRCALPHA_LIGHTMAP", "SRCALPHA_LIGHTMAP_KEEP",
    "ADD_SRCALPHA",     "ADD_SRCALPHA_KEEP", "ZWRITE_ONLY",        "SRCMINUSDEST",      "DESTMINUSSRC",
    "SRCADDDEST"};
inline constexpr const char* kWaveTypeNames[] = {"NONE", "NOISE",   "NOISE_SMOOTH", "SQUARE",
                                                 "SAW",  "SAW_INV", "SIN",          "TRIANGLE"};

struct Token {
    Member type;
    std::uint32_t offset;  // of the member, or of the flag word
    const char* keyword;
    std::uint32_t mask = 0;                   // flags
    std::span<const char* const> names = {};  // enumerated members: the value's name is its index
};

}  // namespace Tools::Effect
