// A presentation element that plays transform animations on its hybrid as its presentation state changes:
// one animation per transition and per resting state, eased onto the hybrid by a spring.
#pragma once
#include <cstdint>

#include "animation/anim_manager/anim_asset.h"
#include "animation/anim_manager/anim_smoother.h"
#include "animation/anim_manager/simple_anim_player.h"
#include "entities/hybrid_system/hybrid.h"
#include "entities/presentation/presentation_base.h"
#include "render/framework/memory/resources.h"

struct alignas(16) PluginSeedPresentationAnim : HybridPluginSeed {
    ResourceIdentifier m_AnimFile;  // the first word is the hash of the "ANIM" asset's name
    const char* m_OnActivateAnim;
    const char* m_OnDeactivateAnim;
    const char* m_OnFocusAnim;
    const char* m_OnUnfocusAnim;
    const char* m_OnSelectAnim;
    const char* m_OnDeselectAnim;
    const char* m_ActiveStateAnim;
    const char* m_FocussedStateAnim;
    const char* m_SelectStateAnim;
};

void HybridPluginPresentationAnim_Init(HybridPluginSeed* seed);

class PluginPresentationAnim final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 79;
    static constexpr std::uint32_t kAnimCount = 9;
    enum Attribute : std::uint32_t { kAnimFilename = 0 };  // then one per animation name, in member order

    class PresentationInterface final : public PresentationBase {
    public:
        void OnStateEnter(State state, Event event) override;
        void Move(const cMatrix* matrix, bool flag) override;
        [[nodiscard]] const char* GetName() const override { return "PluginPresentationAnim"; }
        [[nodiscard]] HybridPlugin* GetPlugin(unsigned long type) const override;

        PluginPresentationAnim* mpOwner = nullptr;
    };

    // Reads the asset when it arrives; a running animation stops first, since its curves are replaced.
    class AnimClient final : public AnimAssetClient {
    public:
        void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;

        PluginPresentationAnim* mpOwner = nullptr;
    };

    PluginPresentationAnim() = default;
    PluginPresentationAnim(const PluginPresentationAnim&) = delete;
    PluginPresentationAnim& operator=(const PluginPresentationAnim&) = delete;

    void Init(HybridPluginSeed* seed) override;
    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    // Stops what plays, then plays the named animation of the asset; null only stops.
    void TriggerAnim(const char* name);
    void StopAnim();

    PresentationInterface m_Interface;
    AnimClient m_AnimAssetClient;
    const char* m_OnActivateAnim = nullptr;
    const char* m_OnDeactivateAnim = nullptr;
    const char* m_OnFocusAnim = nullptr;
    const char* m_OnUnfocusAnim = nullptr;
    const char* m_OnSelectAnim = nullptr;
    const char* m_OnDeselectAnim = nullptr;
    const char* m_ActiveStateAnim = nullptr;
    const char* m_FocussedStateAnim = nullptr;
    const char* m_SelectStateAnim = nullptr;
    SimpleAnimPlayer m_animPlayer;
    AnimPlayer::SimpleSmoother::TransformModifier m_transformSmoother;
    bool m_FirstUpdate = true;
    bool m_Animating = false;
    bool m_AnimationConverging = false;
    bool m_FirstFrameAnimating = false;
    cTime m_AnimationGameStartTime{0};
    cTime m_LastEvaluated{0};  // the animation's own time at its last evaluation

    static inline std::uint32_t mBaseID = 0;

private:
    // The spring takes the hybrid's matrix on the first update, or earlier when an animation starts first.
    void AttachSmoother(const cTime& now);
    void Evaluate(const cTime& animTime);
};
