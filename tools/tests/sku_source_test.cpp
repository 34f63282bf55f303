/*
 * Checks that a SKU's text source is read into a key, a code and a list of languages, and that bad
 * sources are refused with a message that says where. The good source is also written as an asset
 * and loaded by the game's own reader, so parser, writer and reader have to agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/text/locale.h"
#include "tools/font/sku_source.h"
#include "tools/formats/text_lines_writer.h"

namespace sku_source_test {

// The source's languages reach the game's reader through the written asset, comments and blanks aside.
TEST(SkuSource, LanguagesReachTheGamesReader) {
    Tools::SkuSource sku;
    std::string error;
    // The source mixes both kinds of line ending, and its last line has none.
    ASSERT_TRUE(Tools::ReadSkuSource("sku.txt", "# ours\nSKUKEY:DEMO\r\n\nSKUCODE:D1\nLANGUAGE:EN-GB\nLANGUAGE:FR-FR",
                                     sku, error))
        << error;
    const std::vector<std::uint8_t> asset = Tools::WriteSkuAsset(sku.key, sku.code, sku.languages);
    KRELL::Modules::cSKU reader;
    reader.CreateLanguageList();
    ASSERT_TRUE(reader.LoadSKUAsset(asset.data(), static_cast<std::uint32_t>(asset.size())));
    EXPECT_STREQ(reader.Key(), "DEMO");
    EXPECT_STREQ(reader.Code(), "D1");
    ASSERT_EQ(reader.LanguageCount(), 2);
    EXPECT_TRUE(reader.HasLanguage("EN-GB"));
    EXPECT_TRUE(reader.HasLanguage("FR-FR"));
}

TEST(SkuSource, BadSourcesNameTheirLine) {
    // The long key has 34 characters, over the limit of 31. A missing LANGUAGE can be known only
    // at the end, so that message names no line.
    const std::pair<const char*, const char*> cases[] = {
        {"LANGUAGE:EN-GB\nREGION:EU\n", "sku.txt line 2: 'REGION' is not SKUKEY, SKUCODE or LANGUAGE"},
        {"LANGUAGE\n", "sku.txt line 1: LANGUAGE takes 1 to 31 characters"},
        {"SKUKEY:0123456789012345678901234567890123\nLANGUAGE:EN-GB\n", "sku.txt line 1: SKUKEY takes 1 to 31"},
        {"LANGUAGE:EN-GB\nLANGUAGE:EN-GB\n", "sku.txt line 2: EN-GB is listed twice"},
        {"SKUKEY:DEMO\n", "sku.txt: no LANGUAGE line"},
        {"", "sku.txt: no LANGUAGE line"},
    };
    for (const auto& [text, message] : cases) {
        Tools::SkuSource sku;
        std::string error;
        EXPECT_FALSE(Tools::ReadSkuSource("sku.txt", text, sku, error)) << text;
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

}  // namespace sku_source_test
