// The light parts of loaded definitions and the lights of running instances: every drawn frame each lit
// descriptor of an instance keeps one light registered with the particle renderer, updated from its
// behaviour and the instance's locator, and gives it back when it goes dark or the instance ends.
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/maths/time.h"
#include "foundation/memory/allocator.h"

struct cPyraBindings;

// One descriptor's light as the renderer knows it.
struct cPyraLightContainer {
    static constexpr std::uint32_t kRegistered = 0x1;
    std::uint32_t mFlags = 0;
    std::uint32_t mHandle = 0;
};

// The lights of one running instance: a container per descriptor, in list order.
struct cPyraLightEmitter {
    cPyraLightContainer* mpContainers = nullptr;
    std::uint32_t mContainerCount = 0;
    Pyra::Bin::cPyraLightEffect* mpEffect = nullptr;
    cPyraBindings* mpBindings = nullptr;
    cPyraLightEmitter* mpNext = nullptr;
};

class cPyraLightEffectManager {
public:
    void AppInit(QV::Allocator::ICoreAllocator* allocator);
    // Gives back every emitter still running, unregistering its lights.
    void AppDeInit();

    // A heap-built light part, linked nowhere yet; null when it cannot be allocated.
    [[nodiscard]] Pyra::Bin::cPyraLightEffect* EffectCreate(const char* name,
                                                            Pyra::Bin::cPyraEffectDefinition* definition);
    // Frees a heap-built part with its descriptors and keyframes. Never a part of a loaded image.
    void EffectDestroy(Pyra::Bin::cPyraLightEffect* effect);
    // Appends a zeroed descriptor (infinite, global light set); null when it cannot be allocated.
    [[nodiscard]] Pyra::Bin::cPyraLightDescriptor* DescriptorAdd(Pyra::Bin::cPyraLightEffect& effect);
    void DescriptorRemove(Pyra::Bin::cPyraLightEffect& effect, Pyra::Bin::cPyraLightDescriptor* descriptor);

    void DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition);
    void DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition);
    // One emitter for an instance of an effect with at least one descriptor; nothing when the emitter or its
    // containers cannot be allocated.
    void BindingsAttach(Pyra::Bin::cPyraLightEffect* effect, cPyraBindings* bindings);
    // Every emitter of that effect and those bindings goes, its registered lights unregistered once each.
    void BindingsRemove(const Pyra::Bin::cPyraLightEffect* effect, const cPyraBindings* bindings);
    void Render(const cTime& time, std::uint32_t world);

    [[nodiscard]] Pyra::Bin::cPyraLightEffect* Effects() const { return mpEffects; }
    [[nodiscard]] cPyraLightEmitter* Emitters() const { return mpEmitters; }
    [[nodiscard]] QV::Allocator::ICoreAllocator* Allocator() const { return mpAllocator; }

    static cPyraLightEffectManager mSingleton;

private:
    void EmitterFree(cPyraLightEmitter* emitter);

    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    Pyra::Bin::cPyraLightEffect* mpEffects = nullptr;
    cPyraLightEmitter* mpEmitters = nullptr;
};

namespace Pyra::Light {
// Lights never lengthen an effect.
[[nodiscard]] constexpr float GetDurationMax(const Bin::cPyraLightEffect&) {
    return 0.0f;
}
}  // namespace Pyra::Light

// Where keyframes come from.
struct cPyraLightParser {
    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    static cPyraLightParser mSingleton;
};

struct cPyraLightSystem {
    static void AppInit(QV::Allocator::ICoreAllocator* allocator);
    static void AppDeInit();
    static void Update(const cTime&, std::uint32_t) {}
    static void Render(const cTime& time, std::uint32_t world);

    static inline QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
};
