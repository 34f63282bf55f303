// Bus-effect presets from recipes of ours: one filter graph for each channel configuration the preset
// serves, written as the sound engine's mixer reads it.
//
//   # a comment
//   configuration 1                    the graph for one output channel (1..6, each at most once)
//   source                             the bus's wet signal
//   echo feedback=0.45 delay=37 out=1  a module; out= is the effect output it feeds (a splitter: out=1,2)
//   link 0 1 output=1 input=1          module 0's first output into module 1's first input
//
// Modules and their keys: source; rclowpass value, gain; lowpass hz; highpass hz; bandpass low, high;
// resonator centre, bandwidth, gain; amplifier gain; echo feedback (0..1), delay (ms); mixer; splitter.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct FxModule {
    std::uint8_t type = 0;
    std::uint8_t routing = 0;
    std::array<std::uint16_t, 3> parameters = {};  // at bytes 2, 4 and 6 of the record, as the type has them
};

struct FxLink {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint8_t output = 1;
    std::uint8_t input = 1;
};

struct FxPresetLayout {
    struct Configuration {
        std::vector<FxModule> modules;
        std::vector<FxLink> links;
    };
    std::array<Configuration, 6> configurations;
};

// False for a bad recipe, the error naming the recipe and the line.
[[nodiscard]] bool ParseFxPresetRecipe(const std::string& text, const std::string& name, FxPresetLayout& layout,
                                       std::string& error);
[[nodiscard]] std::vector<std::uint8_t> WriteFxPreset(const FxPresetLayout& layout);

}  // namespace Tools
