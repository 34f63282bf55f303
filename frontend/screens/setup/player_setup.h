// The player set-up: one seat at a time, its player type, token and name, each change written at once
// into the set-up of the game being prepared. The name is typed on the keyboard screen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/screens/fe_menu_screen.h"

class cFePlayerSetup : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "PlayerSetup.fng";

    explicit cFePlayerSetup(const ScreenConstructorData& data) : cFeMenuScreen(data) {}

    // The seat being set up (0-3), despite its name; the keyboard writes it back when it returns.
    static inline std::uint32_t mPlayerCount = 0;

    // U+0020 and U+00A0 only.
    [[nodiscard]] static bool IsSpace(char16_t c) { return c == u' ' || c == u'\u00A0'; }
    // src without its leading and trailing spaces, cut to fit capacity units with the terminator.
    static void CopyAndTrim(char16_t* dst, std::size_t capacity, const char16_t* src);
};
