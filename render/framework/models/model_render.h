// The model renderer: turns one relocated model file into draw calls. Building validates the file,
// derives its bounds and detail measures and registers its textures; its materials are registered
// with the animated-material system over later frames (Update). Drawing picks a detail level per
// sub-model, culls, and hands each primitive to the animated-material draw entries.
#pragma once
#include <cstdint>

#include "foundation/maths/bound.h"
#include "foundation/maths/matrix.h"
#include "foundation/memory/allocator.h"
#include "platform/os/os_address_space.h"
#include "render/framework/models/model_format.h"
#include "render/framework/scene_lights.h"

class cCamera;
struct BonePalettes;

class cModelRender {
public:
    enum eType : std::uint8_t { eTYPE_NORMAL = 0, eTYPE_FADE = 1 };
    static constexpr std::uintptr_t kNoIdentity = 1;  // BuildModel builds without identity
    static constexpr std::uint32_t kNoSubModelCull = 0x10;
    static constexpr std::uint32_t kDrawFlag = 0x8000;
    static constexpr std::uint32_t kEnvReflection = 0x200;
    static constexpr std::uint32_t kSmallGroperLimit = 62;  // more materials take the general allocator
    static constexpr std::int16_t kBloomDepthBias = 1310;

    cModelRender();
    ~cModelRender();
    cModelRender(const cModelRender&) = delete;
    cModelRender& operator=(const cModelRender&) = delete;

    static void AppInit(QV::Allocator::ITaggedAllocator* allocator) { pAllocator = allocator; }
    static void AppDeInit() { pAllocator = nullptr; }
    static void GameInit();
    static void GameDeInit();

    // name: the asset's identifier record; group: the layer group, null to choose it by model kind.
    void Init(const void* name, const char* group, long baseLayer, eType type, bool shadowMappable);
    void SetLODMax(float d) {
        lod_max = d;
        lod_max2 = d * d;
    }
    // identity 0 stores the header and builds nothing; kNoIdentity builds without identity.
    void BuildModel(void* data, std::uint32_t size, std::uintptr_t identity);
    // Registers the next material; true when none is left.
    bool ContinuePrepare();
    // Runs the preparing renderers for at most 2 ms of the clock (at least one step).
    static void Update();
    [[nodiscard]] static bool IsPrepareComplete() { return first_preparing_model == nullptr; }
    void Clean();

    // Drawing: 0 (nothing added) unless drawable.
    int Render(const cMatrix& drawM, const cMatrix& cullM, const cCamera& camera, const cSceneLights* lights,
               std::uint32_t flags, const cMatrix* cellM);
    int RenderFlat(const cMatrix& drawM, const cMatrix& cullM, const cCamera& camera, std::uint32_t colour,
                   std::uint32_t flags, const cMatrix* cellM);
    int RenderFade(const cMatrix& drawM, const cMatrix& cullM, const cCamera& camera, const cSceneLights* lights,
                   std::uint32_t colour, std::uint32_t flags, const cMatrix* cellM);
    int RenderLit(const cMatrix& drawM, const cMatrix& cullM, const cCamera& camera, const cSceneLights& lights,
                  std::uint32_t flags, const cMatrix* cellM);
    int RenderLitFade(const cMatrix& drawM, const cMatrix& cullM, const cCamera& camera, const cSceneLights& lights,
                      std::uint32_t colour, std::uint32_t flags, const cMatrix* cellM);
    // One matrix per sub-model, each model space to world; viewM takes world to the view.
    int RenderRigidAnimation(const cMatrix& viewM, const cMatrix* rigid, const cCamera& camera,
                             const cSceneLights* lights, std::uint32_t flags);
    int RenderLitRigidAnimation(const cMatrix& viewM, const cMatrix* rigid, const cCamera& camera,
                                const cSceneLights& lights, std::uint32_t flags);

    // A skinned draw: the palette already added, the skin's weights by morph target (64).
    struct SkinDraw {
        const cMatrix* viewM = nullptr;
        const cMatrix* clip = nullptr;
        const cCamera* camera = nullptr;
        const cSceneLights* lights = nullptr;
        const std::uint8_t* palette = nullptr;
        const float* weights = nullptr;
        const cBound* bounds = nullptr;
        cVector lodCentre{0, 0, 0, 0};
        std::uint32_t colour = 0x80808080;
        std::uint32_t flags = 0;
    };
    int RenderSkin(const SkinDraw& draw);
    int RenderFlatSkin(const SkinDraw& draw);
    int RenderLitSkin(const SkinDraw& draw);
    int RenderLitFadeSkin(const SkinDraw& draw);

    // The coarsest level of every sub-model, each primitive straight into the display list on material.
    int RenderSilhouette(const cMatrix& drawM, std::int16_t material, std::uint32_t colour, std::uint32_t flags);
    int RenderSilhouetteSkin(const SkinDraw& draw, std::int16_t material);
    int RenderSilhouetteRigidAnimation(const cMatrix& viewM, const cMatrix* rigid, std::int16_t material,
                                       std::uint32_t colour, std::uint32_t flags);

    // Detail level of a sub-model of L levels whose centre c is in world space.
    [[nodiscard]] int SelectLevel(std::uint32_t L, const cVector& c, const cCamera& camera) const;

    [[nodiscard]] bool IsDrawable() const { return mDrawEnableFlag && mPrepareState == -1; }
    [[nodiscard]] bool IsLoaded() const { return loaded; }
    [[nodiscard]] bool IsLoadedOk() const { return loaded_ok; }
    [[nodiscard]] const ModelFile::FileGeomModelHeader* Header() const { return header; }
    [[nodiscard]] const ModelFile::FileGeomModelGroup* Group() const;
    [[nodiscard]] const char* GroupName() const { return pContextName; }
    [[nodiscard]] long BaseLayer() const { return base_layer; }
    void SetGroupAndLayer(const char* group, long layer) {
        pContextName = group;
        base_layer = layer;
    }
    [[nodiscard]] const cBound& Bounds() const { return bounds; }
    [[nodiscard]] cMatrix ModelTransform() const;
    [[nodiscard]] bool IsQuantised() const { return bounds_xyz16 != nullptr; }
    [[nodiscard]] std::uint32_t SceneID() const { return mSceneID; }
    [[nodiscard]] std::uint16_t Groper(std::uint32_t material) const { return groper[material]; }
    [[nodiscard]] std::int32_t Texture(std::uint32_t index) const { return texture[index]; }
    // Sets the frame mask on every material of the model (skins of other worlds).
    void SetFrameMask(unsigned int mask) const;
    void SetZCompare(bool enable, std::uint32_t method) {
        mZCompareEnableSet = mZCompareModeSet = true;
        mZCompareEnable = enable;
        mZCompareMode = method & 0x1FFF;
    }

    cBound bounds{};
    cVector center{0, 0, 0, 0};
    bool loaded = false;
    bool loaded_ok = false;
    bool mDrawEnableFlag = false;
    bool mHasSoftDiffuse = false;
    bool mShadowMappable = false;
    long base_layer = 0;
    float radius = 0.0f;
    float lod_radius = 0.0f;
    float lod_max = 0.5f;
    float lod_max2 = 0.25f;
    std::uint32_t lods = 0;
    const ModelFile::FileGeomModelHeader* header = nullptr;
    const void* name = nullptr;
    const char* pContextName = nullptr;
    std::uint32_t mSceneID = 0;
    std::uint16_t* groper = nullptr;
    std::int32_t* texture = nullptr;
    eType type = eTYPE_NORMAL;
    const cBound* bounds_xyz16 = nullptr;
    std::int32_t mPrepareState = -1;
    cModelRender* mNextPreparing = nullptr;
    unsigned long mContext = 0;
    std::uintptr_t mapInstanceID = 0;
    bool mZCompareEnableSet = false;
    bool mZCompareEnable = false;
    bool mZCompareModeSet = false;
    std::uint32_t mZCompareMode = 0;

    static inline QV::Allocator::ITaggedAllocator* pAllocator = nullptr;
    static inline cModelRender* first_preparing_model = nullptr;
    static inline std::int16_t untex_image = 0;
    static inline std::int16_t xray_image = 0;
    static inline bool modeltex_usecontext = true;
    static inline bool gbShouldPrepareAsync = true;
    static inline float gSoftDiffuseWrap = 0.2f;

private:
    struct DrawRequest;
    int Draw(const DrawRequest& request);
    int DrawSkin(const DrawRequest& request, const SkinDraw& skin);
    void FreeArrays();
    void Unlink();
    [[nodiscard]] std::uint32_t Materials() const;
    [[nodiscard]] std::uint32_t Textures() const;

    std::uint32_t mGroperCount = 0;
    bool mGroperFromSmall = false;
};

// A skin's bone palette of one frame: the matrices and the handles the shader core gave for them.
struct BonePalettes {
    cMatrix* mpMatrixMemory = nullptr;
    const std::uint8_t* mBonePaletteRef = nullptr;
    const std::uint8_t* mProjectedPaletteRef = nullptr;
    bool mIsValid = false;
    std::uint32_t mPaletteSize = 0;
};

namespace ModelFile {
// Host views of a relocated block's links (console addresses).
template <class T>
[[nodiscard]] inline const T* Link(std::uint32_t address) {
    return static_cast<const T*>(Host::AddressSpace::ToHost(address));
}
[[nodiscard]] cBound ToBound(const BeBound& b);
[[nodiscard]] cMatrix ToMatrix(const BeMatrix& m);
// A primitive with the skin's weights applied (a frame copy), or as stored when none applies.
[[nodiscard]] const std::uint32_t* ApplyBlendshapePrimitive(const std::uint32_t* prim, const FilePrim& record,
                                                            const float* weights, const std::uint8_t* table);
}  // namespace ModelFile
