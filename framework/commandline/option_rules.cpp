/*
 * Tests parsed command-line options against a table of rules and returns the refusal text of the
 * first that fails. Each option finds its rule by name, then its value is tested by the rule's
 * kind; stray words are looked at only after the options have all passed. An empty string means
 * success at each step.
 */
#include "framework/commandline/option_rules.h"

#include <strings.h>

#include "foundation/strings/whole_number.h"

namespace KRELL::Framework {

namespace {

// Names match in any case, and the first of two rules with the same name wins.
const OptionRule* RuleFor(std::span<const OptionRule> rules, const char* name) {
    for (const OptionRule& rule : rules) {
        if (strcasecmp(rule.name, name) == 0) {
            return &rule;
        }
    }
    return nullptr;
}

// Empty when the value suits the rule; otherwise the refusal.
std::string Refusal(const OptionRule& rule, const char* value) {
    const std::string name = std::string("-") + rule.name;
    switch (rule.value) {
        case OptionValue::None:
            return value == nullptr ? std::string() : name + " takes no value, not \"" + value + "\"";
        case OptionValue::Any:
            return {};
        case OptionValue::Text:
        case OptionValue::Checked:
        case OptionValue::Whole:
            break;
    }
    const std::string wants = name + " needs " + (rule.wants != nullptr ? rule.wants : "a value");
    // Absent and empty values are refused together, so neither the number parser nor the rule's
    // own test gets a null pointer. A rule named dir that wants "a directory" gives "-dir needs a
    // directory, -dir=<value>".
    if (value == nullptr || *value == '\0') {
        return wants + ", " + name + "=<value>";
    }
    // Only the verdict counts; the parsed number is dropped.
    std::int64_t number = 0;
    const bool good =
        rule.value == OptionValue::Text ||
        (rule.value == OptionValue::Whole && ParseWholeNumber(std::string_view(value), rule.low, rule.high, number)) ||
        (rule.value == OptionValue::Checked && rule.accepts != nullptr && rule.accepts(value));
    return good ? std::string() : wants + ", not \"" + value + "\"";
}

}  // namespace

std::string CheckOptions(const CommandLine& line, std::span<const OptionRule> rules) {
    for (std::int32_t i = 0; i < line.m_OptionCount; ++i) {
        const OptionRule* rule = RuleFor(rules, line.m_Options[i]);
        if (rule == nullptr) {
            return std::string("unknown option -") + line.m_Options[i];
        }
        if (std::string refusal = Refusal(*rule, line.m_Values[i]); !refusal.empty()) {
            return refusal;
        }
    }
    if (line.m_ItemCount > 0) {
        return std::string("\"") + line.m_Items[0] + "\" is not an option: options start with '-'";
    }
    return {};
}

}  // namespace KRELL::Framework
