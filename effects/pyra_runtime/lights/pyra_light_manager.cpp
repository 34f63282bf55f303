/*
 * Keeps the lights of running effect instances in step with the particle renderer. BindingsAttach
 * makes an emitter with one container per descriptor; Render evaluates the emitters of one world
 * and registers, updates or unregisters their lights; BindingsRemove and AppDeInit give back what
 * is still registered. Containers pair with descriptors by list position, so descriptors must not
 * be removed or reordered while an emitter of their effect runs. Heap-built light parts are made
 * and freed here as well. AppInit has to come first, since it hands the allocator to both the
 * manager and the keyframe parser.
 */
#include "effects/pyra_runtime/lights/pyra_light_manager.h"

#include <new>

#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/lights/pyra_light_descriptor.h"
#include "effects/pyra_runtime/particle_render.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "foundation/hash/elf_hash.h"

cPyraLightEffectManager cPyraLightEffectManager::mSingleton;
cPyraLightParser cPyraLightParser::mSingleton;

namespace {

using Pyra::Follow;
using Pyra::Bin::cPyraLightBehaviour;
using Pyra::Bin::cPyraLightDescriptor;
using Pyra::Bin::cPyraLightEffect;

// Walks containers and descriptors side by side, because the renderer wants the light's type along
// with its handle and only the descriptor holds the type. The effect and its descriptor list must
// therefore still exist. Clearing the flag makes a second call harmless.
void LightsUnRegister(const cPyraLightEmitter& emitter) {
    iParticleRender* const renderer = cParticleRender::mpRenderer;
    if (renderer == nullptr) {
        return;
    }
    std::uint32_t i = 0;
    for (const auto* d = Follow<const cPyraLightDescriptor>(emitter.mpEffect->mpDescriptors);
         d != nullptr && i < emitter.mContainerCount; d = Follow<const cPyraLightDescriptor>(d->mpNext), ++i) {
        cPyraLightContainer& c = emitter.mpContainers[i];
        if ((c.mFlags & cPyraLightContainer::kRegistered) != 0) {
            renderer->LightUnRegister(c.mHandle, d->mType.Get());
            c.mFlags &= ~cPyraLightContainer::kRegistered;
        }
    }
}

}  // namespace

// Drops both lists without freeing anything, so emitters from an earlier run have to go through
// AppDeInit first.
void cPyraLightEffectManager::AppInit(QV::Allocator::ICoreAllocator* allocator) {
    mpAllocator = allocator;
    mpEffects = nullptr;
    mpEmitters = nullptr;
}

void cPyraLightEffectManager::AppDeInit() {
    while (mpEmitters != nullptr) {
        cPyraLightEmitter* const e = mpEmitters;
        // The head moves on before the emitter is freed, since the next pointer lies inside it.
        mpEmitters = e->mpNext;
        LightsUnRegister(*e);
        EmitterFree(e);
    }
    // The parts themselves are not freed here, just forgotten.
    mpEffects = nullptr;
}

cPyraLightEffect* cPyraLightEffectManager::EffectCreate(const char* name,
                                                        Pyra::Bin::cPyraEffectDefinition* definition) {
    auto* const effect = static_cast<cPyraLightEffect*>(
        Pyra::RecordAlloc(mpAllocator, sizeof(cPyraLightEffect), 16, "Pyra::LightEffectManager::Effect::"));
    if (effect == nullptr) {
        return nullptr;
    }
    // A part without a name gets hash 0.
    effect->mHash.Set(name != nullptr ? ELFHASH::BuildHash(name, 0) : 0);
    Pyra::SetLink(effect->mpEffect, definition);
    return effect;
}

// Emitters keep a plain pointer to the effect, so they have to be removed before it is destroyed.
void cPyraLightEffectManager::EffectDestroy(cPyraLightEffect* effect) {
    if (effect == nullptr) {
        return;
    }
    // DescriptorRemove takes the head off the list, so reading the head again reaches the next
    // descriptor until none is left.
    while (auto* d = Follow<cPyraLightDescriptor>(effect->mpDescriptors)) {
        DescriptorRemove(*effect, d);
    }
    Pyra::RecordFree(mpAllocator, effect);
}

cPyraLightDescriptor* cPyraLightEffectManager::DescriptorAdd(cPyraLightEffect& effect) {
    auto* const d = static_cast<cPyraLightDescriptor*>(Pyra::RecordAlloc(mpAllocator, sizeof(cPyraLightDescriptor),
                                                                         cPyraLightDescriptor::kAlignment,
                                                                         "Pyra::LightEffect::Description::"));
    if (d == nullptr) {
        return nullptr;
    }
    d->mFlags.Set(Pyra::Light::kDoInfinite);
    d->mSet.Set(Pyra::Light::kSetGlobal);
    // Gives the link a valid target before the first Update.
    Pyra::SetLink(d->mpBehaviour, &d->mBehaviourTemp);
    Pyra::Append(effect.mpDescriptors, d);
    // The count has to match the list length, as BindingsAttach sizes its containers by it.
    effect.mDescriptorCount.Set(effect.mDescriptorCount.Get() + 1);
    return d;
}

void cPyraLightEffectManager::DescriptorRemove(cPyraLightEffect& effect, cPyraLightDescriptor* descriptor) {
    if (descriptor == nullptr) {
        return;
    }
    (void)Pyra::Unlink(effect.mpDescriptors, descriptor);
    // Keyframes go before the descriptor, which holds the head of their list.
    while (auto* b = Follow<cPyraLightBehaviour>(descriptor->mpBehaviours)) {
        Pyra::Light::BehaviourRemove(*descriptor, b);
    }
    Pyra::RecordFree(mpAllocator, descriptor);
    effect.mDescriptorCount.Set(effect.mDescriptorCount.Get() - 1);
}

void cPyraLightEffectManager::DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition) {
    if (definition != nullptr) {
        Pyra::PartAttach<cPyraLightDescriptor>(mpEffects, Follow<cPyraLightEffect>(definition->mpLights), definition);
    }
}

void cPyraLightEffectManager::DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition) {
    if (definition != nullptr) {
        Pyra::PartRemove(mpEffects, Follow<cPyraLightEffect>(definition->mpLights));
    }
}

// The emitter stores both pointers, so effect and bindings have to outlive it. Attaching the same
// pair twice makes two emitters, and BindingsRemove takes both.
void cPyraLightEffectManager::BindingsAttach(cPyraLightEffect* effect, cPyraBindings* bindings) {
    if (effect == nullptr || bindings == nullptr || effect->mDescriptorCount.Get() == 0) {
        return;
    }
    void* const block = mpAllocator != nullptr
                            ? mpAllocator->Alloc(sizeof(cPyraLightEmitter), "Pyra::LightEffectManager::Emitter::", 0,
                                                 alignof(cPyraLightEmitter), 0)
                            : nullptr;
    if (block == nullptr) {
        return;
    }
    // Getting here means block was allocated, so mpAllocator is not null and needs no second test.
    // The count is fixed for the emitter's lifetime.
    const std::uint32_t count = effect->mDescriptorCount.Get();
    void* const containers =
        mpAllocator->Alloc(sizeof(cPyraLightContainer) * count, "Pyra::LightEffectManager::EmitContainers::", 0,
                           alignof(cPyraLightContainer), 0);
    // Deliberately no emitter without its containers: it could never keep a light.
    if (containers == nullptr) {
        // The emitter is not constructed yet, so its raw block can simply be handed back.
        mpAllocator->Free(block, 0);
        return;
    }
    auto* const emitter = new (block) cPyraLightEmitter;
    emitter->mpContainers = new (containers) cPyraLightContainer[count];
    emitter->mContainerCount = count;
    emitter->mpEffect = effect;
    emitter->mpBindings = bindings;
    emitter->mpNext = mpEmitters;
    mpEmitters = emitter;
}

void cPyraLightEffectManager::BindingsRemove(const cPyraLightEffect* effect, const cPyraBindings* bindings) {
    Pyra::EmitterRemove(mpEmitters, effect, bindings, [this](cPyraLightEmitter* e) {
        // Unregistering comes first because it reads the containers that EmitterFree releases.
        LightsUnRegister(*e);
        EmitterFree(e);
    });
}

// The containers are freed while the emitter that points to them is still alive. They have a
// trivial destructor, so the array needs no destruction of its own.
void cPyraLightEffectManager::EmitterFree(cPyraLightEmitter* emitter) {
    mpAllocator->Free(emitter->mpContainers, 0);
    emitter->~cPyraLightEmitter();
    mpAllocator->Free(emitter, 0);
}

void cPyraLightEffectManager::Render(const cTime& time, std::uint32_t world) {
    iParticleRender* const renderer = cParticleRender::mpRenderer;
    if (renderer == nullptr) {
        return;
    }
    for (cPyraLightEmitter* e = mpEmitters; e != nullptr; e = e->mpNext) {
        // Emitters of other worlds are passed over and their lights stay registered as they are.
        // The bindings need no null test, since BindingsAttach refuses null ones.
        if (e->mpEffect == nullptr || e->mpBindings->mWorldIndex != world) {
            continue;
        }
        cPyraBindings& bindings = *e->mpBindings;
        std::uint32_t i = 0;
        // A descriptor added after the instance started has no container and stays dark.
        for (auto* d = Follow<cPyraLightDescriptor>(e->mpEffect->mpDescriptors); d != nullptr && i < e->mContainerCount;
             d = Follow<cPyraLightDescriptor>(d->mpNext), ++i) {
            cPyraLightContainer& c = e->mpContainers[i];
            // Must not change while the light is registered, because the handle is given back
            // under the type read at that later time.
            const std::uint32_t type = d->mType.Get();
            if (Pyra::Light::Update(*d, time, bindings) != Pyra::Light::kDark) {
                // Registers just on the change from dark to lit; the handle then serves through
                // fade-in, full and fade-out.
                if ((c.mFlags & cPyraLightContainer::kRegistered) == 0) {
                    c.mHandle = renderer->LightRegister(type, d);
                    c.mFlags |= cPyraLightContainer::kRegistered;
                }
                // Without a locator the light is placed by the identity matrix.
                cMatrix at;
                at.BuildIdentity();
                if (bindings.mpLocator != nullptr) {
                    at = bindings.mpLocator->GetMat();
                }
                // Has to follow Update directly: the next emitter of the same effect overwrites
                // the scratch behaviour passed here.
                renderer->LightUpdate(c.mHandle, type, Follow<const cPyraLightBehaviour>(d->mpBehaviour), at);
            } else if ((c.mFlags & cPyraLightContainer::kRegistered) != 0) {
                renderer->LightUnRegister(c.mHandle, type);
                c.mFlags &= ~cPyraLightContainer::kRegistered;
            }
        }
    }
}

void cPyraLightSystem::AppInit(QV::Allocator::ICoreAllocator* allocator) {
    mpAllocator = allocator;
    // BehaviourAdd and BehaviourRemove take their memory from the parser, so it needs the same
    // allocator before keyframes are built.
    cPyraLightParser::mSingleton.mpAllocator = allocator;
    cPyraLightEffectManager::mSingleton.AppInit(allocator);
}

// The allocator pointers stay set, so heap-built parts can still be destroyed afterwards.
void cPyraLightSystem::AppDeInit() {
    cPyraLightEffectManager::mSingleton.AppDeInit();
}

void cPyraLightSystem::Render(const cTime& time, std::uint32_t world) {
    cPyraLightEffectManager::mSingleton.Render(time, world);
}
