/*
 * Runs string tables, SKU text, fonts, font maps and glyph lists through the handlers that the
 * text managers register, and checks that the data arrives and goes away again. TextFakeRegistry
 * takes the asset manager's place: managers made while it lives add their handlers to it, and its
 * Load and UnLoad call them in a set order. Each test ends its managers in an inner scope, so that
 * the registry can still show that their handlers were removed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/services/asset_handler.h"
#include "framework/tests/text_fake_font_render.h"
#include "framework/text/alt_font.h"
#include "framework/text/font_data_manager.h"
#include "framework/text/locale.h"
#include "framework/text/rundel_database.h"
#include "framework/text/string_table_data_manager.h"
#include "framework/text/tx_data.h"
#include "platform/os/os_report.h"
#include "tools/formats/text_lines_writer.h"
#include "tools/formats/ttf_writer.h"
#include "tools/formats/tx_writer.h"

namespace text_asset_handlers_test {

// Hands assets to the handler registered for their type, as the asset manager does.
class TextFakeRegistry final : public iVoskAssetHandlerRegistry {
public:
    TextFakeRegistry() : mSlot(this) {}
    void AssetHandlerAdd(cVoskAssetHandler* handler, const char* typeName) override { handlers[typeName] = handler; }
    void AssetHandlerRemove(cVoskAssetHandler* handler) override {
        // One handler may stand under several type names, so the whole map is searched. erase
        // returns the next iterator; stepping on from the erased one would be undefined.
        for (auto it = handlers.begin(); it != handlers.end();) {
            it = it->second == handler ? handlers.erase(it) : std::next(it);
        }
    }
    bool Load(const std::string& type, std::vector<std::uint8_t>& data, const char* name) {
        cVoskFileIdentifier id;
        id.mpFileName = name;
        // The count comes first because operator[] would insert a null handler for an unknown type
        // and upset the handler counts the tests check.
        cVoskAssetHandler* handler = handlers.count(type) != 0 ? handlers[type] : nullptr;
        const auto size = static_cast<std::uint32_t>(data.size());
        // The steps stop at the first refusal: Relocate runs only on data that IsType accepts, and
        // Init only after Relocate has succeeded.
        return handler != nullptr && handler->IsType(data.data(), size, &id) &&
               handler->Relocate(data.data(), size, &id) && handler->Init(data.data(), size, &id);
    }
    void UnLoad(const std::string& type, std::vector<std::uint8_t>& data) {
        cVoskFileIdentifier id;
        // Takes the load back in reverse, and Delocate runs only if DeInit agreed. The size is
        // passed as 0, so these handlers must not rely on it.
        if (handlers.count(type) != 0 && handlers[type]->DeInit(data.data(), 0, &id)) {
            handlers[type]->Delocate(data.data(), 0, &id);
        }
    }

    std::map<std::string, cVoskAssetHandler*> handlers;

private:
    // Declared last, so it is destroyed first, while the handler map still exists.
    ScopedService<iVoskAssetHandlerRegistry> mSlot;
};

TEST(TextAssetHandlers, StringTablesArriveThroughTheTxHandler) {
    // The run's own manager, which an earlier test's start-up made to live for the rest of the process, makes
    // way: this test's manager takes the one place, and its end would leave the other unreachable.
    delete KRELL::StringTableDataManager::GetSingletonPtr();
    TextFakeRegistry registry;
    {
        KRELL::StringTableDataManager manager;
        ASSERT_EQ(registry.handlers.count("TX"), 1u);
        Tools::TxWriter writer;
        writer.Add("FE_Quit", u"Quit");
        auto table = writer.Build();
        // The table is loaded by its path but looked up as "FrontEnd.tx", so the folder must be
        // dropped from the name.
        EXPECT_TRUE(registry.Load("TX", table, "Game\\FrontEnd.tx"));
        EXPECT_TRUE(KRELL::gRundelDataBase.Ready("FrontEnd.tx"));
        EXPECT_EQ(std::u16string(KRELL::gRundelDataBase.GetLocalizedString("FE_Quit", nullptr)), u"Quit");
        registry.UnLoad("TX", table);
        EXPECT_FALSE(KRELL::gRundelDataBase.Ready("FrontEnd.tx"));
    }
    EXPECT_EQ(registry.handlers.count("TX"), 0u);  // the manager's end removes its handler
}

TEST(TextAssetHandlers, SkuTextArrivesThroughTheLocale) {
    TextFakeRegistry registry;
    {
        KRELL::Modules::Locale locale;
        locale.Initialise();
        auto sku = Tools::WriteSkuAsset("KEY", "EU", {"EN-GB", "DE-DE"});
        EXPECT_TRUE(registry.Load("SKU", sku, "Game\\Build.sku"));
        EXPECT_EQ(locale.SKU().LanguageCount(), 2);
        // Nine bytes reading SKUCODE:X, with no line end or null after the last. The refusal must
        // leave the SKU loaded before it in place, which the code EU below confirms.
        std::vector<std::uint8_t> open = {'S', 'K', 'U', 'C', 'O', 'D', 'E', ':', 'X'};
        Host::ReportCapture quiet;
        EXPECT_FALSE(registry.Load("SKU", open, "Open.sku"));  // refused: the asset stays unloaded
        EXPECT_STREQ(locale.SKU().Code(), "EU");
        registry.UnLoad("SKU", sku);
        EXPECT_EQ(locale.SKU().LanguageCount(), 0);
    }
    EXPECT_EQ(registry.handlers.count("SKU"), 0u);
}

TEST(TextAssetHandlers, FontsGlyphsAndMapsArriveThroughTheirHandlers) {
    TextFakeRegistry registry;
    TextFakeFontRender render;
    // Lives outside the inner scope, unlike altFonts. The registry must be empty at the end
    // although this manager still exists.
    KRELL::FontDataManager fonts;
    {
        KRELL::alt::FontDataManager altFonts;
        altFonts.Init();
        // The three are TTF, FMP and GLY, the types loaded below.
        ASSERT_EQ(registry.handlers.size(), 3u);

        Tools::TtfFont description;
        description.characters = {{0x4F, 8, 8, 0, 0, 0, 0, 0, 0, 0, 9}};
        description.texels.assign(16, 0);
        auto font = Tools::WriteTtf(description);
        EXPECT_TRUE(registry.Load("TTF", font, "Fonts\\Body.ttf"));
        EXPECT_EQ(fonts.GetResourceCount(), 1);
        // One load feeds both managers, and the font's name is its file name without folder or
        // extension: "Fonts\\Body.ttf" becomes "Body".
        EXPECT_NE(altFonts.GetNamedFont("Body"), nullptr);

        // A refused font reaches neither manager, so the two never disagree about it.
        auto pastTheEnd = font;
        pastTheEnd[23] = 0xF0;  // character table past the end
        Tools::TtfFont unsized = description;
        unsized.characters = {{0x41, 8, 8, 0, 0, 0, 0, 0, 0, 0, 9}};  // no 'O', 'M' or space
        auto noSize = Tools::WriteTtf(unsized);
        // Both fonts fail for different reasons, one for its table bounds and one for its
        // characters, but must give the same report and leave both counts at the one good font.
        for (auto* bad : {&pastTheEnd, &noSize}) {
            Host::ReportCapture capture;
            EXPECT_FALSE(registry.Load("TTF", *bad, "Fonts\\Bad.ttf"));
            EXPECT_NE(capture.Text().find("Bad.ttf: font refused"), std::string::npos);
            EXPECT_EQ(fonts.GetResourceCount(), 1);
            EXPECT_EQ(altFonts.FontCount(), 1);
        }

        auto map = Tools::WriteFontMap({{2, "Body"}});
        EXPECT_TRUE(registry.Load("FMP", map, "Fonts.fmp"));
        // The map pairs index 2 with "Body" in its first entry; unloading the map must clear the
        // name again.
        EXPECT_EQ(fonts.MapEntry(0).Index, 2);
        auto glyphs = Tools::WriteGlyphList({{"A", "button_a"}});
        EXPECT_TRUE(registry.Load("GLY", glyphs, "Glyphs.gly"));
        // The glyph list has no manager to ask, so its arrival is read from the last line of the
        // renderer's log.
        EXPECT_EQ(render.log.back(), "Glyph A=button_a");

        registry.UnLoad("FMP", map);
        EXPECT_EQ(fonts.MapEntry(0).pFontName, nullptr);
        registry.UnLoad("TTF", font);
        EXPECT_EQ(fonts.GetResourceCount(), 0);
        EXPECT_EQ(altFonts.FontCount(), 0);
    }
    EXPECT_TRUE(registry.handlers.empty());
}

}  // namespace text_asset_handlers_test
