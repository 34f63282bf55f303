// Questions about the console asked while the game sets itself up: the language code the console's
// setting stands for, whether the television is wide, the date and time, and the screen definition.
#pragma once
#include <cstdint>

namespace KRELL::System {

struct ETime {
    std::int32_t Year = 0;
    std::int32_t Month = 0;  // 1 to 12
    std::int32_t DayOfWeek = 0;
    std::int32_t Day = 0;
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
    std::int32_t Milliseconds = 0;
    std::int32_t Microseconds = 0;
};

// The last value GetTime returned.
extern ETime eTime;

enum ESystemScreenDefinition : std::int32_t {
    eSystemScreenDefinition_Standard = 0,
    eSystemScreenDefinition_High = 1,
};

// One of the global language-code strings, or null for a setting outside the table.
[[nodiscard]] const char* GetLanguageCode();
// 1 for a wide (16:9) television, 0 otherwise.
[[nodiscard]] std::int32_t GetScreenAspectRatio();
ETime GetTime(bool unused = false);
[[nodiscard]] ESystemScreenDefinition GetScreenDefinition();

}  // namespace KRELL::System
