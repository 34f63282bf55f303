// What each option a program knows takes as its value, so that a program refuses a bad value before it
// starts rather than going on without a word or with a default in its place.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/commandline/command_line.h"

namespace KRELL::Framework {

enum class OptionValue : std::uint8_t {
    None,     // a switch, "-name" alone
    Text,     // "-name=<text>", the text not empty
    Whole,    // "-name=<n>", a whole number from low to high
    Checked,  // "-name=<text>", the text not empty and taken by the rule's own test
    Any,      // whatever its own reader takes (it refuses a bad value itself)
};

struct OptionRule {
    const char* name;
    OptionValue value = OptionValue::None;
    const char* wants = nullptr;  // what the value must be, in the refusal's words ("a directory")
    std::int64_t low = 0;
    std::int64_t high = 0;
    bool (*accepts)(std::string_view) = nullptr;  // Checked
};

// The first entry of the line that no rule names (or a plain word), or the first option whose value its
// rule refuses, as a refusal that names it and says what it wants; empty when every entry is good. Every
// occurrence of a repeated option is checked.
[[nodiscard]] std::string CheckOptions(const CommandLine& line, std::span<const OptionRule> rules);

}  // namespace KRELL::Framework
