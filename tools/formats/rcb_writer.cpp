#include "tools/formats/rcb_writer.h"

#include <bit>

#include "tools/formats/byte_put.h"

namespace Tools {

namespace {

constexpr std::size_t kNameBytes = 32;

}  // namespace

std::uint32_t RcbStateId(const std::string& name) {
    std::uint32_t hash = 0;
    for (const char c : name) {
        const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        hash = hash * 65599u + static_cast<std::uint8_t>(folded);
    }
    return hash;
}

std::vector<std::uint8_t> WriteRcb(const RcbSource& source) {
    std::vector<std::uint8_t> out(16, 0);
    AppendBe(out, source.version, 4);
    AppendBe(out, source.bones.size(), 4);
    AppendBe(out, source.blendShapes.size(), 4);
    AppendBe(out, source.states.size(), 4);
    for (const std::string& bone : source.bones) {
        AppendFixedText(out, bone, kNameBytes);
    }
    for (const std::string& shape : source.blendShapes) {
        AppendFixedText(out, shape, kNameBytes);
    }
    const std::size_t perFrame = source.bones.size() + 1;
    for (const RcbStateSource& state : source.states) {
        AppendBe(out, RcbStateId(state.name), 4);
        AppendFixedText(out, state.name, kNameBytes);
        AppendBe(out, state.motion.size() / perFrame, 4);
        AppendBe(out, state.loops ? 1 : 0, 4);
        AppendBe(out, 0, 4);
        for (const auto& position : state.motion) {
            for (const float value : position) {
                AppendFloatBe(out, value);
            }
        }
    }
    return out;
}

}  // namespace Tools
