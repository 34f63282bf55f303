// The render plug-ins: a hybrid's visible model kept at its world matrix, shown and hidden with it, with a
// shadow that modes 3 and 5 keep glued to the ground by a ray cast each tick. Rigid models (one per
// plug-in, or several told apart by index), skinned models, and skins that follow another skin's bones.
#pragma once
#include "entities/hybrid_system/hybrid.h"
#include "render/framework/meshes/dynamic_mesh.h"
#include "render/framework/meshes/skinned_mesh.h"

class cScubiWriter;

struct alignas(16) PluginSeedRender : HybridPluginSeed {
    ResourceIdentifier mMeshName;
    std::uint32_t mLightType;
    std::uint32_t mRGBA;
    std::uint32_t mHidden;
    std::uint32_t mShadow;
    std::uint32_t mAttachType;
    std::uint32_t mWorldIndex;
    std::uint32_t mRecieveShadows;  // "ThisIndex" for the multi-render plug-in
};

struct alignas(16) PluginSeedRenderSkinned : HybridPluginSeed {
    ResourceIdentifier mMeshName;
    std::uint32_t mRigidFlag;
    const char* mClipNode;
    const char* mLightNode;
    std::uint32_t mLightType;
    std::uint32_t mRGBA;
    std::uint32_t mHidden;
    std::uint32_t mShadow;
    std::uint32_t mWorldIndex;
};

struct alignas(16) PluginSeedRenderSkinnedSubordinate : HybridPluginSeed {
    ResourceIdentifier mMeshName;
    std::uint32_t mHidden;
};

void HybridPluginSeedRender_Init(HybridPluginSeed* seed);
void HybridPluginSeedRenderSkinned_Init(HybridPluginSeed* seed);

// The shadow modes of the plug-ins' "Shadow" attribute.
namespace RenderShadow {
inline constexpr std::uint32_t kQuickBlob = 3;    // blob kept on the ground
inline constexpr std::uint32_t kQuickSquare = 5;  // square kept on the ground (rigid models only)
}  // namespace RenderShadow

// What the two rigid types share.
class PluginRenderRigid : public HybridPlugin {
public:
    void DeInit() override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    void HybridTurnedOn() override;
    void HybridTurnedOff() override;

    void SetHiddenFlag(bool hidden);
    void SetShadow(std::uint32_t mode);
    void SetMeshResource(const ResourceIdentifier* resource, std::int32_t attach);
    void SetAsTargetForLighting(bool on);
    [[nodiscard]] std::uint32_t GetLightingType() const;
    [[nodiscard]] const char* ChannelName() const { return mChannel; }

    DynamicMesh mDynamicMesh;
    cScubiWriter* mpScubiWriter = nullptr;
    std::uint32_t mShadowType = 0;
    cVector mOldPosition{0.0f, 0.0f, 0.0f, 0.0f};
    HybridPlugin* mpPhysics = nullptr;
    bool mHidden = false;
    bool mHybridOff = false;

protected:
    void InitRigid(const PluginSeedRender& seed, std::uint32_t channelOffset);
    void TweakRigid(std::uint32_t attribute, const void* value);
    [[nodiscard]] bool GroundsShadow() const {
        return mShadowType == RenderShadow::kQuickBlob || mShadowType == RenderShadow::kQuickSquare;
    }
    // The ground ray: moves the shadow locator under the hybrid when it has moved.
    void ProcessFastBlobRayCast(bool teleport);

    char mChannel[96] = {};        // the mesh's channels
    char mShadowChannel[96] = {};  // the shadow locator's channel
};

class PluginRender final : public PluginRenderRigid {
public:
    static constexpr std::uint32_t kEnum = 3;

    void Tweak(std::uint32_t attribute, const void* value) override { TweakRigid(attribute, value); }
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    void TeleportWithCut();
    void UpdateWorldFrame();
    void DisableUpdateWorldFrame(bool disable) { mDisableUpdateWorldFrame = disable; }

    bool mDisableUpdateWorldFrame = false;
    static inline std::uint32_t mBaseID = 0;
};

class PluginMultiRender final : public PluginRenderRigid {
public:
    static constexpr std::uint32_t kEnum = 70;

    void Tweak(std::uint32_t attribute, const void* value) override { TweakRigid(attribute, value); }
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    void SetZCompare(bool enable, std::uint32_t method) { mDynamicMesh.SetZCompare(enable, method); }
    void SetBaseLayer(const char* group, long layer) { mDynamicMesh.SetBaseLayer(group, layer); }

    std::uint32_t mThisIndex = 0;
    static inline std::uint32_t mBaseID = 0;
};

class PluginRenderSkinned final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 4;

    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    void HybridTurnedOn() override;
    void HybridTurnedOff() override;
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    void SetShadow(std::uint32_t mode);
    // The hybrid's matrix with its three axes scaled by mScale.
    void UpdateWorldFrame();
    [[nodiscard]] const char* ChannelName() const { return mChannel; }

    SkinnedMesh mSkinnedMesh;
    cScubiWriter* mpScubiWriter = nullptr;
    std::uint32_t mShadowType = 0;
    cVector mOldPosition{0.0f, 0.0f, 0.0f, 0.0f};
    float mScale = 1.0f;
    bool mHidden = false;
    bool mHybridOff = false;
    static inline std::uint32_t mBaseID = 0;

private:
    void GroundRay();
    char mChannel[96] = {};
};

// Main and alternate skins that follow the hybrid's skinned model.
class PluginRenderSkinnedSubordinate final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 5;

    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    void HybridTurnedOn() override;
    void HybridTurnedOff() override;
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    // The main slot if it is valid, else the alternate (valid or not).
    [[nodiscard]] const SkinnedMeshSubordinate& GetMesh() const {
        return mSkinnedMeshSubordinateMain.IsValid() ? mSkinnedMeshSubordinateMain : mSkinnedMeshSubordinateAlternate;
    }
    [[nodiscard]] bool IsValid() const {
        return mSkinnedMeshSubordinateMain.IsValid() || mSkinnedMeshSubordinateAlternate.IsValid();
    }
    [[nodiscard]] bool IsLoaded() const { return GetMesh().IsLoaded(); }

    SkinnedMeshSubordinate mSkinnedMeshSubordinateMain;
    SkinnedMeshSubordinate mSkinnedMeshSubordinateAlternate;
    bool mMainHidden = false;
    bool mAlternateHidden = false;
    bool mHybridOff = false;
    static inline std::uint32_t mBaseID = 0;

private:
    void SetMeshResource(const ResourceIdentifier& resource);
};

class PluginRenderSkinnedSubordinateSimple final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 6;

    void DeInit() override { mSkinnedMeshSubordinate.RemoveResource(); }
    void Tweak(std::uint32_t attribute, const void* value) override;
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    void HybridTurnedOn() override;
    void HybridTurnedOff() override;
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    SkinnedMeshSubordinate mSkinnedMeshSubordinate;
    bool mHidden = false;
    bool mHybridOff = false;
    static inline std::uint32_t mBaseID = 0;
};
