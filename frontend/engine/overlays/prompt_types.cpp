/*
 * Builds the table of prompt kinds at compile time, one row for each id below the limit, and looks
 * rows up by id.
 */
#include "frontend/engine/overlays/prompt_types.h"

#include <array>

namespace FE {

namespace {

constexpr const char16_t* kTalkIcon = u"[BUTTON_TALK]";

constexpr std::array<PromptType, kPromptTypeRows> BuildTable() {
    std::array<PromptType, kPromptTypeRows> rows{};
    // Gives each row its own id, so a kind with no entry below still has one, with default timings
    // and no text.
    for (int i = 0; i < kPromptTypeRows; ++i) {
        rows[static_cast<std::size_t>(i)].m_ePromptID = static_cast<Prompt::EPrompt>(i);
    }
    // This row must stay without text, because GetPromptType returns it for ids it cannot place.
    rows[0] = PromptType{};
    rows[Prompt::PROMPT_TEST_TEXT] = {
        Prompt::PROMPT_TEST_TEXT, "GUI_CONTROLLER_REMOVED", 0, nullptr, nullptr, -1, 0, EPromptPriority::LOW, 7};
    rows[Prompt::PROMPT_TIMED_HINT] = {
        Prompt::PROMPT_TIMED_HINT, "GUI_PROMPT_ROLL_HINT", 0, nullptr, nullptr, 5000, 0, EPromptPriority::NORMAL, 7};
    rows[Prompt::PROMPT_URGENT_HINT] = {
        Prompt::PROMPT_URGENT_HINT, "GUI_PROMPT_RENT_DUE", 0, nullptr, nullptr, 2000, 0, EPromptPriority::HIGH, 7};
    rows[Prompt::PROMPT_TALK] = {
        Prompt::PROMPT_TALK, "GUI_PROMPT_TALK", 1, kTalkIcon, nullptr, 20000, 2000, EPromptPriority::NORMAL, 7};
    return rows;
}

constexpr std::array<PromptType, kPromptTypeRows> kPromptTypes = BuildTable();

}  // namespace

const PromptType& GetPromptType(const std::int32_t kind) {
    return kind > 0 && kind < kPromptTypeRows ? kPromptTypes[static_cast<std::size_t>(kind)] : kPromptTypes[0];
}

}  // namespace FE
