/*
 * Builds and tears down trees of particle records on the allocator handed to AppInit. An effect
 * owns a list of descriptors; a descriptor owns child descriptors, behaviours, a material and a
 * name; a behaviour owns up to five waveforms. Adding takes a raw record through NewRecord, fills
 * in defaults and links it into its owner, and returns null when no record can be had. Removal
 * unlinks a record, releases what it owns and then frees it, so removing a descriptor recurses
 * through DescriptorDeInit until its whole subtree is gone.
 */
#include "effects/pyra_runtime/particle_edit.h"

#include "effects/pyra_runtime/particle_descriptor.h"
#include "effects/pyra_runtime/particle_render.h"
#include "effects/pyra_runtime/pyra_links.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/memory/pyra_small_alloc.h"

namespace ParticleEditDetail {

// The cast runs no constructor, so a record holds whatever RecordAlloc left in it until the caller
// runs the matching Init.
template <class T>
T* NewRecord(QV::Allocator::ICoreAllocator* allocator, const char* name) {
    return static_cast<T*>(Pyra::RecordAlloc(allocator, sizeof(T), 16, name));
}

}  // namespace ParticleEditDetail

Pyra::Bin::cPyraParticleEffect* cPyraParticleEdit::EffectCreate(const char* name) {
    auto* const effect =
        ParticleEditDetail::NewRecord<Pyra::Bin::cPyraParticleEffect>(mpAllocator, "Pyra::ParticleEffect::");
    if (effect != nullptr) {
        // A null name gives hash 0 without calling BuildHash. The hash is the one field written
        // here.
        effect->mHash.Set(name != nullptr ? ELFHASH::BuildHash(name, 0) : 0);
    }
    return effect;
}

void cPyraParticleEdit::EffectDestroy(Pyra::Bin::cPyraParticleEffect* effect) {
    if (effect == nullptr) {
        return;
    }
    // The head is read afresh on each pass because DescriptorRemove unlinks and frees it; the loop
    // ends once the list is empty.
    while (auto* d = Pyra::Follow<Pyra::Bin::cParticleDescriptor>(effect->mpDescriptors)) {
        DescriptorRemove(*effect, d);
    }
    Pyra::RecordFree(mpAllocator, effect);
}

Pyra::Bin::cParticleDescriptor* cPyraParticleEdit::DescriptorAdd(Pyra::Bin::cPyraParticleEffect& effect) {
    auto* const d = ParticleEditDetail::NewRecord<Pyra::Bin::cParticleDescriptor>(mpAllocator,
                                                                                  "Pyra::ParticleEffect::Descriptor::");
    if (d != nullptr) {
        DescriptorInit(*d);
        // Linked after the defaults are set, so nothing DescriptorInit writes can undo the link.
        // The position in this list matters: BindingsAttach counts along it to pick each emitter's
        // seed.
        Pyra::Append(effect.mpDescriptors, d);
    }
    return d;
}

void cPyraParticleEdit::DescriptorRemove(Pyra::Bin::cPyraParticleEffect& effect,
                                         Pyra::Bin::cParticleDescriptor* descriptor) {
    if (descriptor == nullptr) {
        return;
    }
    (void)Pyra::Unlink(effect.mpDescriptors, descriptor);
    DescriptorDeInit(*descriptor);
    Pyra::RecordFree(mpAllocator, descriptor);
}

Pyra::Bin::cParticleDescriptor* cPyraParticleEdit::ChildAdd(Pyra::Bin::cParticleDescriptor& parent) {
    auto* const child = ParticleEditDetail::NewRecord<Pyra::Bin::cParticleDescriptor>(
        mpAllocator, "Pyra::ParticleEffect::Descriptor::");
    if (child != nullptr) {
        DescriptorInit(*child);
        Pyra::SetLink(child->mpParent, &parent);
        // The old first child becomes the new one's next before mpChild is overwritten; in the
        // other order the rest of the list would be lost. The raw link value can be copied because
        // it holds the target's address, not an offset from the link itself.
        child->mpNext.Set(parent.mpChild.Get());
        Pyra::SetLink(parent.mpChild, child);
    }
    return child;
}

void cPyraParticleEdit::ChildRemove(Pyra::Bin::cParticleDescriptor& parent, Pyra::Bin::cParticleDescriptor* child) {
    if (child == nullptr) {
        return;
    }
    (void)Pyra::Unlink(parent.mpChild, child);
    // Cleared first, because DescriptorDeInit would otherwise follow mpParent and try to unlink
    // the child from the same list again.
    child->mpParent.Set(0);
    DescriptorDeInit(*child);
    Pyra::RecordFree(mpAllocator, child);
}

void cPyraParticleEdit::DescriptorInit(Pyra::Bin::cParticleDescriptor& d) {
    Pyra::DescriptorInit(d);
}

// Each owned link ends at zero, so a second call on the same descriptor finds nothing to release.
// The descriptor record itself is left for the caller to free.
void cPyraParticleEdit::DescriptorDeInit(Pyra::Bin::cParticleDescriptor& d) {
    while (auto* child = Pyra::Follow<Pyra::Bin::cParticleDescriptor>(d.mpChild)) {
        ChildRemove(d, child);
    }
    while (auto* b = Pyra::Follow<Pyra::Bin::cParticleBehaviour>(d.mpBehaviours)) {
        BehaviourRemove(d, b);
    }
    if (auto* scratch = Pyra::Follow<Pyra::Bin::cParticleBehaviour>(d.mpBehaviourTemp)) {
        // The scratch behaviour is not on the mpBehaviours list, so the loop above does not reach
        // it and its waveforms are removed here, before the record holding their links goes.
        for (std::uint32_t slot = 0; slot < kWaveSlots; ++slot) {
            WaveFormRemove(*scratch, slot);
        }
        Pyra::RecordFree(mpAllocator, scratch);
        d.mpBehaviourTemp.Set(0);
    }
    MaterialRemove(d, Pyra::Follow<Pyra::Bin::cParticleMaterial>(d.mpMaterial));
    if (void* const name = Pyra::Follow<void>(d.mpName)) {
        PyraSmallAlloc::DeAlloc(name);
        d.mpName.Set(0);
    }
    if (auto* parent = Pyra::Follow<Pyra::Bin::cParticleDescriptor>(d.mpParent)) {
        (void)Pyra::Unlink(parent->mpChild, &d);
        d.mpParent.Set(0);
    }
}

Pyra::Bin::cParticleBehaviour* cPyraParticleEdit::BehaviourAdd(Pyra::Bin::cParticleDescriptor& d) {
    // cParticleEmitter::Blend writes the mix of two neighbouring behaviours into this scratch
    // record, so one behaviour alone needs none. If it cannot be allocated the new behaviour is
    // still added, and Blend then stays on the first one.
    if (d.mpBehaviours.Get() != 0 && d.mpBehaviourTemp.Get() == 0) {
        auto* const scratch =
            ParticleEditDetail::NewRecord<Pyra::Bin::cParticleBehaviour>(mpAllocator, "Pyra::Behaviour::");
        if (scratch != nullptr) {
            BehaviourInit(*scratch);
            Pyra::BehaviourBuild(*scratch);
            Pyra::SetLink(d.mpBehaviourTemp, scratch);
        }
    }
    auto* const b = ParticleEditDetail::NewRecord<Pyra::Bin::cParticleBehaviour>(mpAllocator, "Pyra::Behaviour::");
    if (b == nullptr) {
        return nullptr;
    }
    BehaviourInit(*b);
    Pyra::Append(d.mpBehaviours, b);
    if (d.mpBehaviour.Get() == 0) {
        Pyra::SetLink(d.mpBehaviour, b);
    }
    d.mBehaviourCount.Set(d.mBehaviourCount.Get() + 1);
    return b;
}

void cPyraParticleEdit::BehaviourRemove(Pyra::Bin::cParticleDescriptor& d, Pyra::Bin::cParticleBehaviour* behaviour) {
    if (behaviour == nullptr) {
        return;
    }
    const bool listed = Pyra::Unlink(d.mpBehaviours, behaviour);
    for (std::uint32_t slot = 0; slot < kWaveSlots; ++slot) {
        WaveFormRemove(*behaviour, slot);
    }
    if (Pyra::Follow<Pyra::Bin::cParticleBehaviour>(d.mpBehaviour) == behaviour) {
        // Read after Unlink, so this is the first remaining behaviour, or 0 when the last one has
        // gone.
        d.mpBehaviour.Set(d.mpBehaviours.Get());
    }
    Pyra::RecordFree(mpAllocator, behaviour);
    // The count drops only for a behaviour that was on the list, which keeps it equal to the
    // list's length.
    if (listed) {
        d.mBehaviourCount.Set(d.mBehaviourCount.Get() - 1);
    }
}

void cPyraParticleEdit::BehaviourInit(Pyra::Bin::cParticleBehaviour& b) {
    Pyra::BehaviourInit(b);
}

Pyra::Bin::cParticleMaterial* cPyraParticleEdit::MaterialAdd(Pyra::Bin::cParticleDescriptor& d) {
    auto* const m = ParticleEditDetail::NewRecord<Pyra::Bin::cParticleMaterial>(mpAllocator, "Pyra::Material::");
    if (m != nullptr) {
        Pyra::MaterialInit(*m);
    }
    Pyra::SetLink(d.mpMaterial, m);
    return m;
}

void cPyraParticleEdit::MaterialRemove(Pyra::Bin::cParticleDescriptor& d, Pyra::Bin::cParticleMaterial* material) {
    if (material == nullptr) {
        return;
    }
    const bool own = Pyra::Follow<Pyra::Bin::cParticleMaterial>(d.mpMaterial) == material;
    if (own) {
        // Done while the record is still whole, before MaterialDeInit. A material that is not this
        // descriptor's own skips this step and leaves the descriptor's link as it is.
        cParticleRenderMaterial::UnRegister(*material);
        d.mpMaterial.Set(0);
    }
    Pyra::MaterialDeInit(*material);
    Pyra::RecordFree(mpAllocator, material);
}

// Hands out the link field itself, so callers can both read and replace it. A slot of kWaveSlots
// or above yields null, which is how WaveFormAdd and WaveFormRemove reject it.
Pyra::Bin::Link* cPyraParticleEdit::WaveFormLink(Pyra::Bin::cParticleBehaviour& b, std::uint32_t slot) {
    switch (slot) {
        case kWaveAlpha:
            return &b.mpWaveFormAlpha;
        case kWaveRGB:
            return &b.mpWaveFormRGB;
        case kWaveX:
            return &b.mpWaveFormX;
        case kWaveY:
            return &b.mpWaveFormY;
        case kWaveZ:
            return &b.mpWaveFormZ;
        default:
            return nullptr;
    }
}

Pyra::Bin::cParticleWaveForm* cPyraParticleEdit::WaveFormAdd(Pyra::Bin::cParticleBehaviour& b, std::uint32_t slot) {
    Pyra::Bin::Link* const link = WaveFormLink(b, slot);
    if (link == nullptr) {
        return nullptr;
    }
    // The old waveform goes before the new one is requested, so a failed allocation leaves the
    // slot empty.
    WaveFormRemove(b, slot);
    auto* const wave = ParticleEditDetail::NewRecord<Pyra::Bin::cParticleWaveForm>(mpAllocator, "Pyra::WaveForm::");
    if (wave != nullptr) {
        Pyra::WaveFormInit(*wave);
        Pyra::SetLink(*link, wave);
    }
    return wave;
}

void cPyraParticleEdit::WaveFormRemove(Pyra::Bin::cParticleBehaviour& b, std::uint32_t slot) {
    if (Pyra::Bin::Link* const link = WaveFormLink(b, slot); link != nullptr) {
        Pyra::RecordFree(mpAllocator, Pyra::Follow<void>(*link));
        link->Set(0);
    }
}
