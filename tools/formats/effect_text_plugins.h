// The keywords of the geometry and post-processing sections of the effect text: their effect and
// descriptor records, and the behaviour record of each plug-in with its size. A new behaviour record is all
// zero but for what its lines write.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "tools/formats/effect_tokens.h"

namespace Tools::Effect {

struct PluginKeywords {
    const char* name;
    std::uint32_t size;  // of the behaviour record, its link word first
    std::span<const Token> tokens;
};

[[nodiscard]] std::span<const Token> GeomDescriptorTokens();
[[nodiscard]] std::span<const Token> PostProDescriptorTokens();
// The plug-in of that name, ignoring case; null for none. The spline shape has a record but is never
// drawn, so it is found here too.
[[nodiscard]] const PluginKeywords* GeomPlugin(std::string_view name);
[[nodiscard]] const PluginKeywords* PostProPlugin(std::string_view name);

}  // namespace Tools::Effect
