/*
 * Tests which cells of a level can be seen from a camera, which cells and zones hold a point,
 * sphere or box, and how level images are checked on loading. Most tests describe a level, have
 * the level writer turn it into an image, load that image and set the result on the one shared
 * module. A visibility query then runs a frame update and leaves its answer in static members of
 * the culling class, which the next update replaces. The loading tests damage single words of a
 * good image and expect it to be refused unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/zone/zone_visibility.h"
#include "framework/services/flow_neighbour_services.h"
#include "platform/os/os_report.h"
#include "render/framework/visibility/visibility.h"
#include "tools/formats/level_writer.h"

namespace {

using Tools::BoxVolume;
using Tools::LevelDescription;
using Visibility::CellMask;
using Visibility::VisibilityModule;

// Cells k = 0..count-1 are boxes along +z: x and y in [-5, 5], z in [10k, 10k + 10]; each opens into
// the next through a square portal of half-size 4 in their shared wall.
LevelDescription Chain(int count) {
    LevelDescription level;
    level.name = "Chain";
    for (int k = 0; k < count; ++k) {
        LevelDescription::Cell cell;
        // The name starts with eight characters, CELL and four digits, which FindCell skips. 1000
        // + k keeps the number at four digits, so cell 1 is found as "Room1".
        cell.name = "CELL" + std::to_string(1000 + k) + "Room" + std::to_string(k);
        const float z0 = 10.0f * static_cast<float>(k);
        cell.volumes.push_back(BoxVolume({-5, -5, z0, 0}, {5, 5, z0 + 10, 0}));
        // The last cell has no portal, and portals lead forwards only, so a walk can never come
        // back to a cell it has left.
        if (k + 1 < count) {
            const float z = z0 + 10;
            cell.portals.push_back(
                {{{-4, -4, z, 0}, {4, -4, z, 0}, {4, 4, z, 0}, {-4, 4, z, 0}}, k + 1, 0, {0, 0, 1, z}});
        }
        level.cells.push_back(cell);
    }
    // Front always lists cells 0 and 1, so a level must have at least two cells by the time it is
    // written; the test that starts from Chain(1) adds its own. The last value holds one override
    // per byte, lowest byte first: 1, 2 and then 0xFF twice.
    level.zones.push_back({"Front", {1}, {0, 1}, 0xFFFF0201});
    level.zones.push_back({"Back", {0}, {}, 0xFFFFFFFF});
    for (int k = 2; k < count; ++k) {
        level.zones[1].cells.push_back(k);
    }
    return level;
}

class VisibilityTest : public ::testing::Test {
protected:
    // The level is read from the image, so the bytes are kept in the fixture, where they last
    // until TearDown has taken the level off the module. The ASSERT leaves only this helper, not
    // the test that called it.
    void Install(const LevelDescription& description) {
        mImage = Tools::WriteLevel(description);
        const Visibility::Level* level =
            Visibility::Level::Load(mImage.data(), static_cast<std::uint32_t>(mImage.size()), "test");
        ASSERT_NE(level, nullptr);
        VisibilityModule::msSingleton.SetLevel(level);
    }
    void TearDown() override { VisibilityModule::msSingleton.SetLevel(nullptr); }

    // A full view from eye looking along +z.
    static sRenderScene Scene(const cVector& eye) {
        sRenderScene scene;
        scene.mViewCount = 1;
        sRenderView& view = scene.mViews[0];
        view.mViewType = RENDERVIEW_FULL;
        view.mCam.mPos = eye;
        view.mCam.mDir = cVector(0, 0, 1, 0);
        view.mCam.mUp = cVector(0, 1, 0, 0);
        view.mCam.mSide = cVector(1, 0, 0, 0);
        view.mCam.Update();
        // Uses the view matrix, so it has to come after the camera's position and axes are set and
        // Update has run.
        view.mCullMat = view.mCam.mView * view.mCam.BuildProjMat(1.0f, 1.0f);
        return scene;
    }
    // Runs one whole update for this eye and copies the resulting mask. The clip boxes and
    // matrices that some tests check afterwards are those of the latest call.
    static CellMask Seen(const cVector& eye) {
        sRenderScene scene = Scene(eye);
        VisibilityModule::msSingleton.RenderUpdate(scene, cTime{0});
        return Visibility::CVisibilityCull::mvisiblecells;
    }
    static CellMask Mask(std::initializer_list<int> cells) {
        CellMask m;
        for (int c : cells) {
            m.SetBit(static_cast<std::uint32_t>(c));
        }
        return m;
    }

    std::vector<std::uint8_t> mImage;
};

TEST_F(VisibilityTest, TheWalkStopsAtDepthFiveAndAtClosedPortals) {
    Install(Chain(7));
    // All the portals line up, so only the depth limit ends the walk: the camera's own cell counts
    // as the first of five, and cells 5 and 6 are left out.
    EXPECT_EQ(Seen(cVector(0, 0, 1)), Mask({0, 1, 2, 3, 4}));
    EXPECT_EQ(Seen(cVector(0, 0, 21)), Mask({2, 3, 4, 5, 6}));
    EXPECT_EQ(Seen(cVector(0, 0, -50)), Mask({})) << "a camera outside every cell sees nothing";

    LevelDescription closed = Chain(7);
    closed.cells[1].portals[0].flags = Visibility::Portal::kClosed;
    Install(closed);
    // The closed portal belongs to cell 1, so cell 1 itself is still seen, and everything that can
    // be reached only through it is lost.
    EXPECT_EQ(Seen(cVector(0, 0, 1)), Mask({0, 1}));
}

TEST_F(VisibilityTest, AnOccluderHidesThePortalBehindIt) {
    LevelDescription level = Chain(3);
    // A wall at z = 5 of half-size 4.5: n . x + w = 0, inside its edges where e . p + e.w <= 0.
    level.cells[0].occluders.push_back(
        {{0, 0, 1, -5}, {{1, 0, 0, -4.5f}, {-1, 0, 0, -4.5f}, {0, 1, 0, -4.5f}, {0, -1, 0, -4.5f}}});
    Install(level);
    // The portal's edge is 4 from the axis and 9 ahead of the eye. On the wall, 4 ahead, it falls
    // at 4 * 4 / 9, about 1.8, well inside the wall's 4.5, so the whole portal is covered.
    EXPECT_EQ(Seen(cVector(0, 0, 1)), Mask({0}));
    EXPECT_EQ(Seen(cVector(0, 0, 6)), Mask({0, 1, 2})) << "an occluder behind the eye hides nothing";
}

TEST_F(VisibilityTest, TwoOpeningsIntoOneCellMakeOneBitAndOneBox) {
    LevelDescription level = Chain(2);
    // Two separate openings in the wall at z = 10, from x = -4 to -1 and from 1 to 4, both lead to
    // cell 1.
    level.cells[0].portals = {{{{-4, -2, 10, 0}, {-1, -2, 10, 0}, {-1, 2, 10, 0}, {-4, 2, 10, 0}}, 1, 0, {}},
                              {{{1, -2, 10, 0}, {4, -2, 10, 0}, {4, 2, 10, 0}, {1, 2, 10, 0}}, 1, 0, {}}};
    Install(level);
    EXPECT_EQ(Seen(cVector(0, 0, 1)), Mask({0, 1}));
    // One box is for the camera's cell and one for cell 1. A box for each opening would make
    // three.
    EXPECT_EQ(Visibility::CVisibilityCull::mNumCellClipBoxes, 2);
    EXPECT_EQ(Visibility::CVisibilityCull::mCellToClipIndex[1], 1);
    // The box of cell 1 spans both openings: its fitting scale is that of x from -4 to 4 at z = 10.
    const sRenderScene scene = Scene(cVector(0, 0, 1));
    // The edge x = 4 at z = 10 is 9 ahead of the eye at z = 1, which puts it at this distance from
    // the middle of the screen. A box reaching equally far to both sides is stretched to the full
    // width by the inverse of that value.
    const float halfWidth = scene.mViews[0].mCullMat.GetAxisX().x * 4.0f / 9.0f;
    EXPECT_NEAR(Visibility::CVisibilityCull::mClippedRenderMatrices[1].GetAxisX().x, 1.0f / std::fabs(halfWidth),
                1e-3f);
}

TEST_F(VisibilityTest, PortalsAcrossAndBehindTheEye) {
    LevelDescription level = Chain(1);
    // Narrows cell 0 to end at x = 2, where the side cell begins, so that the eye at (0, 0, 5)
    // lies in cell 0 alone.
    level.cells[0].volumes[0] = BoxVolume({-5, -5, 0, 0}, {2, 5, 10, 0});
    LevelDescription::Cell side;
    side.name = "CELL0009Side";
    side.volumes.push_back(BoxVolume({2, -5, -10, 0}, {8, 5, 20, 0}));
    LevelDescription::Cell back;
    back.name = "CELL0010Back";
    back.volumes.push_back(BoxVolume({-5, -5, -10, 0}, {2, 5, 0, 0}));
    level.cells.push_back(side);
    level.cells.push_back(back);
    // A side wall at x = 2 reaching from behind the eye to far ahead, and a back wall at z = 0.
    level.cells[0].portals.push_back({{{2, -4, -10, 0}, {2, 4, -10, 0}, {2, 4, 20, 0}, {2, -4, 20, 0}}, 1, 0, {}});
    level.cells[0].portals.push_back({{{-4, -4, 0, 0}, {1, -4, 0, 0}, {1, 4, 0, 0}, {-4, 4, 0, 0}}, 2, 0, {}});
    Install(level);
    // The back portal is wholly behind the eye and is not followed. The side portal runs from z =
    // -10 to 20, past the eye at 5, so its outline has no usable projection; it is followed with
    // the clip box left at full screen, a scale of 1.
    EXPECT_EQ(Seen(cVector(0, 0, 5)), Mask({0, 1}));
    EXPECT_EQ(Visibility::CVisibilityCull::mNumCellClipBoxes, 2);
    EXPECT_NEAR(Visibility::CVisibilityCull::mClippedRenderMatrices[1].GetAxisX().x, 1.0f, 1e-6f)
        << "followed with the whole screen";
}

TEST_F(VisibilityTest, PointSphereBoxAndNameQueries) {
    LevelDescription level = Chain(3);
    // Cell 2 also covers cell 0's space, so that hints can be seen to win.
    level.cells[2].volumes.push_back(BoxVolume({-5, -5, 0, 0}, {5, 5, 10, 0}));
    // This name is shorter than the eight-character prefix, so an empty search text has a cell it
    // might wrongly match.
    level.cells.push_back({"short", {}, {}, {}});
    Install(level);
    const VisibilityModule& vis = VisibilityModule::msSingleton;
    // Cells 0 and 2 both hold this point. Without a usable hint the lowest index wins; a valid
    // hint is tried before that search.
    EXPECT_EQ(vis.CellFromPoint(cVector(0, 0, 5)), 0u);
    EXPECT_EQ(vis.CellFromPoint(cVector(0, 0, 5), 2), 2u) << "the hint first";
    EXPECT_EQ(vis.CellFromPoint(cVector(0, 0, 5), 99), 0u) << "a hint past the cells is ignored";
    EXPECT_EQ(vis.CellFromPoint(cVector(5, 5, 10)), 0u) << "on the planes is inside";
    EXPECT_EQ(vis.CellFromPoint(cVector(0, 0, -1)), Visibility::kNoCell);
    EXPECT_EQ(vis.ZoneFromPoint(cVector(0, 0, 25)), 1);
    EXPECT_EQ(vis.ZoneFromPoint(cVector(0, 0, 99)), -1);

    // Only what follows the prefix is compared, and without regard to case.
    EXPECT_EQ(vis.FindCell("room1"), vis.GetLevel()->GetCell(1));
    EXPECT_EQ(vis.FindCell("CELL1001Room1"), nullptr) << "the stored name itself does not match";
    EXPECT_EQ(vis.FindCell(""), nullptr) << "nor does a name shorter than the prefix";
    EXPECT_EQ(vis.FindZoneIndex("back"), 1);
    EXPECT_EQ(vis.FindZone(""), nullptr);
    EXPECT_EQ(vis.DynamicCastToZone(vis.GetLevel()->GetZone(1)), vis.GetLevel()->GetZone(1));
    // Four bytes on is still within the zone array, but not at the start of a zone, so the cast
    // refuses it.
    EXPECT_EQ(vis.DynamicCastToZone(reinterpret_cast<const std::uint8_t*>(vis.GetLevel()->GetZone(1)) + 4), nullptr);

    CellMask all;
    // Sets all 128 bits although the level has four cells, so the query must also cope with bits
    // that stand for no cell.
    all.v[0] = all.v[1] = ~std::uint64_t{0};
    EXPECT_EQ(vis.CellMaskFromPoint(all, cVector(0, 0, 5)), Mask({0, 2}));
    // The w of the vector is the radius, so the sphere reaches from z = 7 to 11. That touches
    // cells 0 and 1, and cell 2 through its second volume.
    EXPECT_EQ(vis.CellMaskFromSphere(cVector(0, 0, 9, 2)), Mask({0, 1, 2}));
    cMatrix box;
    box.BuildIdentity();
    box.GetAxisW() = cVector(0, 0, 15, 1);
    CellMask out;
    vis.CellMaskFromOBBox(box, cVector(1, 1, 1), Mask({0}), out);
    // The matrix gives the centre and the vector the half sizes, so the box spans z = 14 to 16 and
    // misses cell 0, the only hint.
    EXPECT_EQ(out, Mask({1})) << "no hinted cell touches the box: the cells holding its centre";
    // Across cell 0's far wall: the flood runs from cell 0 into cell 1, which holds the box, and on into
    // cell 2, whose second volume overlaps cell 0.
    box.GetAxisW() = cVector(0, 0, 11, 1);
    vis.CellMaskFromOBBox(box, cVector(1, 1, 1), Mask({0}), out);
    EXPECT_EQ(out, Mask({0, 1, 2}));
    // A bit index past the mask reads as set, even in an empty mask, so a caller with such an
    // index sees the cell as visible.
    EXPECT_TRUE(CellMask{}.GetBit(200));
}

// An image assembled byte by byte, apart from the writer: two box cells joined at z = 10.
TEST_F(VisibilityTest, AHandAssembledLevelReadsTheSame) {
    std::ifstream in("tests/fuzz/corpus/level/hand_two_cells.sov", std::ios::binary);
    mImage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The path is relative to the working directory. If the file cannot be opened the image is
    // empty, and the test ends here before anything is loaded.
    ASSERT_EQ(mImage.size(), 487u);
    const Visibility::Level* level =
        Visibility::Level::Load(mImage.data(), static_cast<std::uint32_t>(mImage.size()), "hand");
    ASSERT_NE(level, nullptr);
    VisibilityModule::msSingleton.SetLevel(level);
    EXPECT_STREQ(level->Name(level->mName), "Hand");
    EXPECT_EQ(VisibilityModule::msSingleton.CellFromPoint(cVector(0, 0, 15)), 1u);
    EXPECT_EQ(VisibilityModule::msSingleton.FindCell("ROOM1"), level->GetCell(1));
    EXPECT_EQ(Seen(cVector(0, 0, 1)), Mask({0, 1}));
    EXPECT_EQ(Service<SOV::iZoneVisibility>::Get()->Override(level->GetZone(0), 0), 0xFF);
}

TEST_F(VisibilityTest, TheZoneServiceReadsTheLevel) {
    SOV::iZoneVisibility* zones = Service<SOV::iZoneVisibility>::Get();
    ASSERT_NE(zones, nullptr);
    mImage = Tools::WriteLevel(Chain(4));
    const Visibility::Level* level = zones->LoadLevel(mImage.data(), static_cast<std::uint32_t>(mImage.size()));
    ASSERT_NE(level, nullptr);
    zones->SetCurrentLevel(level);
    const Visibility::Zone* front = zones->FindZone("FRONT");
    EXPECT_EQ(zones->ZoneIndex(front), 0);
    EXPECT_STREQ(zones->ZoneName(zones->ZoneAt(1)), "Back");
    // The second argument counts through the zone's own neighbour list and is not a zone index.
    // Front has one neighbour, so 1 is past the end and gives null.
    EXPECT_EQ(zones->Neighbour(front, 0), zones->ZoneAt(1));
    EXPECT_EQ(zones->Neighbour(front, 1), nullptr);
    // Back holds cells 2 and 3, which are bits 2 and 3 of the first word.
    EXPECT_EQ(zones->Cells(zones->ZoneAt(1)).mWords[0], 0b1100u);
    EXPECT_EQ(zones->Override(front, 0), 1);
    EXPECT_EQ(zones->Override(front, 1), 2);
    EXPECT_EQ(zones->Override(front, 2), SOV::kNoZoneOverride);
    EXPECT_EQ(zones->ZoneFromPoint(cVector(0, 0, 35)), 1);

    // This second service follows the same current level, so setting or clearing it through the
    // zone service shows here at once.
    const iFlowRenderServices* flow = Service<iFlowRenderServices>::Get();
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->HasVisibilityLevel());
    EXPECT_EQ(flow->VisibilityZoneCount(), 2);
    zones->SetCurrentLevel(nullptr);
    EXPECT_FALSE(flow->HasVisibilityLevel());
}

// Upper case and without a prefix, to match how the loader's report prints offsets.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// Bad images are refused whole, whatever part of them is wrong.
TEST_F(VisibilityTest, BadImagesAreRefused) {
    // Collects what the loader reports from here on, so it must exist before the first bad image
    // is loaded.
    Host::ReportCapture diagnostics;
    const std::vector<std::uint8_t> good = Tools::WriteLevel(Chain(3));
    // Every shorter length is tried, from 0 to one byte less than the whole, so a cut at any place
    // has to be noticed.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(Visibility::Level::Load(prefix.data(), static_cast<std::uint32_t>(n), "prefix"), nullptr) << n;
    }
    struct Case {
        const char* what;
        std::uint32_t offset;  // of a big-endian word to overwrite
        std::uint32_t value;
    };
    // Reads the offsets out of the good image itself, so the cases still hit their fields when the
    // writer places its tables elsewhere.
    const auto level = reinterpret_cast<const Visibility::Level*>(good.data());
    const std::uint32_t cells = level->mCells;
    const std::uint32_t zones = level->mZones;
    const std::uint32_t portals =
        Visibility::Cell(reinterpret_cast<const Visibility::Cell*>(good.data() + cells)[0]).mPortals;
    // Each case spoils one word. The cell records are 28 bytes long, so cells + 4 lies inside the
    // first record and cells + 28 * 3 is just past the last of three. Both are aligned offsets
    // within reach of the table, which a plain range check on the image might let through.
    const Case cases[] = {
        {"cell count over 128", 0x0C, 129},
        {"cell array past the end", 0x10, static_cast<std::uint32_t>(good.size()) - 8},
        {"misaligned zone array", 0x08, zones + 2},
        {"huge zone count", 0x04, 0x10000000},
        {"name past the end", 0x00, static_cast<std::uint32_t>(good.size()) + 4},
        {"volume count past the end", cells + 0x04, 0x01000000},
        {"connected cell inside a record", portals + 0x38, cells + 4},
        {"connected cell past the cells", portals + 0x38, cells + 28 * 3},
        {"vertex count past the end", portals + 0x30, 0x00100000},
        {"vertices over the cell array", portals + 0x34, cells},  // rearranging would move the cells' fields
        {"vertices over their own portal", portals + 0x34, portals},
        {"zone cell pointing at a zone", 0, 0},  // filled below
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        std::uint32_t offset = c.offset;
        std::uint32_t value = c.value;
        if (std::strcmp(c.what, "zone cell pointing at a zone") == 0) {
            // Finds the first entry of zone 0's cell list and points it at the zone array: an
            // offset that exists in the image but leads to the wrong kind of record.
            offset = reinterpret_cast<const Visibility::Zone*>(good.data() + zones)[0].mCells;
            value = zones;
        }
        // Stores the value in the image's byte order, so the copy is right on any host.
        Visibility::BeU32 word(value);
        std::memcpy(bad.data() + offset, &word, 4);
        // Loading may rearrange the image in place, so this copy is taken after the damage and
        // before the call. It shows that all checks come before the first change.
        const std::vector<std::uint8_t> before = bad;
        EXPECT_EQ(Visibility::Level::Load(bad.data(), static_cast<std::uint32_t>(bad.size()), c.what), nullptr)
            << c.what;
        EXPECT_EQ(bad, before) << c.what << ": refused without a byte moved";
    }
    EXPECT_NE(diagnostics.Text().find("vertices over the cell array: vertex array at offset 0x" +
                                      Hex(portals + 0x34) + " (0x" + Hex(cells) + ") lies over the cell array"),
              std::string::npos)
        << diagnostics.Text();
    // A level of 128 cells is fine; the cell mask holds them all.
    LevelDescription big;
    // 128 is the largest count accepted, one less than the first case above. These cells have no
    // volumes or portals and there are no zones, so empty tables must load too.
    big.cells.resize(128);
    std::vector<std::uint8_t> image = Tools::WriteLevel(big);
    EXPECT_NE(Visibility::Level::Load(image.data(), static_cast<std::uint32_t>(image.size()), "big"), nullptr);
}

}  // namespace
