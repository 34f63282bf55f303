// The text form of effects, read into the records the effect-image writer lays out: lines split into
// arguments (letters upper-cased, quoted text kept together, "<", "=", ">", "{" and "}" arguments of their
// own), nested "<SECTION name=VALUE>" headers with braced bodies, and "KEYWORD = values" property lines
// matched against each record's keyword table. A line whose keyword a record does not know is passed over.
//
// Read here: the root PYRA_EFFECT with its PYRA_PARTICLES (DESCRIPTOR, BEHAVIOUR, MATERIAL, WAVEFORM,
// nested DESCRIPTORs), PYRA_FORCES (one force per VECTOR line), PYRA_LIGHT_EFFECT, PYRA_GEOM_EFFECT and
// PYRA_POSTPRO_EFFECT, and PYRA_EDITOR_METADATA (passed over). A geometry or post-processing descriptor's
// header names its plug-in ("<PYRA_GEOM_DESCRIPTOR name=Cylinder>"); its behaviours are read by that plug-in's
// keywords, and a shape keeps one. Their ANIM and CHANNEL sections are refused.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/formats/effect_writer.h"

namespace Tools::Effect {

// One line's arguments; at most 32, as the runtime's tokeniser keeps.
[[nodiscard]] std::vector<std::string> SplitEffectLine(std::string_view line);

// False with the line number and what is wrong for unbalanced braces, a section without a body, an
// unknown section, or a text that is not an effect.
[[nodiscard]] bool ParseEffectText(std::string_view text, Effect& effect, std::string& error);

}  // namespace Tools::Effect
