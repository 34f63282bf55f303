// What the entity core and the plug-ins below the animation runtime call of the animate plug-in (plug-in
// type 0), which builds above them.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"

inline constexpr std::uint32_t kAnimatePluginEnum = 0;

class PluginAnimateBase : public HybridPlugin {
public:
    // The hash (x 65599, case-folded) of the bone that stands for the character in view tests.
    virtual void SetClipNode(std::uint32_t nameHash) = 0;
    // Writes the current pose at the hybrid's matrix at once, with no blend from the last one.
    virtual void TeleportWithCut() = 0;
};
