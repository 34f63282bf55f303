// Volumetric fog-map instances placed in the world, mixed near the camera into one fog description
// per view. The module disables itself in PreInit, so its per-frame calls never run in this program;
// instances are still created, set and destroyed.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"
#include "framework/modules/module.h"
#include "render/framework/visibility/visibility.h"

class cCamera;

class cFogMapRender final : public iModule {
public:
    enum ProjectionType : std::int32_t {
        FOGMAP_PROJ_CAMERA_Z = 0,
        FOGMAP_PROJ_CAMERA_Z_WORLD_Y = 1,
        FOGMAP_PROJ_LIMIT = 2
    };
    struct FogMap_Image {
        std::int16_t image[4][32] = {};
        std::int32_t fog_tex = 0;
    };
    struct FogMapInstance {
        Visibility::CellMask cellmask;
        cMatrix projection;
        cVector colour{0, 0, 0, 0};  // 0..2 per channel, 1.0 the normal full value
        cVector position{0, 0, 0, 0};
        float radius = 0;
        float falloff_start = 0;  // fraction of the radius with full weight
        std::uint32_t rgba = 0;
        const char* texture_name = nullptr;
        FogMap_Image fogmap_image;
        ProjectionType projection_type = FOGMAP_PROJ_CAMERA_Z;
        float z_near = 0, z_far = 0, y_bottom = 0, y_top = 0;
        FogMapInstance* next = nullptr;

        // The world-to-fog-map transform for a camera.
        [[nodiscard]] static cMatrix CalcFogProjection(const cCamera& camera, ProjectionType type, float near,
                                                       float far, float top, float bottom);
    };
    static constexpr std::size_t kInstances = 32;

    static cFogMapRender& GetMe();

    [[nodiscard]] const char* GetpModuleName() const override { return "FogMapRender"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult Init() override;
    eCallResult Render(sRenderView& view, const cTime& time) override;

    // A fresh instance at the end of the list; null when all slots are taken.
    [[nodiscard]] FogMapInstance* CreateFogMap();
    void DestroyFogMap(FogMapInstance* instance);
    static void SetPosition(FogMapInstance* f, const cVector& v);
    static void SetRadius(FogMapInstance* f, float v);
    static void SetFalloffStart(FogMapInstance* f, float v);
    static void SetProjectionType(FogMapInstance* f, ProjectionType v);
    static void SetNear(FogMapInstance* f, float v);
    static void SetFar(FogMapInstance* f, float v);
    static void SetTop(FogMapInstance* f, float v);
    static void SetBottom(FogMapInstance* f, float v);
    static void SetTextureName(FogMapInstance* f, const char* name, long unused);
    // Stores the colour and packs rgba: alpha min(127.5 a, 128), colours min(127.5 c, 255).
    static void SetColour(FogMapInstance* f, const cVector& colour);
    // The weight of an instance at a distance: 1 inside the falloff start, 0 beyond the radius.
    [[nodiscard]] static float Weight(const FogMapInstance& f, float distance);
    // Mixes the instances around the camera into `mixed`; true when any contributes.
    [[nodiscard]] bool MixFog(const cCamera& camera, FogMapInstance& mixed, const FogMap_Image*& image) const;

    [[nodiscard]] const FogMapInstance* Head() const { return mpFogMapHead; }

    static inline std::uint32_t mParticleFogFlag = 0;
    static inline float FogAlphaScale = 1.0f;
    static inline float FogAlphaOffset = 0.0f;

private:
    std::array<FogMapInstance, kInstances> mSlots{};
    std::array<bool, kInstances> mTaken{};
    QV::Allocator::ITaggedAllocator* mpBaseAllocator = nullptr;
    FogMapInstance* mpFogMapHead = nullptr;
    FogMapInstance* mpDirectFogMap = nullptr;
    bool mFogActive = false;
    FogMapInstance mMixed;
    FogMapInstance* mpMixedFogMap = nullptr;
    const FogMap_Image* mpFogMap_Image = nullptr;
};
