/*
 * Exercises two loaders that keep using the caller's file bytes: the button navigation registry
 * and the colour map. The tests build files with the tool writers or by hand, pass them to OnLoad
 * with a file name, and then query by hashed name or by exact colour. Damaged and cut files must
 * give empty answers instead of failing. OnUnload is told which file goes by the address of its
 * bytes, so the buffers have to outlive the queries made on them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "frontend/engine/button_nav.h"
#include "frontend/engine/colour_mapper.h"
#include "frontend/engine/feng/fe_hash.h"
#include "platform/os/os_report.h"
#include "tools/formats/nav_map_writer.h"

namespace {

using Targets = std::vector<std::uint32_t>;
constexpr auto kLeft = ButtonNavDirection::Left;
constexpr auto kRight = ButtonNavDirection::Right;
constexpr auto kUp = ButtonNavDirection::Up;
constexpr auto kDown = ButtonNavDirection::Down;

// Returns just the targets FindNav reports as written. The buffer holds 18 entries, so a capacity
// above 18 would let FindNav write past it.
Targets Find(const IButtonNav* nav, std::uint32_t button, ButtonNavDirection::Enum direction,
             std::uint32_t capacity = 18) {
    std::uint32_t out[18] = {};
    const std::uint32_t n = nav->FindNav(button, direction, out, capacity);
    return Targets(out, out + n);
}

// Four buttons with 50 at the root, 20 and 80 below it and 30 below 20. The first number of a link
// is its direction: 0 left, 1 right, 2 up, 3 down.
std::vector<std::uint8_t> Graph() {
    return Tools::WriteBnav(
        {{50, {{1, 0xA}, {1, 0xB}, {2, 0xC}, {1, 0xD}}}, {20, {{3, 0x20}}}, {80, {{0, 0x80}}}, {30, {{1, 0x30}}}});
}

class FEButtonNavTest : public ::testing::Test {
protected:
    std::unique_ptr<ButtonNavManager> manager = std::make_unique<ButtonNavManager>();
    // Captures the reports that loading damaged files gives rise to, for as long as the fixture
    // lives.
    Host::ReportCapture quiet;
};

TEST_F(FEButtonNavTest, LooksUpTargetsByButtonAndDirectionInFileOrder) {
    const std::vector<std::uint8_t> file = Graph();
    manager->OnLoad(file.data(), file.size(), "ui\\menu.bnav");
    // The folder, the letter case and the extension drop out of the hash but the dot stays, so
    // menu.bnav and MENU.fng both hash as "menu." and a package finds its navigation file by its
    // own name.
    const IButtonNav* nav = manager->FindButtonNav(ButtonNavManager::GetFilenameHash("data\\ui\\MENU.fng"));
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(Find(nav, 50, kRight), (Targets{0xA, 0xB, 0xD}));
    EXPECT_EQ(Find(nav, 50, kUp), (Targets{0xC}));
    EXPECT_EQ(Find(nav, 50, kRight, 2), (Targets{0xA, 0xB}));  // no more than the caller has room for
    EXPECT_EQ(Find(nav, 30, kRight), (Targets{0x30}));         // two levels down
    EXPECT_EQ(Find(nav, 20, kDown), (Targets{0x20}));
    EXPECT_EQ(Find(nav, 80, kLeft), (Targets{0x80}));
    EXPECT_TRUE(Find(nav, 40, kRight).empty());
    EXPECT_EQ(ButtonNavManager::GetFilenameHash("ui\\menu.fng"), FEHashUpper("menu."));
    EXPECT_EQ(manager->FindButtonNav(ButtonNavManager::GetFilenameHash("ui\\menus.fng")), nullptr);

    // Hand-assembled: one node, key 7, one link down to 0x01020304.
    const std::vector<std::uint8_t> bytes = {0x56, 0x41, 0x4E, 0x42, 0,    0,    0,    2,    0,    0,   0,
                                             7,    0,    0,    0,    1,    0,    0,    0,    3,    1,   2,
                                             3,    4,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // These bytes did not come from WriteBnav, so a layout mistake shared by writer and reader
    // would show here.
    manager->OnLoad(bytes.data(), bytes.size(), "b.bnav");
    EXPECT_EQ(Find(manager->FindButtonNav(FEHashUpper("b.")), 7, kDown), (Targets{0x01020304}));
}

TEST_F(FEButtonNavTest, BadFilesStayRegisteredButAnswerNothing) {
    const std::vector<std::uint8_t> good = Graph();
    // Overwrites bytes in a fresh copy and keeps the length, so each case differs from the good
    // file in one place. The offset plus the patch must stay within the file.
    const auto patched = [&](std::size_t at, std::vector<std::uint8_t> with) {
        std::vector<std::uint8_t> f = good;
        std::copy(with.begin(), with.end(), f.begin() + static_cast<std::ptrdiff_t>(at));
        return f;
    };
    // Header 8, the root's key and link count 8, four links of 8 bytes each: the left child's
    // offset is at byte 48. Child offsets count from the start of the file, so 8 is the root
    // itself and 4 falls in the header.
    const std::size_t rootLeft = 8 + 8 + 4 * 8;  // after the root's four links
    const std::vector<std::vector<std::uint8_t>> bad = {
        patched(0, {0x42}),  // magic
        patched(7, {3}),     // version
        std::vector<std::uint8_t>(good.begin(), good.begin() + 8),
        patched(12, {0, 0, 1, 0}),           // the root's link count runs past the file
        patched(rootLeft, {0, 0, 0x10, 0}),  // a child outside the file
        patched(rootLeft, {0, 0, 0, 4}),     // a child inside the header
        patched(rootLeft, {0, 0, 0, 8}),     // the root is its own child
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        // Without the reset the previous entry would still be registered under the same name and
        // could answer in place of this one.
        manager->Reset();
        manager->OnLoad(bad[i].data(), bad[i].size(), "x.bnav");
        const IButtonNav* nav = manager->FindButtonNav(FEHashUpper("x."));
        ASSERT_NE(nav, nullptr) << i;
        // Button 50 is the root and would still be readable when just its child offset is damaged,
        // so an empty answer shows that the whole file is turned down.
        EXPECT_TRUE(Find(nav, 50, kRight).empty()) << i;
        EXPECT_TRUE(Find(nav, 20, kDown).empty()) << i;
    }
    // Covers each proper prefix, from no bytes at all to one byte short. Find uses the result of
    // FindButtonNav unchecked, so even an empty file must be registered.
    for (std::size_t n = 0; n < good.size(); ++n) {
        manager->Reset();
        manager->OnLoad(good.data(), n, "x.bnav");
        EXPECT_TRUE(Find(manager->FindButtonNav(FEHashUpper("x.")), 50, kRight).empty()) << n;
    }
}

TEST_F(FEButtonNavTest, TheRegistryKeepsOrderAndItsLimit) {
    // All of these match hash 1, so a lookup of 1 tells which entry is first in the registry.
    struct Named : IButtonNav {
        [[nodiscard]] bool MatchesFilename(std::uint32_t hash) const override { return hash == 1; }
        std::uint32_t FindNav(std::uint32_t, ButtonNavDirection::Enum, std::uint32_t*, std::uint32_t) const override {
            return 0;
        }
    };
    // One more than the 32 slots, so that the last add is refused.
    Named navs[33];
    for (int i = 0; i < 32; ++i) {
        EXPECT_TRUE(manager->AddButtonNav(&navs[i]));
    }
    EXPECT_FALSE(manager->AddButtonNav(&navs[32]));
    EXPECT_TRUE(manager->RemoveButtonNav(&navs[5]));
    EXPECT_FALSE(manager->RemoveButtonNav(&navs[5]));
    // Removal closes the gap: what was in slots 6 to 31 moves down by one and slot 31 becomes
    // null.
    EXPECT_EQ(manager->m_ButtonNavs[5], &navs[6]);
    EXPECT_EQ(manager->m_ButtonNavs[30], &navs[31]);
    EXPECT_EQ(manager->m_ButtonNavs[31], nullptr);
    EXPECT_EQ(manager->FindButtonNav(1), &navs[0]);

    // Two files of one name: unloading one leaves the other.
    manager->Reset();
    const std::vector<std::uint8_t> a = Graph();
    const std::vector<std::uint8_t> b = Graph();
    manager->OnLoad(a.data(), a.size(), "m.bnav");
    manager->OnLoad(b.data(), b.size(), "m.bnav");
    manager->OnUnload(a.data());
    const IButtonNav* left = manager->FindButtonNav(FEHashUpper("m."));
    ASSERT_NE(left, nullptr);
    // The two buffers hold equal bytes, so the address is what shows that the right one is left.
    EXPECT_EQ(static_cast<const ButtonNavManager::ButtonNav*>(left)->m_pData, b.data());
}

TEST(FEColourMapperTest, RemapsExactColoursFromTheHeldMapOnly) {
    Host::ReportCapture quiet;
    ColourMapper mapper;
    std::uint8_t r = 1;
    std::uint8_t g = 2;
    std::uint8_t b = 3;
    EXPECT_FALSE(mapper.RemapColour(10, 20, 30, &r, &g, &b));
    const std::vector<std::uint8_t> map = Tools::WriteCmap({{{10, 20, 30}, {1, 1, 1}}, {{10, 20, 30}, {2, 2, 2}}});
    const std::vector<std::uint8_t> other = Tools::WriteCmap({{{10, 20, 31}, {9, 9, 9}}});
    mapper.OnLoad(map.data(), map.size(), "a.cmap");
    mapper.OnLoad(other.data(), other.size(), "b.cmap");  // one map at a time
    EXPECT_FALSE(mapper.RemapColour(10, 20, 31, &r, &g, &b));
    // A failed lookup leaves the output as it was.
    EXPECT_EQ(r, 1);
    ASSERT_TRUE(mapper.RemapColour(10, 20, 30, &r, &g, &b));
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 1, 1}));  // the first entry wins
    // This map was never taken up, so unloading it must not drop the one that is held.
    mapper.OnUnload(other.data());
    EXPECT_TRUE(mapper.RemapColour(10, 20, 30, &r, &g, &b));
    mapper.OnUnload(map.data());
    EXPECT_FALSE(mapper.RemapColour(10, 20, 30, &r, &g, &b));

    // Hand-assembled: one entry 01 02 03 -> 04 05 06.
    const std::vector<std::uint8_t> bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 0, 0};
    mapper.OnLoad(bytes.data(), bytes.size(), "c.cmap");
    ASSERT_TRUE(mapper.RemapColour(1, 2, 3, &r, &g, &b));
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{4, 5, 6}));
    mapper.OnUnload(bytes.data());
}

TEST(FEColourMapperTest, RefusesMapsWhoseCountDoesNotFit) {
    Host::ReportCapture report;
    std::vector<std::uint8_t> map = Tools::WriteCmap({{{1, 2, 3}, {4, 5, 6}}});
    ColourMapper mapper;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    for (const std::uint8_t count : {2, 0xFF}) {  // one too many, and negative
        // The count is the big-endian word at bytes 8 to 11: 00 00 00 02 asks for two entries
        // where one is stored, and FF 00 00 FF is negative as a signed number.
        map[8] = count == 0xFF ? 0xFF : 0;
        map[11] = count;
        mapper.OnLoad(map.data(), map.size(), "bad.cmap");
        EXPECT_FALSE(mapper.RemapColour(1, 2, 3, &r, &g, &b));
    }
    EXPECT_NE(report.Text().find("bad.cmap"), std::string::npos);
    for (std::size_t n = 0; n < map.size(); ++n) {
        // The count goes back to the true value 1, so the shortened length is the one reason left
        // for refusing the map.
        map[8] = 0;
        map[11] = 1;
        mapper.OnLoad(map.data(), n, "cut.cmap");
        EXPECT_FALSE(mapper.RemapColour(1, 2, 3, &r, &g, &b)) << n;
    }
    map[11] = 0;
    mapper.OnLoad(map.data(), map.size(), "empty.cmap");
    EXPECT_FALSE(mapper.RemapColour(1, 2, 3, &r, &g, &b));
}

}  // namespace
