// Names of enumerated values the effect and material records share, the value being the name's index. The
// runtime's keyword tables and the effect text tool read them alike.
#pragma once
#include <iterator>

namespace PyraTokenBuild {

inline constexpr const char* kBlendModeNames[] = {
    "COPYRGB",          "SRCALPHA",          "SRCALPHA_KEEP",      "COPYALPHA",         "DESTALPHA",
    "DESTALPHA_KEEP",   "SRCALPHA_ADD",      "DESTALPHA_ADD",      "SRCALPHA_SUB",      "DESTALPHA_SUB",
    "SRCDEST_5050",     "SRCALPHA_ADD_KEEP", "DESTALPHA_ADD_KEEP", "COPYRGB_KEEP",      "SRCINVALPHA",
    "SRCINVALPHA_KEEP", "DESTINVALPHA",      "DESTINVALPHA_KEEP",  "SRCALPHA_LIGHTMAP", "SRCALPHA_LIGHTMAP_KEEP",
    "ADD_SRCALPHA",     "ADD_SRCALPHA_KEEP", "ZWRITE_ONLY",        "SRCMINUSDEST",      "DESTMINUSSRC",
    "SRCADDDEST"};
static_assert(std::size(kBlendModeNames) == 26);
inline constexpr const char* kWaveTypeNames[] = {"NONE", "NOISE",   "NOISE_SMOOTH", "SQUARE",
                                                 "SAW",  "SAW_INV", "SIN",          "TRIANGLE"};

}  // namespace PyraTokenBuild
