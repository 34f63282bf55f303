// A visibility level streamed through the real loading path: the stream's "SOV" asset reaches the zone
// manager's level handler, which has the visibility module load it and makes it the current level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/tests/stream_test_fixture.h"
#include "assets/zone/zone_visibility.h"
#include "platform/os/os_report.h"
#include "render/framework/visibility/visibility.h"
#include "tools/formats/level_writer.h"

namespace {

using namespace SOV;

// Two box cells along +z joined by a portal, one zone each.
std::vector<std::uint8_t> TwoRooms() {
    Tools::LevelDescription level;
    level.name = "Rooms";
    for (int k = 0; k < 2; ++k) {
        Tools::LevelDescription::Cell cell;
        cell.name = "CELL000" + std::to_string(k) + "Room";
        // Cell 0 spans z 0 to 10 and cell 1 spans z 10 to 20, so they meet at the plane z = 10,
        // where the portal lies.
        const float z0 = 10.0f * static_cast<float>(k);
        cell.volumes.push_back(Tools::BoxVolume({-5, -5, z0, 0}, {5, 5, z0 + 10, 0}));
        level.cells.push_back(cell);
    }
    level.cells[0].portals.push_back(
        {{{-4, -4, 10, 0}, {4, -4, 10, 0}, {4, 4, 10, 0}, {-4, 4, 10, 0}}, 1, 0, {0, 0, 1, 10}});
    // Order matters: a zone's place in this list is its index, so Yard is zone 1, and the tests
    // rely on that.
    level.zones.push_back({"Hall", {1}, {0}, 0xFFFFFFFF});
    level.zones.push_back({"Yard", {0}, {1}, 0xFFFFFFFF});
    return Tools::WriteLevel(level);
}

class LevelStreamTest : public stream_test::StreamFixture {
protected:
    // The module is a singleton that outlives each test, so a level left by a case that stopped
    // early would still be current in the next one.
    void TearDown() override {
        Visibility::VisibilityModule::msSingleton.SetLevel(nullptr);
        StreamFixture::TearDown();
    }
    void WriteLevelStream(const std::vector<std::uint8_t>& image) {
        Tools::StreamImageWriter writer;
        writer.AddAsset(writer.AddGroup("SOV", 16), "rooms.sov", image);
        Write("level.rpk", Pack(writer));
    }
};

TEST_F(LevelStreamTest, TheLevelAssetBecomesTheCurrentLevel) {
    WriteLevelStream(TwoRooms());
    ASSERT_GT(SlotLoad(SOV_SLOT_CHAPTER, "level.str", nullptr, nullptr), 0);
    ASSERT_TRUE(Settle());

    const Visibility::VisibilityModule& vis = Visibility::VisibilityModule::msSingleton;
    ASSERT_NE(vis.GetLevel(), nullptr);
    // The level spells it "Yard"; the lookup has to ignore case.
    EXPECT_EQ(vis.FindZoneIndex("yard"), 1);
    // z = 15 falls in the second box, 10 to 20, which belongs to Yard.
    EXPECT_EQ(vis.ZoneFromPoint(cVector(0, 0, 15)), 1);
    const iZoneVisibility* zones = Service<iZoneVisibility>::Get();
    EXPECT_EQ(zones->GetCurrentLevel(), vis.GetLevel());
    // Bit n stands for cell n: Hall holds cell 0 alone, giving 1.
    EXPECT_EQ(zones->Cells(zones->ZoneAt(0)).mWords[0], 0b1u);

    // Unloading the stream takes the level away with its memory.
    ASSERT_TRUE(Stream::It().VoskUnload(SOV_BUFFER_CHAPTER));
    // The unload finishes over several deferred passes, so the level is checked only after them.
    for (int call = 0; call < 6; ++call) {
        Stream::It().DeferredProcessing();
    }
    EXPECT_EQ(vis.GetLevel(), nullptr);
}

TEST_F(LevelStreamTest, ABrokenLevelIsRefusedAndNothingIsMadeCurrent) {
    std::vector<std::uint8_t> image = TwoRooms();
    image.resize(image.size() / 2);
    WriteLevelStream(image);
    // Must exist before the load starts, or the refusal's message would not be captured.
    Host::ReportCapture report;
    // The pack around the cut image is whole, so the load itself is still accepted; the refusal
    // comes later, from the level.
    ASSERT_GT(SlotLoad(SOV_SLOT_CHAPTER, "level.str", nullptr, nullptr), 0);
    static_cast<void>(Settle());
    EXPECT_EQ(Visibility::VisibilityModule::msSingleton.GetLevel(), nullptr);
    EXPECT_NE(report.Text().find("SOV level"), std::string::npos) << report.Text();
}

}  // namespace
