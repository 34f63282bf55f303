/*
 * Shows the language select screen against a SKU asset written in memory and a chosen console
 * language, then checks the language, the flags, the classic board name and the North American
 * mark that result. SetUp builds one flag button for each row of the language table and puts the
 * screen's creator into its factory row. Each test loads its SKU lines before Show, because the
 * expected choice is already made when Show returns. The choice writes to globals, so SetUp saves
 * them and TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/system/system_queries.h"
#include "framework/text/locale.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/boot/language_select.h"
#include "frontend/screens/screen_registry.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "game/rules/vantor.h"
#include "platform/sc/sc.h"
#include "tools/formats/text_lines_writer.h"

namespace language_select_screen_test {

using namespace ScreenTest;

class LanguageSelectScreen : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        mLocale.Initialise();
        mLocale.SKU().CreateLanguageList();
        std::vector<Object> flags;
        for (const FlagMapping& mapping : VantorPackages::LanguageTable()) {
            Object flag = Button(std::string("Flag") + mapping.m_Language);
            // The flag carries the table's hash, so that lookups by hash, such as the one in
            // Hidden, reach it whatever its name is.
            flag.hash = mapping.m_ObjectHash;
            flags.push_back(flag);
        }
        Serve(cFeLanguageSelect::kPackage, flags);
        // These three globals change with the chosen language; without the saved values a later
        // test would start with this one's board and formats.
        mBoardBefore = gVantor.m_ClassicBoardName;
        mFormattingBefore = Vant::Locale::g_pDefaultCountryFormatting;
        mNumberFormatBefore = Vant::Locale::g_pDefaultNumberFormat;
        // The row is picked by index, so the number has to follow the order of ScreenFactoryData;
        // a wrong one would replace another screen's creator.
        mRow = &ScreenFactoryData[12];  // "LanguageSelect.fng"
        mCreatorBefore = mRow->ConstructorFunction;
        mRow->ConstructorFunction = &CreateLanguageSelect;
    }
    void TearDown() override {
        // The console language goes back to a fixed English, not to a saved value.
        Host::SystemConfig::SetLanguage(SC_LANG_ENGLISH);
        gVantor.m_ClassicBoardName = mBoardBefore;
        Vant::Locale::g_pDefaultCountryFormatting = mFormattingBefore;
        Vant::Locale::g_pDefaultNumberFormat = mNumberFormatBefore;
        mRow->ConstructorFunction = mCreatorBefore;
        ScreenFixture::TearDown();
    }
    void Sku(const std::vector<std::string>& lines) {
        // The bytes are kept in a member, so they outlast this call and stay valid through the
        // test body.
        mSku = Tools::WriteTextLines(lines);
        ASSERT_TRUE(mLocale.SKU().LoadSKUAsset(mSku.data(), static_cast<std::uint32_t>(mSku.size())));
    }
    // Returns null when no screen runs or the creator made another type, so callers assert on the
    // result before they use it.
    cFeLanguageSelect* Show() {
        EXPECT_NE(ScreenFixture::Show(cFeLanguageSelect::kPackage), nullptr);
        return dynamic_cast<cFeLanguageSelect*>(ScreenOf(cFeLanguageSelect::kPackage));
    }
    // A flag that is not found counts as not hidden.
    [[nodiscard]] bool Hidden(std::uint32_t hash) const {
        const FEObject* o = Running(cFeLanguageSelect::kPackage)->FindObjectByHash(hash);
        return o != nullptr && (o->Flags & cFeMenuScreen::kFlagHide) != 0;
    }

    KRELL::Modules::Locale mLocale;
    std::vector<std::uint8_t> mSku;
    const char* mBoardBefore = nullptr;
    const Vant::Locale::CountryFormatting* mFormattingBefore = nullptr;
    const Vant::Locale::INumberFormat* mNumberFormatBefore = nullptr;
    ScreenFactoryDatum* mRow = nullptr;
    decltype(ScreenFactoryDatum::ConstructorFunction) mCreatorBefore = nullptr;
};

// The SKU lists German and Swedish only, so French is refused. The result, EN-GB with London, is
// not in the SKU's list either: it comes from the first flag.
TEST_F(LanguageSelectScreen, AConsoleLanguageTheSkuLacksTakesTheFirstFlag) {
    Sku({"SKUCODE:T", "LANGUAGE:DE-DE", "LANGUAGE:SV-SE"});
    Host::SystemConfig::SetLanguage(SC_LANG_FRENCH);
    ASSERT_NE(Show(), nullptr);
    EXPECT_STREQ(mLocale.Language().Get(), "EN-GB");
    EXPECT_STREQ(gVantor.m_ClassicBoardName, "London");
    EXPECT_EQ(Running(cFeLanguageSelect::kPackage)->Controllers, 1u);
}

TEST_F(LanguageSelectScreen, OnANorthAmericanSkuFrenchKeepsTheUSFlagAndTheHomeCity) {
    Sku({"SKUCODE:NA", "LANGUAGE:EN-US", "LANGUAGE:FR-FR"});
    Host::SystemConfig::SetLanguage(SC_LANG_FRENCH);
    ASSERT_NE(Show(), nullptr);
    EXPECT_STREQ(mLocale.Language().Get(), "FR-FR");
    EXPECT_FALSE(Hidden(cFeLanguageSelect::kUSFlag));
    EXPECT_TRUE(mLocale.SKU().IsUSSKU());
    EXPECT_STREQ(gVantor.m_ClassicBoardName, "Harbourton");
}

// The SKU is the same as in the French case; only the console language differs. With the US flag
// hidden, IsUSSKU gives false even though the SKU code is NA.
TEST_F(LanguageSelectScreen, OnANorthAmericanSkuEnglishHidesItsOwnFlagSoTheSkuIsNotMarkedNorthAmerican) {
    Sku({"SKUCODE:NA", "LANGUAGE:EN-US", "LANGUAGE:FR-FR"});
    Host::SystemConfig::SetLanguage(SC_LANG_ENGLISH);
    ASSERT_STREQ(KRELL::System::GetLanguageCode(), "EN-US");  // an NTSC console without a disc
    ASSERT_NE(Show(), nullptr);
    EXPECT_STREQ(mLocale.Language().Get(), "EN-US");
    EXPECT_TRUE(Hidden(cFeLanguageSelect::kUSFlag));
    EXPECT_FALSE(mLocale.SKU().IsUSSKU());
}

TEST_F(LanguageSelectScreen, AFlagChosenLaterAppliesItsLanguageAndLoadsTheFrontEndAgain) {
    Sku({"SKUCODE:EU", "LANGUAGE:EN-GB", "LANGUAGE:FR-FR", "LANGUAGE:DE-DE"});
    cFeLanguageSelect* screen = Show();
    ASSERT_NE(screen, nullptr);
    const FlagMapping& german = VantorPackages::LanguageEntry("DE-DE");
    const FlagMapping& french = VantorPackages::LanguageEntry("FR-FR");
    // Two presses in a row: the first choice must not lock the screen, and the last one decides
    // both the language and the board name.
    screen->BaseNotify(german.m_PressedHash, nullptr, 0, Running(cFeLanguageSelect::kPackage));
    screen->BaseNotify(french.m_PressedHash, nullptr, 0, Running(cFeLanguageSelect::kPackage));
    EXPECT_STREQ(mLocale.Language().Get(), "FR-FR");
    EXPECT_STREQ(gVantor.m_ClassicBoardName, french.m_pClassicBoardName);
    EXPECT_FALSE(mLocale.SKU().IsUSSKU());
}

}  // namespace language_select_screen_test
