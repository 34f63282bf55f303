// The geometry parts of loaded definitions and the shapes of running instances: each drawn frame every
// descriptor of an instance in the world being drawn is evaluated into a transform on its timing envelope
// and handed to its shape.
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/geom/pyra_geom_plugin.h"
#include "effects/pyra_runtime/pyra_envelope.h"
#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/maths/time.h"
#include "foundation/memory/allocator.h"

struct cPyraBindings;

namespace Pyra::Geom {

// Where a descriptor is on its timeline.
using eState = Pyra::eEnvelopeState;
using Pyra::kDark;
using Pyra::kFadingIn;
using Pyra::kFadingOut;
using Pyra::kRunning;

// The state at time; for a drawn state the transform of the trajectories at the element's time, drawn from
// a copy of the bindings' seed so that an instance looks the same every frame.
std::uint32_t Update(Bin::cPyraGeomDescriptor& d, const cTime& time, const cPyraBindings& bindings,
                     sPyraGeomDesTransform& transform);
// The longest a part's descriptors run, pause and fades included; -1 when one runs without end.
[[nodiscard]] float GetDurationMax(const Bin::cPyraGeomEffect& effect);
// A loaded part's shapes found by name and its materials built; and undone.
void Build(Bin::cPyraGeomEffect* effect);
void UnBuild(Bin::cPyraGeomEffect* effect);
// The shape plug-in a descriptor was given; null without one.
[[nodiscard]] cPyraGeomPlugin* PluginOf(const Bin::cPyraGeomDescriptor& d);

}  // namespace Pyra::Geom

struct cPyraGeomEmitter {
    Pyra::Bin::cPyraGeomEffect* mpEffect = nullptr;
    cPyraBindings* mpBindings = nullptr;
    cPyraGeomEmitter* mpNext = nullptr;
};

class cPyraGeomEffectManager {
public:
    void AppInit(QV::Allocator::ICoreAllocator* allocator);
    // Gives back the emitters of instances still running.
    void AppDeInit();

    // A heap-built part, linked nowhere; null when it cannot be allocated.
    [[nodiscard]] Pyra::Bin::cPyraGeomEffect* EffectCreate(const char* name);
    // Frees a heap-built part with its descriptors, behaviours and materials. Never a part of a loaded image.
    void EffectDestroy(Pyra::Bin::cPyraGeomEffect* effect);
    // Appends a descriptor with the defaults, its shape found by name (none for an unknown name); null when it
    // cannot be allocated.
    [[nodiscard]] Pyra::Bin::cPyraGeomDescriptor* DescriptorAdd(Pyra::Bin::cPyraGeomEffect& effect,
                                                                const char* pluginName);
    void DescriptorRemove(Pyra::Bin::cPyraGeomEffect& effect, Pyra::Bin::cPyraGeomDescriptor* descriptor);
    // A behaviour of the descriptor's shape at the end of its list; null without a shape.
    [[nodiscard]] void* BehaviourAdd(Pyra::Bin::cPyraGeomDescriptor& descriptor);
    // A material with the defaults as the descriptor's own; null (and none kept) when it cannot be allocated.
    Pyra::Bin::cParticleMaterial* MaterialAdd(Pyra::Bin::cPyraGeomDescriptor& descriptor);
    // The descriptor's own material gives its texture and meshes back to the renderer first; any material is
    // freed with its names.
    void MaterialRemove(Pyra::Bin::cPyraGeomDescriptor& descriptor, Pyra::Bin::cParticleMaterial* material);
    void BehaviourRemove(Pyra::Bin::cPyraGeomDescriptor& descriptor, void* behaviour);

    void DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition);
    void DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition);
    void BindingsAttach(Pyra::Bin::cPyraGeomEffect* effect, cPyraBindings* bindings);
    void BindingsRemove(const Pyra::Bin::cPyraGeomEffect* effect, const cPyraBindings* bindings);
    void Render(const cTime& time, std::uint32_t world);

    [[nodiscard]] Pyra::Bin::cPyraGeomEffect* Effects() const { return mpEffects; }
    [[nodiscard]] cPyraGeomEmitter* Emitters() const { return mpEmitters; }

    static cPyraGeomEffectManager mSingleton;

private:
    void DescriptorFree(Pyra::Bin::cPyraGeomDescriptor* descriptor);

    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    Pyra::Bin::cPyraGeomEffect* mpEffects = nullptr;
    cPyraGeomEmitter* mpEmitters = nullptr;
};

struct cPyraGeomSystem {
    // Registers the cube, cylinder, quad and sphere, in that order, so the registry lists them backwards.
    static void AppInit(QV::Allocator::ICoreAllocator* allocator);
    static void AppDeInit();
    static void Update(const cTime&, std::uint32_t) {}
    static void Render(const cTime& time, std::uint32_t world);

    static inline QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
};
