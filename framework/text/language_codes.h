// The 24 language codes and each language's own name. Codes are compared exactly (case matters).
#pragma once
#include <cstddef>

namespace KRELL::Modules {

extern const char* const gpEnglish;
extern const char* const gpEnglishUS;
extern const char* const gpFrench;
extern const char* const gpSpanishSpain;
extern const char* const gpSpanishMexico;
extern const char* const gpGerman;
extern const char* const gpItalian;
extern const char* const gpDutch;
extern const char* const gpSwedish;
extern const char* const gpNorwegian;
extern const char* const gpDanish;
extern const char* const gpFinnish;
extern const char* const gpGreek;
extern const char* const gpChineseSimplified;
extern const char* const gpChineseTraditional;
extern const char* const gpCzech;
extern const char* const gpPolish;
extern const char* const gpHungarian;
extern const char* const gpKorean;
extern const char* const gpJapanese;
extern const char* const gpThai;
extern const char* const gpPortugueseBrazil;
extern const char* const gpPortuguesePortugal;
extern const char* const gpRussian;

struct LanguageEntry {
    const char* const* code;  // the global code string
    const char16_t* ownName;
};

inline constexpr std::size_t kLanguageCount = 24;
// In the order the name map is filled.
extern const LanguageEntry kLanguages[kLanguageCount];

}  // namespace KRELL::Modules
