// Model instances: placed copies of one model each, kept by the instance manager in a visible and a
// hidden list and drawn once per view with their lighting, fade, camera attachment and cheap shadow.
#pragma once
#include <cstdint>

#include "assets/manager/asset_manager.h"
#include "framework/modules/module.h"
#include "framework/modules/module_names.h"
#include "render/framework/lights/light.h"
#include "render/framework/memory/slot_allocator.h"
#include "render/framework/models/model_render.h"
#include "render/framework/models/render_types.h"
#include "render/framework/scene_lights.h"
#include "render/framework/visibility/visibility.h"

struct sRenderView;

// One placed copy of a model, which is also the asset client that receives its data. The manager
// creates it in a pool slot, so it must be released through Destroy.
class cModelInstance final : public cVoskAssetClient {
public:
    static constexpr std::uintptr_t kNoIdentity = 1;

    void Init();
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    // Data that has moved is treated as a fresh load, so the models are rebuilt on the new
    // address.
    void OnRelocate(void* data, std::uint32_t size, cVoskFileIdentifier* id) override { OnLoad(data, size, id); }

    void ValidateModelSettings();
    // The placement of this view: the locator as the attach mode asks. viewDependent tells whether it
    // follows the camera.
    void UpdateInstanceTransform(const sRenderView& view, cMatrix& out, bool& viewDependent) const;
    // The lights in the model's own space (a block shared by all instances), or null for none.
    const cSceneLights* UpdateLighting(const sRenderView& view, const cMatrix& M, const cBound& bounds,
                                       cVector& shadowDir, float& shadowLevel, bool cellCull, bool viewDependent);

    cMatrix mLocator{};
    // Placement of the blob and square shadows, separate from mLocator; the projected kinds use
    // mLocator's position.
    cMatrix mShadowLocator{};
    std::uintptr_t mpInstanceID = 0;
    cModelRender mModel;
    // Owned by the instance and allocated by SetFadeEnable; null means fading is off whatever
    // mFadeLevel says.
    cModelRender* mpFadeModel = nullptr;
    eLightingType mLightingType = eNONE;
    eShadowType mShadowType = eNOSHADOW;
    std::uint32_t mRGBA = 0x80808080;
    // The instance is drawn in views whose world index equals this one.
    std::uint32_t mWorldIndex = 0;
    std::int32_t mCellIndex = -1;
    eAttachType mAttachMode = eUNATTACHED;
    // 0 draws the normal model and 1 draws nothing. The setter does not clamp it.
    float mFadeLevel = 0.0f;
    // Multiplies the level from the light search; 0 turns the shadow off.
    float mShadowLevel = 1.0f;
    // Loading a prop or character replaces this, apart from the target bit.
    std::uint32_t mLightSet = cLight::LIGHTSET_GLOBAL;
    bool mRimLight = false;
    // World-space result of the last light search, reused until UpdateLighting decides on a new
    // one.
    cSceneLights mSceneLights{};
    cVector mLastLightUpdatePosition{0, 0, 0, 0};
    // Kept with mLastShadowLevel so that a draw reusing its lights also gets the matching shadow
    // direction and strength.
    cVector mLastShadowDir{0, -1, 0, 0};
    float mLastShadowLevel = 0.0f;
    // Drops by one at each lighting update; below 1 the lights are searched for again.
    std::int32_t mLightUpdateCounter = 0;
    bool mShadowReceive = false;
    // Set by Init and by a noticeable move; cleared once the mask has been worked out or supplied.
    bool mCellMaskUpdateRequired = true;
    Visibility::CellMask mLastKnownCellMask{};
    // Cells the light search may draw from, narrower than mLastKnownCellMask once it has been
    // taken from the bounds centre.
    Visibility::CellMask mLightCellMask{};
    // Links of the list the instance is in, visible or hidden. One pair is enough because it is in
    // a single list at a time.
    cModelInstance* mpNext = nullptr;
    cModelInstance* mpPrev = nullptr;
    // Nonzero means hidden. Change it through SetHiddenFlag, because it also records which list
    // holds the instance.
    std::uint16_t mHiddenFlag = 0;
    // Nonzero exempts the instance from cell culling; the visibility test for lit models still
    // applies.
    std::uint16_t mDisableCullingFlag = 0;
    const void* mpContainingZone = nullptr;
    std::uint32_t mAssetName = 0;  // the model's 32-bit asset identifier
};

// Owns the instances and their two lists. Setters accept a null instance and do nothing, so a
// failed Create needs no check before them.
class cModelInstanceManager final : public iModule {
public:
    // Upper limit on instances alive at once, visible and hidden together.
    static constexpr std::uint32_t kSlots = 300;
    static inline std::int32_t sModelInstanceLightUpdateInterval = 100;
    // Used after a search that found dynamic lights or for projected shadows; 1 means a search at
    // each draw.
    static inline std::int32_t sModelInstanceFXLightUpdateInterval = 1;
    // Squared distance the bounds centre may drift from the last search before the lights count as
    // stale.
    static inline float sModelInstanceLightUpdateThresholdDistanceSquared = 1e-5f;
    static inline bool sCellCullSwitch = true;

    static cModelInstanceManager mSingleton;

    [[nodiscard]] const char* GetpModuleName() const override { return ModuleNames::kModelInstances; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult PostDeInit() override;
    eCallResult Init() override;
    eCallResult Render(sRenderView& view, const cTime& time) override;

    // name points at the model's 32-bit asset identifier; null gives null.
    cModelInstance* Create(const void* name, long baseLayer, eAttachType attach);
    // Accepts null. The pointer is dead afterwards, as its slot returns to the pool.
    void Destroy(cModelInstance* instance);

    static void SetLocator(cModelInstance* instance, const cMatrix& m);
    void SetHiddenFlag(cModelInstance* instance, std::uint16_t flag);
    static void SetRGBA(cModelInstance* i, std::uint32_t v) {
        if (i != nullptr) {
            i->mRGBA = v;
        }
    }
    // Has no visible effect until SetFadeEnable has given the instance a fade model.
    static void SetFadeLevel(cModelInstance* i, float v) {
        if (i != nullptr) {
            i->mFadeLevel = v;
        }
    }
    static void SetShadowLevel(cModelInstance* i, float v) {
        if (i != nullptr) {
            i->mShadowLevel = v;
        }
    }
    // Call it after loading if the value must hold for a prop or character, since OnLoad
    // overwrites most of it.
    static void SetLightSet(cModelInstance* i, std::uint32_t v) {
        if (i != nullptr) {
            i->mLightSet = v;
        }
    }
    static void SetRimLight(cModelInstance* i, bool v) {
        if (i != nullptr) {
            i->mRimLight = v;
        }
    }
    static void SetShadowReceive(cModelInstance* i, bool v) {
        if (i != nullptr) {
            i->mShadowReceive = v;
        }
    }
    static void SetWorldIndex(cModelInstance* i, std::uint32_t v) {
        if (i != nullptr) {
            i->mWorldIndex = v;
        }
    }
    static void SetLightingType(cModelInstance* instance, std::int32_t type);
    static void SetShadowType(cModelInstance* instance, std::int32_t type);
    // Reloads a loaded model even when the id is unchanged.
    static void SetInstanceID(cModelInstance* instance, std::uintptr_t id);
    static void SetBaseLayer(cModelInstance* instance, const char* group, long layer);
    static void SetAttachMode(cModelInstance* instance, eAttachType mode);
    void SetFadeEnable(cModelInstance* instance, bool on);
    static void SetCellMask(cModelInstance* instance, const Visibility::CellMask& mask);
    static void Reload(cModelInstance* instance);

    [[nodiscard]] cModelInstance* Visible() const { return mpInstances; }
    [[nodiscard]] cModelInstance* Hidden() const { return mpHiddenInstances; }
    [[nodiscard]] const cSlotAllocator& Slots() const { return mInstanceAllocator; }

    // The low 24 bits tint blob and square shadows; the top byte is replaced by the shadow
    // strength.
    std::uint32_t mBlobColour = 0x80808080;
    // Colour of projected geometry shadows, whose top byte is likewise replaced at draw time.
    std::uint32_t mSilhouetteColour = 0x40000000;
    float mMipmapBias = 0.0f;
    std::int16_t mFXLightImage = 0;

private:
    void RenderInstance(sRenderView& view, cModelInstance& instance, bool cellCull, const cMatrix* ortho);
    // The head is passed by reference because removing the first instance has to change it.
    static void Unlink(cModelInstance*& head, cModelInstance* instance);
    static void Link(cModelInstance*& head, cModelInstance* instance);

    cModelInstance* mpInstances = nullptr;
    // Render does not walk this list, so hidden instances cost no culling or light search.
    cModelInstance* mpHiddenInstances = nullptr;
    cSlotAllocator mInstanceAllocator;
    QV::Allocator::ITaggedAllocator* mpBaseAllocator = nullptr;
};

// True when a layer group of that name is registered.
[[nodiscard]] bool IsRegisteredLayerGroup(const char* name);
