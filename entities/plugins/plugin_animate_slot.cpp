#include <new>

#include "entities/plugins/plugin_animate_base.h"

namespace {

// Null is a constant initialiser, so it is in place before any registration during static
// initialisation and cannot overwrite one.
AnimatePluginConstructor gConstruct = nullptr;

// Without the animate plug-in a character has no states: nothing ever starts.
class PluginAnimateNone final : public PluginAnimateBase {
public:
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return 0; }
    void SetClipNode(std::uint32_t) override {}
    void TeleportWithCut() override {}
    [[nodiscard]] std::int32_t GetAnimationIdFromNameNoAssert(const char*) const override { return -1; }
    // Reporting completion lets code that waits for an animation to end carry on.
    [[nodiscard]] bool IsAnimationComplete() const override { return true; }
    [[nodiscard]] std::int32_t GetNumFramesInAnimationById(std::int32_t) const override { return 0; }
    bool StartAnimationFromFrame(std::int32_t, float) override { return false; }
};

static_assert(sizeof(PluginAnimateNone) <= kAnimatePluginStorage);

}  // namespace

void SetAnimatePluginConstructor(AnimatePluginConstructor construct) {
    gConstruct = construct;
}

PluginAnimateBase* ConstructAnimatePlugin(void* storage) {
    return gConstruct != nullptr ? gConstruct(storage) : new (storage) PluginAnimateNone();
}
