// Writes mixer data images ('MIXR'): the chunks INFO, FTRE, FRDS, DTRE, PSET and, when given, STRT, each
// list's elements inside its own chunk with offsets from the chunk's start.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tools {

struct MixerFaderSpec {
    std::int32_t nameHash = 0;
    float value = 1.0f;
    bool muted = false;
};

struct MixerTreeSpec {
    std::int32_t faderNameHash = 0;
    std::vector<MixerTreeSpec> children;
};

struct MixerLeafSpec;
struct MixerBranchSpec {
    std::int32_t nameHash = 0;  // a condition's name
    std::vector<MixerLeafSpec> leaves;
};

struct MixerLeafSpec {
    std::int32_t nameHash = 0;  // a condition's value
    std::int32_t faderNameHash = 0;
    std::vector<MixerBranchSpec> branches;
};

struct MixerPresetSpec {
    std::int32_t nameHash = 0;
    std::vector<MixerFaderSpec> faders;
};

struct MixerSpec {
    std::int32_t nameHash = 0;
    std::int32_t version = 1;
    std::int32_t defaultFaderNameHash = 0;
    float defaultValue = 1.0f;
    MixerTreeSpec tree;  // the root: its children are the top buses
    std::vector<MixerFaderSpec> faders;
    std::vector<MixerBranchSpec> decisions;
    std::vector<MixerPresetSpec> presets;
    bool withStrings = false;
    std::vector<std::pair<std::int32_t, std::string>> strings;
};

[[nodiscard]] std::vector<std::uint8_t> WriteMixerImage(const MixerSpec& spec);

}  // namespace Tools
