// The passport book's sections: one a board theme, in the order of the board choice's carousel, with the
// tint of its pages, its picture on the title page, the movie that shows it unlocked and the passport
// level that unlocks it.
#pragma once
#include <cstdint>

#include "save/profile/vantor_profile.h"

struct PassportSection {
    std::int32_t theme;
    std::uint32_t tint;     // 0xAARRGGBB
    std::uint32_t picture;  // name hash of the title page's picture
    const char* movie;      // null: no unlock movie
    std::int32_t unlockLevel;
};

inline constexpr std::int32_t kPassportSections = 9;

inline constexpr PassportSection kPassportBook[kPassportSections] = {
    {cVantorProfile::LoadData::THEME_TELLUS, 0xFF345D56u, 0x39CCAAC6u, nullptr, 0},
    {cVantorProfile::LoadData::THEME_CLASSIC, 0xFF99C298u, 0x5699BB37u, nullptr, 0},
    {cVantorProfile::LoadData::THEME_RUZUZ, 0xFF3E496Au, 0x4E17CA50u, "PassportFuture", 1},
    {cVantorProfile::LoadData::THEME_SWEET, 0xFF78496Du, 0xD9B27C7Du, "PassportSweets", 2},
    {cVantorProfile::LoadData::THEME_CHEESE, 0xFFC3A75Eu, 0x515BF682u, "PassportCheese", 3},
    {cVantorProfile::LoadData::THEME_JUNGLE, 0xFF425B4Bu, 0x395D777Au, "PassportJungle", 4},
    {cVantorProfile::LoadData::THEME_ICE, 0xFF92BBD9u, 0x7331B9C6u, "PassportIce", 5},
    {cVantorProfile::LoadData::THEME_DECO, 0xFF704244u, 0x714C1796u, "PassportDeco", 6},
    {cVantorProfile::LoadData::THEME_CARDBOARD, 0xFF916D59u, 0xCEF6C537u, "PassportCardboard", 7},
};

// The profile's passport; null without a profile.
[[nodiscard]] cVantorProfile::MetaGame* ProfilePassport();
// A board's stream name and the stream of its property names ("Unknown" for a theme without one).
[[nodiscard]] const char* PassportBoardName(long theme);
[[nodiscard]] const char* PassportNamesStream(long theme);
