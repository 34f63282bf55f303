/*
 * Draws a sphere as vertical strips from pole to pole, then a flat circle, both with one material.
 * Init registers that material and sets its blend and depth state, RenderUpdate rebuilds the
 * geometry on each call, and DeInit gives the material back. RenderUpdate therefore belongs
 * between the two. The strips pass through a single static buffer that is refilled for each band.
 */
#include "world/display/debug_sphere.h"

#include "foundation/maths/fast_trig.h"
#include "framework/modules/render_scene.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/scene.h"
#include "world/display/display_utils.h"

DrawSphereAndCircle gDrawSphereAndCircle;

namespace {

constexpr std::uint32_t kSphereFormat = 0x0A;  // position and colour
constexpr std::uint32_t kSphereFlags = 0x8020;

// The pole direction tilted by the latitude angle about z, then turned by the longitude angle about y.
[[nodiscard]] PRIM_VERTEX SphereVertex(const float tilt, const float turn) {
    // Tilt runs from 0 at the top pole, (0, 12, 0), to pi at the bottom one, (0, -12, 0). At both
    // the sine is zero, so turn hardly matters there; tilt pi/2 with turn 0 gives (-12, 0, 0).
    const float s = qsinf(tilt);
    PRIM_VERTEX v = {};
    v.pos.xyz32[0] = -s * qcosf(turn) * DrawSphereAndCircle::kRadius;
    v.pos.xyz32[1] = qcosf(tilt) * DrawSphereAndCircle::kRadius;
    v.pos.xyz32[2] = s * qsinf(turn) * DrawSphereAndCircle::kRadius;
    v.colour.rgba32 = DrawSphereAndCircle::kSphereColour;
    return v;
}

// Rewritten on every render.
PRIM_VERTEX sStrip[DrawSphereAndCircle::kStripVertices];

}  // namespace

eCallResult DrawSphereAndCircle::Init() {
    mMaterial = LayerManager::_Register_Material(0, LayerManager::GROUP_DEFAULT_DEBUG, 0, 0, 0,
                                                 LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    if (mMaterial != EngineMaterialManager::INVALID_MATERIAL_HANDLE) {
        EngineMaterialManager::SetAlphaMode(mMaterial, BLENDMODE_COPYRGB);
        // With comparison off and the test set to always pass, scene depth does not hide the
        // shapes; with writes off they leave no depth behind.
        EngineMaterialManager::SetZCompareEnable(mMaterial, false);
        EngineMaterialManager::SetZTestMode(mMaterial, ZDEPTHTEST_ALWAYS);
        EngineMaterialManager::SetZWriteEnable(mMaterial, false);
        EngineMaterialManager::SetFramemask(mMaterial, 0xFF000000u);
        EngineMaterialManager::SetIsWrapping(mMaterial, 0, 0);
    }
    // Set on each Init, so a repeated Init switches the module off again.
    mIsModuleDisabled = true;
    return eCALL_SUCCESS;
}

eCallResult DrawSphereAndCircle::DeInit() {
    (void)LayerManager::UnRegister_Material(mMaterial);
    return eCALL_SUCCESS;
}

eCallResult DrawSphereAndCircle::RenderUpdate(sRenderScene& scene, const cTime& /*time*/) {
    constexpr float kRowAngle = qtrig::kPi / static_cast<float>(kBands);
    constexpr float kBandAngle = qtrig::kTwoPi / static_cast<float>(kBands);
    PRIMITIVE_BUILDER builder;
    builder.Begin(kSphereFormat, 0, PBT_DYNAMIC);
    for (std::uint32_t band = 0; band < kBands; ++band) {
        const float turn = kBandAngle * static_cast<float>(band);
        sStrip[0] = SphereVertex(0.0f, turn);
        for (std::uint32_t row = 0; row < kBands; ++row) {
            // The half step keeps the rows clear of the poles, which have vertices of their own:
            // row 0 lies at 0.5 * pi/64 and row 63 at 63.5 * pi/64.
            const float tilt = kRowAngle * (static_cast<float>(row) + 0.5f);
            sStrip[1 + 2 * row] = SphereVertex(tilt, turn);
            // The strip's other edge, one band further round. pi/32 equals kBandAngle only for 64
            // bands, so a change of kBands must change this and kStripVertices too. Row 0 fills
            // entries 1 and 2, row 63 entries 127 and 128, leaving 129 for the bottom pole.
            sStrip[2 + 2 * row] = SphereVertex(tilt, turn + qtrig::kPi / 32.0f);
        }
        sStrip[kStripVertices - 1] = SphereVertex(qtrig::kPi, turn);
        builder.AddStrip(static_cast<int>(kStripVertices), sStrip);
    }
    // A null primitive skips the sphere alone; the circle is still drawn.
    if (const std::uint32_t* const primitive = builder.End()) {
        PrimitiveParameters fields{};
        // The vertices carry world positions, so the first view's matrix is the only transform
        // given.
        fields.matref1 = scene.mViews[0].mRenderMatRef;
        fields.flags = kSphereFlags;
        fields.prim = primitive;
        (void)Scene::AddPrimitiveEntry(mMaterial, primitive, fields);
    }
    BrimboDisplayUtils::DrawFlatCircle2D(kCircleX, kCircleY, kCircleRadius, kCircleSegments, kCircleColour, mMaterial);
    return eCALL_SUCCESS;
}
