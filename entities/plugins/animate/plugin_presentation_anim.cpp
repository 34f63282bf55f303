/*
 * Plays the animation named for each presentation state on the hybrid's matrix, smoothed by a
 * spring. Entering a state picks a name, and TriggerAnim binds that animation to the smoother's
 * target value. Each SimUpdate then evaluates the animation into the target and ticks the spring
 * that brings the hybrid towards it. m_Animating keeps the evaluation going, while
 * m_AnimationConverging keeps the spring ticking after the animation has been stopped. The
 * smoother has to be attached to the hybrid before an animation is bound to it, so both
 * TriggerAnim and SimUpdate see to that first.
 */
#include "entities/plugins/animate/plugin_presentation_anim.h"

#include "assets/manager/asset_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_time.h"
#include "entities/presentation/presentation_tweaks.h"

namespace {

// Closer than this to its target, a spring with no animation behind it rests.
constexpr float kConvergedDistance = 0.001f;

}  // namespace

// A name the seed's data leaves unset stays null, and TriggerAnim takes null as "stop and play
// nothing".
void HybridPluginPresentationAnim_Init(HybridPluginSeed* seed) {
    auto* anim = static_cast<PluginSeedPresentationAnim*>(seed);
    anim->m_OnActivateAnim = nullptr;
    anim->m_OnDeactivateAnim = nullptr;
    anim->m_OnFocusAnim = nullptr;
    anim->m_OnUnfocusAnim = nullptr;
    anim->m_OnSelectAnim = nullptr;
    anim->m_OnDeselectAnim = nullptr;
    anim->m_ActiveStateAnim = nullptr;
    anim->m_FocussedStateAnim = nullptr;
    anim->m_SelectStateAnim = nullptr;
}

void PluginPresentationAnim::AnimClient::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    // The owner is set only between Init and DeInit. Nothing is triggered again after the parse,
    // so no animation plays until the next TriggerAnim.
    if (mpOwner != nullptr) {
        mpOwner->StopAnim();
    }
    (void)Parse(data, size);  // a bad image leaves no channels: nothing plays
}

void PluginPresentationAnim::Init(HybridPluginSeed* seed) {
    // Set before m_Interface.Init(), since the interface's callbacks dereference mpOwner without a
    // check.
    m_Interface.mpOwner = this;
    m_Interface.Init();
    const auto* anim = static_cast<const PluginSeedPresentationAnim*>(seed);
    m_OnActivateAnim = anim->m_OnActivateAnim;
    m_OnDeactivateAnim = anim->m_OnDeactivateAnim;
    m_OnFocusAnim = anim->m_OnFocusAnim;
    m_OnUnfocusAnim = anim->m_OnUnfocusAnim;
    m_OnSelectAnim = anim->m_OnSelectAnim;
    m_OnDeselectAnim = anim->m_OnDeselectAnim;
    m_ActiveStateAnim = anim->m_ActiveStateAnim;
    m_FocussedStateAnim = anim->m_FocussedStateAnim;
    m_SelectStateAnim = anim->m_SelectStateAnim;
    // Set before the client is added, because an asset already loaded can arrive during
    // AssetClientAdd, and OnLoad reaches the player through the owner.
    m_AnimAssetClient.mpOwner = this;
    cVoskFileIdentifier id;
    id.SetFileName(anim->m_AnimFile.m_Data[0], "ANIM");
    gVoskAssetManager.AssetClientAdd(&m_AnimAssetClient, id);
    m_Animating = false;
    m_AnimationConverging = false;
    m_FirstFrameAnimating = false;
    m_FirstUpdate = true;
}

// The player lets go of the asset and of the smoother's target first. Only then does the smoother
// drop the hybrid's matrix and the client leave the asset manager.
void PluginPresentationAnim::DeInit() {
    StopAnim();
    m_transformSmoother.Detach();
    gVoskAssetManager.AssetClientRemove(&m_AnimAssetClient);
    m_AnimAssetClient.mpOwner = nullptr;
    m_Interface.DeInit();
}

void PluginPresentationAnim::Tweak(std::uint32_t attribute, const void* value) {
    // The order must match attribute ids 1 to 9 in gPluginPresentationAnimMetaTags.
    const char** const names[kAnimCount] = {&m_OnActivateAnim,  &m_OnDeactivateAnim, &m_OnFocusAnim,
                                            &m_OnUnfocusAnim,   &m_OnSelectAnim,     &m_OnDeselectAnim,
                                            &m_ActiveStateAnim, &m_FocussedStateAnim, &m_SelectStateAnim};
    // Attribute 0, the asset's file name, is ignored here. Id 7 sets names[6], m_ActiveStateAnim.
    // A new name is first used when its state is next entered; what plays now goes on.
    if (attribute >= 1 && attribute <= kAnimCount) {
        *names[attribute - 1] = PresentationTweak::Text(value);
    }
}

void PluginPresentationAnim::AttachSmoother(const cTime& now) {
    // m_FirstUpdate stays true while there is no hybrid, so the attach is tried again on the next
    // call. Once done, it is not repeated until Init.
    if (!m_FirstUpdate || mpHybrid == nullptr) {
        return;
    }
    m_FirstUpdate = false;
    m_transformSmoother.Attach(now, &mpHybrid->mPosition);
    m_transformSmoother.Snap(now);
}

void PluginPresentationAnim::TriggerAnim(const char* name) {
    StopAnim();
    if (name == nullptr) {
        return;
    }
    AttachSmoother(PluginNow());
    // The animation writes the smoother's target, not the hybrid's own matrix. If either step
    // fails, both flags stay false as StopAnim left them and nothing is evaluated.
    if (m_animPlayer.AttachAnimation(&m_AnimAssetClient, name) &&
        m_animPlayer.AddTransformAnimation(&m_transformSmoother.m_TargetValue, SimpleAnimPlayer::APPEND)) {
        m_FirstFrameAnimating = true;
        m_Animating = true;
    }
}

// Leaves m_AnimationConverging alone, so a stop in mid-motion lets the spring settle on its last
// target instead of freezing on the way.
void PluginPresentationAnim::StopAnim() {
    m_FirstFrameAnimating = false;
    m_Animating = false;
    m_animPlayer.ResetAnimation();
    m_animPlayer.DetachAnimation();
}

void PluginPresentationAnim::Evaluate(const cTime& animTime) {
    // Kept so that Move can evaluate the same moment again between two updates.
    m_LastEvaluated = animTime;
    long loops = 0;
    (void)m_animPlayer.Evaluate(animTime, loops);
}

void PluginPresentationAnim::SimUpdate(const cTime& time) {
    AttachSmoother(time);
    // The clock starts at the first update after the trigger, not at the trigger itself. With
    // updates at 10.0 and 10.5 seconds, the animation is evaluated at 0 and then 0.5.
    if (m_FirstFrameAnimating) {
        m_FirstFrameAnimating = false;
        m_AnimationGameStartTime = time;
        m_transformSmoother.Stop(time);
    }
    if (m_Animating) {
        Evaluate(time - m_AnimationGameStartTime);
    }
    if (m_Animating || m_AnimationConverging) {
        const float remaining = m_transformSmoother.Tick(time);
        // While m_Animating is set the distance doesn't matter, so the spring gets at least one
        // tick after a stop. Without an animation, 0.002 left keeps it ticking and 0.0005 ends it.
        m_AnimationConverging = remaining > kConvergedDistance || m_Animating;
    }
}

void PluginPresentationAnim::PresentationInterface::OnStateEnter(State state, Event) {
    PluginPresentationAnim& p = *mpOwner;
    const char* name = nullptr;
    switch (state) {
        case INACTIVE_TO_ACTIVE:
            name = p.m_OnActivateAnim;
            break;
        case ACTIVE_TO_INACTIVE:
            name = p.m_OnDeactivateAnim;
            break;
        case ACTIVE:
            name = p.m_ActiveStateAnim;
            break;
        case ACTIVE_TO_FOCUSSED:
            name = p.m_OnFocusAnim;
            break;
        case FOCUSSED_TO_ACTIVE:
            name = p.m_OnUnfocusAnim;
            break;
        case FOCUSSED:
            name = p.m_FocussedStateAnim;
            break;
        case FOCUSSED_TO_SELECTED:
            name = p.m_OnSelectAnim;
            break;
        case SELECTED_TO_FOCUSSED:
            name = p.m_OnDeselectAnim;
            break;
        case SELECTED:
            name = p.m_SelectStateAnim;
            break;
        // A state without a name of its own passes null, which still stops the animation of the
        // state before it.
        default:
            break;
    }
    p.TriggerAnim(name);
}

void PluginPresentationAnim::PresentationInterface::Move(const cMatrix*, bool) {
    PluginPresentationAnim& p = *mpOwner;
    if ((!p.m_Animating && !p.m_AnimationConverging) || p.mpHybrid == nullptr) {
        return;
    }
    // The hybrid was moved from outside, so the animation's base and the spring's target both
    // follow it. Evaluate comes last, so a playing animation puts its pose over the bare matrix
    // just stored, without waiting for the next update.
    p.m_animPlayer.RebaseTransformAnimation(p.mpHybrid->mPosition);
    p.m_transformSmoother.m_TargetValue = p.mpHybrid->mPosition;
    p.Evaluate(p.m_LastEvaluated);
}

HybridPlugin* PluginPresentationAnim::PresentationInterface::GetPlugin(unsigned long type) const {
    return type == mpOwner->GetTypeID() ? mpOwner : nullptr;
}

namespace {

using AnimSeed = PluginSeedPresentationAnim;

// Ids 1 to 9 are also the indices, plus one, into the names array in Tweak; a change of order here
// needs the same change there.
HybridAttributeEntry gPluginPresentationAnimMetaTags[] = {
    Attr16(PluginPresentationAnim::kAnimFilename, "AnimFilename", SeedOffset(&AnimSeed::m_AnimFile)),
    AttrString(1, "OnActivateTransition", SeedOffset(&AnimSeed::m_OnActivateAnim)),
    AttrString(2, "OnDeactivateTransition", SeedOffset(&AnimSeed::m_OnDeactivateAnim)),
    AttrString(3, "OnFocusTransition", SeedOffset(&AnimSeed::m_OnFocusAnim)),
    AttrString(4, "OnUnfocusTransition", SeedOffset(&AnimSeed::m_OnUnfocusAnim)),
    AttrString(5, "OnSelectTransition", SeedOffset(&AnimSeed::m_OnSelectAnim)),
    AttrString(6, "OnDeselectTransition", SeedOffset(&AnimSeed::m_OnDeselectAnim)),
    AttrString(7, "ActiveState", SeedOffset(&AnimSeed::m_ActiveStateAnim)),
    AttrString(8, "FocussedState", SeedOffset(&AnimSeed::m_FocussedStateAnim)),
    AttrString(9, "SelectState", SeedOffset(&AnimSeed::m_SelectStateAnim)),
    AttrEnd(),
};
HybridAttributeTable gPluginPresentationAnimAttributeTable(gPluginPresentationAnimMetaTags);
HybridPluginInfo gPluginPresentationAnimInfo("PluginPresentationAnim", &PluginPresentationAnim::mBaseID,
                                             PluginPresentationAnim::kEnum, sizeof(PluginPresentationAnim),
                                             sizeof(AnimSeed), &gPluginPresentationAnimAttributeTable,
                                             &HybridPluginPresentationAnim_Init);

}  // namespace
