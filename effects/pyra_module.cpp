/*
 * Starts, drives and stops the effects runtime in step with the module passes. PreInit and
 * PostDeInit bracket the runtime itself, while Init and DeInit bracket the renderer and the "PEB"
 * and "PEF" handlers that work on top of it. RenderUpdate advances the world of each view in the
 * scene and Render draws a single view, both at the time WorldTime gives for that view's world.
 */
#include "effects/pyra_module.h"

#include "assets/manager/asset_manager.h"
#include "effects/particle_render/particle_render_sc.h"
#include "effects/pyra_runtime/particle_effect_manager.h"
#include "effects/pyra_runtime/pyra_asset_handlers.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/pyra_runtime/pyra_scubi_effects.h"
#include "framework/modules/render_scene.h"

eCallResult cPyraModule::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mTimeOverrideFlag = 0;
    mTime = cTime{0};
    cPyraFX::Init(allocator, &gParticleRenderSC, kEffectInstances, kParticles, kMatrixParticles);
    cPyraScubiDefinitionManager::mSingleton.Init(allocator);
    mpAllocator = allocator;
    return eCALL_SUCCESS;
}

// Stops in the reverse order of PreInit, so the definition manager goes before the runtime.
eCallResult cPyraModule::PostDeInit() {
    cPyraScubiDefinitionManager::mSingleton.DeInit();
    cPyraFX::DeInit();
    return eCALL_SUCCESS;
}

eCallResult cPyraModule::Init() {
    gParticleRenderSC.Init();
    gVoskAssetManager.AssetHandlerAdd(&gPyraPebHandler, "PEB");
    gVoskAssetManager.AssetHandlerAdd(&gPyraPefHandler, "PEF");
    return eCALL_SUCCESS;
}

eCallResult cPyraModule::DeInit() {
    gParticleRenderSC.DeInit();
    gVoskAssetManager.AssetHandlerRemove(&gPyraPebHandler);
    gVoskAssetManager.AssetHandlerRemove(&gPyraPefHandler);
    return eCALL_SUCCESS;
}

eCallResult cPyraModule::RenderUpdate(sRenderScene& scene, const cTime& time) {
    mpScene = &scene;
    const std::uint32_t views = scene.mViewCount < sRenderScene::kMaxViews ? scene.mViewCount : sRenderScene::kMaxViews;
    for (std::uint32_t i = 0; i < views; ++i) {
        const sRenderView& view = scene.mViews[i];
        gParticleRenderSC.SetView(&view);
        cPyraFX::Update(WorldTime(view.mWorldIndex, time), view.mWorldIndex);
    }
    cPyraScubiDefinitionManager::mSingleton.Update(time);
    return eCALL_SUCCESS;
}

eCallResult cPyraModule::Render(sRenderView& view, const cTime& time) {
    if (view.mWorldIndex == 0) {
        gParticleRenderSC.RenderUpdate();
    }
    mpView = &view;
    // Zeroed for each view drawn and for effects of all worlds, so a draw starts from 0 instead of
    // adding to the previous view's count.
    for (auto* part = cPyraParticleEffectManager::mSingleton.Effects(); part != nullptr;
         part = Pyra::Follow<Pyra::Bin::cPyraParticleEffect>(part->mpNext)) {
        for (auto* d = Pyra::Follow<Pyra::Bin::cParticleDescriptor>(part->mpDescriptors); d != nullptr;
             d = Pyra::Follow<Pyra::Bin::cParticleDescriptor>(d->mpNext)) {
            d->mCycles.Set(0);
        }
    }
    // RenderUpdate may have left another view set, so the renderer is pointed at this one before
    // drawing.
    gParticleRenderSC.SetView(&view);
    cPyraFX::Render(WorldTime(view.mWorldIndex, time), view.mWorldIndex, 0, 63);
    return eCALL_SUCCESS;
}
