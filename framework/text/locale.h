// The locale: the current language (a command-line choice wins over every Set), the languages the
// disc build offers (the "SKU" text asset) and how numbers and format strings are written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/core/singleton.h"
#include "framework/services/asset_handler.h"

namespace KRELL::Modules {

class cLanguage {
public:
    static constexpr std::size_t kCodeSize = 64;
    static constexpr std::size_t kMaxCodeLength = 62;  // longer codes are ignored

    // "EN-GB", the 24 codes with their own names, and the command-line option "Language".
    void Initialise();
    void Set(const char* code);
    // The current code; a code from the command line is copied in first.
    [[nodiscard]] const char* Get();
    // The language's own name, or null for a code outside the table.
    [[nodiscard]] const char16_t* LocalisedName(const char* code) const;

private:
    char sLanguage[kCodeSize] = {};
    std::map<std::string, const char16_t*> m_LanguageNameMap;
    const char* m_CommandLineLanguage = nullptr;
    bool m_bCommandLineLanguage = false;
};

// The build's key, code and languages, read from the "SKU" asset. The language codes stay in the
// asset's memory.
class cSKU final : public cVoskAssetHandler {
public:
    static constexpr std::size_t kTextSize = 32;

    // The "SKU" handler: every asset of the type is this text.
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override {
        return LoadSKUAsset(data, size, id != nullptr ? id->mpFileName : nullptr);
    }
    bool DeInit(void*, std::uint32_t, cVoskFileIdentifier*) override {
        UnloadSKUAsset();
        return true;
    }

    // Reads the asset's lines. An asset whose lines up to "EOF" are not all terminated inside it is
    // refused with a diagnostic and changes nothing; returns false then.
    bool LoadSKUAsset(const void* data, std::uint32_t size, const char* name = nullptr);
    void UnloadSKUAsset() { m_SKULanguagesList.clear(); }
    void CreateLanguageList() { m_bListCreated = true; }

    [[nodiscard]] const char* Code() const { return sSKUCode; }
    [[nodiscard]] const char* Key() const { return sSKUKey; }
    [[nodiscard]] int LanguageCount() const { return static_cast<int>(m_SKULanguagesList.size()); }
    [[nodiscard]] const char* GetLanguage(int index) const;
    [[nodiscard]] bool HasLanguage(const char* code) const;
    [[nodiscard]] bool IsUSSKU() const { return m_USSKU; }
    void SetUSSKU(bool us) { m_USSKU = us; }
    void Clear();

private:
    char sSKUCode[kTextSize] = {};
    char sSKUKey[kTextSize] = {};
    std::vector<const char*> m_SKULanguagesList;
    bool m_bListCreated = false;
    bool m_USSKU = false;
};

class Locale : public Singleton<Locale> {
public:
    static constexpr std::size_t kNumberWork = 32;

    Locale() = default;
    // Removes the SKU handler when Initialise registered it.
    ~Locale() override;

    // Sets up the SKU record (and its language list), registers it for "SKU" assets and initialises
    // the language.
    void Initialise();

    [[nodiscard]] cLanguage& Language() { return m_Language; }
    [[nodiscard]] cSKU& SKU() { return m_SKU; }

    // An unsigned value as decimal text grouped by the current language's rule; "_BUFFER OVERRUN_"
    // (cut to the buffer) when it does not fit. size counts 16-bit characters with the terminator.
    void itoaLocalised(char16_t* text, std::size_t size, std::uint32_t value);
    // Copies a format string turning each "%d" into "%ls"; returns the number of rewrites, or 0 when
    // the output was cut.
    static int ReplaceFormatSpecIntsWithStrings(char16_t* output, const char16_t* input, std::size_t size);

private:
    cLanguage m_Language;
    cSKU m_SKU;
    bool m_bSKURegistered = false;
};

}  // namespace KRELL::Modules
