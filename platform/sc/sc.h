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
// 1 when the console shows 60 Hz on a PAL television (EuRGB60), else 0.
[[nodiscard]] std::uint8_t SCGetEuRgb60Mode();
// 1 when progressive scan is switched on, else 0.
[[nodiscard]] std::uint8_t SCGetProgressiveMode();
// 1 for a 16:9 television, 0 for 4:3.
[[nodiscard]] std::uint8_t SCGetAspectRatio();

namespace Host {

class SystemConfig {
public:
    // English until an option or a test sets it.
    static void SetLanguage(std::uint8_t language);
    // All off (0) until an option or a test sets them.
    static void SetEuRgb60Mode(std::uint8_t mode);
    static void SetProgressiveMode(std::uint8_t mode);
    static void SetAspectRatio(std::uint8_t ratio);
};

}  // namespace Host
