// The render framework's side of the game flow's render service: the visibility level and the render
// heaps. The fade answers as no fade until the fade renderer exists.
#include "framework/services/flow_neighbour_services.h"
#include "render/framework/memory/heap_manager.h"
#include "render/framework/visibility/visibility.h"

namespace {

class cFlowRenderServices final : public iFlowRenderServices {
public:
    cFlowRenderServices() { Service<iFlowRenderServices>::Install(this); }

    void FadeRequest(std::int32_t, float, bool, std::uint32_t) override {}
    bool IsFadeActive() const override { return false; }
    bool IsFadeTransitioning() const override { return false; }
    bool HasVisibilityLevel() const override { return Visibility::VisibilityModule::msSingleton.GetLevel() != nullptr; }
    std::int32_t VisibilityZoneCount() const override {
        const Visibility::Level* level = Visibility::VisibilityModule::msSingleton.GetLevel();
        return level != nullptr ? static_cast<std::int32_t>(level->mNumZones) : 0;
    }
    void DefragFirstHeap() override {
        if (KRELL::LocalAllocator* heap = cHeapManager::GetMe()->GetHeap(0)) {
            heap->DefragFreeSpace();
        }
    }
};

cFlowRenderServices gFlowRenderServices;

}  // namespace
