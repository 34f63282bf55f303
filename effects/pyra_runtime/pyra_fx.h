// The effects runtime's front door as the effects module drives it: start and stop with the fixed pools,
// and the per-view update and draw. Everything an effect's owner calls is in pyra_instance.h, reached
// through the iPyraRuntime service that Init installs.
#pragma once
#include <cstdint>

#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/particle_handles.h"
#include "effects/pyra_runtime/particle_render.h"
#include "foundation/maths/time.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/pyra_block_alloc.h"

// Running effects: a fixed pool of instances, newest first.
class cPyraEffectManager {
public:
    bool Init(QV::Allocator::ICoreAllocator* allocator, std::uint32_t instances);
    void DeInit();
    // Null for a missing definition, locator, scaler or trigger, or a full pool. A full pool still counts
    // the attempt in mEffectCount.
    [[nodiscard]] cPyraEffectInstance* EffectCreate(Pyra::Bin::cPyraEffectDefinition* definition,
                                                    cParticleLocator* locator, cParticleScaler* scaler,
                                                    cParticleTrigger* trigger, std::uint32_t world);
    // Null and instances that are not running here are ignored.
    void EffectDestroy(cPyraEffectInstance* effect);
    // Detach every running instance of a definition from the part managers, and the definition; and attach
    // them again. A definition without running instances is left as it is.
    void EffectDefinitionStop(Pyra::Bin::cPyraEffectDefinition* definition);
    void EffectDefinitionStart(Pyra::Bin::cPyraEffectDefinition* definition);
    // The bindings of every running instance of a definition, newest first.
    [[nodiscard]] cPyraBindings* BindingsOf(const Pyra::Bin::cPyraEffectDefinition* definition) const;

    [[nodiscard]] cPyraEffectInstance* Effects() const { return mpEffects; }
    [[nodiscard]] std::uint32_t EffectCount() const { return mEffectCount; }
    [[nodiscard]] std::uint32_t InstancesInUse() const { return mAllocator.UsedCount(); }
    [[nodiscard]] std::uint32_t InstanceLimit() const { return mAllocator.BlockCount(); }

    static cPyraEffectManager mSingleton;

private:
    std::uint32_t mEffectCount = 0;
    cPyraEffectInstance* mpEffects = nullptr;
    cPyraBlockAlloc mAllocator;
};

namespace cPyraFX {
// Starts the runtime: pools for that many running effects, particles and matrix particles (buckets of 32),
// locators, scalers and triggers twice the effect count; installs the runtime for effect instances.
void Init(QV::Allocator::ITaggedAllocator* allocator, iParticleRender* renderer, std::uint32_t instances,
          std::uint32_t particles, std::uint32_t matrixParticles);
// Stops it: running effects and handles are given up with their pools.
void DeInit();
[[nodiscard]] bool IsEnabled();
// Once per render view with its world index.
void Update(const cTime& time, std::uint32_t world);
void Render(const cTime& time, std::uint32_t world, std::uint32_t a, std::uint32_t b);

[[nodiscard]] cParticleLocatorManager& Locators();
[[nodiscard]] cParticleScalerManager& Scalers();
[[nodiscard]] cParticleTriggerManager& Triggers();
}  // namespace cPyraFX
