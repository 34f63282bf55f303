#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gx/gx_stream.h"
#include "platform/gx/png_image.h"
#include "platform/gx/rasteriser.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tests/support/golden.h"

namespace scene_draw_test {

using MM = EngineMaterialManager;
using TM = EngineTextureManager;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;

// The picture matches its golden PNG within 2 a channel; a mismatch leaves the picture in TMPDIR.
testing::AssertionResult MatchesGolden(const std::string& name, const Host::GXPicture& picture) {
    const std::string path = "render/shader/tests/golden/" + name + ".png";
    if (golden::Updating()) {
        return Host::WritePng(path, picture) ? testing::AssertionSuccess() : testing::AssertionFailure() << path;
    }
    Host::GXPicture expected;
    if (!Host::ReadPng(path, expected)) {
        return testing::AssertionFailure() << path << " (VANTOR_UPDATE_GOLDEN=1 writes it)";
    }
    const Host::PictureDifference d = Host::ComparePictures(expected, picture, 2);
    if (d.pixels == 0) {
        return testing::AssertionSuccess();
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string out = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
    (void)Host::WritePng(out + ".actual.png", picture);
    (void)Host::WritePng(out + ".diff.png", d.map);
    return testing::AssertionFailure() << d.pixels << " pixels differ from " << path << "; see " << out
                                       << ".actual.png";
}

// A quad over (x0, y0) to (x1, y1) in the region's 2D space, texture coordinates 0 to repeat.
std::uint32_t* Quad(float x0, float y0, float x1, float y1, float repeat, std::uint32_t colour) {
    PRIMITIVE_BUILDER builder;
    builder.Begin(0x1A, 0, PBT_DYNAMIC);
    const float corners[4][4] = {{x0, y0, 0, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}, {x1, y0, 1, 0}};
    PRIM_VERTEX v[4] = {};
    for (int i = 0; i < 4; ++i) {
        v[i].pos.xyz32[0] = corners[i][0];
        v[i].pos.xyz32[1] = corners[i][1];
        v[i].pos.xyz32[2] = -1.0f;
        v[i].uv[0].uv16s.u = static_cast<std::int16_t>(corners[i][2] * repeat * 4096);
        v[i].uv[0].uv16s.v = static_cast<std::int16_t>(corners[i][3] * repeat * 4096);
        v[i].colour.rgba32 = colour;
    }
    builder.AddQuad(v);
    return builder.End();
}

class DrawLoopTest : public testing::Test {
protected:
    void SetUp() override {
        Host::ResetGX();
        Scene::s_AntiAlias = Scene::ANTIALIAS_NONE;
        ASSERT_TRUE(
            Scene::Init(&memory, &memory, 2 * Scene::kTextureCopyBufferSize + 128 + 4 * Scene::kCopyFifoSize, 1));
        ASSERT_TRUE(TM::Init(&memory, &memory));
        MM::Init(nullptr);
        ASSERT_TRUE(Scene::Begin());
        region = RenderRegionManager::Create("view", 0, 0, kWidth, kHeight, 0, 0, 1, 0, kWidth, kHeight);
        ASSERT_GE(region, 0);
        RenderRegionManager::SetActiveRenderRegion(region);
        RenderRegionManager::SetScreen2DMatrix(region);
    }
    void TearDown() override {
        if (Scene::in_scene) {
            Scene::End(true);
        }
        Scene::WaitRender(true);
        MM::Close();
        TM::Close();
        Scene::Close();
        Scene::s_AntiAlias = Scene::ANTIALIAS_MSAA_4X;
        Host::ResetGX();
        Host::ResetVideo();
    }
    std::int16_t Material(std::int32_t texture, unsigned short layer) {
        const std::int16_t m = MM::_Register_Material(texture, layer, 0, 0, nullptr, 0);
        MM::SetZCompareEnable(m, false);
        return m;
    }
    static void Add(std::int16_t material, std::uint32_t* prim, std::uint32_t flags = 0, std::uint32_t rgba = 0) {
        PrimitiveParameters fields{};
        fields.matref1 = Scene::ident_ref;
        fields.flags = PPFLAG_2D | PPFLAG_NO_CULL | flags;
        fields.rgba = rgba;
        ASSERT_NE(Scene::AddPrimitiveEntry(material, prim, fields), nullptr);
    }
    // Ends the frame and decodes what it recorded.
    std::vector<Host::GXCall> EndFrame() {
        Scene::End(false);
        std::vector<Host::GXCall> calls;
        EXPECT_TRUE(Host::GXDecode(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], calls));
        return calls;
    }

    texture_test::TextureTestMemory memory;
    Host::ReportCapture report;
    long region = -1;
};

TEST_F(DrawLoopTest, ATiledTextureAndAFlatColourDrawnThroughTheLoop) {
    // Our own 8 x 8 texture: orange and teal checks of 4 x 4 texels, RGB5A3 opaque, given in row order.
    std::vector<std::uint8_t> texels(8 * 8 * 2);
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            const std::uint16_t t = ((x / 4 + y / 4) % 2) == 0 ? 0xFE00 : 0x8217;
            texels[(y * 8 + x) * 2] = static_cast<std::uint8_t>(t >> 8);
            texels[(y * 8 + x) * 2 + 1] = static_cast<std::uint8_t>(t);
        }
    }
    const std::int32_t texture = TM::Register_Texture("checks", 8, 8, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    const std::int16_t textured = Material(texture, 10);
    MM::SetIsWrapping(textured, 3, 0);
    const std::int16_t flat = Material(0, 11);
    Add(textured, Quad(4, 4, 36, 36, 2, 0x808080FF));
    Add(flat, Quad(40, 8, 60, 40, 1, 0xFFFFFFFF), PPFLAG_FLAT_COLOUR, 0x80FF0000);

    static_cast<void>(EndFrame());
    Host::GXRasteriser rasteriser(kWidth, kHeight);
    ASSERT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], rasteriser));
    const Host::GXPicture& picture = rasteriser.FrameBuffer();
    EXPECT_EQ(picture.At(50, 20), (Host::GXRgba{0, 0, 255, 255}));  // the entry's colour, alpha doubled
    EXPECT_NE(picture.At(6, 6), picture.At(14, 6));                 // neighbouring checks differ
    EXPECT_EQ(picture.At(6, 6), picture.At(22, 6));                 // the texture repeats
    EXPECT_TRUE(MatchesGolden("draw_loop_tiled_texture", picture));
    EXPECT_EQ(Scene::MipMapsUsedMask[TM::Find(texture)->texture_id], 0xFF);
}

TEST_F(DrawLoopTest, MaterialsSharingATextureAreDrawnTogetherAndStateIsSentOnce) {
    std::vector<std::uint8_t> texels(8 * 8 * 2, 0xFF);
    const std::int32_t shared = TM::Register_Texture("shared", 8, 8, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    const std::int32_t other = TM::Register_Texture("other", 8, 8, texels, {}, TEXPSM_RGB5A3, 0, TEXFLAG_LINEAR, 1);
    const std::int16_t a = Material(shared, 20);
    const std::int16_t b = Material(other, 20);
    MM::SetZBias(b, 3);  // keeps b from being the same material as c
    const std::int16_t c = Material(shared, 20);
    MM::SetAlphaMode(c, BLENDMODE_SRCALPHA);
    std::uint32_t* prims[3] = {Quad(0, 0, 8, 8, 1, 0x808080FF), Quad(8, 0, 16, 8, 1, 0x808080FF),
                               Quad(16, 0, 24, 8, 1, 0x808080FF)};
    Add(a, prims[0]);
    Add(b, prims[1]);
    Add(c, prims[2]);
    Add(a, prims[0]);  // a second entry of a: drawn right after the first

    const std::vector<Host::GXCall> calls = EndFrame();
    std::vector<int> order;
    int projections = 0;
    for (const Host::GXCall& call : calls) {
        projections += call.op == Host::GXOp::Projection ? 1 : 0;
        if (call.op != Host::GXOp::CallDisplayList) {
            continue;
        }
        const auto address = static_cast<std::uintptr_t>(static_cast<std::uint64_t>(call.args[1]) << 32 | call.args[0]);
        for (int i = 0; i < 3; ++i) {
            if (address == reinterpret_cast<std::uintptr_t>(prims[i]) + 32) {
                order.push_back(i);
            }
        }
    }
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.back(), 1);  // b comes after both materials of the shared texture
    EXPECT_EQ(projections, 2);   // once, and again for b's depth bias
}

TEST_F(DrawLoopTest, EntriesAreRefusedWhenTheFrameIsFullOrTheMaterialIsUnknown) {
    const std::int16_t m = Material(0, 1);
    std::uint32_t* prim = Quad(0, 0, 8, 8, 1, 0x808080FF);
    while (Scene::AllocFrameData(4096, 32) != nullptr) {
    }
    while (Scene::AllocFrameData(16, 16) != nullptr) {
    }
    const std::uint32_t dropped = Scene::frame_data_dropped;
    std::uint8_t* const before = Scene::PrimDmaDataPtr;
    PrimitiveParameters fields{};
    fields.flags = PPFLAG_2D | PPFLAG_FLAT_COLOUR;
    EXPECT_EQ(Scene::AddPrimitiveEntry(m, prim, fields), nullptr);
    EXPECT_EQ(Scene::PrimDmaDataPtr, before);
    EXPECT_GT(Scene::frame_data_dropped, dropped);
    EXPECT_EQ(Scene::AddPrimitiveEntry(12345, prim, fields), nullptr);  // not a material
}

}  // namespace scene_draw_test
