#include "effects/pyra_runtime/pyra_fx.h"

#include <new>

#include "effects/particle_random.h"
#include "effects/pyra_runtime/geom/pyra_geom_effect.h"
#include "effects/pyra_runtime/lights/pyra_light_manager.h"
#include "effects/pyra_runtime/particle_bucket.h"
#include "effects/pyra_runtime/particle_edit.h"
#include "effects/pyra_runtime/particle_effect_manager.h"
#include "effects/pyra_runtime/particle_seeds.h"
#include "effects/pyra_runtime/particle_stats.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_effect.h"
#include "effects/pyra_runtime/pyra_chunks.h"
#include "foundation/memory/pyra_small_alloc.h"

cPyraEffectManager cPyraEffectManager::mSingleton;

namespace PyraFxDetail {

// An instance's bindings on each part of its definition: particles, lights, geometry, post-processing.
void BindingsAttach(Pyra::Bin::cPyraEffectDefinition* definition, cPyraBindings* bindings) {
    using Pyra::Follow;
    cPyraParticleEffectManager::mSingleton.BindingsAttach(
        Follow<Pyra::Bin::cPyraParticleEffect>(definition->mpParticles), bindings);
    cPyraLightEffectManager::mSingleton.BindingsAttach(Follow<Pyra::Bin::cPyraLightEffect>(definition->mpLights),
                                                       bindings);
    cPyraGeomEffectManager::mSingleton.BindingsAttach(Follow<Pyra::Bin::cPyraGeomEffect>(definition->mpGeom), bindings);
    cPyraPostProEffectManager::mSingleton.BindingsAttach(Follow<Pyra::Bin::cPyraPostProEffect>(definition->mpPostPro),
                                                         bindings);
}

// And off again, the particles last; their shared emitters pass to remaining (null: to none).
void BindingsRemove(Pyra::Bin::cPyraEffectDefinition* definition, const cPyraBindings* bindings,
                    cPyraBindings* remaining) {
    using Pyra::Follow;
    cPyraPostProEffectManager::mSingleton.BindingsRemove(Follow<Pyra::Bin::cPyraPostProEffect>(definition->mpPostPro),
                                                         bindings);
    cPyraGeomEffectManager::mSingleton.BindingsRemove(Follow<Pyra::Bin::cPyraGeomEffect>(definition->mpGeom), bindings);
    cPyraLightEffectManager::mSingleton.BindingsRemove(Follow<Pyra::Bin::cPyraLightEffect>(definition->mpLights),
                                                       bindings);
    cPyraParticleEffectManager::mSingleton.BindingsRemove(
        Follow<Pyra::Bin::cPyraParticleEffect>(definition->mpParticles), bindings, remaining);
}

}  // namespace PyraFxDetail

bool cPyraEffectManager::Init(QV::Allocator::ICoreAllocator* allocator, std::uint32_t instances) {
    mEffectCount = 0;
    mpEffects = nullptr;
    return mAllocator.Init(allocator, sizeof(cPyraEffectInstance), instances);
}

void cPyraEffectManager::DeInit() {
    mAllocator.DeInit();
    mEffectCount = 0;
    mpEffects = nullptr;
}

cPyraBindings* cPyraEffectManager::BindingsOf(const Pyra::Bin::cPyraEffectDefinition* definition) const {
    for (const cPyraEffectInstance* e = mpEffects; e != nullptr; e = e->mpNext) {
        if (e->mpDefinition == definition) {
            return const_cast<cPyraBindings*>(&e->mBindings);
        }
    }
    return nullptr;
}

cPyraEffectInstance* cPyraEffectManager::EffectCreate(Pyra::Bin::cPyraEffectDefinition* definition,
                                                      cParticleLocator* locator, cParticleScaler* scaler,
                                                      cParticleTrigger* trigger, std::uint32_t world) {
    if (definition == nullptr || locator == nullptr || scaler == nullptr || trigger == nullptr) {
        return nullptr;
    }
    ++mEffectCount;
    // Its seed follows from the effect's name and how many of that effect already run, never from what else
    // started before it (which the disc's load times may reorder).
    std::uint32_t running = 0;
    for (const cPyraEffectInstance* e = mpEffects; e != nullptr; e = e->mpNext) {
        running += e->mpDefinition == definition ? 1u : 0u;
    }
    void* const block = mAllocator.Alloc();
    if (block == nullptr) {
        return nullptr;
    }
    auto* const effect = new (block) cPyraEffectInstance;
    cPyraBindings& b = effect->mBindings;
    b.mpLocator = locator;
    b.mpScaler = scaler;
    b.mpTrigger = trigger;
    b.mWorldIndex = world;
    b.mSeed.mSeed = ParticleSeeds::Keyed(definition->mNameHash.Get(), running);
    effect->mpDefinition = definition;
    // The definition's bindings list is the chain of its instances in the running list, newest first.
    PyraFxDetail::BindingsAttach(definition, &b);
    b.mpNext = BindingsOf(definition);
    effect->mpNext = mpEffects;
    mpEffects = effect;
    return effect;
}

void cPyraEffectManager::EffectDestroy(cPyraEffectInstance* effect) {
    if (effect == nullptr) {
        return;
    }
    cPyraEffectInstance** link = &mpEffects;
    while (*link != nullptr && *link != effect) {
        link = &(*link)->mpNext;
    }
    if (*link == nullptr) {
        return;
    }
    // A newer instance of the same definition links to this one's bindings: pass it on.
    for (cPyraEffectInstance* e = mpEffects; e != effect; e = e->mpNext) {
        if (e->mBindings.mpNext == &effect->mBindings) {
            e->mBindings.mpNext = effect->mBindings.mpNext;
        }
    }
    *link = effect->mpNext;
    // Shared emitters pass to the definition's remaining instances.
    PyraFxDetail::BindingsRemove(effect->mpDefinition, &effect->mBindings, BindingsOf(effect->mpDefinition));
    mAllocator.DeAlloc(effect);
    --mEffectCount;
}

void cPyraEffectManager::EffectDefinitionStop(Pyra::Bin::cPyraEffectDefinition* definition) {
    for (cPyraEffectInstance* e = mpEffects; definition != nullptr && e != nullptr; e = e->mpNext) {
        if (e->mpDefinition != definition) {
            continue;
        }
        // Every instance goes: no shared emitter is handed on.
        PyraFxDetail::BindingsRemove(definition, &e->mBindings, nullptr);
        cPyraParticleEffectManager::mSingleton.DefinitionRemove(definition);
        cPyraPostProEffectManager::mSingleton.DefinitionRemove(definition);
        cPyraGeomEffectManager::mSingleton.DefinitionRemove(definition);
        cPyraLightEffectManager::mSingleton.DefinitionRemove(definition);
        cPyraForceManager::mSingleton.DefinitionRemove(definition);
    }
}

void cPyraEffectManager::EffectDefinitionStart(Pyra::Bin::cPyraEffectDefinition* definition) {
    for (cPyraEffectInstance* e = mpEffects; definition != nullptr && e != nullptr; e = e->mpNext) {
        if (e->mpDefinition != definition) {
            continue;
        }
        cPyraParticleEffectManager::mSingleton.DefinitionAttach(definition);
        cPyraPostProEffectManager::mSingleton.DefinitionAttach(definition);
        cPyraGeomEffectManager::mSingleton.DefinitionAttach(definition);
        cPyraLightEffectManager::mSingleton.DefinitionAttach(definition);
        cPyraForceManager::mSingleton.DefinitionAttach(definition);
        PyraFxDetail::BindingsAttach(definition, &e->mBindings);
    }
}

namespace {

cParticleLocatorManager gPyraLocators;
cParticleScalerManager gPyraScalers;
cParticleTriggerManager gPyraTriggers;
std::uint8_t gPyraEnabledFlag = 0;

// What effect instances reach through the service slot while the runtime runs.
class cPyraRuntime final : public iPyraRuntime {
public:
    cParticleLocator* LocatorRegister(const char* name) override { return gPyraLocators.RegisterLocator(name); }
    cParticleScaler* ScalerRegister(const char* name) override { return gPyraScalers.RegisterScaler(name); }
    cParticleTrigger* TriggerRegister(const char* name) override { return gPyraTriggers.RegisterTrigger(name); }
    void LocatorUnRegister(cParticleLocator* locator) override { gPyraLocators.UnRegisterLocator(locator); }
    void ScalerUnRegister(cParticleScaler* scaler) override { gPyraScalers.UnRegisterScaler(scaler); }
    void TriggerUnRegister(cParticleTrigger* trigger) override { gPyraTriggers.UnRegisterTrigger(trigger); }
    cPyraEffectInstance* EffectCreate(const void* definition, cParticleLocator* locator, cParticleScaler* scaler,
                                      cParticleTrigger* trigger, std::uint32_t world) override {
        // The definition lives in its loaded asset, which the runtime may write (its bindings and counters).
        auto* const def = static_cast<Pyra::Bin::cPyraEffectDefinition*>(const_cast<void*>(definition));
        return cPyraEffectManager::mSingleton.EffectCreate(def, locator, scaler, trigger, world);
    }
    void EffectDestroy(cPyraEffectInstance* effect) override { cPyraEffectManager::mSingleton.EffectDestroy(effect); }
};

cPyraRuntime gPyraRuntime;
iPyraRuntime* gPyraPreviousRuntime = nullptr;

}  // namespace

const cMatrix& cParticleLocator::GetMat() {
    BridgeUpdate(cParticleLocatorManager::mTime);
    return mMat;
}

cTime cParticleLocator::GetTime() {
    BridgeUpdate(cParticleLocatorManager::mTime);
    return mTime;
}

namespace cPyraFX {

void Init(QV::Allocator::ITaggedAllocator* allocator, iParticleRender* renderer, std::uint32_t instances,
          std::uint32_t particles, std::uint32_t matrixParticles) {
    if (gPyraEnabledFlag != 0) {
        DeInit();
    }
    (void)PyraSmallAlloc::Init(allocator, PyraSmallAlloc::kMainSize, PyraSmallAlloc::kGrowthSize);
    (void)cPyraEffectManager::mSingleton.Init(allocator, instances);
    // A run's particles look the same whatever ran before the runtime started in the process.
    cParticleRandomSeed::mBaseSeed = cParticleRandomSeed::kFirstBaseSeed;
    // The particle system: buckets of 32, one emitter per effect instance.
    (void)cParticleBucketManager::mSingleton.AppInit(allocator, (particles + 31) / 32, (matrixParticles + 31) / 32);
    (void)cParticleEmitterManager::mSingleton.AppInit(allocator, instances);
    // Each emitter may hold a locator and scaler of its own beside its effect's.
    (void)gPyraLocators.AppInit(allocator, 2 * instances);
    (void)gPyraScalers.AppInit(allocator, 2 * instances);
    cParticleStatsManager::mSingleton.AppInit(allocator);  // off until someone switches it on
    (void)gPyraTriggers.AppInit(allocator, 2 * instances);
    cParticleLocatorManager::mTime = cTime{0};
    cPyraParticleEffectManager::mSingleton.AppInit();
    cPyraForceManager::mSingleton.AppInit();
    cParticleRender::AppInit(renderer);
    cParticleStatsManager::mSingleton.GameInit();
    cPyraGeomSystem::AppInit(allocator);
    cPyraPostProSystem::AppInit(allocator);
    cPyraLightSystem::AppInit(allocator);
    cPyraParticleEdit::AppInit(allocator);
    cPyraChunkManager::mSingleton.AppInit(allocator);
    gPyraPreviousRuntime = Service<iPyraRuntime>::Install(&gPyraRuntime);
    gPyraEnabledFlag = 1;
}

void DeInit() {
    if (gPyraEnabledFlag == 0) {
        return;
    }
    // Deliberately off again: the pools are gone, so a later pass must not walk them.
    gPyraEnabledFlag = 0;
    if (Service<iPyraRuntime>::Get() == &gPyraRuntime) {
        Service<iPyraRuntime>::Install(gPyraPreviousRuntime);
    }
    cPyraChunkManager::mSingleton.AppDeInit();
    cPyraLightSystem::AppDeInit();
    cPyraGeomSystem::AppDeInit();
    cPyraPostProSystem::AppDeInit();
    cParticleRender::AppDeInit();
    cParticleEmitterManager::mSingleton.AppDeInit();
    cParticleBucketManager::mSingleton.AppDeInit();
    cPyraParticleEffectManager::mSingleton.AppInit();
    cPyraForceManager::mSingleton.AppInit();
    gPyraTriggers.AppDeInit();
    gPyraScalers.AppDeInit();
    gPyraLocators.AppDeInit();
    cPyraEffectManager::mSingleton.DeInit();
    // Blocks other users still hold keep their pages; pages wanted later come from the page allocator, not
    // from an allocator the runtime no longer holds.
    if (PyraSmallAlloc::UsedCount() == 0) {
        PyraSmallAlloc::DeInit();
    }
    PyraSmallAlloc::SetPageAllocator(nullptr);
}

bool IsEnabled() {
    return gPyraEnabledFlag != 0;
}

void Update(const cTime& time, std::uint32_t world) {
    if (gPyraEnabledFlag != 0) {
        cParticleRender::Update(time, world);
    }
}

void Render(const cTime& time, std::uint32_t world, std::uint32_t, std::uint32_t) {
    if (gPyraEnabledFlag != 0) {
        cParticleRender::Render(time, world);
        cPyraGeomSystem::Render(time, world);
        cPyraLightSystem::Render(time, world);
        cPyraPostProSystem::Render(time, world);
    }
}

cParticleLocatorManager& Locators() {
    return gPyraLocators;
}
cParticleScalerManager& Scalers() {
    return gPyraScalers;
}
cParticleTriggerManager& Triggers() {
    return gPyraTriggers;
}

}  // namespace cPyraFX
