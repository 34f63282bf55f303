// Particle parts built and edited element by element on the heap, for the chunk editor: parts, top-level
// and child descriptors, behaviours, materials and behaviour waveforms, each with its defaults. Never used
// on the records of a loaded image, which belong to their file.
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/memory/allocator.h"

class cPyraParticleEdit {
public:
    // Waveform slots of a behaviour, in the chunk kinds' order.
    enum eWaveSlot : std::uint32_t { kWaveAlpha, kWaveRGB, kWaveX, kWaveY, kWaveZ, kWaveSlots };

    static void AppInit(QV::Allocator::ICoreAllocator* allocator) { mpAllocator = allocator; }

    [[nodiscard]] static Pyra::Bin::cPyraParticleEffect* EffectCreate(const char* name);
    static void EffectDestroy(Pyra::Bin::cPyraParticleEffect* effect);  // with every descriptor

    // Appended to the part's descriptors; null when it cannot be had.
    [[nodiscard]] static Pyra::Bin::cParticleDescriptor* DescriptorAdd(Pyra::Bin::cPyraParticleEffect& effect);
    static void DescriptorRemove(Pyra::Bin::cPyraParticleEffect& effect, Pyra::Bin::cParticleDescriptor* descriptor);
    // A child emitter, first among the parent's children.
    [[nodiscard]] static Pyra::Bin::cParticleDescriptor* ChildAdd(Pyra::Bin::cParticleDescriptor& parent);
    static void ChildRemove(Pyra::Bin::cParticleDescriptor& parent, Pyra::Bin::cParticleDescriptor* child);
    static void DescriptorInit(Pyra::Bin::cParticleDescriptor& d);
    // Releases its children, behaviours, scratch behaviour, material and name.
    static void DescriptorDeInit(Pyra::Bin::cParticleDescriptor& d);

    // Appended, and current when none is; the scratch behaviour is made with the second.
    [[nodiscard]] static Pyra::Bin::cParticleBehaviour* BehaviourAdd(Pyra::Bin::cParticleDescriptor& d);
    static void BehaviourRemove(Pyra::Bin::cParticleDescriptor& d, Pyra::Bin::cParticleBehaviour* behaviour);
    static void BehaviourInit(Pyra::Bin::cParticleBehaviour& b);

    // Replaces the descriptor's material link.
    [[nodiscard]] static Pyra::Bin::cParticleMaterial* MaterialAdd(Pyra::Bin::cParticleDescriptor& d);
    // The descriptor's own material is given back to the renderer first and its link cleared.
    static void MaterialRemove(Pyra::Bin::cParticleDescriptor& d, Pyra::Bin::cParticleMaterial* material);

    // A waveform of the defaults in the slot, replacing any; null for a slot outside or when none can be had.
    [[nodiscard]] static Pyra::Bin::cParticleWaveForm* WaveFormAdd(Pyra::Bin::cParticleBehaviour& b,
                                                                   std::uint32_t slot);
    static void WaveFormRemove(Pyra::Bin::cParticleBehaviour& b, std::uint32_t slot);
    [[nodiscard]] static Pyra::Bin::Link* WaveFormLink(Pyra::Bin::cParticleBehaviour& b, std::uint32_t slot);

    [[nodiscard]] static QV::Allocator::ICoreAllocator* Allocator() { return mpAllocator; }

private:
    static inline QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
};
