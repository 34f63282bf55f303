#include "effects/PyraRuntime/particle_effect_manager.h"

#include "effects/PyraRuntime/particle_descriptor.h"
#include "effects/PyraRuntime/particle_emitter.h"
#include "platform/os/os_address_space.h"

cPyraParticleEffectManager cPyraParticleEffectManager::mSingleton;
cPyraForceManager cPyraForceManager::mSingleton;

namespace {

using Pyra::Follow;
using Pyra::Bin::cParticleDescriptor;

void SetLink(Pyra::Bin::Link& link, const void* record) {
    link.Set(static_cast<std::int32_t>(Host::AddressSpace::ToConsole(record)));
}

// Removes a record from a list linked through its mpNext fields; false when it is not there.
template <class T>
bool Unlink(T*& head, T* record) {
    if (head == record) {
        head = Follow<T>(record->mpNext);
        return true;
    }
    for (T* r = head; r != nullptr; r = Follow<T>(r->mpNext)) {
        if (Follow<T>(r->mpNext) == record) {
            r->mpNext.Set(record->mpNext.Get());
            return true;
        }
    }
    return false;
}

// Children are built as well: their derived values are what a sub-emitter's particles are made from.
void BuildTree(cParticleDescriptor* d) {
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
    mpEffects = nullptr;
}

void cPyraParticleEffectManager::DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition) {
    auto* const part =
        definition != nullptr ? Follow<Pyra::Bin::cPyraParticleEffect>(definition->mpParticles) : nullptr;
    if (part == nullptr) {
        return;
    }
    for (auto* d = Follow<cParticleDescriptor>(part->mpDescriptors); d != nullptr;
         d = Follow<cParticleDescriptor>(d->mpNext)) {
        SetLink(d->mpDef, definition);
    }
    (void)Unlink(mpEffects, part);
    SetLink(part->mpNext, mpEffects);
    mpEffects = part;
}

void cPyraParticleEffectManager::DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition) {
    auto* const part =
        definition != nullptr ? Follow<Pyra::Bin::cPyraParticleEffect>(definition->mpParticles) : nullptr;
    if (part != nullptr && Unlink(mpEffects, part)) {
        part->mpNext.Set(0);
    }
}

void cPyraParticleEffectManager::BindingsAttach(Pyra::Bin::cPyraParticleEffect* effect, cPyraBindings* bindings) {
    if (effect == nullptr) {
        return;
    }
    for (auto* d = Follow<cParticleDescriptor>(effect->mpDescriptors); d != nullptr;
         d = Follow<cParticleDescriptor>(d->mpNext)) {
        if ((d->mFlags.Get() & Pyra::kDisabled) == 0) {
            (void)cParticleEmitterManager::mSingleton.Register(d, bindings);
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
        cParticleEmitterManager::mSingleton.UnRegister(d, bindings, bindingsHead);
    }
}

void cPyraForceManager::DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition) {
    auto* const part = definition != nullptr ? Follow<Pyra::Bin::cPyraForceEffect>(definition->mpForces) : nullptr;
    if (part == nullptr) {
        return;
    }
    (void)Unlink(mpForces, part);
    SetLink(part->mpNext, mpForces);
    mpForces = part;
}

void cPyraForceManager::DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition) {
    auto* const part = definition != nullptr ? Follow<Pyra::Bin::cPyraForceEffect>(definition->mpForces) : nullptr;
    if (part != nullptr && Unlink(mpForces, part)) {
        part->mpNext.Set(0);
    }
}

cVector cPyraForceManager::Sum() const {
    cVector sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (const auto* part = mpForces; part != nullptr; part = Follow<const Pyra::Bin::cPyraForceEffect>(part->mpNext)) {
        const auto* forces = Follow<const Pyra::Bin::cParticleForce>(part->mpForces);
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
    if (auto* part = Follow<Bin::cPyraParticleEffect>(definition->mpParticles)) {
        BuildTree(Follow<cParticleDescriptor>(part->mpDescriptors));
    }
    cPyraParticleEffectManager::mSingleton.DefinitionAttach(definition);
    cPyraForceManager::mSingleton.DefinitionAttach(definition);
}

void DefinitionStop(Bin::cPyraEffectDefinition* definition) {
    if (definition == nullptr) {
        return;
    }
    if (auto* part = Follow<Bin::cPyraParticleEffect>(definition->mpParticles)) {
        UnBuildTree(Follow<cParticleDescriptor>(part->mpDescriptors));
    }
    cPyraParticleEffectManager::mSingleton.DefinitionRemove(definition);
    cPyraForceManager::mSingleton.DefinitionRemove(definition);
}

}  // namespace Pyra
