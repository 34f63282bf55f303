// What the entity core and the plug-ins below the animation runtime call of the animate plug-in (plug-in
// type 0), which builds above them; and the slot through which hybrids below it embed one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"

inline constexpr std::uint32_t kAnimatePluginEnum = 0;

class PluginAnimateBase : public HybridPlugin {
public:
    // The hash (x 65599, case-folded) of the bone that stands for the character in view tests.
    virtual void SetClipNode(std::uint32_t nameHash) = 0;
    // Writes the current pose at the hybrid's matrix at once, with no blend from the last one.
    virtual void TeleportWithCut() = 0;
    // The character's state of that name, or -1 when it has none.
    [[nodiscard]] virtual std::int32_t GetAnimationIdFromNameNoAssert(const char* name) const = 0;
    // True when nothing plays or the current animation has ended.
    [[nodiscard]] virtual bool IsAnimationComplete() const = 0;
    [[nodiscard]] virtual std::int32_t GetNumFramesInAnimationById(std::int32_t id) const = 0;
    // Starts the state at the frame given, blending into it by fraction.
    virtual bool StartAnimationFromFrame(std::int32_t id, float startFrame) = 0;
    // Starts the state by id; false when it cannot.
    virtual bool StartAnimationById(std::int32_t /*id*/, bool /*blend*/, bool /*restart*/) { return false; }
    // Whether the playing animation may be cut short.
    [[nodiscard]] virtual bool IsInterruptable() const { return false; }
};

// Room for one animate plug-in inside a hybrid that embeds it; its library checks that the plug-in fits.
inline constexpr std::size_t kAnimatePluginStorage = 2560;

// The animate plug-in's library, which links above the hybrids that embed the plug-in, registers how to
// make one at static initialisation.
using AnimatePluginConstructor = PluginAnimateBase* (*)(void* storage);
void SetAnimatePluginConstructor(AnimatePluginConstructor construct);

// Constructs the registered plug-in in kAnimatePluginStorage bytes aligned to 16, or, in a program without
// the animate plug-in, a stand-in that has no animations. The caller destroys it through its destructor.
[[nodiscard]] PluginAnimateBase* ConstructAnimatePlugin(void* storage);
