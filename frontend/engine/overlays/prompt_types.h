// The kinds of in-game prompt and their table: key in "FrontEnd.tx", button, timings and priority.
#pragma once
#include <cstdint>

namespace Prompt {

enum EPrompt : std::int32_t {
    PROMPT_NULL = 0,
    PROMPT_TEST_TEXT = 5,
    PROMPT_TIMED_HINT = 6,
    PROMPT_URGENT_HINT = 7,
    PROMPT_TALK = 8,
    ePrompt_LIMIT = 262,
};

}  // namespace Prompt

namespace FE {

enum class EPromptPriority : std::int32_t { NONE = 0, LOW = 1, NORMAL = 2, HIGH = 3, URGENT = 4 };

struct PromptType {
    Prompt::EPrompt m_ePromptID = Prompt::PROMPT_NULL;
    const char* m_szPromptStringID = nullptr;
    std::int32_t m_PromptButtonType = 0;  // 0: text only
    const char16_t* m_wszPromptButtonIconID = nullptr;
    const char* m_szPromptButtonIcon = nullptr;
    std::int32_t m_PromptDurationMS = -1;  // -1: until removed
    std::int32_t m_PromptIconDelayMS = 0;
    EPromptPriority m_PromptyPriority = EPromptPriority::LOW;
    std::uint32_t m_PromptDifficulty = 7;
};

inline constexpr int kPromptTypeRows = Prompt::ePrompt_LIMIT;

// The row of a kind; kinds outside the table read the empty row 0.
[[nodiscard]] const PromptType& GetPromptType(std::int32_t kind);

}  // namespace FE
