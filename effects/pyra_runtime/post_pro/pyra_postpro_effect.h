// The post-processing parts of loaded definitions and the emitters of running instances. Start-up registers
// every plug-in, so a loaded layer finds its own; each frame a running instance's layers that their envelope
// shows are handed to their plug-ins (the camera shake and the texture tint act).
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/maths/time.h"
#include "foundation/memory/allocator.h"

class cPyraTokenTable;
struct cPyraBindings;

namespace Pyra::PostPro {
inline constexpr std::uint32_t kDoDisabled = 0x1;
inline constexpr std::uint32_t kDoInfinite = 0x2;
inline constexpr std::uint32_t kDoLooping = 0x4;

// The longest a part runs (fades included, not the pause); -1 when a descriptor runs without end.
[[nodiscard]] float GetDurationMax(const Bin::cPyraPostProEffect& effect);
// The longest fade-out of a part's descriptors.
[[nodiscard]] float GetElementDurationMax(const Bin::cPyraPostProEffect& effect);
// A loaded part's plug-ins found by name, their records readied for drawing; and undone.
void Build(Bin::cPyraPostProEffect* effect);
void UnBuild(Bin::cPyraPostProEffect* effect);
}  // namespace Pyra::PostPro

// A post-processing layer's implementation.
class cPyraPostProPlugin {
public:
    virtual ~cPyraPostProPlugin() = default;
    virtual void AppInit(QV::Allocator::ICoreAllocator* allocator) { mpAllocator = allocator; }
    virtual void AppDeInit() {}
    [[nodiscard]] virtual const cPyraTokenTable* GetpTokenTable() const = 0;
    [[nodiscard]] virtual const char* GetpName() const = 0;
    [[nodiscard]] virtual std::uint32_t GetBehaviourSize() const = 0;
    [[nodiscard]] virtual bool IsMixable() const { return true; }
    virtual void BehaviourInit(void*) const {}
    virtual void BehaviourDeInit(void*) const {}
    virtual void BehaviourSetDefaults(void* behaviour) const = 0;
    // out from a and b at t; by default every member the keyword table names.
    virtual void Lerp(void* out, const void* a, const void* b, float t) const;
    // Adds the room a record takes in an image, its size rounded up to 16, for a record.
    void GetSerialiseSize(const void* behaviour, std::uint32_t& dataSize) const;
    virtual void RenderInit(void*, Pyra::Bin::cPyraPostProDescriptor&) const {}
    virtual void RenderDeInit(void*, Pyra::Bin::cPyraPostProDescriptor&) const {}
    virtual void Render(const void*, const Pyra::Bin::cPyraPostProDescriptor&, cPyraBindings&, float) const {}

    // A record from the plug-in manager's allocator with the plug-in's defaults; null when none can be had.
    [[nodiscard]] void* BehaviourCreate() const;
    void BehaviourDestroy(void* behaviour) const;

    cPyraPostProPlugin* mpNext = nullptr;

protected:
    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
};

class cPyraPostProPluginManager {
public:
    static constexpr std::uint32_t kSlots = 16;

    // Puts a plug-in on the front of the registry; a full registry takes no more.
    void Register(cPyraPostProPlugin& plugin);
    // Empties the registry.
    void Reset();
    // The first registered plug-in of that name, ignoring case; null for none or a null name.
    [[nodiscard]] cPyraPostProPlugin* GetpPlugin(const char* name) const;
    [[nodiscard]] std::uint32_t PluginCount() const { return mPluginCount; }
    // What a descriptor's record keeps of its plug-in: a registry slot, one-based, 0 for none.
    [[nodiscard]] std::uint32_t SlotOf(const cPyraPostProPlugin* plugin) const;
    [[nodiscard]] cPyraPostProPlugin* PluginOf(const Pyra::Bin::cPyraPostProDescriptor& descriptor) const;

    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    static cPyraPostProPluginManager mSingleton;

private:
    std::uint32_t mPluginCount = 0;
    cPyraPostProPlugin* mpPlugins = nullptr;
    cPyraPostProPlugin* mSlots[kSlots] = {};
};

struct cPyraPostProEmitter {
    Pyra::Bin::cPyraPostProEffect* mpEffect = nullptr;
    cPyraBindings* mpBindings = nullptr;
    cPyraPostProEmitter* mpNext = nullptr;
};

class cPyraPostProEffectManager {
public:
    void AppInit(QV::Allocator::ICoreAllocator* allocator);
    // Gives back the emitters of instances still running.
    void AppDeInit();

    // A heap-built part, linked nowhere; null when it cannot be allocated.
    [[nodiscard]] Pyra::Bin::cPyraPostProEffect* EffectCreate(const char* name);
    // Frees a heap-built part with its descriptors. Never a part of a loaded image.
    void EffectDestroy(Pyra::Bin::cPyraPostProEffect* effect);
    // Appends a descriptor (infinite) with the named plug-in, when one is registered; null when it cannot be
    // allocated.
    [[nodiscard]] Pyra::Bin::cPyraPostProDescriptor* DescriptorAdd(Pyra::Bin::cPyraPostProEffect& effect,
                                                                   const char* pluginName);
    void DescriptorRemove(Pyra::Bin::cPyraPostProEffect& effect, Pyra::Bin::cPyraPostProDescriptor* descriptor);
    // A behaviour of the descriptor's plug-in at the end of its list; null without a plug-in.
    [[nodiscard]] void* BehaviourAdd(Pyra::Bin::cPyraPostProDescriptor& descriptor);
    void BehaviourRemove(Pyra::Bin::cPyraPostProDescriptor& descriptor, void* behaviour);

    void DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition);
    void DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition);
    void BindingsAttach(Pyra::Bin::cPyraPostProEffect* effect, cPyraBindings* bindings);
    void BindingsRemove(const Pyra::Bin::cPyraPostProEffect* effect, const cPyraBindings* bindings);
    // Each layer of every emitter in the world that its envelope shows at time, handed to its plug-in with
    // the layer's own time in seconds.
    void Render(const cTime& time, std::uint32_t world);

    [[nodiscard]] Pyra::Bin::cPyraPostProEffect* Effects() const { return mpEffects; }
    [[nodiscard]] cPyraPostProEmitter* Emitters() const { return mpEmitters; }

    static cPyraPostProEffectManager mSingleton;

private:
    void DescriptorFree(Pyra::Bin::cPyraPostProDescriptor* descriptor);

    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    Pyra::Bin::cPyraPostProEffect* mpEffects = nullptr;
    cPyraPostProEmitter* mpEmitters = nullptr;
};

struct cPyraPostProSystem {
    // Registers every plug-in, with the allocator their records come from.
    static void AppInit(QV::Allocator::ICoreAllocator* allocator);
    static void AppDeInit();
    static void Update(const cTime&, std::uint32_t) {}
    // Each running layer of the world, on its envelope, rendered by its plug-in.
    static void Render(const cTime& time, std::uint32_t world);

    static inline QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
};
