/*
 * Checks the locale object: its current language, digit grouping, the rewriting of format strings,
 * and the code, key and languages read from a SKU asset. The fixture empties the shared command
 * line before it initialises a fresh locale, because a language given there overrides later calls
 * of Set. SKU assets are built in memory as lines ending in a zero, and loading one replaces the
 * stored values unless the text is refused.
 */
#include "framework/text/locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/commandline/command_line.h"
#include "framework/text/language_codes.h"
#include "platform/os/os_report.h"
#include "tools/formats/text_lines_writer.h"

namespace text_locale_test {

using KRELL::Modules::Locale;

class TextLocale : public ::testing::Test {
protected:
    void SetUp() override {
        KRELL::Framework::CommandLine::GetSingleton().Clear();
        locale.Initialise();
    }
    void TearDown() override { KRELL::Framework::CommandLine::GetSingleton().Clear(); }

    // Sets the language, which stays set afterwards, then prints into a buffer one unit longer
    // than the size it passes on. The '#' in the extra unit must survive, so a write at index size
    // is noticed.
    std::u16string Number(const char* code, std::uint32_t value, std::size_t size = 32) {
        locale.Language().Set(code);
        std::vector<char16_t> buffer(size + 1, u'#');
        locale.itoaLocalised(buffer.data(), size, value);
        EXPECT_EQ(buffer[size], u'#');  // nothing past the buffer
        return buffer.data();
    }

    Locale locale;
};

TEST_F(TextLocale, LanguageSetGetAndOwnNames) {
    auto& language = locale.Language();
    EXPECT_STREQ(language.Get(), "EN-GB");
    language.Set("DE-DE");
    EXPECT_STREQ(language.Get(), "DE-DE");
    language.Set(nullptr);
    // A code of 62 characters is taken and one of 63 is not. A refused or null code leaves the
    // language as it was.
    language.Set(std::string(63, 'X').c_str());
    EXPECT_STREQ(language.Get(), "DE-DE");
    language.Set(std::string(62, 'Y').c_str());
    EXPECT_EQ(std::string(language.Get()), std::string(62, 'Y'));

    EXPECT_EQ(std::u16string(language.LocalisedName("EN-US")), u"English");
    // The first four letters are Latin and the Cyrillic ones follow as escapes, so the same word
    // typed wholly in Cyrillic would not compare equal.
    EXPECT_EQ(std::u16string(language.LocalisedName("RU-RU")), u"Pycc\u043A\u0438\u0439");
    EXPECT_EQ(std::u16string(language.LocalisedName("CS-CZ")), u"\u010Cesky");
    EXPECT_EQ(language.LocalisedName("en-us"), nullptr);  // codes compare exactly
    EXPECT_EQ(language.LocalisedName("XX-XX"), nullptr);
    // The table holds the variable's address, so this compares identity and also ties Russian to
    // index 23.
    EXPECT_EQ(KRELL::Modules::kLanguages[23].code, &KRELL::Modules::gpRussian);
}

TEST_F(TextLocale, CommandLineLanguageWinsOverSet) {
    char program[] = "vantor";
    char option[] = "-Language=FR-FR";
    char* argv[] = {program, option};
    KRELL::Framework::CommandLine::GetSingleton().Parse(2, argv);
    // SetUp has already initialised the locale from an empty command line, so this is repeated
    // once the option has been parsed.
    locale.Initialise();
    locale.Language().Set("DE-DE");
    EXPECT_STREQ(locale.Language().Get(), "FR-FR");
}

TEST_F(TextLocale, NumbersAreGroupedByLanguage) {
    struct Case {
        const char* code;
        std::uint32_t value;
        std::size_t size;
        std::u16string expected;
    };
    // The size counts the terminator: 1234 with a separator needs 6 units and fails at 5, while
    // without one it needs exactly 5. A number that does not fit gives _BUF, which fills 5 units
    // itself. An unknown code groups with a comma.
    const Case cases[] = {
        {"EN-GB", 1234567, 32, u"1,234,567"},
        {"DE-DE", 1234567, 32, u"1.234.567"},
        {"IT-IT", 1234567, 32, u"1234567"},
        {"FR-FR", 1000, 32, u"1\u00A0000"},
        {"PT-PT", 1000, 32, u"1000"},
        {"XX-XX", 1000, 32, u"1,000"},
        {"EN-GB", 999, 32, u"999"},
        {"RU-RU", 999, 32, u"999"},
        {"EN-GB", 0, 32, u"0"},
        {"EN-GB", 1234, 5, u"_BUF"},  // five characters with the separator
        {"IT-IT", 1234, 5, u"1234"},
        {"IT-IT", 12345, 5, u"_BUF"},
        {"EN-GB", 123, 4, u"123"},
        // Amounts of 2^31 and more stay positive.
        {"EN-GB", 2147483648u, 32, u"2,147,483,648"},
        {"DE-DE", 4294967295u, 32, u"4.294.967.295"},
        {"ES-ES", 4294967295u, 32, u"4294967295"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Number(c.code, c.value, c.size), c.expected) << c.code << " " << c.value;
    }
}

TEST_F(TextLocale, FormatSpecRewrite) {
    // A %d grows by one unit when it becomes %ls, so the output can be longer than the input. The
    // result counts the replacements.
    char16_t out[32];
    EXPECT_EQ(Locale::ReplaceFormatSpecIntsWithStrings(out, u"%d of %d", 32), 2);
    EXPECT_EQ(std::u16string(out), u"%ls of %ls");
    EXPECT_EQ(Locale::ReplaceFormatSpecIntsWithStrings(out, u"100%", 32), 0);
    EXPECT_EQ(std::u16string(out), u"100%");
    EXPECT_EQ(Locale::ReplaceFormatSpecIntsWithStrings(out, u"", 32), 0);
    EXPECT_EQ(std::u16string(out), u"");
    // Cut: the output never holds more than its size, and the result is then 0.
    out[4] = u'#';
    EXPECT_EQ(Locale::ReplaceFormatSpecIntsWithStrings(out, u"%d%d", 4), 0);
    // The first %ls and its terminator fill the 4 units. One replacement was made, yet a cut
    // output reports 0.
    EXPECT_EQ(std::u16string(out), u"%ls");
    EXPECT_EQ(out[4], u'#');
    EXPECT_EQ(Locale::ReplaceFormatSpecIntsWithStrings(out, u"%d", 3), 0);
    EXPECT_EQ(std::u16string(out), u"%l");
    EXPECT_EQ(Locale::ReplaceFormatSpecIntsWithStrings(out, u"%d", 4), 1);
    EXPECT_EQ(std::u16string(out), u"%ls");
}

TEST_F(TextLocale, SkuAssetGivesCodeKeyAndLanguages) {
    auto bytes = Tools::WriteTextLines({"SKUCODE:ABC", "LANGUAGE:EN-GB", "LANGUAGE:FR-FR"});
    auto& sku = locale.SKU();
    EXPECT_TRUE(sku.LoadSKUAsset(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_STREQ(sku.Code(), "ABC");
    EXPECT_EQ(sku.LanguageCount(), 2);
    EXPECT_STREQ(sku.GetLanguage(1), "FR-FR");
    EXPECT_EQ(sku.GetLanguage(2), nullptr);
    EXPECT_EQ(sku.GetLanguage(-1), nullptr);
    EXPECT_TRUE(sku.HasLanguage("EN-GB"));
    EXPECT_FALSE(sku.HasLanguage("fr-fr"));
    EXPECT_FALSE(sku.HasLanguage(nullptr));
    EXPECT_FALSE(sku.IsUSSKU());
    sku.UnloadSKUAsset();
    EXPECT_EQ(sku.LanguageCount(), 0);
    EXPECT_STREQ(sku.Code(), "ABC");  // kept after the asset goes

    // Written by the SKU writer, with the key too.
    auto full = Tools::WriteSkuAsset("K1", "CODE-9", {"DE-DE"});
    EXPECT_TRUE(sku.LoadSKUAsset(full.data(), static_cast<std::uint32_t>(full.size())));
    EXPECT_STREQ(sku.Key(), "K1");
    EXPECT_STREQ(sku.Code(), "CODE-9");
    EXPECT_STREQ(sku.GetLanguage(0), "DE-DE");
}

TEST_F(TextLocale, LongSkuValuesStayTerminated) {
    const std::string longKey(40, 'K');
    // SKUKEY comes twice and the later line wins, even without a value. The 32 characters of the
    // code are cut to 31 to leave room for the terminator.
    auto bytes = Tools::WriteTextLines({"SKUKEY:" + longKey, "SKUCODE:" + std::string(32, 'C'), "SKUKEY"});
    auto& sku = locale.SKU();
    ASSERT_TRUE(sku.LoadSKUAsset(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_EQ(std::string(sku.Code()), std::string(31, 'C'));
    // The last line names the key without a value: the key is empty, not the next line's text.
    EXPECT_STREQ(sku.Key(), "");
    auto only = Tools::WriteTextLines({"SKUKEY:" + longKey});
    ASSERT_TRUE(sku.LoadSKUAsset(only.data(), static_cast<std::uint32_t>(only.size())));
    EXPECT_EQ(std::string(sku.Key()), std::string(31, 'K'));
}

TEST_F(TextLocale, UnterminatedSkuLinesAreRefusedAndChangeNothing) {
    const auto good = Tools::WriteSkuAsset("KEY", "CODE", {"EN-GB", "FR-FR"});
    auto& sku = locale.SKU();
    for (std::size_t size = 0; size <= good.size(); ++size) {
        // Loading the good asset again in each round makes sure that the values found after a
        // refusal are the ones it left.
        ASSERT_TRUE(sku.LoadSKUAsset(good.data(), static_cast<std::uint32_t>(good.size())));
        std::vector<char> copy(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        Host::ReportCapture capture;
        // A cut is accepted when it holds no bytes, ends on a line's zero, or lacks just the last
        // byte of the asset. The size is tested first because back() must not be called on an
        // empty vector.
        const bool whole = size == 0 || copy.back() == 0 || size >= good.size() - 1;
        EXPECT_EQ(sku.LoadSKUAsset(copy.data(), static_cast<std::uint32_t>(size), "Game\\Build.sku"), whole) << size;
        if (!whole) {
            EXPECT_NE(capture.Text().find("Build.sku: SKU text refused"), std::string::npos);
            EXPECT_EQ(sku.LanguageCount(), 2);  // the previous asset's values stay
            EXPECT_STREQ(sku.Code(), "CODE");
        }
    }
}

TEST(TextLocaleSku, AnAssetBeforeTheListExistsChangesNothing) {
    // No Locale has initialised this object, so it has no language list yet. The load still
    // answers true but stores neither the code nor a language.
    KRELL::Modules::cSKU sku;
    const auto bytes = Tools::WriteSkuAsset("KEY", "CODE", {"EN-GB"});
    EXPECT_TRUE(sku.LoadSKUAsset(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_STREQ(sku.Code(), "");
    EXPECT_EQ(sku.LanguageCount(), 0);
}

}  // namespace text_locale_test
