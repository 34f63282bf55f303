/*
 * Points each output entry just past the last dot of a name, so "head.face.smile" yields "smile",
 * and stops at the shorter of table and output.
 */
#include "entities/plugins/animate/morph_target_names.h"

#include <algorithm>
#include <string>

std::uint32_t MorphTargetNames(const ChrCntl_ChrInfo_s& character, std::span<const char*> out) {
    // Below this version nothing is filled and out keeps its old contents.
    if (character.version < ChrCntl_ChrInfo_s::kBlendShapeVersion) {
        return 0;
    }
    const std::size_t count = std::min(character.mBlendShapeNames.size(), out.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& full = character.mBlendShapeNames[i];
        const std::size_t dot = full.rfind('.');
        out[i] = full.c_str() + (dot == std::string::npos ? 0 : dot + 1);
    }
    return static_cast<std::uint32_t>(count);
}
