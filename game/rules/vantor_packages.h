// Names of the game's streamed packages and the tables that choose them: the board themes' stream
// names, the names streams, and the language choices of the language-select screen. Only names from
// these tables go into a package path, so no text from a profile or an option can change a path.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/rules/format/locale.h"

// One language choice of the language-select screen.
struct FlagMapping {
    void Initialise(std::uint32_t objectHash, std::uint32_t pressedHash, const char* language,
                    const Vant::Locale::CountryFormatting* countryFormatting, const char* boardName) {
        m_ObjectHash = objectHash;
        m_PressedHash = pressedHash;
        m_Language = language;
        m_pCountryFormatting = countryFormatting;
        m_pClassicBoardName = boardName;
    }

    std::uint32_t m_ObjectHash = 0;
    std::uint32_t m_PressedHash = 0;
    const char* m_Language = nullptr;
    const Vant::Locale::CountryFormatting* m_pCountryFormatting = nullptr;
    const char* m_pClassicBoardName = nullptr;
};

namespace VantorPackages {

inline constexpr int kLanguages = 9;
inline constexpr int kThemes = 9;
inline constexpr std::uint32_t kFrenchFlagHash = 0xC7B21AEE;
inline constexpr std::size_t kFileNameSize = 256;

// The language choices, in the screen's order; entry 0 is the fallback.
[[nodiscard]] const FlagMapping (&LanguageTable())[kLanguages];
// The first entry whose code equals code; entry 0 for none or no code.
[[nodiscard]] const FlagMapping& LanguageEntry(const char* code);
// Whether code is one of the table's language codes (the only ones a localised package is named for).
[[nodiscard]] bool IsKnownLanguage(const char* code);

// The board-stream name of a theme 0 to 8; null for any other number.
[[nodiscard]] const char* ThemeStreamName(std::int32_t theme);
// The names stream of a theme: its board-stream name, or classicBoard for the Classic theme; null for an
// unknown theme.
[[nodiscard]] const char* NamesStreamOfTheme(std::int32_t theme, const char* classicBoard);
// The table's own copy of a names-stream name (a board-stream name or a Classic board city, exact
// spelling); null when name is not one of them.
[[nodiscard]] const char* KnownNamesStream(const char* name);

inline constexpr int kPropertyVariants = 6;  // the main board's property streams
// The variant of a theme's property stream: "<board-stream name>_<pick + 1>" for the main board (pick 0 to
// 5), the board-stream name for the others. False (and out empty) for an unknown theme or pick.
[[nodiscard]] bool PropertyVariant(char (&out)[32], std::int32_t theme, std::int32_t pick);

// The file of a package: "chapters/Standard/<kind>_<variant>.str", or with a language
// "chapters/Standard/<kind>_<variant>/<language>.str". False (and out empty) when a part holds anything
// but letters, digits and '_', a '/' outside the kind's one folder step, or the name does not fit.
[[nodiscard]] bool PackageFileName(char (&out)[kFileNameSize], const char* kind, const char* variant,
                                   const char* language);

}  // namespace VantorPackages
