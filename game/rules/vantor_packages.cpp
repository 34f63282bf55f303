/*
 * Turns theme numbers, board names and language codes into the package file names built from them.
 * Text is checked against two fixed tables, the theme names and the language rows, and functions
 * that find no match return null or false, except the language lookup, which falls back to its
 * first row. A caller typically gets a variant from a theme or names lookup, then passes it with a
 * kind and an optional language to the file name builder, which checks its parts again. The
 * language table is filled on first use and shared from then on.
 */
#include "game/rules/vantor_packages.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace VantorPackages {

namespace {

using namespace Vant::Locale;

const FlagMapping (&BuildLanguageTable())[kLanguages] {
    static FlagMapping table[kLanguages];
    table[0].Initialise(0x58A604B8, 0x2A7345B0, "EN-GB", &g_EN_GB_CountryFormatting, "London");
    table[1].Initialise(kFrenchFlagHash, 0xB495F704, "FR-FR", &g_FR_FR_CountryFormatting, "Paris");
    table[2].Initialise(0x94AD50D0, 0x816E8588, "NL-NL", &g_NL_NL_CountryFormatting, "Amsterdam");
    table[3].Initialise(0xD6786F47, 0xEBF39EB2, "FI-FI", &g_FI_FI_CountryFormatting, "Helsinki");
    table[4].Initialise(0x6B4F49C0, 0x1F4AB68F, "EN-US", &g_EN_US_CountryFormatting, "Harbourton");
    table[5].Initialise(0x8A9FD3F2, 0x9A9328A6, "DE-DE", &g_DE_DE_CountryFormatting, "Berlin");
    table[6].Initialise(0xC3D3C34E, 0x79712EC4, "ES-ES", &g_ES_ES_CountryFormatting, "Madrid");
    table[7].Initialise(0x14844F1D, 0xE033ECD1, "ES-MX", &g_ES_MX_CountryFormatting, "Harbourton");
    table[8].Initialise(0xECAA928F, 0x909C2B95, "SV-SE", &g_SV_SE_CountryFormatting, "Stockholm");
    return table;
}

// Indexed by theme number, so the order matters: kClassicTheme must stay the position of
// "Classic".
constexpr const char* kThemeNames[kThemes] = {"Tellus", "Cardboard", "Classic", "Cheese", "Deco",
                                              "Ice",    "Jungle",    "Ruzuz",   "Sweet"};
constexpr std::int32_t kClassicTheme = 2;

[[nodiscard]] bool Same(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// Letters, digits and '_' only; with folderStep one '/' between two such runs.
[[nodiscard]] bool PlainPart(const char* text, bool folderStep) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    const std::string_view part(text);
    int slashes = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        // The count comes last in the chain, so only a slash with text on both sides raises it:
        // "a/b" passes, while "/a", "a/" and "a/b/c" fail.
        const bool step = folderStep && c == '/' && i > 0 && i + 1 < part.size() && ++slashes == 1;
        if (!plain && !step) {
            return false;
        }
    }
    return true;
}

}  // namespace

const FlagMapping (&LanguageTable())[kLanguages] {
    // The static reference makes the build run once, on the first call.
    static const FlagMapping(&table)[kLanguages] = BuildLanguageTable();
    return table;
}

const FlagMapping& LanguageEntry(const char* code) {
    for (const FlagMapping& entry : LanguageTable()) {
        if (Same(entry.m_Language, code)) {
            return entry;
        }
    }
    // Null and unknown codes both end here, on the EN-GB row, so callers need no null check.
    return LanguageTable()[0];
}

bool IsKnownLanguage(const char* code) {
    // Compares again because the lookup also answers for unknown codes; the fallback row does not
    // match them.
    return Same(LanguageEntry(code).m_Language, code);
}

const char* ThemeStreamName(std::int32_t theme) {
    return theme >= 0 && theme < kThemes ? kThemeNames[theme] : nullptr;
}

const char* NamesStreamOfTheme(std::int32_t theme, const char* classicBoard) {
    if (theme == kClassicTheme) {
        // The Classic theme takes its names from the chosen board, and the result is null if that
        // board is in neither table.
        return KnownNamesStream(classicBoard);
    }
    return ThemeStreamName(theme);
}

const char* KnownNamesStream(const char* name) {
    for (const char* theme : kThemeNames) {
        if (Same(theme, name)) {
            // Returns the table's own pointer, not the caller's, so the result does not depend on
            // the argument's lifetime.
            return theme;
        }
    }
    for (const FlagMapping& entry : LanguageTable()) {
        if (Same(entry.m_pClassicBoardName, name)) {
            return entry.m_pClassicBoardName;
        }
    }
    return nullptr;
}

bool PropertyVariant(char (&out)[32], std::int32_t theme, std::int32_t pick) {
    out[0] = '\0';
    const char* name = ThemeStreamName(theme);
    if (name == nullptr) {
        return false;
    }
    // Only theme 0 has numbered variants, so pick is ignored for the others. Theme 0 with pick 0
    // gives "Tellus_1".
    if (theme != 0) {
        std::snprintf(out, sizeof out, "%s", name);
        return true;
    }
    if (pick < 0 || pick >= kPropertyVariants) {
        return false;
    }
    std::snprintf(out, sizeof out, "%s_%c", name, static_cast<char>('1' + pick));
    return true;
}

bool PackageFileName(char (&out)[kFileNameSize], const char* kind, const char* variant, const char* language) {
    out[0] = '\0';
    if (!PlainPart(kind, true) || !PlainPart(variant, false)) {
        return false;
    }
    int length = 0;
    if (language == nullptr) {
        length = std::snprintf(out, sizeof out, "chapters/%s/%s_%s.str", "Standard", kind, variant);
    } else {
        // A language code contains '-', which PlainPart refuses, so it is checked against the
        // table instead.
        if (!IsKnownLanguage(language)) {
            return false;
        }
        length = std::snprintf(out, sizeof out, "chapters/%s/%s_%s/%s.str", "Standard", kind, variant, language);
    }
    // snprintf returns the length it needed, so a value of at least the buffer size means the name
    // was cut; it is emptied rather than returned as a wrong path.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof out) {
        out[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace VantorPackages
