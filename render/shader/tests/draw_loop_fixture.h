// A frame begun over one 64 x 48 region with the texture and material managers running, and the helpers
// the draw-loop tests share: quads through the primitive builder, entries, the frame's calls, goldens.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gx/gx_display.h"
#include "platform/gx/gx_stream.h"
#include "platform/gx/png_image.h"
#include "platform/gx/rasteriser.h"
#include "platform/os/os_report.h"
#include "platform/vi/vi.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"
#include "render/shader/tests/scene_test_setup.h"
#include "render/shader/tests/texture_test_memory.h"
#include "tests/support/golden_picture.h"

namespace draw_loop_fixture {

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;

inline testing::AssertionResult MatchesGolden(const std::string& name, const Host::GXPicture& picture) {
    return golden::MatchesPicture("render/shader/tests/golden", name, picture);
}

// A quad over (x0, y0) to (x1, y1) in the region's 2D space, texture coordinates 0 to repeat.
inline std::uint32_t* Quad(float x0, float y0, float x1, float y1, float repeat, std::uint32_t colour) {
    PRIMITIVE_BUILDER builder;
    builder.Begin(0x1A, 0, PBT_DYNAMIC);
    // Clockwise on the picture, the front face, as the game's own quads turn.
    const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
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

using MM = EngineMaterialManager;
using TM = EngineTextureManager;

class DrawLoopTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scene_test::OpenScene(memory));
        ASSERT_TRUE(scene_test::BeginRegionFrame("view", kWidth, kHeight, region));
    }
    void TearDown() override {
        scene_test::FinishFrames();
        scene_test::CloseScene();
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

}  // namespace draw_loop_fixture
