/*
 * Brings the parts of a loaded effect definition to life and takes them down again.
 * DefinitionStart builds the geometry, particle and post-processing parts, then attaches the
 * definition to each manager; DefinitionStop unbuilds and detaches in the same order. The two
 * managers implemented here keep intrusive live lists threaded through the parts' own mpNext
 * links, so a part must stay in memory until it is removed. BindingsAttach and BindingsRemove tie
 * a running instance to the particle part by registering and unregistering emitters, and those
 * emitters read the force list through Sum.
 */
#include "effects/pyra_runtime/particle_effect_manager.h"

#include "effects/pyra_runtime/geom/pyra_geom_effect.h"
#include "effects/pyra_runtime/lights/pyra_light_manager.h"
#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_emitter.h"
#include "effects/pyra_runtime/post_pro/pyra_postpro_effect.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "platform/os/os_address_space.h"

cPyraParticleEffectManager cPyraParticleEffectManager::mSingleton;
cPyraForceManager cPyraForceManager::mSingleton;

namespace {

using Pyra::Follow;
using Pyra::SetLink;
using Pyra::Unlink;
using Pyra::Bin::cParticleDescriptor;

// Children are built as well: their derived values are what a sub-emitter's particles are made from.
void BuildTree(cParticleDescriptor* d) {
    // Siblings are walked in the loop and children by recursion, so stack depth follows the
    // nesting of sub-emitters, not the number of descriptors.
    for (; d != nullptr; d = Follow<cParticleDescriptor>(d->mpNext)) {
        Pyra::DescriptorBuild(*d);
        BuildTree(Follow<cParticleDescriptor>(d->mpChild));
    }
}

void UnBuildTree(cParticleDescriptor* d) {
    for (; d != nullptr; d = Follow<cParticleDescriptor>(d->mpNext)) {
        Pyra::DescriptorUnBuild(*d);
        UnBuildTree(Follow<cParticleDescriptor>(d->mpChild));
    }
}

}  // namespace

void cPyraParticleEffectManager::AppInit() {
    // Only the head is dropped; the links inside parts that were on the list are not touched.
    mpEffects = nullptr;
}

void cPyraParticleEffectManager::DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition) {
    if (definition != nullptr) {
        Pyra::PartAttach<cParticleDescriptor>(mpEffects, Follow<Pyra::Bin::cPyraParticleEffect>(definition->mpParticles),
                                              definition);
    }
}

void cPyraParticleEffectManager::DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition) {
    if (definition != nullptr) {
        Pyra::PartRemove(mpEffects, Follow<Pyra::Bin::cPyraParticleEffect>(definition->mpParticles));
    }
}

void cPyraParticleEffectManager::BindingsAttach(Pyra::Bin::cPyraParticleEffect* effect, cPyraBindings* bindings) {
    if (effect == nullptr) {
        return;
    }
    // The place counts disabled descriptors too, so disabling one does not shift the seeds of
    // those after it. With three descriptors and the middle one disabled, the registered places
    // are 0 and 2.
    std::uint32_t place = 0;
    for (auto* d = Follow<cParticleDescriptor>(effect->mpDescriptors); d != nullptr;
         d = Follow<cParticleDescriptor>(d->mpNext), ++place) {
        if ((d->mFlags.Get() & Pyra::kDisabled) == 0) {
            (void)cParticleEmitterManager::mSingleton.Register(d, bindings, place);
        }
    }
}

void cPyraParticleEffectManager::BindingsRemove(Pyra::Bin::cPyraParticleEffect* effect, const cPyraBindings* bindings,
                                                cPyraBindings* bindingsHead) {
    if (effect == nullptr) {
        return;
    }
    for (auto* d = Follow<cParticleDescriptor>(effect->mpDescriptors); d != nullptr;
         d = Follow<cParticleDescriptor>(d->mpNext)) {
        // There is no test for kDisabled here, since a descriptor may have been disabled after its
        // emitter was registered. UnRegister also takes the sub-emitters below the descriptor, and
        // uses bindingsHead as the instance that inherits a shared emitter.
        cParticleEmitterManager::mSingleton.UnRegister(d, bindings, bindingsHead);
    }
}

void cPyraForceManager::DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition) {
    auto* const part = definition != nullptr ? Follow<Pyra::Bin::cPyraForceEffect>(definition->mpForces) : nullptr;
    if (part == nullptr) {
        return;
    }
    (void)Unlink(mpForces, part);
    // The part was unlinked just above, so attaching it twice moves it to the front; without that
    // its mpNext could end up pointing at itself and Sum would never finish.
    SetLink(part->mpNext, mpForces);
    mpForces = part;
}

void cPyraForceManager::DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition) {
    auto* const part = definition != nullptr ? Follow<Pyra::Bin::cPyraForceEffect>(definition->mpForces) : nullptr;
    // The link is cleared only when the part was really on the list.
    if (part != nullptr && Unlink(mpForces, part)) {
        part->mpNext.Set(0);
    }
}

cVector cPyraForceManager::Sum() const {
    cVector sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (const auto* part = mpForces; part != nullptr; part = Follow<const Pyra::Bin::cPyraForceEffect>(part->mpNext)) {
        const auto* forces = Follow<const Pyra::Bin::cParticleForce>(part->mpForces);
        // A part with a count but no force array adds nothing. Forces (0, -9, 0) and (2, 0, 0)
        // give (2, -9, 0), and w stays 0.
        for (std::uint32_t i = 0; forces != nullptr && i < part->mForceCount.Get(); ++i) {
            sum.x += forces[i].mVector.x.Get();
            sum.y += forces[i].mVector.y.Get();
            sum.z += forces[i].mVector.z.Get();
        }
    }
    return sum;
}

namespace Pyra {

void DefinitionStart(Bin::cPyraEffectDefinition* definition) {
    if (definition == nullptr) {
        return;
    }
    // The builds come before the attach calls, so a part already has its derived values when it
    // appears on a live list. Lights and forces have no build step here.
    Geom::Build(Follow<Bin::cPyraGeomEffect>(definition->mpGeom));
    if (auto* part = Follow<Bin::cPyraParticleEffect>(definition->mpParticles)) {
        BuildTree(Follow<cParticleDescriptor>(part->mpDescriptors));
    }
    PostPro::Build(Follow<Bin::cPyraPostProEffect>(definition->mpPostPro));
    cPyraParticleEffectManager::mSingleton.DefinitionAttach(definition);
    cPyraPostProEffectManager::mSingleton.DefinitionAttach(definition);
    cPyraGeomEffectManager::mSingleton.DefinitionAttach(definition);
    cPyraLightEffectManager::mSingleton.DefinitionAttach(definition);
    cPyraForceManager::mSingleton.DefinitionAttach(definition);
}

void DefinitionStop(Bin::cPyraEffectDefinition* definition) {
    if (definition == nullptr) {
        return;
    }
    // Parts are unbuilt while still listed and detached afterwards, so nothing may walk the live
    // lists between the two halves.
    Geom::UnBuild(Follow<Bin::cPyraGeomEffect>(definition->mpGeom));
    if (auto* part = Follow<Bin::cPyraParticleEffect>(definition->mpParticles)) {
        UnBuildTree(Follow<cParticleDescriptor>(part->mpDescriptors));
    }
    PostPro::UnBuild(Follow<Bin::cPyraPostProEffect>(definition->mpPostPro));
    cPyraParticleEffectManager::mSingleton.DefinitionRemove(definition);
    cPyraPostProEffectManager::mSingleton.DefinitionRemove(definition);
    cPyraGeomEffectManager::mSingleton.DefinitionRemove(definition);
    cPyraLightEffectManager::mSingleton.DefinitionRemove(definition);
    cPyraForceManager::mSingleton.DefinitionRemove(definition);
}

}  // namespace Pyra
