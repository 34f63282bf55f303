// The animate plug-in: a hybrid's character animation. It loads the character's data, owns one view of
// it, starts states with or without a blend, advances the view every tick and hands the pose to the
// skinned-render plug-in a tick behind, turns root motion into movement, does less for characters out of
// the camera's view cone, answers the animation tree's variables and runs bone-attached effects.
#pragma once
#include <cstdint>

#include "animation/anim_view_info.h"
#include "entities/plugins/animate/qrt_event_handler.h"
#include "assets/manager/asset_manager.h"
#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/animate/animate_rig.h"
#include "entities/plugins/animate/plugin_animate_pyra.h"
#include "entities/plugins/plugin_animate_base.h"
#include "render/framework/memory/resources.h"

class PluginAnimate;
class PluginPhysics;
class PluginRenderSkinned;
class PluginRenderSkinnedSubordinate;

struct alignas(16) PluginSeedAnimate : HybridPluginSeed {
    ResourceIdentifier mRcbFile;
    std::int32_t mAdditionalBlends;
    const char* mPlayPuppetAnimEvent;
    std::uint32_t mAccurateMotion;
    std::uint32_t mEnableMotion;
    std::uint32_t mEnablePhysicsMotion;
    std::uint32_t mEnableViewCull;
    std::uint32_t mDebugging;
    std::uint32_t mLogQRT;
    std::uint32_t mUseFootIk;
    std::uint32_t mDisableAnimTranslations;
    const char* mPuppetAnimState;
    float mScale;
    std::int32_t mQRTLogChannels;
};
void HybridPluginSeedAnimate_Init(HybridPluginSeed* seed);

class cPluginAnimateRCBAssetClient final : public cVoskAssetClient {
public:
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* fileId) override;
    void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* fileId) override;
    void OnRelocate(void* data, std::uint32_t size, cVoskFileIdentifier* fileId) override {
        OnLoad(data, size, fileId);
    }
    PluginAnimate* mpPlugAnim = nullptr;  // null: inactive
};

class PluginAnimate final : public PluginAnimateBase {
public:
    static constexpr std::uint32_t kEnum = 0;
    static constexpr std::uint32_t kOffScreenOptFlags = 0x1000;
    static constexpr std::int32_t kVariableSlots = 42;
    static constexpr float kViewConeCosine = 0.7f;
    static constexpr float kMotionRate = 500.0f;
    static constexpr std::uint32_t kMaxBoundBones = 128;  // the model bones a view is bound to

    struct TransitionData {
        std::int32_t m_Id = -1;
        float m_StartFrame = 0.0f;
        float m_Delay = 0.0f;  // not used
        float m_Duration = 0.0f;
        ChrCntl_MotionOut m_OutType = CHRCNTL_PLAY_TILL_LAST;
        ChrCntl_MotionIn m_InType = CHRCNTL_PLAY_LOOP;
        bool m_UsePercentBlend = false;
    };
    struct BoneIdentifier {
        bool m_IsLocator = false;
        std::int32_t m_Index = -1;
    };

    PluginAnimate();
    ~PluginAnimate() override;

    void DeInit() override;
    void Tweak(std::uint32_t, const void*) override {}
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    void HybridTurnedOn() override { TeleportWithCut(); }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;
    virtual void UnlinkEvents() {}
    void UnregisterEvents() {}

    // Playback.
    bool StartAnimationById(std::int32_t id, bool blend, bool restart) override;
    [[nodiscard]] bool IsInterruptable() const override { return m_IsInterruptable; }
    bool StartAnimationById(const TransitionData& data);
    // A transition record from that frame, blended by fraction.
    bool StartAnimationFromFrame(std::int32_t id, float startFrame) override;
    [[nodiscard]] std::int32_t GetAnimationIdFromName(const char* name) const;
    [[nodiscard]] std::int32_t GetAnimationIdFromNameNoAssert(const char* name) const override;
    [[nodiscard]] bool IsAnimationComplete() const override;
    [[nodiscard]] bool DidAnimationEndLastFrame() const { return m_pQRTData == nullptr || m_AnimEnded; }
    [[nodiscard]] bool IsTransitionComplete() const;
    [[nodiscard]] float GetCurrentFrameNumber() const { return m_pQRTData != nullptr ? m_pQRTData->frameNum : -1.0f; }
    [[nodiscard]] std::int32_t GetNumFramesInAnimationById(std::int32_t id) const override;
    [[nodiscard]] std::int32_t GetCurrentAnimation() const { return m_pQRTData != nullptr ? m_CurrentAnimation : -1; }
    void SetAnimSpeed(float speed);
    void SetClipNode(std::uint32_t nameHash) override;
    void TeleportWithCut() override;

    // Motion modes.
    void EnableDirectMotion();
    void EnablePhysicalMotion(bool vertical);
    void DisableMotion();
    void ClearMotionDeltas();

    // Bones.
    [[nodiscard]] std::uint32_t GetNumBones() const;
    bool GetBoneIdFromName(const char* name, BoneIdentifier& id) const;
    void GetRootToBoneMatrixById(const BoneIdentifier& id, cMatrix& out) const;

    // The animation tree's variables.
    void SetVariableRunSpeed(float value) { m_RunSpeed = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    void SetVariableWalkSpeed(float value) { m_WalkSpeed = value; }
    void SetVariableWalkToRunRatio(float value) { m_WalkToRunRatio = value; }
    void SetVariableLocomotionLeanRatio(float value) { m_LocomotionLeanRatio = value; }
    void SetVariablePitchRatio(float value) { m_PitchRatio = value; }
    void SetVariablePreemptTurn(float value) { m_PreemptTurn = value; }
    void SetVariantRatio(float value) { m_VariantRatio = value; }
    void SetBentArmRatio(float value) { m_BentArmRatio = value; }
    void SetRightStickMag(float value) { m_RightStickMag = value; }
    void SetRightStickAngle(float value) { m_RightStickAngle = value; }
    void SetRightStickLR(float value) { m_RightStickLR = value; }
    void SetRightStickUD(float value) { m_RightStickUD = value; }
    void SetLeftStickMag(float value) { m_LeftStickMag = value; }
    void SetLeftStickAngle(float value) { m_LeftStickAngle = value; }
    void SetLeftStickLR(float value) { m_LeftStickLR = value; }
    void SetLeftStickUD(float value) { m_LeftStickUD = value; }
    void SetStrafeFwdLeft(float value) { m_StrafeFwdLeft = value; }
    void SetStrafeBwdLeft(float value) { m_StrafeBwdLeft = value; }
    void SetStrafeBwdRight(float value) { m_StrafeBwdRight = value; }
    void SetStrafeFwdRight(float value) { m_StrafeFwdRight = value; }
    void SetJogFrameRate(float value) { m_JogFrameRate = value; }
    void SetWalkFrameRate(float value) { m_WalkFrameRate = value; }
    void SetBlowDartRatio(float) {}
    void SetVariableSwimRatio(float) {}
    void SetVariableCharmPitchRatio(float) {}
    void SetVariableBoostBankRatio(float) {}
    void SetVariableBankRatio(float) {}
    void SetVariableMotionSpeed(float) {}
    [[nodiscard]] float GetVariableThreatLevel() const { return 0.0f; }

    // The character data's arrival and departure, from the asset client. The animation data manager owns
    // the character; RemoveResources lets go of it before the manager unloads it.
    void LoadRCB(ChrCntl_ChrInfo_s* character);
    void RemoveResources();
    [[nodiscard]] bool IsInView();

    // The rig stage's blocks, owned by whoever supplies them; null for none. Set before Init for foot IK (the
    // seed's switch counts only with the IK block), and before the character loads for the rest.
    void SetRigBlocks(CharacterAnimVars* character, CharacterIkVars* ik) {
        m_pCharacterAnimVars = character;
        m_pCharacterIkVars = ik;
    }
    // Nothing without the IK block.
    void ResetFootIk();
    // Ignored without the IK block or while the right arm's IK is off.
    void EnableWandArmIk(bool on);

    [[nodiscard]] ChrCntl_AnimViewInfo_s* GetView() const { return m_pQRTData; }
    [[nodiscard]] PluginAnimatePyraModule& GetPyraModule() { return m_PyraModule; }

    ResourceIdentifier m_ResourceIdentifierRcb;
    ChrCntl_AnimViewInfo_s* m_pQRTData = nullptr;
    std::int32_t m_CurrentAnimation = -1;
    // First flag word (those this game reaches).
    bool m_UpdateMotion = false;
    bool m_CalculateVelocities = false;
    bool m_UseVerticalVelocities = false;
    bool m_DirectMotion = false;
    bool m_UseAccurateGM = false;
    bool m_Running = false;
    bool m_AnimWillEnd = false;
    bool m_AnimEnded = false;
    bool m_EnableViewConeCulling = true;
    bool m_InViewCone = true;
    bool m_InViewConeCached = false;
    bool m_UseRotationData = false;
    bool m_UseFootIk = false;
    bool m_DisableAnimTranslations = false;
    bool m_ArmIkWandLagEnabled = true;
    bool m_IsInterruptable = false;
    bool m_FootPlacementOn = true;
    bool m_ForceNoFOVCullNextFrame = false;
    bool m_UseCentreOfMass = true;
    bool m_IsCharacterInAir = false;
    bool m_BoneMappingValid = false;
    // Second flag word.
    bool m_ArmIkOffLeft = false;
    bool m_ArmIkOffRight = false;
    bool m_ResetGmRotScale = true;
    bool m_AssetClientAdded = false;
    bool m_AssetJustRemoved = false;
    bool m_FirstQRTTickDone = false;
    bool m_QRTTickedLastFrame = false;
    bool m_ClonedAnimations = false;
    bool m_FootIkLockOrientation = true;
    bool m_AttachedToHybrid = false;
    bool m_FreezeAnims = false;
    bool m_SubordinateMeshLoaded = false;
    bool m_BoneOffsetsValid = false;  // the advance replaces the bones' translations by the IK block's offsets

    cVector m_DefaultCentreOfMass{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_TranslationDelta{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_RotationDelta{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_TranslationVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_GameMovementScale{1.0f, 1.0f, 1.0f, 1.0f};
    float m_GMRotationYScale = 1.0f;
    float m_TimeDelta = 0.0f;

    float m_WalkToRunRatio = 1.0f, m_WalkSpeed = 1.0f, m_RunSpeed = 1.0f, m_JogFrameRate = 1.0f, m_WalkFrameRate = 1.0f;
    float m_LocomotionLeanRatio = 0.0f, m_PreemptTurn = 0.0f, m_CustomVariable = 0.0f, m_PitchRatio = 0.0f,
          m_VariantRatio = 0.0f, m_BentArmRatio = 0.0f, m_RightStickMag = 0.0f, m_RightStickAngle = 0.0f,
          m_RightStickUD = 0.0f, m_RightStickLR = 0.0f, m_LeftStickMag = 0.0f, m_LeftStickAngle = 0.0f,
          m_LeftStickUD = 0.0f, m_LeftStickLR = 0.0f, m_StrafeBwdRight = 0.0f, m_StrafeBwdLeft = 0.0f,
          m_StrafeFwdRight = 0.0f, m_StrafeFwdLeft = 0.0f;

    QRTEventHandler m_QRTEventHandler;
    std::int32_t m_ClipNodeBoneIdx = -1;
    cPluginAnimateRCBAssetClient mRCBClient;
    PluginPhysics* m_pPhysics = nullptr;
    PluginRenderSkinned* m_pRenderSkinned = nullptr;
    PluginRenderSkinnedSubordinate* m_pRenderSkinnedSubordinate = nullptr;
    float m_Scale = 1.0f;
    PluginAnimatePyraModule m_PyraModule;
    std::uint32_t m_ClipNodeHash = 0;
    std::uint32_t m_CharacterDataTimestamp = 0;
    bool m_KeepArmIk = false;
    CharacterAnimVars* m_pCharacterAnimVars = nullptr;
    CharacterIkVars* m_pCharacterIkVars = nullptr;
    RigFootFlags m_FootFlags;
    // The model bone bound to each of the view's bones, -1 for none.
    std::int8_t m_ModelBoneOfViewBone[kMaxBoundBones] = {};

    static inline bool ms_EnableTransitions = true;
    static inline bool ms_VariableCallbacksRegistered = false;
    static inline std::uint32_t mBaseID = 0;

private:
    void SetRcbResource(const ResourceIdentifier& id);
    void SetupSkeletonAndBindToMesh();
    void UpdateMotion(float dt);
    void WritePose(bool teleport);
    [[nodiscard]] bool Advance(float dt);
    [[nodiscard]] bool MeshReady() const;
    static void RegisterVariables();
    void RigLoad();
    void RigTick(bool inView, float dt);
    void UpdateBoneMapping();
    void ExtractBoneOffsetsFromModel();

    void CheckAnimTreeAndFixup();

    ChrCntl_ChrInfo_s* mpCharacter = nullptr;  // the data the view plays
};
