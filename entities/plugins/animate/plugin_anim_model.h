// A skinned model that plays one looping state of the character animation runtime on its own: it makes
// the skin, waits for the character data, builds a view of it and every tick writes the pose and the
// blend-shape weights into the value channels the skin reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "animation/anim_view_info.h"
#include "assets/manager/asset_manager.h"
#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/animate/qrt_event_handler.h"
#include "render/framework/memory/resources.h"
#include "render/framework/scubi/scubi_writers.h"

class cModelSkin;
class cPluginAnimModel;
class cScubiWriter;

struct alignas(16) cPluginSeedAnimModel : HybridPluginSeed {
    ResourceIdentifier mMeshName;
    ResourceIdentifier mRcbName;
    ResourceIdentifier mBnkName;
    const char* mpAnimStateName;
    const char* mpSecondAnimStateName;
    std::uint32_t mAnimEnable;
    std::uint32_t mGameMovementEnable;
    std::uint32_t mHiddenFlag;
    std::uint32_t mLighting;
    std::uint32_t mShadow;
    std::uint32_t mColour;
    const char* mpScubiNode;
    const char* mpClipNode;
    const char* mpLightNode;
    const char* mpShadowNode;
    float mClipScale;
    std::uint32_t mParentNode;
    std::uint32_t mParentLocator;
    std::int32_t mRenderLayer;
    std::uint32_t mRigidAnimation;
    std::uint32_t mWorldIndex;
    std::uint32_t mFadeFlag;
    float mFadeLevel;
    std::uint32_t mLightPeople;
    std::uint32_t mLightCreature;
    std::uint32_t mLightProp;
};

// Both clients only tell the plug-in that their data arrived.
class cPluginAnimModelRCBAssetClient final : public cVoskAssetClient {
public:
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    // The views go before the data manager frees the character they play.
    void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    cPluginAnimModel* mpPlugin = nullptr;
};

class cPluginAnimModelBNKAssetClient final : public cVoskAssetClient {
public:
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    cPluginAnimModel* mpPlugin = nullptr;
};

class cPluginAnimModel : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 42;
    static constexpr std::uint32_t kMaxBones = 128;       // matrices the bone buffer holds
    static constexpr std::uint32_t kMaxNamedBones = 127;  // skin bones whose names are looked up
    static constexpr std::size_t kBoneNameSize = 24;      // characters of a name slot, terminator included
    static constexpr std::uint32_t kBonesHeader = 128;
    static constexpr std::uint32_t kBoneSize = 64;
    static constexpr std::uint32_t kBlendShapesSize = 260;
    static constexpr std::uint32_t kMaxNamedShapes = 63;  // the record's last weight is the skin's zero slot

    cPluginAnimModel() = default;
    ~cPluginAnimModel() override;

    void DeInit() override;
    void Tweak(std::uint32_t, const void*) override {}
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;
    virtual void InitAnimViewInfo(const ChrCntl_ChrInfo_s* character);

    void SetAnimation(const char* name);
    bool SetAnimation(std::int32_t id);
    void DeinitSecondaryAnimViewInfo();
    void NameBuild(char* out) const;
    // Builds the view once the character data and the skin are both in.
    void LoadUpdate();

    [[nodiscard]] ChrCntl_AnimViewInfo_s* View() const { return m_pAnimViewInfo; }
    [[nodiscard]] cModelSkin* Skin() const { return mpSkin; }
    [[nodiscard]] bool IsRunning() const { return mRunning; }
    [[nodiscard]] const char* NodeName() const { return mNodeName; }
    [[nodiscard]] const ScubiWriterSkinBones& Bones() const { return m_Bones; }
    [[nodiscard]] const ScubiWriterSkinBlendShapes& BlendShapes() const { return m_BlendShapes; }
    [[nodiscard]] cScubiWriter* BoneWriter() const { return mpScubiBoneWriter; }

    static inline std::uint32_t mBaseID = 0;
    static inline std::uint32_t smUidModel = 0;

private:
    friend class cPluginAnimModelRCBAssetClient;
    // 128 slots of names cut to fit, filled at the character's index of each of the skin's first 127
    // bones; a slot the character places past the table stays empty.
    struct BoneNames {
        char text[kMaxBones][kBoneNameSize] = {};
        const char* names[kMaxBones] = {};
    };
    void BuildBoneNames(const ChrCntl_ChrInfo_s* character, BoneNames& out) const;
    [[nodiscard]] std::uint32_t BufferBones() const;
    void DestroyWriters();
    void DestroyViews();

    cModelSkin* mpSkin = nullptr;
    ChrCntl_AnimViewInfo_s* m_pAnimViewInfo = nullptr;
    ChrCntl_AnimViewInfo_s* m_pSecondaryAnimViewInfo = nullptr;
    cMatrix mPosMatrix;
    cScubiWriter* mpScubiBoneWriter = nullptr;
    cScubiWriter* mpScubiBlendShapeWriter = nullptr;
    ScubiWriterSkinBones m_Bones;
    ScubiWriterSkinBlendShapes m_BlendShapes;
    std::uint32_t m_bApplyGameMovement = 0;
    std::uint32_t mWorldIndex = 0;
    std::string mAnimState;
    bool mRunning = false;
    QRTEventHandler m_QRTEventHandler;
    char mNodeName[256] = {};
    ResourceIdentifier mMeshName;
    cPluginAnimModelBNKAssetClient mBNKClient;
    cPluginAnimModelRCBAssetClient mRCBClient;
    bool mRCBClientAdded = false;
    const ChrCntl_ChrInfo_s* mpCharacter = nullptr;  // the data the views play, the data manager's
};
