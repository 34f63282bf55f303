/*
 * Moves the fade level of a hybrid's models between two limits over a set time. Init and Tweak
 * only store settings; SetFadeState finds the models, notes the start time and applies the first
 * level, and SimUpdate then carries the fade on through UpdateFade. The level is worked out from
 * the time since the start, not added up step by step, so uneven updates do not make it drift.
 * When the time is up the state returns to FadeState_None.
 */
#include "entities/plugins/post/plugin_fade.h"

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_time.h"
#include "entities/plugins/plugin_values.h"
#include "entities/plugins/rfw/plugin_model.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/models/model_skin.h"

void HybridPluginSeedFade_Init(HybridPluginSeed* seed) {
    auto* fade = static_cast<PluginSeedFade*>(seed);
    // Fading is off by default, so SetFadeState does nothing until the seed's data or a tweak
    // enables it.
    fade->mEnableFade = 0;
    fade->mFadeInTimeMS = 1000;
    fade->mFadeOutTimeMS = 1000;
    fade->mFadeRangeUpper = 1.0f;
    fade->mFadeRangeLower = 0.0f;
}

std::int32_t PluginFade::NowMS() {
    // Three ticks make a millisecond and the remainder is dropped: 3002 ticks give 1000.
    return PluginNow().mTicks / 3;
}

void PluginFade::Init(HybridPluginSeed* seed) {
    const auto* fade = static_cast<const PluginSeedFade*>(seed);
    // No fade starts here and no model is looked up; both wait for SetFadeState.
    mbEnableFade = fade->mEnableFade != 0;
    mFadeInTimeMS = fade->mFadeInTimeMS;
    mFadeOutTimeMS = fade->mFadeOutTimeMS;
    mFadeRangeUpper = fade->mFadeRangeUpper;
    mFadeRangeLower = fade->mFadeRangeLower;
}

void PluginFade::Tweak(std::uint32_t attribute, const void* value) {
    // New settings act on a running fade at its next update, with the start time kept. 500 ms into
    // a fade in from 1 to 0, raising the time from 1000 to 2000 moves the level from 0.5 back to
    // 0.75.
    switch (attribute) {
        case kEnableFade:
            mbEnableFade = TweakWord(value) != 0;
            break;
        case kFadeInTime:
            mFadeInTimeMS = static_cast<std::int32_t>(TweakWord(value));
            break;
        case kFadeOutTime:
            mFadeOutTimeMS = static_cast<std::int32_t>(TweakWord(value));
            break;
        case kFadeRangeUpper:
            mFadeRangeUpper = TweakFloat(value);
            break;
        case kFadeRangeLower:
            mFadeRangeLower = TweakFloat(value);
            break;
        default:
            break;
    }
}

void PluginFade::SetFadeState(FadeState state) {
    if (!mbEnableFade) {
        return;
    }
    meFadingState = state;
    // FadeState_None stops a running fade where it is: the models keep the last level they were
    // given.
    if (state != FadeState_In && state != FadeState_Out) {
        return;
    }
    mFadeStartTimeMS = NowMS();
    // The models are looked up at each start, so a mesh replaced since the last fade is picked up.
    auto* render = static_cast<PluginRender*>(gHybridManager.GetpPlugin(mpHybrid, PluginRender::kEnum));
    auto* model = static_cast<cPluginModel*>(gHybridManager.GetpPlugin(mpHybrid, cPluginModel::kEnum));
    auto* skinned = static_cast<PluginRenderSkinned*>(gHybridManager.GetpPlugin(mpHybrid, PluginRenderSkinned::kEnum));
    mpModelInstance = model != nullptr ? model->mpIns : nullptr;
    mpModelProp = render != nullptr ? render->mDynamicMesh.Prop() : nullptr;
    mpModelSkin = skinned != nullptr ? skinned->mSkinnedMesh.Skin() : nullptr;
    if (mpModelInstance == nullptr && mpModelProp == nullptr && mpModelSkin == nullptr) {
        // Undoes the state set above, so that IsFading does not report a fade that has nothing to
        // act on.
        meFadingState = FadeState_None;
        return;
    }
    // A skin fades by its level alone; an instance needs its fade model made first.
    cModelInstanceManager::mSingleton.SetFadeEnable(mpModelInstance, true);
    cModelPropManager::SetFadeEnable(mpModelProp, true);
    // Applies the starting level at once instead of at the next SimUpdate. This must come after
    // the start time and model pointers are set, and with a fade time of 0 it also finishes the
    // fade.
    UpdateFade();
}

void PluginFade::UpdateFade() {
    if (!mbEnableFade || meFadingState == FadeState_None) {
        return;
    }
    const std::int32_t elapsed = NowMS() - mFadeStartTimeMS;
    const float span = mFadeRangeUpper - mFadeRangeLower;
    float level = 0.0f;
    // A time of 0 ends the fade at once, even when read in the start's own tick.
    if (meFadingState == FadeState_In) {
        // The zero test also keeps the division below from dividing by 0. At exactly the full time
        // the formula already gives the end level, and the next later update ends the fade.
        if (elapsed > mFadeInTimeMS || mFadeInTimeMS == 0) {
            meFadingState = FadeState_None;
            level = mFadeRangeLower;
        } else {
            // Fading in lowers the level from the upper to the lower limit: with limits 1 and 0,
            // 250 ms of 1000 gives 1 - 0.25 = 0.75.
            level = mFadeRangeUpper - span * static_cast<float>(elapsed) / static_cast<float>(mFadeInTimeMS);
        }
    } else {
        if (elapsed > mFadeOutTimeMS || mFadeOutTimeMS == 0) {
            meFadingState = FadeState_None;
            level = mFadeRangeUpper;
        } else {
            // Fading out runs the other way: the same 250 ms gives 0 + 0.25 = 0.25.
            level = mFadeRangeLower + span * static_cast<float>(elapsed) / static_cast<float>(mFadeOutTimeMS);
        }
    }
    // This also runs in the update that ends the fade, so the models finish exactly on the limit.
    SetFadeLevels(level);
}

void PluginFade::SimUpdate(const cTime&) {
    UpdateFade();
}

void PluginFade::SetFadeLevels(float level) {
    // All models found get the same level. The pointers are those from the last SetFadeState that
    // got as far as the lookup.
    cModelInstanceManager::SetFadeLevel(mpModelInstance, level);
    if (mpModelProp != nullptr) {
        cModelPropManager::SetFadeLevel(mpModelProp, level);
    }
    if (mpModelSkin != nullptr) {
        cModelSkinManager::SetFadeLevel(mpModelSkin, level);
    }
}

namespace {

// The ids must match the cases in Tweak; the two limits are floats stored as 32-bit words.
HybridAttributeEntry gPluginFadeMetaTags[] = {
    AttrU32(PluginFade::kEnableFade, "EnableFade", SeedOffset(&PluginSeedFade::mEnableFade)),
    AttrU32(PluginFade::kFadeInTime, "FadeInTime", SeedOffset(&PluginSeedFade::mFadeInTimeMS)),
    AttrU32(PluginFade::kFadeOutTime, "FadeOutTime", SeedOffset(&PluginSeedFade::mFadeOutTimeMS)),
    AttrU32(PluginFade::kFadeRangeUpper, "FadeRangeUpper", SeedOffset(&PluginSeedFade::mFadeRangeUpper)),
    AttrU32(PluginFade::kFadeRangeLower, "FadeRangeLower", SeedOffset(&PluginSeedFade::mFadeRangeLower)),
    AttrEnd(),
};
HybridAttributeTable gPluginFadeAttributeTable(gPluginFadeMetaTags);
// The entries, table and info must stay in this order, as each is built from the one before.
HybridPluginInfo gPluginFadeInfo("PluginFade", &PluginFade::mBaseID, PluginFade::kEnum, sizeof(PluginFade),
                                 sizeof(PluginSeedFade), &gPluginFadeAttributeTable, &HybridPluginSeedFade_Init);

}  // namespace
