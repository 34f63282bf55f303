#include "render/shader/render_surface_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/scene.h"

namespace render_surface_manager_test {

// Counts live blocks and honours the alignment tag.
class CountingAllocator final : public QV::Allocator::ITaggedAllocator {
public:
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size, 16); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int) override {
        return Take(size, align);
    }
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override {
        QV::TagRequest request;
        request.mAlignment = 16;
        request.Read(tags);
        return Take(size, request.mAlignment);
    }
    void Free(void* block, std::size_t) override {
        live.erase(block);
        std::free(block);
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    std::set<void*> live;

private:
    void* Take(std::size_t size, std::size_t align) {
        align = align < 16 ? 16 : align;
        void* block = std::aligned_alloc(align, (size + align - 1) / align * align);
        live.insert(block);
        return block;
    }
};

class SurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            Scene::Init(&allocator, &allocator, 2 * Scene::kTextureCopyBufferSize + 128 + 4 * Scene::kCopyFifoSize, 1));
    }
    void TearDown() override {
        Scene::Close();
        EXPECT_TRUE(allocator.live.empty());  // the frame memory and every surface went back
        EXPECT_EQ(RenderSurfaceManager::pSurfaceInfoList, nullptr);
        Host::ResetGX();
        Host::ResetVideo();
    }
    CountingAllocator allocator;
    Host::ReportCapture capture;
};

TEST_F(SurfaceTest, EntriesAreFoundAgainByAllSixValues) {
    sRenderSurfaceEntry* a = RenderSurfaceManager::AddEntry("main", 0x800, 640, 448, 7, 6);
    EXPECT_EQ(RenderSurfaceManager::AddEntry("main", 0x800, 640, 448, 7, 6), a);
    sRenderSurfaceEntry* b = RenderSurfaceManager::AddEntry("main", 0x800, 640, 400, 7, 6);
    EXPECT_NE(b, a);
    EXPECT_EQ(RenderSurfaceManager::pSurfaceInfoList, b);  // new entries go in front
    ASSERT_NE(a->m_pColourBufferMem, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a->m_pColourBufferMem) % 32, 0u);
    EXPECT_NE(a->m_pZBufferMem, nullptr);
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
        EXPECT_EQ(e->m_pOverlaySaveAddress == Scene::ZTextureCopyBuffer, c.overlay) << name;
        EXPECT_EQ(e->m_pZBufferMem != nullptr, c.depth) << name;
    }
}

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

    capture.Clear();
    ASSERT_TRUE(Scene::Begin());
    RenderSurfaceManager::AddEntry("kept", 0, 32, 32, 7, 6);
    Scene::End(true);
    EXPECT_EQ(capture.Text(), "RenderSurfaceManager::DeleteEntry - freeing surface dropped\n");
    ASSERT_NE(RenderSurfaceManager::pSurfaceInfoList, nullptr);
    EXPECT_STREQ(RenderSurfaceManager::pSurfaceInfoList->m_Name, "kept");
    EXPECT_EQ(RenderSurfaceManager::pSurfaceInfoList->pNext, nullptr);
    EXPECT_EQ(RenderSurfaceManager::pSurfaceInfoList->pPrev, nullptr);
}

}  // namespace render_surface_manager_test
