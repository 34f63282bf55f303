// Writes mixer data images ('MIXR'): the chunks INFO, FTRE, FRDS, DTRE, PSET and, when given, STRT, each
// list's elements inside its own chunk with offsets from the chunk's start.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tools {

struct MixerFaderLayout {
    std::int32_t nameHash = 0;
    float value = 1.0f;
    bool muted = false;
};

struct MixerTreeLayout {
    std::int32_t faderNameHash = 0;
    std::vector<MixerTreeLayout> children;
};

struct MixerLeafLayout;
struct MixerBranchLayout {
    std::int32_t nameHash = 0;  // a condition's name
    std::vector<MixerLeafLayout> leaves;
};

struct MixerLeafLayout {
    std::int32_t nameHash = 0;  // a condition's value
    std::int32_t faderNameHash = 0;
    std::vector<MixerBranchLayout> branches;
};

struct MixerPresetLayout {
    std::int32_t nameHash = 0;
    std::vector<MixerFaderLayout> faders;
};

struct MixerLayout {
    std::int32_t nameHash = 0;
    std::int32_t version = 1;
    std::int32_t defaultFaderNameHash = 0;
    float defaultValue = 1.0f;
    MixerTreeLayout tree;  // the root: its children are the top buses
    std::vector<MixerFaderLayout> faders;
    std::vector<MixerBranchLayout> decisions;
    std::vector<MixerPresetLayout> presets;
    bool withStrings = false;
    std::vector<std::pair<std::int32_t, std::string>> strings;
};

[[nodiscard]] std::vector<std::uint8_t> WriteMixerImage(const MixerLayout& layout);

}  // namespace Tools
