// Numbers and money amounts as 16-bit text the way a country writes them, and message templates whose
// typed parameters are written %1 to %9.
#pragma once
#include <cstdarg>
#include <cstdint>

namespace Vant::Locale {

inline constexpr char16_t kHardSpace = u'\u00A0';

class INumberFormat {
public:
    // Writes the value and a terminator into dst; false (nothing written) when it does not fit.
    virtual bool Format(char16_t* dst, std::uint32_t capacity, std::int32_t value) const = 0;

protected:
    ~INumberFormat() = default;
};

// Digits in groups: a separator between every m_SeparateEvery digits from the right (0: none).
class NormalNumberFormat final : public INumberFormat {
public:
    constexpr NormalNumberFormat(char16_t separator, std::uint32_t separateEvery)
        : m_Separator(separator), m_SeparateEvery(separateEvery) {}
    bool Format(char16_t* dst, std::uint32_t capacity, std::int32_t value) const override;

    char16_t m_Separator;
    std::uint32_t m_SeparateEvery;
};

// Thousands and millions with a suffix and only the significant decimals: 1.5K, 2M.
class CompressedNumberFormat final : public INumberFormat {
public:
    constexpr CompressedNumberFormat(char16_t decimalPoint, const char16_t* thousand, const char16_t* million)
        : m_DecimalPoint(decimalPoint), m_ThousandSuffix(thousand), m_MillionSuffix(million) {}
    // Needs one character of capacity beyond the terminator.
    bool Format(char16_t* dst, std::uint32_t capacity, std::int32_t value) const override;

    char16_t m_DecimalPoint;
    const char16_t* m_ThousandSuffix;
    const char16_t* m_MillionSuffix;
};

struct CurrencySymbol {
    char16_t m_Symbol;
};

// Where the symbol stands, and whether a no-break space separates it from the number.
class CurrencyFormat {
public:
    constexpr CurrencyFormat(bool prefix, bool hardSpace) : m_Prefix(prefix), m_HardSpace(hardSpace) {}
    bool Format(char16_t* dst, std::uint32_t capacity, const INumberFormat* numberFormat, const CurrencySymbol* symbol,
                std::int32_t value) const;

    bool m_Prefix;
    bool m_HardSpace;
};

struct CountryFormatting {
    const NormalNumberFormat* m_pNormalNumberFormat;
    const CompressedNumberFormat* m_pCompressedNumberFormat;
    const CurrencyFormat* m_pCurrencyFormat;
};

// A typed parameter of a message template.
class Param {
public:
    // Writes the parameter's text at dst, without a terminator, within capacity characters; returns the
    // position after it, or null when it cannot be written.
    virtual char16_t* FormatInto(char16_t* dst, std::uint32_t capacity) const = 0;
    // Copies text within capacity characters; a written line break (backslash, n) becomes one blank, or
    // nothing after a hyphen, so a word broken at a line end is joined again.
    char16_t* CopyInto(char16_t* dst, std::uint32_t capacity, const char16_t* text) const;

protected:
    ~Param() = default;
};

class IntParam : public Param {
public:
    IntParam(std::int32_t value, const INumberFormat* numberFormat) : m_Value(value), m_pNumberFormat(numberFormat) {}
    char16_t* FormatInto(char16_t* dst, std::uint32_t capacity) const override;

    std::int32_t m_Value;
    const INumberFormat* m_pNumberFormat;
};

class MoneyParam : public IntParam {
public:
    // The current default number format, the default country's currency layout and the default symbol.
    explicit MoneyParam(std::int32_t value);
    MoneyParam(std::int32_t value, const INumberFormat* numberFormat, const CurrencyFormat* currencyFormat,
               const CurrencySymbol* symbol)
        : IntParam(value, numberFormat), m_pCurrencyFormat(currencyFormat), m_pCurrencySymbol(symbol) {}
    char16_t* FormatInto(char16_t* dst, std::uint32_t capacity) const override;

    const CurrencyFormat* m_pCurrencyFormat;
    const CurrencySymbol* m_pCurrencySymbol;
};

class StringParam : public Param {
public:
    explicit StringParam(const char16_t* value) : m_Value(value) {}
    char16_t* FormatInto(char16_t* dst, std::uint32_t capacity) const override;

    const char16_t* m_Value;
};

// Fills the template: %1 to %9 become the texts of the parameters (count pointers to Param). False for
// more than 9 parameters, an absent format, a '%' not followed by the digit of a given parameter, or a
// text that does not fit with its terminator in capacity.
bool Format(char16_t* dst, std::uint32_t capacity, const char16_t* format, std::uint32_t count, ...);
bool vFormat(char16_t* dst, std::uint32_t capacity, const char16_t* format, std::uint32_t count, std::va_list args);
// The same with the parameters in an array.
bool FormatParams(char16_t* dst, std::uint32_t capacity, const char16_t* format, std::uint32_t count,
                  const Param* const* params);

// The nine countries.
extern const NormalNumberFormat sg_EN_GB_NormalNumberFormat, sg_EN_US_NormalNumberFormat, sg_NL_NL_NormalNumberFormat,
    sg_FI_FI_NormalNumberFormat, sg_FR_FR_NormalNumberFormat, sg_DE_DE_NormalNumberFormat, sg_ES_ES_NormalNumberFormat,
    sg_ES_MX_NormalNumberFormat, sg_SV_SE_NormalNumberFormat;
extern const CompressedNumberFormat sg_EN_GB_CompressedNumberFormat, sg_EN_US_CompressedNumberFormat,
    sg_NL_NL_CompressedNumberFormat, sg_FI_FI_CompressedNumberFormat, sg_FR_FR_CompressedNumberFormat,
    sg_DE_DE_CompressedNumberFormat, sg_ES_ES_CompressedNumberFormat, sg_ES_MX_CompressedNumberFormat,
    sg_SV_SE_CompressedNumberFormat;
extern const CurrencyFormat sg_EN_GB_CurrencyFormat, sg_EN_US_CurrencyFormat, sg_NL_NL_CurrencyFormat,
    sg_FI_FI_CurrencyFormat, sg_FR_FR_CurrencyFormat, sg_DE_DE_CurrencyFormat, sg_ES_ES_CurrencyFormat,
    sg_ES_MX_CurrencyFormat, sg_SV_SE_CurrencyFormat;
extern const CountryFormatting g_EN_GB_CountryFormatting, g_EN_US_CountryFormatting, g_NL_NL_CountryFormatting,
    g_FI_FI_CountryFormatting, g_FR_FR_CountryFormatting, g_DE_DE_CountryFormatting, g_ES_ES_CountryFormatting,
    g_ES_MX_CountryFormatting, g_SV_SE_CountryFormatting;

extern const CurrencySymbol g_VantorDollars_CurrencySymbol;  // '~', the game's own money sign in its fonts
extern const CurrencySymbol g_GBP_CurrencySymbol;
extern const CurrencySymbol g_USD_CurrencySymbol;
extern const CurrencySymbol g_EUR_CurrencySymbol;
extern const CurrencySymbol g_MXP_CurrencySymbol;

// The current choices: set by the language choice, the board choice and the profile's theme set-up.
extern const CountryFormatting* g_pDefaultCountryFormatting;
extern const INumberFormat* g_pDefaultNumberFormat;
extern const CurrencySymbol* g_pDefaultCurrencySymbol;

}  // namespace Vant::Locale
