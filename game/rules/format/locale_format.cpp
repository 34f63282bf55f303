/*
 * Turns integers, amounts of money and strings into UTF-16 text and inserts them into format
 * strings at the marks %1 to %9. Format gathers its variable arguments as Param pointers and
 * vFormat hands them to FormatParams, which copies the plain text and calls FormatInto for each
 * mark. A FormatInto builds its text in a local buffer and passes it through CopyInto, which
 * returns the position after the last character written. That position tells FormatParams where to
 * go on, while a null pointer makes the whole call fail.
 */
#include <cstdio>

#include "game/rules/format/locale.h"

namespace Vant::Locale {

namespace locale_format_detail {

// Enough for a 32-bit value in any grouping: -2147483648 has 11 characters, and even a separator
// between every two of them gives 21 plus the terminator.
constexpr std::uint32_t kWorkCharacters = 32;

// The value in decimal ("%d"); returns its length.
std::uint32_t Decimal(char16_t (&out)[kWorkCharacters], std::int32_t value) {
    char narrow[kWorkCharacters];
    const int length = std::snprintf(narrow, sizeof narrow, "%d", static_cast<int>(value));
    std::uint32_t n = 0;
    // Stops one cell early to leave room for the terminator. The characters are only digits and a
    // minus sign, so a plain cast widens them correctly.
    for (; n < static_cast<std::uint32_t>(length) && n + 1 < kWorkCharacters; ++n) {
        out[n] = static_cast<char16_t>(narrow[n]);
    }
    out[n] = 0;
    return n;
}

// A null text counts as empty, with length 0.
std::uint32_t Length(const char16_t* text) {
    std::uint32_t n = 0;
    while (text != nullptr && text[n] != 0) {
        ++n;
    }
    return n;
}

// Appends within capacity (keeping room for a terminator); false when something was cut.
bool Append(char16_t* dst, std::uint32_t capacity, std::uint32_t& used, const char16_t* text) {
    for (std::uint32_t i = 0; text != nullptr && text[i] != 0; ++i) {
        // With capacity 8 the last character goes to index 7 - 1 = 6 and index 7 stays free. No
        // terminator is written here; the caller sets it at dst[used].
        if (used + 1 >= capacity) {
            return false;
        }
        dst[used++] = text[i];
    }
    return true;
}

// A zero character makes an empty text, so nothing is appended and the result is true.
bool AppendChar(char16_t* dst, std::uint32_t capacity, std::uint32_t& used, char16_t c) {
    const char16_t text[2] = {c, 0};
    return Append(dst, capacity, used, text);
}

}  // namespace locale_format_detail

bool NormalNumberFormat::Format(char16_t* dst, std::uint32_t capacity, std::int32_t value) const {
    using namespace locale_format_detail;
    if (dst == nullptr || capacity == 0) {
        return false;
    }
    char16_t digits[kWorkCharacters];
    const std::uint32_t n = Decimal(digits, value);
    if (m_SeparateEvery == 0) {
        std::uint32_t used = 0;
        const bool fitted = Append(dst, capacity, used, digits);
        dst[used] = 0;
        return fitted;
    }
    // No separator may stand before the first character, so an exact multiple loses one: 6
    // characters give 6 / 3 = 2, reduced to 1, while 7 characters keep 2.
    std::uint32_t separators = n / m_SeparateEvery;
    if (separators > 0 && n % m_SeparateEvery == 0) {
        --separators;
    }
    const std::uint32_t total = n + separators;
    // Tested before the first write, because filling starts at the far end, at dst[total]. On
    // failure dst is left as it was.
    if (total + 1 > capacity) {
        return false;
    }
    // Backwards from the last digit: a separator goes before every digit whose place from the end is a
    // non-zero multiple of the group size. The minus sign counts as a digit here.
    std::uint32_t out = total;
    dst[out] = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        if (k != 0 && k % m_SeparateEvery == 0) {
            dst[--out] = m_Separator;
        }
        dst[--out] = digits[n - 1 - k];
    }
    return true;
}

// Moves the decimal point instead of rounding: 1500 becomes 1.5K, 2000000 becomes 2M, and 1234567
// keeps all its digits as 1.234567M. The text is built locally first, so dst is untouched when it
// does not fit.
bool CompressedNumberFormat::Format(char16_t* dst, std::uint32_t capacity, std::int32_t value) const {
    using namespace locale_format_detail;
    if (dst == nullptr) {
        return false;
    }
    char16_t digits[kWorkCharacters];
    const std::uint32_t n = Decimal(digits, value);
    std::uint32_t k = 0;
    const char16_t* suffix = nullptr;
    if (n >= 7) {
        k = 6;
        suffix = m_MillionSuffix;
    } else if (n >= 4) {
        k = 3;
        suffix = m_ThousandSuffix;
    }
    // Drops trailing zeros of the fraction. For 1500 the three digits 500 shrink to kept = 1; for
    // 2000 kept reaches 0 and the decimal point is left out as well.
    std::uint32_t kept = k;
    while (kept > 0 && digits[n - k + kept - 1] == u'0') {
        --kept;
    }
    char16_t text[2 * kWorkCharacters];
    std::uint32_t length = 0;
    for (std::uint32_t i = 0; i < n - k; ++i) {
        text[length++] = digits[i];
    }
    if (kept > 0) {
        text[length++] = m_DecimalPoint;
        for (std::uint32_t i = 0; i < kept; ++i) {
            text[length++] = digits[n - k + i];
        }
    }
    // The suffix is null for values of fewer than four characters, which are written without one.
    for (std::uint32_t i = 0; suffix != nullptr && suffix[i] != 0 && length + 1 < 2 * kWorkCharacters; ++i) {
        text[length++] = suffix[i];
    }
    text[length] = 0;
    if (length + 2 > capacity) {
        return false;
    }
    // Runs up to and including length, so the terminator is copied too.
    for (std::uint32_t i = 0; i <= length; ++i) {
        dst[i] = text[i];
    }
    return true;
}

bool CurrencyFormat::Format(char16_t* dst, std::uint32_t capacity, const INumberFormat* numberFormat,
                            const CurrencySymbol* symbol, std::int32_t value) const {
    using namespace locale_format_detail;
    if (dst == nullptr || capacity == 0 || numberFormat == nullptr || symbol == nullptr) {
        return false;
    }
    char16_t number[kWorkCharacters];
    if (!numberFormat->Format(number, kWorkCharacters, value) || Length(number) + 1 > capacity) {
        return false;
    }
    std::uint32_t used = 0;
    if (m_Prefix) {
        AppendChar(dst, capacity, used, symbol->m_Symbol);
        if (m_HardSpace) {
            AppendChar(dst, capacity, used, kHardSpace);
        }
        Append(dst, capacity, used, number);
    } else {
        Append(dst, capacity, used, number);
        if (m_HardSpace) {
            AppendChar(dst, capacity, used, kHardSpace);
        }
        AppendChar(dst, capacity, used, symbol->m_Symbol);
    }
    dst[used] = 0;
    return true;
}

// Copies without a terminator and returns the position after the last character. A null text
// writes nothing and gives back dst.
char16_t* Param::CopyInto(char16_t* dst, std::uint32_t capacity, const char16_t* text) const {
    if (dst == nullptr) {
        return nullptr;
    }
    std::uint32_t used = 0;
    char16_t previous = 0;
    for (std::uint32_t i = 0; text != nullptr && text[i] != 0; ++i) {
        char16_t c = text[i];
        // Looks for the two characters backslash and n, not a real line feed. They become one
        // space, but vanish after a hyphen, so a word split behind its hyphen closes up with the
        // hyphen kept.
        if (c == u'\\' && text[i + 1] == u'n') {
            ++i;
            if (previous == u'-') {
                previous = u'n';
                continue;  // a hyphenated word broken at a line end is joined again
            }
            c = u' ';
        }
        // May fill the buffer to its last cell. FormatParams then sees used equal to capacity and
        // fails, so cut text is not reported as a success.
        if (used >= capacity) {
            break;
        }
        dst[used++] = c;
        previous = text[i];
    }
    return dst + used;
}

char16_t* IntParam::FormatInto(char16_t* dst, std::uint32_t capacity) const {
    // Null aborts the whole format string, whereas returning dst below only inserts an empty text.
    if (m_pNumberFormat == nullptr) {
        return nullptr;
    }
    char16_t number[locale_format_detail::kWorkCharacters];
    if (!m_pNumberFormat->Format(number, locale_format_detail::kWorkCharacters, m_Value)) {
        return dst;
    }
    return CopyInto(dst, capacity, number);
}

// The defaults are read when the parameter is built. A missing default country leaves the currency
// format null, and FormatInto then returns null.
MoneyParam::MoneyParam(std::int32_t value)
    : MoneyParam(value, g_pDefaultNumberFormat,
                 g_pDefaultCountryFormatting != nullptr ? g_pDefaultCountryFormatting->m_pCurrencyFormat : nullptr,
                 g_pDefaultCurrencySymbol) {}

char16_t* MoneyParam::FormatInto(char16_t* dst, std::uint32_t capacity) const {
    using namespace locale_format_detail;
    if (m_pNumberFormat == nullptr || m_pCurrencyFormat == nullptr || m_pCurrencySymbol == nullptr) {
        return nullptr;
    }
    char16_t number[kWorkCharacters];
    if (!m_pNumberFormat->Format(number, kWorkCharacters, m_Value)) {
        return dst;  // the parameter writes nothing
    }
    char16_t money[kWorkCharacters];
    // The number is formatted once alone and again inside the currency format, so that the bare
    // number is at hand when the currency text cannot be made.
    if (Length(number) + 1 > kWorkCharacters ||
        !m_pCurrencyFormat->Format(money, kWorkCharacters, m_pNumberFormat, m_pCurrencySymbol, m_Value)) {
        return CopyInto(dst, capacity, number);
    }
    return CopyInto(dst, capacity, money);
}

char16_t* StringParam::FormatInto(char16_t* dst, std::uint32_t capacity) const {
    return CopyInto(dst, capacity, m_Value);
}

bool FormatParams(char16_t* dst, std::uint32_t capacity, const char16_t* format, std::uint32_t count,
                  const Param* const* params) {
    // Marks have a single digit, hence the limit of nine parameters.
    if (count > 9 || format == nullptr || dst == nullptr || capacity == 0) {
        return false;
    }
    std::uint32_t used = 0;
    for (std::uint32_t i = 0; format[i] != 0; ++i) {
        if (format[i] != u'%') {
            if (used + 1 >= capacity) {
                return false;
            }
            dst[used++] = format[i];
            continue;
        }
        const char16_t digit = format[i + 1];
        // With count 2 only the digits 1 and 2 pass. A percent sign at the end of the text is
        // followed by the terminator, which lies below 1 and fails too, so a literal percent sign
        // can only come in through a parameter.
        if (digit < u'1' || digit >= static_cast<char16_t>(u'1' + count) || params == nullptr ||
            params[digit - u'1'] == nullptr) {
            return false;
        }
        ++i;
        const char16_t* end = params[digit - u'1']->FormatInto(dst + used, capacity - used);
        if (end == nullptr) {
            return false;
        }
        used = static_cast<std::uint32_t>(end - dst);
        if (used + 1 > capacity) {
            return false;
        }
    }
    // The terminator is written only here, so dst may be read as text only after a true result.
    dst[used] = 0;
    return true;
}

bool vFormat(char16_t* dst, std::uint32_t capacity, const char16_t* format, std::uint32_t count, std::va_list args) {
    if (count > 9 || format == nullptr) {
        return false;
    }
    const Param* params[9] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        // va_arg checks no types: the caller must pass exactly count pointers to Param. The limit
        // checked above keeps this loop inside the array.
        params[i] = va_arg(args, const Param*);
    }
    return FormatParams(dst, capacity, format, count, params);
}

bool Format(char16_t* dst, std::uint32_t capacity, const char16_t* format, std::uint32_t count, ...) {
    std::va_list args;
    va_start(args, count);
    const bool result = vFormat(dst, capacity, format, count, args);
    va_end(args);
    return result;
}

}  // namespace Vant::Locale
