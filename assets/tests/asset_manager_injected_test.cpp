/*
 * Tests how injected blobs are stored when a slot loads them and how FindByFilename gets them
 * back. A stream image is written to the test disc, loaded into a slot and settled; lookups then
 * go to the handler's records, which are global and shared between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/manager/injected_asset_handler.h"
#include "assets/tests/stream_test_fixture.h"

namespace asset_manager_injected_test {

using namespace SOV;

class InjectedAssetTest : public stream_test::StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        // The records are global, so whatever an earlier test left there is wiped before the
        // handler is set up.
        g_InjectedAssetAssetHandler.m_Assets.fill({});
        InjectedAssetAssetHandler_Init();
    }
    void TearDown() override {
        InjectedAssetAssetHandler_DeInit();
        StreamFixture::TearDown();
    }
};

TEST_F(InjectedAssetTest, BlobsAreFoundByBareFileNameAndSixAreKept) {
    // Starts as a non-null pointer so that the null expected below can only come from the call.
    void* data = &data;
    std::uint32_t size = 99;
    EXPECT_TRUE(InjectedAssetAssetHandler::FindByFilename(nullptr, &data, &size, nullptr));
    EXPECT_EQ(data, nullptr) << "nothing loaded: the first record's empty values";
    EXPECT_EQ(size, 0u);

    Tools::StreamImageWriter writer;
    const int group = writer.AddGroup("InjectedAsset", 4);
    // The path mixes both separators and upper case; the lookup below uses only the last part, in
    // lower case.
    writer.AddAsset(group, "Data\\Tables/PropertyValues.CSV", {'1', ',', '2'});
    // Six more blobs after the first make seven, one more than is kept.
    for (int i = 1; i < 7; ++i) {
        const std::string text = "blob" + std::to_string(i);
        writer.AddAsset(group, "blob" + std::to_string(i) + ".txt", {text.begin(), text.end()});
    }
    // The image is stored as rules.rpk while the slot is asked for rules.str.
    Write("rules.rpk", Pack(writer));
    (void)SlotLoad(SOV_SLOT_VANTOR_RULES, "rules.str", nullptr, nullptr);
    ASSERT_TRUE(Settle());

    std::uint32_t hash = 0;
    ASSERT_TRUE(InjectedAssetAssetHandler::FindByFilename("propertyvalues.csv", &data, &size, &hash));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "1,2");
    EXPECT_EQ(hash, cVoskFileIdentifier::NameHashOf("PropertyValues.CSV"));
    ASSERT_TRUE(InjectedAssetAssetHandler::FindByFilename(nullptr, &data, &size, nullptr));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "1,2") << "the first one";
    EXPECT_TRUE(InjectedAssetAssetHandler::FindByFilename("BLOB5.TXT", &data, &size, nullptr));
    EXPECT_FALSE(InjectedAssetAssetHandler::FindByFilename("blob6.txt", &data, &size, nullptr))
        << "the seventh is refused";
    // Only the stored path is cut to its last part; a lookup name that carries a directory does
    // not match.
    EXPECT_FALSE(InjectedAssetAssetHandler::FindByFilename("Tables/PropertyValues.csv", &data, &size, nullptr));

    // Unloading frees the records; a later blob takes the first free one.
    (void)SlotUnload(SOV_SLOT_VANTOR_RULES);
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(InjectedAssetAssetHandler::FindByFilename("blob1.txt", &data, &size, nullptr));
    Tools::StreamImageWriter later;
    later.AddAsset(later.AddGroup("InjectedAsset", 4), "late.txt", {'L'});
    Write("late.rpk", Pack(later));
    (void)SlotLoad(SOV_SLOT_VANTOR_RULES, "late.str", nullptr, nullptr);
    ASSERT_TRUE(Settle());
    // A null name returns the first record, so finding the late blob here shows that the first
    // record was reused.
    ASSERT_TRUE(InjectedAssetAssetHandler::FindByFilename(nullptr, &data, &size, nullptr));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "L");
}

}  // namespace asset_manager_injected_test
