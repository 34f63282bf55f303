/*
 * Takes the scene through its life: opening over a block of memory, beginning and ending frames,
 * showing them at a retrace, and closing. A test calls Open, then pairs Begin with End, where
 * End(true) waits for the frame and End(false) leaves it pending until WaitRender. Results are
 * read from the scene's static counters and from the draw-sync tokens decoded out of its command
 * buffers. As that state is static, TearDown closes the scene and resets the host after each test.
 */
#include "render/shader/scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gx/gx_stream.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/render_region_manager.h"

namespace scene_test {

using Host::GXCall;
using Host::GXOp;

// The bytes one frame slot needs; with a single slot this is also the scene's PrimBufferSize.
constexpr std::uint32_t kSlotBytes = 4 * Scene::kCopyFifoSize;

class SceneTest : public testing::Test {
protected:
    void SetUp() override { Host::ResetGX(); }
    void TearDown() override {
        Scene::Close();
        Host::ResetGX();
        Host::ResetVideo();
    }

    // Gives the scene exactly what it needs for its slots: both texture copy buffers, 128 bytes
    // over and kSlotBytes for each slot. The storage belongs to the fixture and has to outlive the
    // open scene.
    bool Open(std::uint32_t slots) {
        const std::uint32_t size = 2 * Scene::kTextureCopyBufferSize + 128 + slots * kSlotBytes;
        // The extra 128 bytes leave room to round the start up to a multiple of 128, which moves
        // it by 127 bytes at most.
        memory.assign(size + 128, 0);
        auto* aligned = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(memory.data()) + 127) &
                                                        ~std::uintptr_t{127});
        return Scene::Init(aligned, size, slots);
    }

    // Decodes a range of GX commands and keeps the draw-sync tokens in stream order, which shows
    // what a buffer signals without tying the test to its other commands.
    static std::vector<std::uint16_t> Tokens(const std::uint8_t* begin, const std::uint8_t* end) {
        std::vector<GXCall> calls;
        EXPECT_TRUE(Host::GXDecode(begin, end, calls));
        std::vector<std::uint16_t> tokens;
        for (const GXCall& call : calls) {
            if (call.op == GXOp::DrawSync) {
                tokens.push_back(static_cast<std::uint16_t>(call.args[0]));
            }
        }
        return tokens;
    }

    std::vector<std::uint8_t> memory;
};

TEST_F(SceneTest, AFrameIsSubmittedOnceAndShownAtTheNextRetrace) {
    ASSERT_TRUE(Open(1));
    EXPECT_FALSE(Open(1));  // already open
    EXPECT_EQ(Scene::PrimBufferSize, kSlotBytes);

    ASSERT_TRUE(Scene::Begin());
    EXPECT_FALSE(Scene::Begin());
    // The id is taken while the frame is open, so the same frame can be asked about after End.
    const std::uint32_t id = Scene::GetID();
    // Lights are indexed in units of 64 bytes: 64 for the table and 2 x 64 for the matrices make
    // 192, which is index 3.
    EXPECT_EQ(Scene::modulatergba_lightind, 3);  // after a 64-byte texture table and two matrices
    EXPECT_EQ(Scene::ident_ref - Scene::PrimDmaDataBase, 64);
    float identity[16];
    std::memcpy(identity, Scene::ident_ref, sizeof identity);
    EXPECT_EQ(identity[0], 1.0f);
    EXPECT_EQ(identity[5], 1.0f);
    EXPECT_EQ(identity[1], 0.0f);
    Scene::End(false);
    // End(false) has submitted the frame but does not wait, so it cannot be complete yet.
    EXPECT_FALSE(Scene::IsComplete(id));

    const std::uint32_t slot = 0;
    EXPECT_EQ(Tokens(Scene::DisplayListBegin[slot], Scene::DisplayListEnd[slot]),
              (std::vector<std::uint16_t>{Scene::kTokenFrameStart, Scene::kTokenFrameDrawn}));
    // The copy to the display has a fifo of its own, and its token is kept apart from the two in
    // the display list.
    const GXFifoObj& copy = Scene::RenderTargetCopyFifo[slot];
    EXPECT_EQ(Tokens(copy.base, copy.base + copy.write), (std::vector<std::uint16_t>{Scene::kTokenCopyDone}));

    // Read before waiting, because WaitRender lets the retrace happen that shows the frame and
    // raises the count by one.
    const std::uint32_t shownAt = Scene::vbl_count;
    Scene::WaitRender(true);
    EXPECT_TRUE(Scene::IsComplete(id));
    EXPECT_TRUE(Scene::IsRenderDone());
    EXPECT_EQ(Scene::vbl_count, shownAt + 1);
    EXPECT_EQ(Scene::scenes_finished, 1u);
    // The slot is free again once its frame has been shown.
    EXPECT_EQ(Scene::render_fifo[0], nullptr);
}

TEST_F(SceneTest, WithARateOfTwoFramesAreNeverShownOnConsecutiveRetraces) {
    ASSERT_TRUE(Open(3));
    Scene::SetMaxDisplayRate(true, 2);
    const std::uint32_t total = Scene::total_scenes_submitted;  // never reset
    std::vector<std::uint32_t> shown;
    // Four frames over three slots, so the last one has to reuse a slot. Each is waited for, which
    // makes last_copy_vbl_count the retrace of that very frame.
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(Scene::Begin());
        Scene::End(true);
        shown.push_back(Scene::last_copy_vbl_count);
    }
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GE(shown[i] - shown[i - 1], 2u);
    }
    EXPECT_EQ(Scene::scenes_finished, 4u);
    EXPECT_EQ(Scene::total_scenes_submitted - total, 4u);
}

TEST_F(SceneTest, TexturesAreInUseOnlyUntilTheirFrameIsShown) {
    ASSERT_TRUE(Open(2));
    ASSERT_TRUE(Scene::Begin());
    // Marks texture 0 as used by the open frame; the mark holds while the frame is pending and
    // lapses once it has been shown.
    Scene::MipMapsUsedMask[0] = 0xFF;
    Scene::End(false);
    EXPECT_TRUE(Scene::IsTextureInUse(0));
    EXPECT_FALSE(Scene::IsTextureInUse(1000));  // beyond the table
    Scene::WaitRender(true);
    EXPECT_FALSE(Scene::IsTextureInUse(0));
}

TEST_F(SceneTest, TempAllocStopsExactlyAtTheEndOfBothCopyBuffers) {
    ASSERT_TRUE(Open(1));
    ASSERT_TRUE(Scene::Begin());
    // A request for nothing returns the start and takes no space.
    EXPECT_EQ(Scene::TempAlloc(0), Scene::TextureCopyBuffer);
    // One byte too many is refused without using anything up, so the exact full size still fits on
    // the next line. The two copy buffers count as one stretch.
    EXPECT_EQ(Scene::TempAlloc(2 * Scene::kTextureCopyBufferSize + 1), nullptr);
    EXPECT_EQ(Scene::TempAlloc(2 * Scene::kTextureCopyBufferSize), Scene::TextureCopyBuffer);
    EXPECT_EQ(Scene::TempAlloc(1), nullptr);
    Scene::End(true);
}

TEST_F(SceneTest, FrameDataThatDoesNotFitIsDroppedAndTheFrameStillDraws) {
    ASSERT_TRUE(Open(1));
    ASSERT_TRUE(Scene::Begin());
    std::uint8_t* first = Scene::AllocFrameData(100, 32);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((first - Scene::PrimDmaDataBase) % 32, 0);
    std::uint32_t taken = 0;
    while (Scene::AllocFrameData(4096, 64) != nullptr) {
        ++taken;
    }
    EXPECT_GT(taken, 0u);
    // Only the request that ended the loop was dropped; the oversized one below becomes the
    // second, which gives the 2 in the report.
    EXPECT_EQ(Scene::frame_data_dropped, 1u);
    // Adding this size to the write position in 32 bits would wrap to a lower address and seem to
    // fit.
    EXPECT_EQ(Scene::AllocFrameData(0xFFFFFFFFu, 32), nullptr);  // no wrap-around
    Host::ReportCapture capture;
    Scene::End(true);
    EXPECT_NE(capture.Text().find("fifo is very small"), std::string::npos);
    EXPECT_NE(capture.Text().find("2 frame data requests dropped"), std::string::npos);
    EXPECT_EQ(Scene::scenes_finished, 1u);
    EXPECT_EQ(Scene::AllocFrameData(16, 16), nullptr);  // outside a frame
}

TEST_F(SceneTest, AFrameWithADamagedGuardIsNotSubmitted) {
    ASSERT_TRUE(Open(1));
    ASSERT_TRUE(Scene::Begin());
    // Flipping every bit of the buffer's last byte is sure to change the guard, whatever value it
    // holds.
    Scene::PrimDmaDataBase[Scene::PrimBufferSize - 1] ^= 0xFF;
    Host::ReportCapture capture;
    Scene::End(false);
    EXPECT_NE(capture.Text().find("overran"), std::string::npos);
    EXPECT_EQ(Scene::scenes_submitted, 0u);
    EXPECT_EQ(Scene::frames_dropped, 1u);
    // There is only one slot, so this succeeds only if the dropped frame gave its slot back.
    EXPECT_TRUE(Scene::Begin());  // the next frame proceeds
    Scene::End(true);
    EXPECT_EQ(Scene::scenes_finished, 1u);
}

TEST_F(SceneTest, DisabledRenderingRefusesFramesAndCloseThenInitStartsAgain) {
    ASSERT_TRUE(Open(2));
    ASSERT_TRUE(Scene::Begin());
    Scene::End(true);
    Scene::rendering_enabled = false;
    EXPECT_FALSE(Scene::Begin());
    // The switch is static and has to be turned on again for the tests that follow.
    Scene::rendering_enabled = true;
    Scene::Close();
    EXPECT_FALSE(Scene::init);
    ASSERT_TRUE(Open(2));
    EXPECT_EQ(Scene::scenes_submitted, 0u);
    EXPECT_EQ(Scene::scenes_started, 0u);
    EXPECT_EQ(Scene::scenes_finished, 0u);
}

TEST_F(SceneTest, InitRefusesMemoryTooSmallForItsSlots) {
    // Holds both copy buffers but leaves only 1024 bytes for the slot.
    std::vector<std::uint8_t> small(2 * Scene::kTextureCopyBufferSize + 1024);
    Host::ReportCapture capture;
    EXPECT_FALSE(Scene::Init(small.data(), static_cast<std::uint32_t>(small.size()), 1));
    // Null memory is refused even when the size given, 4 MiB, is ample.
    EXPECT_FALSE(Scene::Init(nullptr, nullptr, 1 << 22, 1));
    EXPECT_FALSE(Scene::init);
    EXPECT_NE(capture.Text().find("Scene::Init() - FAILED"), std::string::npos);
}

// A frame's regions live until the next frame start; materials unregistered during it stay drawable
// until its end collects them.
TEST_F(SceneTest, RegionsLastAFrameAndUnregisteredMaterialsGoAtItsEnd) {
    ASSERT_TRUE(Open(1));
    EngineMaterialManager::Init(nullptr);
    std::int16_t material = EngineMaterialManager::_Register_Material(-1, 10, 0, 0, nullptr, 0);
    ASSERT_TRUE(Scene::Begin());
    Host::ReportCapture capture;
    const long region = RenderRegionManager::Create("fullscreen", 0, 0, 640, 448, 0x36, 0, 7, 0x30, 800, 450);
    ASSERT_EQ(region, 0);
    RenderRegionManager::SetActiveRenderRegion(region);
    // The region's 2D matrix lies in the frame as the chip reads it.
    const std::uint8_t* ref = RenderRegionManager::Screen2DMatrixRefs[region];
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ((ref - Scene::PrimDmaDataBase) % 32, 0);
    float chip[4];
    std::memcpy(chip, ref, sizeof chip);
    // The scale comes from the virtual width of 800, not the 640 pixels: 0 to 800 spans the 2
    // units of clip space.
    EXPECT_FLOAT_EQ(chip[0], 2.0f / 800.0f);
    EXPECT_EQ(chip[1], 0.0f);
    // Kept in a second variable so that the lookups below do not depend on what unregistering does
    // to its argument.
    const std::int16_t kept = material;
    EXPECT_TRUE(EngineMaterialManager::_UnRegister_Material(material));
    EXPECT_NE(EngineMaterialManager::Find(kept), nullptr);
    Scene::End(true);
    EXPECT_EQ(EngineMaterialManager::Find(kept), nullptr);
    // Ending the frame collects the material but leaves the region; the next Begin is what clears
    // it.
    EXPECT_EQ(RenderRegionManager::GetRegionHandle("fullscreen"), region);

    ASSERT_TRUE(Scene::Begin());
    EXPECT_EQ(RenderRegionManager::GetRegionHandle("fullscreen"), -1);
    EXPECT_EQ(RenderRegionManager::Create("fullscreen", 0, 0, 640, 448, 0x36, 0, 7, 0x30, 800, 450), region);
    EXPECT_EQ(RenderRegionManager::Find(region)->x, 0);  // the frame buffer's rectangles start afresh
    Scene::End(true);
    // The fixture closes only the scene, so the material manager opened here is closed here.
    EngineMaterialManager::Close();
}

}  // namespace scene_test
