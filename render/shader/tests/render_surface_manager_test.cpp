/*
 * Checks how render surfaces are pooled between frames and how regions are set up on top of them.
 * Each SurfaceTest case runs on a live Scene whose memory comes from a tracking allocator, so
 * leaks show up when the scene closes. Surfaces are requested directly with AddEntry or through a
 * region's SetupSurfaceData, and Scene::End ages the ones nobody asked for. Region and QuadXs
 * build inputs and decode the resolve primitives, while the final test covers colour conversion
 * and needs no scene.
 */
#include "render/shader/render_surface_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/primitive_format.h"
#include "render/shader/render_region.h"
#include "render/shader/scene.h"
#include "render/shader/simple_rectangle_manager.h"
#include "render/shader/tests/texture_test_memory.h"

namespace render_surface_manager_test {

class SurfaceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Scene::Init(&allocator, &allocator, texture_test::kSmallestFrame, 1)); }
    // Close has to come first: the two checks after it look at what it released, and the host
    // resets then stop GX and video state reaching the next test.
    void TearDown() override {
        Scene::Close();
        EXPECT_TRUE(allocator.live.empty());  // the frame memory and every surface went back
        EXPECT_EQ(RenderSurfaceManager::pSurfaceInfoList, nullptr);
        Host::ResetGX();
        Host::ResetVideo();
    }
    texture_test::TextureTestMemory allocator;
    Host::ReportCapture capture;
};

TEST_F(SurfaceTest, EntriesAreFoundAgainByAllSixValues) {
    sRenderSurfaceEntry* a = RenderSurfaceManager::AddEntry("main", 0x800, 640, 448, 7, 6);
    EXPECT_EQ(RenderSurfaceManager::AddEntry("main", 0x800, 640, 448, 7, 6), a);
    // Only the height differs, 400 against 448, and that alone must give a separate entry.
    sRenderSurfaceEntry* b = RenderSurfaceManager::AddEntry("main", 0x800, 640, 400, 7, 6);
    EXPECT_NE(b, a);
    EXPECT_EQ(RenderSurfaceManager::pSurfaceInfoList, b);  // new entries go in front
    ASSERT_NE(a->m_pColourBufferMem, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a->m_pColourBufferMem) % 32, 0u);
    EXPECT_NE(a->m_pZBufferMem, nullptr);
    // RGBA8 takes 4 bytes a texel; both sides are multiples of the 4-texel tile, so no padding is
    // added.
    EXPECT_EQ(GXGetTexBufferSize(640, 448, GX_TF_RGBA8, false, 0), 640u * 448u * 4u);
}

TEST_F(SurfaceTest, FlagsDecideWhichBuffersExist) {
    struct Case {
        std::uint32_t flags, cf, zf;
        bool colour, overlay, depth;
    };
    const Case cases[] = {
        {0x0, 7, 6, false, false, true},              // plain: depth only
        {0x40, 7, 6, false, false, false},            // depth-less kind without anti-alias
        {0x40 | 0x400, 7, 6, true, false, true},      // anti-aliased: both, aligned
        {0x4000, 7, 0xFFFFFFFF, false, true, false},  // overlay: the scene's copy buffers
        {0x800, 0xFFFFFFFF, 0xFFFFFFFF, false, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "r" + std::to_string(n++);
        const sRenderSurfaceEntry* e = RenderSurfaceManager::AddEntry(name.c_str(), c.flags, 64, 32, c.cf, c.zf);
        EXPECT_EQ(e->m_pColourBufferMem != nullptr, c.colour) << name;
        EXPECT_EQ(e->m_pOverlayAddress != nullptr, c.overlay) << name;
        // This must be false for the rows without an overlay, so a null save address passes there
        // only while the scene's own buffer is not null.
        EXPECT_EQ(e->m_pOverlaySaveAddress == Scene::ZTextureCopyBuffer, c.overlay) << name;
        EXPECT_EQ(e->m_pZBufferMem != nullptr, c.depth) << name;
    }
}

// "dropped" is requested in the first frame only. The second End finds it unused once and keeps
// it, the third finds it unused twice and frees it; "kept" survives because every frame asks for
// it.
TEST_F(SurfaceTest, AnEntryUnusedForTwoFramesIsFreedAtTheSecondEnd) {
    ASSERT_TRUE(Scene::Begin());
    RenderSurfaceManager::AddEntry("kept", 0, 32, 32, 7, 6);
    RenderSurfaceManager::AddEntry("dropped", 0, 32, 32, 7, 6);
    Scene::End(true);

    ASSERT_TRUE(Scene::Begin());
    RenderSurfaceManager::AddEntry("kept", 0, 32, 32, 7, 6);
    Scene::End(true);
    ASSERT_NE(RenderSurfaceManager::pSurfaceInfoList, nullptr);
    EXPECT_NE(RenderSurfaceManager::pSurfaceInfoList->pNext, nullptr);  // unused once: still there

    // The report is compared whole below, so text from earlier frames has to go first.
    capture.Clear();
    ASSERT_TRUE(Scene::Begin());
    RenderSurfaceManager::AddEntry("kept", 0, 32, 32, 7, 6);
    Scene::End(true);
    EXPECT_EQ(capture.Text(), "RenderSurfaceManager::DeleteEntry - freeing surface dropped\n");
    // "dropped" was added after "kept" and so went in front of it. Freeing it must move the list
    // head and clear the back link of "kept".
    ASSERT_NE(RenderSurfaceManager::pSurfaceInfoList, nullptr);
    EXPECT_STREQ(RenderSurfaceManager::pSurfaceInfoList->m_Name, "kept");
    EXPECT_EQ(RenderSurfaceManager::pSurfaceInfoList->pNext, nullptr);
    EXPECT_EQ(RenderSurfaceManager::pSurfaceInfoList->pPrev, nullptr);
}

RenderRegion Region(const char* name, long x, long y, long w, long h, std::uint32_t flags) {
    RenderRegion r{};
    std::snprintf(r.m_Name, sizeof r.m_Name, "%s", name);
    r.x = x;
    r.y = y;
    r.Width = w;
    r.Height = h;
    r.m_dFlags = flags;
    // The virtual size is separate from the pixel size, and resolve quads are laid out in it: a
    // 320-wide region still spans 0 to 800.
    r.VirtualWidth = 800;
    r.VirtualHeight = 450;
    return r;
}

// Reads the x of four vertices from a finished primitive. Vertices start after a 32-byte header
// and a 3-byte draw command (opcode and 16-bit count), and are 20 bytes apart: 12 of position, 4
// of colour, 4 of texture coordinates. Vertex 2 therefore starts at byte 32 + 3 + 40 = 75.
std::vector<float> QuadXs(const std::uint32_t* p) {
    std::vector<float> xs;
    const auto* list = reinterpret_cast<const std::uint8_t*>(p) + 32 + 3;
    for (int v = 0; v < 4; ++v) {
        xs.push_back(reinterpret_cast<const Image::BeF32*>(list + 20 * v)->Get());
    }
    return xs;
}

TEST_F(SurfaceTest, RegionsArePlacedAndGetTheirFormatsAndSurfaces) {
    ASSERT_TRUE(Scene::Begin());
    RenderRegion top = Region("top", 8, 0, 640, 448, 0x36);
    top.SetupSurfaceData(7, 0x30, nullptr);
    EXPECT_NE(capture.Text().find("non ZERO X or Y"), std::string::npos);
    EXPECT_EQ(top.x, 0);  // placed by the allocator anyway
    EXPECT_EQ(top.pSurfaceInfo->m_ZBufferFormat, 6u);
    EXPECT_EQ(top.pSurfaceInfoMSAA, nullptr);

    RenderRegion wide = Region("wide", 0, 0, 800, 16, 0);
    capture.Clear();
    wide.SetupSurfaceData(7, 0, nullptr);
    EXPECT_NE(capture.Text().find("allocation of the region FAILED"), std::string::npos);
    // Even when placement fails the region still gets a surface; with a depth format of 0 it has
    // no depth buffer format.
    EXPECT_EQ(wide.pSurfaceInfo->m_ZBufferFormat, 0xFFFFFFFFu);

    struct Case {
        std::uint32_t flags;
        unsigned long psm, parentPsm, expected;
    };
    // Formats 6 and 7 are kept as asked, whereas 2 gives way to the parent's. Adding 0x40 yields 1
    // whatever was asked, and the overlay row also takes the parent's format.
    const Case cases[] = {{0x1, 6, 7, 6}, {0x1, 7, 6, 7}, {0x1, 2, 7, 7}, {0x1 | 0x40, 6, 7, 1}, {0x4000, 2, 6, 6}};
    for (const Case& c : cases) {
        // One parent serves all rows, so its format is overwritten before each child is set up.
        top.PSM = c.parentPsm;
        RenderRegion child = Region("child", 10, 20, 64, 64, c.flags);
        child.SetupSurfaceData(c.psm, 0, &top);
        EXPECT_EQ(child.PSM, c.expected) << c.flags << " " << c.psm;
        // The child passed 0, yet ends up with the parent's 0x30.
        EXPECT_EQ(child.zPSM, 0x30u);
        EXPECT_EQ(child.x, 10);
        EXPECT_EQ(child.y, 20);  // relative to the parent at (0, 0); no rectangle of its own
        EXPECT_EQ(child.parent_region, &top);
    }
    Scene::End(true);
}

TEST_F(SurfaceTest, AntiAliasedRegionsGetResolveQuadsPerTile) {
    ASSERT_TRUE(Scene::Begin());
    RenderRegion two = Region("two", 0, 0, 320, 240, 0x400 | 0x800);  // 0x400 decides
    two.SetupSurfaceData(7, 0x30, nullptr);
    EXPECT_EQ(two.pSurfaceInfoMSAA, two.pSurfaceInfo);
    EXPECT_NE(two.memory_address, nullptr);
    ASSERT_NE(two.MSAAresolve_primitive[0], nullptr);
    ASSERT_NE(two.MSAAresolve_primitive[1], nullptr);
    // Two tiles split the 800 virtual units in half, one quad each.
    EXPECT_EQ(QuadXs(two.MSAAresolve_primitive[0]), (std::vector<float>{0, 0, 400, 400}));
    EXPECT_EQ(QuadXs(two.MSAAresolve_primitive[1]), (std::vector<float>{400, 400, 800, 800}));
    const auto* list = reinterpret_cast<const std::uint8_t*>(two.MSAAresolve_primitive[0]) + 32 + 3;
    // Big-endian floats: 0x43E10000 is 450 and 0xBF800000 is -1. Texture coordinates are 16-bit
    // with 12 fraction bits, so 0x1000 is 1.
    const std::uint8_t second[] = {0x00, 0x00, 0x00, 0x00, 0x43, 0xE1, 0x00, 0x00, 0xBF, 0x80, 0x00,
                                   0x00, 0x80, 0x80, 0x80, 0xFF, 0x00, 0x00, 0x10, 0x00};  // (0, 450, -1), grey, (0, 1)
    EXPECT_EQ(std::memcmp(list + 20, second, sizeof second), 0);

    RenderRegion four = Region("four", 0, 0, 320, 240, 0x800);
    four.SetupSurfaceData(7, 0x30, nullptr);
    ASSERT_NE(four.MSAAresolve_primitive[0], nullptr);
    // Without 0x400 a single quad covers the full width and the second slot stays null.
    EXPECT_EQ(four.MSAAresolve_primitive[1], nullptr);
    EXPECT_EQ(QuadXs(four.MSAAresolve_primitive[0]), (std::vector<float>{0, 0, 800, 800}));
    Scene::End(true);
}

TEST(EngineColour, AlphaIsDoubledAndTheBytesReversed) {
    // Doubling alpha 0x80 gives 256, one more than a byte holds, so it must come out as 0xFF.
    const GXColor grey = EngineColourToGX(0x80808080u);
    EXPECT_EQ((std::vector<int>{grey.r, grey.g, grey.b, grey.a}), (std::vector<int>{0x80, 0x80, 0x80, 0xFF}));
    // Four different bytes expose any swap: the lowest, 0x33, becomes red, and alpha 0x40 doubles
    // to 0x80 without reaching the limit.
    const GXColor c = EngineColourToGX(0x40112233u);
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{0x33, 0x22, 0x11, 0x80}));
}

}  // namespace render_surface_manager_test
