// The particle and force parts of loaded definitions: the live lists the emitters read, and the binding of
// a running instance's emitters to a definition's top-level descriptors.
#pragma once
#include <cstdint>

#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/maths/vector.h"

class cPyraParticleEffectManager {
public:
    void AppInit();
    // Gives the part's top-level descriptors their definition and puts the part on the live list.
    void DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition);
    void DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition);
    // One emitter per top-level descriptor that is not disabled; a null part is skipped.
    void BindingsAttach(Pyra::Bin::cPyraParticleEffect* effect, cPyraBindings* bindings);
    void BindingsRemove(Pyra::Bin::cPyraParticleEffect* effect, const cPyraBindings* bindings,
                        cPyraBindings* bindingsHead);

    [[nodiscard]] Pyra::Bin::cPyraParticleEffect* Effects() const { return mpEffects; }

    static cPyraParticleEffectManager mSingleton;

private:
    Pyra::Bin::cPyraParticleEffect* mpEffects = nullptr;
};

class cPyraForceManager {
public:
    void AppInit() { mpForces = nullptr; }
    void DefinitionAttach(Pyra::Bin::cPyraEffectDefinition* definition);
    void DefinitionRemove(Pyra::Bin::cPyraEffectDefinition* definition);
    // The sum of every force of every live force part.
    [[nodiscard]] cVector Sum() const;

    static cPyraForceManager mSingleton;

private:
    Pyra::Bin::cPyraForceEffect* mpForces = nullptr;
};

namespace Pyra {
// Builds a relocated definition's particle part and attaches it, with its force part; undoes it.
void DefinitionStart(Bin::cPyraEffectDefinition* definition);
void DefinitionStop(Bin::cPyraEffectDefinition* definition);
}  // namespace Pyra
