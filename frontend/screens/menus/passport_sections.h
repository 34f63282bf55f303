// The passport book's sections: one for each board of the board choice's carousel, in its order, with the
// tint of its pages, its picture on the title page and the movie that shows it unlocked. The board itself
// (theme and the passport level that unlocks it) is the carousel's.
#pragma once
#include <cstdint>

#include "frontend/screens/setup/choose_board.h"
#include "game/rules/vantor_profile.h"

struct PassportSection {
    std::uint32_t tint;     // 0xAARRGGBB
    std::uint32_t picture;  // name hash of the title page's picture
    const char* movie;      // null: no unlock movie
};

inline constexpr std::int32_t kPassportSections = cFeChooseBoard::kNumBoards;

inline constexpr PassportSection kPassportBook[kPassportSections] = {
    {0xFF345D56u, 0x39CCAAC6u, nullptr},
    {0xFF99C298u, 0x5699BB37u, nullptr},
    {0xFF3E496Au, 0x4E17CA50u, "PassportFuture"},
    {0xFF78496Du, 0xD9B27C7Du, "PassportSweets"},
    {0xFFC3A75Eu, 0x515BF682u, "PassportCheese"},
    {0xFF425B4Bu, 0x395D777Au, "PassportJungle"},
    {0xFF92BBD9u, 0x7331B9C6u, "PassportIce"},
    {0xFF704244u, 0x714C1796u, "PassportDeco"},
    {0xFF916D59u, 0xCEF6C537u, "PassportCardboard"},
};

// The board of a section.
[[nodiscard]] inline const cFeChooseBoard::BoardSelectInfo& PassportSectionBoard(const std::int32_t section) {
    return cFeChooseBoard::mscaBoards[section];
}

// The profile's passport; null without a profile.
[[nodiscard]] cVantorProfile::MetaGame* ProfilePassport();
// A board's stream name and the stream of its property names ("Unknown" for a theme without one).
[[nodiscard]] const char* PassportBoardName(long theme);
[[nodiscard]] const char* PassportNamesStream(long theme);
