/*
 * Keeps the current language and the SKU record, and writes numbers by the language's rule.
 * Locale::Initialise has to run first: it opens the SKU language list, without which an asset is
 * accepted but not read, registers the record for "SKU" assets and resets the language. Asset
 * loads then fill the key, code and language list, while itoaLocalised asks for the language code
 * at each call, so a change shows in the next number. Listed codes point into the asset and live
 * only as long as its memory.
 */
#include "framework/text/locale.h"

#include <algorithm>
#include <cstring>

#include "framework/commandline/command_line.h"
#include "framework/text/language_codes.h"
#include "framework/text/text_lines.h"
#include "framework/text/wide_format.h"

namespace KRELL::Modules {

namespace {

// The length test comes first so that the comparison stays inside a line shorter than the key.
bool LocaleStartsWith(const char* line, std::size_t length, const char* key) {
    const std::size_t n = std::strlen(key);
    return length >= n && std::memcmp(line, key, n) == 0;
}

// The value after a key's first `skip` characters, cut to fit the field with its terminator. A line
// no longer than the key gives an empty value rather than reading on into the next line.
void LocaleCopyValue(char (&field)[cSKU::kTextSize], const char* line, std::size_t length, std::size_t skip) {
    // Filling the whole field with zeros supplies the terminator, since at most 31 of its 32 bytes
    // are copied. "SKUCODE:ABC" has length 11, so a skip of 8 copies 3 bytes.
    std::memset(field, 0, sizeof(field));
    if (length > skip) {
        std::memcpy(field, line + skip, std::min(length - skip, sizeof(field) - 1));
    }
}

enum class LocaleGrouping { None, Comma, Dot, NoBreakSpace };

LocaleGrouping GroupingFor(const char* code) {
    static const char* const kNoBreakSpace[] = {"RU-RU", "CS-CZ", "FI-FI", "SV-SE", "FR-FR", "NO-NO"};
    static const char* const kDot[] = {"DE-DE", "HU-HU", "DA-DK", "NL-NL", "PT-BR"};
    static const char* const kNone[] = {"PT-PT", "PL-PL", "ES-ES", "ES-MX", "IT-IT"};
    const auto in = [code](const auto& list) {
        for (const char* c : list) {
            if (std::strcmp(code, c) == 0) {
                return true;
            }
        }
        return false;
    };
    // A code in none of the lists, such as "EN-GB" or "JA-JP", gets commas.
    return in(kNoBreakSpace) ? LocaleGrouping::NoBreakSpace
           : in(kDot)        ? LocaleGrouping::Dot
           : in(kNone)       ? LocaleGrouping::None
                             : LocaleGrouping::Comma;
}

void LocaleOverrun(char16_t* text, std::size_t size) {
    Text::Copy(text, size, u"_BUFFER OVERRUN_");
}

}  // namespace

void cLanguage::Initialise() {
    std::strcpy(sLanguage, gpEnglish);
    m_LanguageNameMap.clear();
    for (const LanguageEntry& entry : kLanguages) {
        m_LanguageNameMap.emplace(*entry.code, entry.ownName);
    }
    const char* value = nullptr;
    m_bCommandLineLanguage = Framework::CommandLine::FindOption("Language", &value);
    m_CommandLineLanguage = m_bCommandLineLanguage ? value : nullptr;
}

void cLanguage::Set(const char* code) {
    // 62 characters and the terminator fit the 64-byte buffer; a null or longer code leaves the
    // current language as it was.
    if (code != nullptr && std::strlen(code) <= kMaxCodeLength) {
        std::strcpy(sLanguage, code);
    }
}

const char* cLanguage::Get() {
    if (m_bCommandLineLanguage) {
        // Copying the command-line code in again at each call is what makes it win over an earlier
        // Set.
        Set(m_CommandLineLanguage);
    }
    return sLanguage;
}

const char16_t* cLanguage::LocalisedName(const char* code) const {
    if (code == nullptr) {
        return nullptr;
    }
    const auto found = m_LanguageNameMap.find(code);
    return found != m_LanguageNameMap.end() ? found->second : nullptr;
}

bool cSKU::LoadSKUAsset(const void* data, std::uint32_t size, const char* name) {
    if (!m_bListCreated) {
        return true;
    }
    if (!Text::CheckTextLines(data, size, name, "SKU text")) {
        return false;  // changes nothing
    }
    // Only the languages are emptied here; the key and code keep their old values unless the new
    // asset has lines for them.
    m_SKULanguagesList.clear();
    Text::ForEachTextLine(static_cast<const char*>(data), size, [this](const char* line, std::size_t length) {
        // The skip of 7 covers the six letters and one separator, which is passed over without
        // being checked.
        if (LocaleStartsWith(line, length, "SKUKEY")) {
            LocaleCopyValue(sSKUKey, line, length, 7);
        }
        if (LocaleStartsWith(line, length, "SKUCODE")) {
            LocaleCopyValue(sSKUCode, line, length, 8);
        }
        if (LocaleStartsWith(line, length, "LANGUAGE:")) {
            // Stores a pointer just past the nine characters of "LANGUAGE:". The line check above
            // guarantees the terminator that HasLanguage's strcmp needs.
            m_SKULanguagesList.push_back(line + 9);
        }
    });
    return true;
}

const char* cSKU::GetLanguage(int index) const {
    return index >= 0 && index < LanguageCount() ? m_SKULanguagesList[static_cast<std::size_t>(index)] : nullptr;
}

bool cSKU::HasLanguage(const char* code) const {
    if (code == nullptr) {
        return false;
    }
    for (const char* listed : m_SKULanguagesList) {
        if (std::strcmp(listed, code) == 0) {
            return true;
        }
    }
    return false;
}

// The language list is left alone; UnloadSKUAsset or the next load empties it.
void cSKU::Clear() {
    m_USSKU = false;
    std::memset(sSKUKey, 0, sizeof(sSKUKey));
    std::memset(sSKUCode, 0, sizeof(sSKUCode));
}

Locale::~Locale() {
    iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get();
    if (m_bSKURegistered && assets != nullptr) {
        assets->AssetHandlerRemove(&m_SKU);
    }
}

void Locale::Initialise() {
    m_SKU.Clear();
    m_SKU.CreateLanguageList();
    iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get();
    // The flag keeps a repeated Initialise from adding the handler twice, and lets a later call
    // register it if there was no registry before.
    if (!m_bSKURegistered && assets != nullptr) {
        assets->AssetHandlerAdd(&m_SKU, "SKU");
        m_bSKURegistered = true;
    }
    m_Language.Initialise();
}

void Locale::itoaLocalised(char16_t* text, std::size_t size, std::uint32_t value) {
    if (text == nullptr || size == 0) {
        return;
    }
    const LocaleGrouping grouping = GroupingFor(m_Language.Get());
    char16_t digits[kNumberWork];
    // Unsigned: values of 2^31 and more are positive amounts, not negative ones.
    const std::size_t count = Text::Format(digits, kNumberWork, u"%u", value);
    if (grouping == LocaleGrouping::None) {
        if (count < size) {
            Text::Copy(text, size, digits);
        } else {
            LocaleOverrun(text, size);
        }
        return;
    }
    // Zero still prints one digit, so count - 1 cannot wrap. Three digits need no separator, four
    // need one and seven need two.
    const std::size_t separators = (count - 1) / 3;
    // Equality is refused too, because the terminator needs a place: 1234567 takes 9 characters
    // grouped, so size must be at least 10.
    if (count + separators >= size) {
        LocaleOverrun(text, size);
        return;
    }
    const char16_t separator = grouping == LocaleGrouping::Comma ? u','
                               : grouping == LocaleGrouping::Dot ? u'.'
                                                                 : u'\u00A0';
    // Length of the leading group: 1 for 1234567, giving 1,234,567, and 3 for 123456, giving
    // 123,456.
    std::size_t first = count % 3 == 0 ? 3 : count % 3;
    std::size_t out = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i == first) {
            text[out++] = separator;
            first += 3;
        }
        text[out++] = digits[i];
    }
    text[out] = 0;
}

int Locale::ReplaceFormatSpecIntsWithStrings(char16_t* output, const char16_t* input, std::size_t size) {
    if (output == nullptr || size == 0) {
        return 0;
    }
    output[0] = 0;
    if (input == nullptr || input[0] == 0) {
        return 0;
    }
    int rewrites = 0;
    std::size_t out = 0;
    const auto put = [&](char16_t c) {
        // Holds back one element for the terminator.
        if (out + 1 >= size) {
            return false;
        }
        output[out++] = c;
        return true;
    };
    for (std::size_t i = 0; input[i] != 0; ++i) {
        bool fitted = true;
        // The "%" was already copied on the previous step, so only the "d" is replaced. A
        // specifier with a width, such as "%5d", passes through unchanged.
        if (input[i] == u'd' && i > 0 && input[i - 1] == u'%') {
            fitted = put(u'l') && put(u's');
            rewrites += fitted ? 1 : 0;
        } else {
            fitted = put(input[i]);
        }
        // What fitted stays in the output, terminated, but the count is dropped, so 0 means either
        // no rewrite or a cut text.
        if (!fitted) {
            output[out] = 0;
            return 0;
        }
    }
    output[out] = 0;
    return rewrites;
}

}  // namespace KRELL::Modules
