/*
 * Defines the language codes as named string globals and a table pairing each one with the text
 * shown for that language. The table stores the address of each global, not the string itself, so
 * a reader dereferences twice to reach the characters and each code is spelled in one place.
 * cLanguage::Initialise copies the table into its name map and takes gpEnglish as the starting
 * language.
 */
#include "framework/text/language_codes.h"

namespace KRELL::Modules {

// Const pointers at namespace scope have internal linkage by default; the extern declarations in
// the included header are what let other files link to these, so the include must stay.
const char* const gpEnglish = "EN-GB";
// Has the same display text as gpEnglish; lookups go by code, so two entries may share a name.
const char* const gpEnglishUS = "EN-US";
const char* const gpFrench = "FR-FR";
const char* const gpSpanishSpain = "ES-ES";
const char* const gpSpanishMexico = "ES-MX";
const char* const gpGerman = "DE-DE";
const char* const gpItalian = "IT-IT";
const char* const gpDutch = "NL-NL";
const char* const gpSwedish = "SV-SE";
const char* const gpNorwegian = "NO-NO";
const char* const gpDanish = "DA-DK";
const char* const gpFinnish = "FI-FI";
const char* const gpGreek = "EL-GR";
const char* const gpChineseSimplified = "ZH-CN";
const char* const gpChineseTraditional = "ZH-TW";
const char* const gpCzech = "CS-CZ";
const char* const gpPolish = "PL-PL";
const char* const gpHungarian = "HU-HU";
const char* const gpKorean = "KO-KR";
const char* const gpJapanese = "JA-JP";
const char* const gpThai = "TH-TH";
const char* const gpPortugueseBrazil = "PT-BR";
const char* const gpPortuguesePortugal = "PT-PT";
const char* const gpRussian = "RU-RU";

// The names are the stored texts as they stand, misspellings included.
const LanguageEntry kLanguages[kLanguageCount] = {
    {&gpEnglish, u"English"},
    {&gpEnglishUS, u"English"},
    {&gpFrench, u"Fran\u00E7ais"},
    {&gpSpanishSpain, u"Espa\u00F1ol"},
    {&gpSpanishMexico, u"Mexican?"},
    {&gpGerman, u"Deutsch"},
    {&gpItalian, u"Italiano"},
    {&gpDutch, u"Nederlands"},
    {&gpSwedish, u"Svenska"},
    {&gpNorwegian, u"Norsk"},
    {&gpDanish, u"Dansk"},
    {&gpFinnish, u"Suomi"},
    {&gpGreek, u"Greek"},
    {&gpChineseSimplified, u"ChineseSimplified"},
    {&gpChineseTraditional, u"ChineseTraditonal"},
    {&gpCzech, u"\u010Cesky"},
    {&gpPolish, u"Polski"},
    {&gpHungarian, u"Magyar"},
    {&gpKorean, u"\uD55C\uAD6D\uB9D0"},
    {&gpJapanese, u"\u65E5\u672C\u8A9E"},
    {&gpThai, u"Thai"},
    {&gpPortugueseBrazil, u"Brazialian"},
    {&gpPortuguesePortugal, u"Portugu\u00EAs"},
    {&gpRussian, u"Pycc\u043A\u0438\u0439"},
};

}  // namespace KRELL::Modules
