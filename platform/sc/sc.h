// System configuration stand-in: the console's settings, from options or the console's defaults.
#pragma once
#include <cstdint>

void SCInit();
[[nodiscard]] bool SCIsInitialised();

// The console's language setting: 0 Japanese, 1 English, 2 German, 3 French, 4 Spanish, 5 Italian,
// 6 Dutch, 7 Simplified Chinese, 8 Traditional Chinese, 9 Korean.
inline constexpr std::uint8_t SC_LANG_JAPANESE = 0;
inline constexpr std::uint8_t SC_LANG_ENGLISH = 1;
inline constexpr std::uint8_t SC_LANG_GERMAN = 2;
inline constexpr std::uint8_t SC_LANG_FRENCH = 3;
inline constexpr std::uint8_t SC_LANG_KOREAN = 9;
[[nodiscard]] std::uint8_t SCGetLanguage();

namespace Host {

class SystemConfig {
public:
    // English until an option or a test sets it.
    static void SetLanguage(std::uint8_t language);
};

}  // namespace Host
