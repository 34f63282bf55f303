// A string table reaches the localised string database through the asset manager, as the streams
// deliver it: the "TX" handler registered by the string-table data manager takes it in and out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "assets/manager/asset_manager.h"
#include "framework/text/rundel_database.h"
#include "framework/text/string_table_data_manager.h"
#include "framework/text/tx_data.h"

namespace text_asset_path_test {

// A table of one string: the header, then the root node with no children.
std::vector<std::uint8_t> OneStringTable(const char* name, const std::u16string& text) {
    std::vector<std::uint8_t> table;
    const auto put = [&table](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            table.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    put(KRELL::TxData::kMagic);
    put(KRELL::TxData::kVersion);
    put(KRELL::TxData::GetLocalizedStringHash(name));
    const std::uint32_t length = static_cast<std::uint32_t>(text.size() + 1) * 2;
    put(length);
    for (const char16_t c : text + u'\0') {
        table.push_back(static_cast<std::uint8_t>(c >> 8));
        table.push_back(static_cast<std::uint8_t>(c));
    }
    put(0xFFFFFFFFu);
    put(0xFFFFFFFFu);
    return table;
}

TEST(TextAssetPath, AStringTableLoadsAndUnloadsThroughTheAssetManager) {
    std::optional<KRELL::StringTableDataManager> own;  // the game services may have made it already
    if (KRELL::StringTableDataManager::GetSingletonPtr() == nullptr) {
        own.emplace();
    }
    auto table = OneStringTable("FE_Options", u"Options");
    cVoskFileIdentifier id;
    id.SetFileName("Game\\Localised\\PathTest.tx", "TX");
    const auto size = static_cast<std::uint32_t>(table.size());

    ASSERT_TRUE(gVoskAssetManager.AssetLoad(table.data(), size, id));
    const KRELL::CRundelDataBase& db = KRELL::gRundelDataBase;
    EXPECT_TRUE(db.Ready("PathTest.tx"));
    ASSERT_NE(db.GetLocalizedString("fe_options", nullptr), nullptr);
    EXPECT_EQ(std::u16string(db.GetLocalizedString("fe_options", nullptr)), u"Options");
    EXPECT_EQ(db.GetLocalizedString("FE_NewGame", nullptr), nullptr);

    gVoskAssetManager.AssetUnLoad(table.data(), size, id);
    EXPECT_FALSE(db.Ready("PathTest.tx"));
    EXPECT_EQ(db.GetLocalizedString("FE_Options", nullptr), nullptr);
}

}  // namespace text_asset_path_test
