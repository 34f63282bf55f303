/*
 * Checks how numbers and money are written for each country and how message templates are filled
 * in. Two small helpers run a formatter into a local buffer and turn the result into a string,
 * with a marker text for a refusal, so both outcomes can be compared in one line. The country
 * table covers the separators and signs, and the later tests cover the edges: grouping,
 * compression, buffer capacity, malformed templates and line breaks inside parameters.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/rules/format/locale.h"

namespace {

using namespace Vant::Locale;

// The capacity passed on may be smaller than the real buffer, which lets a test ask for a refusal
// at an exact size. The first character is preset so that a formatter that reports success without
// writing does not pass as empty text.
std::u16string Normal(const INumberFormat& format, std::int32_t value, std::uint32_t capacity = 32) {
    char16_t out[64] = {u'#'};
    return format.Format(out, capacity, value) ? std::u16string(out) : u"<refused>";
}

// Combines the country's currency layout with its plain number format, always with the game's own
// sign, which appears as ~ in the expected texts.
std::u16string Money(const CountryFormatting& country, std::int32_t value) {
    char16_t out[64];
    return country.m_pCurrencyFormat->Format(out, 64, country.m_pNormalNumberFormat, &g_VantorDollars_CurrencySymbol,
                                             value)
               ? std::u16string(out)
               : u"<refused>";
}

struct CountryCase {
    const char* name;
    const CountryFormatting* country;
    const char16_t* full1500;
    const char16_t* full1500000;
    const char16_t* compressed1500;
    const char16_t* compressed2000000;
    const char16_t* money1500;
};

const CountryCase kCountries[] = {
    {"EN_GB", &g_EN_GB_CountryFormatting, u"1,500", u"1,500,000", u"1.5K", u"2M", u"~1,500"},
    {"EN_US", &g_EN_US_CountryFormatting, u"1,500", u"1,500,000", u"1.5K", u"2M", u"~1,500"},
    {"NL_NL", &g_NL_NL_CountryFormatting, u"1.500", u"1.500.000", u"1,5K", u"2M", u"~\u00A01.500"},
    {"FI_FI", &g_FI_FI_CountryFormatting, u"1\u00A0500", u"1\u00A0500\u00A0000", u"1,5\u00A0K", u"2\u00A0M",
     u"1\u00A0500\u00A0~"},
    {"FR_FR", &g_FR_FR_CountryFormatting, u"1\u00A0500", u"1\u00A0500\u00A0000", u"1,5\u00A0K", u"2\u00A0M",
     u"1\u00A0500\u00A0~"},
    {"DE_DE", &g_DE_DE_CountryFormatting, u"1.500", u"1.500.000", u"1,5K", u"2M", u"1.500\u00A0~"},
    {"ES_ES", &g_ES_ES_CountryFormatting, u"1.500", u"1.500.000", u"1,5K", u"2M", u"1.500\u00A0~"},
    {"ES_MX", &g_ES_MX_CountryFormatting, u"1500", u"1500000", u"1.5K", u"2M", u"~1500"},
    {"SV_SE", &g_SV_SE_CountryFormatting, u"1\u00A0500", u"1\u00A0500\u00A0000", u"1,5K", u"2M", u"1\u00A0500\u00A0~"},
};

TEST(LocaleFormat, EveryCountryWritesNumbersAndMoneyItsOwnWay) {
    for (const CountryCase& c : kCountries) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Normal(*c.country->m_pNormalNumberFormat, 1500), c.full1500);
        EXPECT_EQ(Normal(*c.country->m_pNormalNumberFormat, 1500000), c.full1500000);
        // Below a thousand there is nothing to group, so the text is the same in each country.
        EXPECT_EQ(Normal(*c.country->m_pNormalNumberFormat, 150), u"150");
        EXPECT_EQ(Normal(*c.country->m_pCompressedNumberFormat, 1500), c.compressed1500);
        EXPECT_EQ(Normal(*c.country->m_pCompressedNumberFormat, 2000000), c.compressed2000000);
        EXPECT_EQ(Money(*c.country, 1500), c.money1500);
    }
}

TEST(LocaleFormat, GroupingAndCompressionEdges) {
    const NormalNumberFormat& gb = sg_EN_GB_NormalNumberFormat;
    const CompressedNumberFormat& k = sg_EN_GB_CompressedNumberFormat;
    EXPECT_EQ(Normal(gb, 0), u"0");
    EXPECT_EQ(Normal(gb, 999), u"999");
    EXPECT_EQ(Normal(gb, 100000), u"100,000");
    EXPECT_EQ(Normal(gb, 15000000), u"15,000,000");
    EXPECT_EQ(Normal(gb, -150), u"-,150");  // the minus sign counts as a digit of the grouping
    // The text has 5 characters and needs one more for the terminator, so 6 is the smallest
    // capacity that works.
    EXPECT_EQ(Normal(gb, 1500, 6), u"1,500");
    EXPECT_EQ(Normal(gb, 1500, 5), u"<refused>");  // no room for the terminator
    // Compression loses no digits: 1234567 keeps all six decimals, while trailing zeros are
    // dropped, as in 1.05K for 1050. Below 1000 no letter is added.
    const std::pair<std::int32_t, const char16_t*> compressed[] = {
        {999, u"999"},    {1000, u"1K"},           {1050, u"1.05K"},  {100000, u"100K"},
        {1000000, u"1M"}, {1234567, u"1.234567M"}, {15000000, u"15M"}};
    for (const auto& [value, text] : compressed) {
        EXPECT_EQ(Normal(k, value), text) << value;
    }
    EXPECT_EQ(Normal(k, 1500, 6), u"1.5K");       // length 4 + 2
    EXPECT_EQ(Normal(k, 1500, 5), u"<refused>");  // one beyond the terminator is needed
}

TEST(LocaleFormat, MessageTemplatesTakeNumberedParameters) {
    char16_t out[64];
    const IntParam number(1500, &sg_EN_GB_NormalNumberFormat);
    const StringParam name(u"Ann");
    const MoneyParam money(250, &sg_EN_GB_NormalNumberFormat, &sg_EN_GB_CurrencyFormat, &g_GBP_CurrencySymbol);
    // The number after the percent sign counts parameters from 1. They may appear in any order and
    // more than once, as %2 does here.
    ASSERT_TRUE(Format(out, 64, u"%2 pays %3 (%1 left) %2", 3, &number, &name, &money));
    EXPECT_EQ(std::u16string(out), u"Ann pays \u00A3250 (1,500 left) Ann");

    // Ten parameters are refused even though the text uses none of them.
    EXPECT_FALSE(Format(out, 64, u"x", 10));
    EXPECT_FALSE(Format(out, 64, u"%1", 0));
    EXPECT_FALSE(Format(out, 64, u"50%", 1, &number));
    EXPECT_FALSE(Format(out, 64, u"%%", 1, &number));  // no escape for a literal percent sign
    EXPECT_FALSE(Format(out, 64, u"%2", 1, &number));
    EXPECT_FALSE(Format(out, 64, nullptr, 0));
    // The text and its terminator never pass the capacity.
    EXPECT_TRUE(Format(out, 4, u"abc", 0));
    EXPECT_FALSE(Format(out, 3, u"abc", 0));
    // The filled text "a 1,500" has 7 characters, so 6 is too small and 8 just holds it with the
    // terminator.
    EXPECT_FALSE(Format(out, 6, u"a %1", 1, &number));
    EXPECT_TRUE(Format(out, 8, u"a %1", 1, &number));
    EXPECT_EQ(std::u16string(out), u"a 1,500");
}

TEST(LocaleFormat, LineBreaksInParameterTextsJoinWords) {
    char16_t out[64];
    // In the source, \\n stands for a backslash followed by the letter n, not a newline. After a
    // hyphen the mark vanishes, joining foot- and ball; elsewhere it becomes a space, so the final
    // one adds a second space to the one already there.
    const StringParam broken(u"Old\\nStreet foot-\\nball \\n");
    ASSERT_TRUE(Format(out, 64, u"[%1]", 1, &broken));
    EXPECT_EQ(std::u16string(out), u"[Old Street foot-ball  ]");
    // With no character before it, the mark is still replaced by a space.
    const StringParam leading(u"\\nX");
    ASSERT_TRUE(Format(out, 64, u"%1", 1, &leading));
    EXPECT_EQ(std::u16string(out), u" X");
}

TEST(LocaleFormat, DefaultsAreTheGameSignWithBritishGrouping) {
    char16_t out[32];
    // Given the value alone, the parameter falls back on its default number format, layout and
    // sign.
    const MoneyParam money(15000000);
    ASSERT_TRUE(Format(out, 32, u"%1", 1, &money));
    EXPECT_EQ(std::u16string(out), u"~15,000,000");
}

}  // namespace
