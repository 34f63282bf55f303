/*
 * Feeds map images held in memory to the map check and to registration, then looks at the
 * resulting project slots and the captured reports. The images start as the 276-byte SmallMap,
 * which a test uses whole, alters in a chosen field or cuts short. PATH_addmapfile answers with
 * the project id from the image, or -1 when it refuses. Registered projects are state shared by
 * the whole player, so the fixture shuts it down after each test and the slots start empty for the
 * next.
 */
#include "audio/engine/music/path_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/engine/music/path_player.h"
#include "audio/engine/tests/path_map_fixture.h"
#include "platform/os/os_report.h"

namespace {

using path_map_fixture::Put16;
using path_map_fixture::Put32;
using path_map_fixture::SmallMap;

class PathMapTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(PATH_shutdown()); }
    Host::ReportCapture report;
};

TEST_F(PathMapTest, ASmallMapHoldsTogetherAndRegisters) {
    auto map = SmallMap();
    PathMapCounts counts;
    std::string error;
    ASSERT_TRUE(PATHI_checkmap(map.data(), static_cast<int>(map.size()), counts, error)) << error;
    EXPECT_EQ(counts.nodes, 3);
    // The sample table runs from 252 to 276: 24 bytes, three entries of 8.
    EXPECT_EQ(counts.samples, 3);
    EXPECT_EQ(counts.routingTables, 1);
    EXPECT_EQ(PATH_addmapfile(map.data(), static_cast<int>(map.size())), 1);
    ASSERT_NE(Path::Project(0), nullptr);
    // The selector joins an instance bit, from 28 up, with the id's bit at 24 + id: id 1, first
    // instance, gives bits 28 and 25.
    EXPECT_EQ(Path::Project(0)->selector, (1U << 28) | (1U << 25));
    EXPECT_EQ(Path::Project(0)->taskPeriod, 50);
    EXPECT_EQ(Path::Project(0)->masterTrack, -1);
    // The image describes one track, but registering a map creates none.
    EXPECT_EQ(PATH_numtracks(0xFFFFFFFF), 0);
}

// Images of one id load as instances 28, 29, ...; another compatibility word or a fifth image fails; a
// destroy frees what it selects and keeps the rest in selector order.
TEST_F(PathMapTest, InstancesCompatibilityAndTheFifthImage) {
    // The last image has an id of its own, so its refusal comes from the four images already
    // loaded and not from the number of instances of id 2.
    std::vector<std::vector<std::uint8_t>> maps = {SmallMap(2), SmallMap(2), SmallMap(0), SmallMap(2), SmallMap(3)};
    auto other = SmallMap(2, 8);
    EXPECT_EQ(PATH_addmapfile(maps[0].data(), 276), 2);
    // Only one image is loaded here, so there is still room: what is refused is compatibility 8
    // beside the 7 already registered.
    EXPECT_EQ(PATH_addmapfile(other.data(), 276), -1);
    EXPECT_EQ(PATH_addmapfile(maps[1].data(), 276), 2);
    EXPECT_EQ(PATH_addmapfile(maps[2].data(), 276), 0);
    EXPECT_EQ(PATH_addmapfile(maps[3].data(), 276), 2);
    EXPECT_EQ(PATH_addmapfile(maps[4].data(), 276), -1);
    // Until a destroy, slots follow load order: maps[1] is in slot 1 and maps[3] in slot 3. The
    // refused image used up neither a slot nor an instance bit.
    EXPECT_EQ(Path::Project(1)->selector, (1U << 29) | (1U << 26));
    EXPECT_EQ(Path::Project(3)->selector, (1U << 30) | (1U << 26));
    EXPECT_EQ(PATH_destroy(static_cast<int>((1U << 26) | (1U << 28))), 0);  // id 2, first instance
    ASSERT_NE(Path::Project(2), nullptr);
    EXPECT_EQ(Path::Project(3), nullptr);
    // The remaining selectors are 0x11000000, 0x24000000 and 0x44000000, so id 0 moves from slot 2
    // to slot 0. Instances keep their bits: the second image of id 2 stays at 29 though the first
    // is gone.
    EXPECT_EQ(Path::Project(0)->selector, (1U << 28) | (1U << 24));  // id 0 sorts first
    EXPECT_EQ(Path::Project(1)->selector, (1U << 29) | (1U << 26));
    EXPECT_EQ(PATHI_init(), kPathTooMany);
}

TEST_F(PathMapTest, AMapThatDoesNotHoldTogetherIsRefusedNamingTheOffset) {
    struct Case {
        // Text the report must contain, so a map refused for some other reason fails the case.
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
    };
    // Each change breaks one rule of a fresh map. A node's sample field is the entry plus one, so
    // 4 asks for entry 3 where the table ends at 2. For the branches case, node 2 moves to offset
    // 256 and claims five: after its 16-byte head they run from 272 to 292, past the end at 276.
    const Case cases[] = {
        {"no \"WDLx\"", [](auto& b) { b[3] = 'X'; }},
        {"not version 5.2", [](auto& b) { b[5] = 1; }},
        {"a project id above 3", [](auto& b) { b[12] = 4; }},
        {"more than 24 tracks", [](auto& b) { b[13] = 25; }},
        {"the node index leaves the image", [](auto& b) { Put16(b, 18, 200); }},
        {"a node past the image's end", [](auto& b) { Put16(b, 64, 0xFFFF); }},
        {"an unknown node type", [](auto& b) { Put32(b, 108, 0xFFFC0000U); }},
        {"a sample entry the table does not have", [](auto& b) { Put32(b, 108, 4U << 16); }},
        {"a track slot above 23", [](auto& b) { Put32(b, 108, (2U << 16) | (24U << 11)); }},
        {"section node is not in the map", [](auto& b) { Put16(b, 96, 3); }},
        {"a branch to a node not in the map", [](auto& b) { Put16(b, 86, 3); }},
        {"branches leave the image", [](auto& b) { Put16(b, 64, 256 / 4), Put32(b, 260, 5U << 15); }},
        {"the event index leaves the image", [](auto& b) { Put32(b, kPathMapEventIndex, 275); }},
        {"an event's actions leave the image", [](auto& b) { b[128 + 15] = 200; }},
        {"starts at an action it does not have", [](auto& b) { b[128 + 16] = 1; }},
        {"a routing entry names a node", [](auto& b) { Put32(b, 208, (3U << 16) | 2U); }},
        {"runs backwards", [](auto& b) { Put32(b, 204, 208 / 4 - 1); }},
        {"the routing start table leaves", [](auto& b) { Put32(b, kPathMapRoutingStarts, 274); }},
        {"the track info index leaves", [](auto& b) { Put32(b, kPathMapTrackInfoIndex, 274); }},
        {"first sample entry is not in the table", [](auto& b) { Put32(b, 216, 3); }},
        {"sub-bank infos leave the image", [](auto& b) { Put16(b, 220, 3); }},
        {"is not whole entries", [](auto& b) { Put32(b, kPathMapSamplesEnd, 275); }},
        {"the variable table starts past", [](auto& b) { Put32(b, kPathMapVariables, 277); }},
    };
    for (const Case& c : cases) {
        auto map = SmallMap();
        c.change(map);
        // Without this, text left by an earlier case could satisfy the searches below.
        report.Clear();
        EXPECT_EQ(PATH_addmapfile(map.data(), static_cast<int>(map.size())), -1) << c.what;
        EXPECT_NE(report.Text().find(c.what), std::string::npos) << c.what << "\n" << report.Text();
        EXPECT_NE(report.Text().find("map offset 0x"), std::string::npos) << c.what;
    }
    const auto good = SmallMap();
    // Tries each length from 0 to 275. The header puts the end of the samples at 276, so no
    // shorter image can hold together, wherever the cut falls.
    for (std::size_t n = 0; n < good.size(); ++n) {
        auto cut = std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(PATH_addmapfile(cut.data(), static_cast<int>(n)), -1) << n;
    }
    // Slot 0 is still empty after all the refusals, so none of them left a project half
    // registered.
    EXPECT_EQ(Path::Project(0), nullptr);
}

}  // namespace
