// Cheap shadows of lit instances and skins: a textured quad on the ground (blob or square), the same
// quad moved along the light onto the ground, and the object's own silhouette flattened along the
// light into a screen-sized mask laid over the world.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/maths/bound.h"
#include "foundation/maths/matrix.h"
#include "framework/modules/module.h"

class cModelRender;
class cModelInstance;
struct BonePalettes;
struct sRenderView;

class ShadowRender final : public iModule {
public:
    static constexpr float geometry_zbias = 0.2f;
    static constexpr float shadow_reach = 102.2f;
    static constexpr std::uint32_t kQuadFlags = 0x8028;
    static constexpr std::uint32_t kScreenFlags = 0x8030;

    static ShadowRender mSingleton;

    [[nodiscard]] const char* GetpModuleName() const override { return "ShadowRender"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult PostDeInit() override { return eCALL_SUCCESS; }
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult Render(sRenderView&, const cTime&) override { return eCALL_SUCCESS; }

    // The geometry-shadow frame setup, once a frame.
    void BeginFrame();

    // The corners of a quad shadow (strip order) under a placement with the object's extents.
    [[nodiscard]] std::array<cVector, 4> QuadCorners(const cMatrix& placement, const cVector& extents) const;
    // The projection along a light direction onto the plane at height 0.2 dy.
    [[nodiscard]] static cMatrix Projection(const cVector& lightDir);

    void RenderQShadow(const sRenderView& view, const cMatrix& placement, const cVector& extents, std::int16_t image,
                       std::uint32_t colour) const;
    void RenderQProjectedShadow(const sRenderView& view, const cVector& position, const cVector& lightDir,
                                const cVector& extents, std::int16_t image, std::uint32_t colour) const;
    void RenderProjectedGeometryShadow(const sRenderView& view, const cVector& lightDir, cModelRender& renderer,
                                       const cMatrix& M, const cBound& bounds, const cVector& position,
                                       std::uint32_t colour) const;
    // palette: the skin's; rigid: one matrix per sub-model instead of a palette.
    void RenderProjectedSkinnedGeometryShadow(const sRenderView& view, const cVector& lightDir, cModelRender& renderer,
                                              const cMatrix& clip, const cBound& bounds, BonePalettes* palettes,
                                              const float* weights, const cVector& lodCentre, std::uint32_t colour,
                                              const cMatrix* rigid) const;

    std::int16_t geom_shadow_fill = 0;
    std::int16_t geom_shadow_fill_main = 0;
    std::int16_t geom_shadow_fill_preview = 0;
    std::int32_t geom_shadow_tex = 0;
    std::int16_t geom_shadow_texture_clear = 0;
    std::int16_t geom_shadow_texture_resolve = 0;
    std::int16_t geom_shadow_prepass_apply = 0;
    std::int16_t blob_shadow_image = 0;
    std::int16_t square_shadow_image = 0;
    float qblob_yshift = 0.01f;
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    const cModelInstance* active_instance = nullptr;
    bool active = false;
    std::uint32_t shadow_count = 0;

private:
    void AddQuad(const sRenderView& view, const cVector& c, const cVector& u, const cVector& v, std::int16_t image,
                 std::uint32_t colour) const;
};
