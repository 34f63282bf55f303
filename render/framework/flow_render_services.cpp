// The render framework's side of the game flow's render service: the fade renderer, the visibility
// level and the render heaps.
#include "framework/services/flow_neighbour_services.h"
#include "render/framework/memory/heap_manager.h"
#include "render/framework/passes/fade_render.h"
#include "render/framework/visibility/visibility.h"

namespace {

// Holds no state of its own: each call is passed to the fade renderer, visibility module or heap
// manager at the moment it is made.
class cFlowRenderServices final : public iFlowRenderServices {
public:
    cFlowRenderServices() { Service<iFlowRenderServices>::Install(this); }

    void FadeRequest(std::int32_t direction, float seconds, bool /*flag*/, std::uint32_t colour) override {
        // Fields of the request not set here keep their defaults, and the unnamed flag has no
        // effect.
        cFadeRequest request;
        request.type = direction;
        request.duration = seconds;
        request.colour = colour;
        cFadeRender::GetMe().FadeRequest(request);
    }
    bool IsFadeActive() const override { return cFadeRender::GetMe().IsActive(); }
    bool IsFadeTransitioning() const override { return cFadeRender::GetMe().IsTransitioning(); }
    bool HasVisibilityLevel() const override { return Visibility::VisibilityModule::msSingleton.GetLevel() != nullptr; }
    // Zero means either no level or a level without zones; HasVisibilityLevel tells the two apart.
    std::int32_t VisibilityZoneCount() const override {
        const Visibility::Level* level = Visibility::VisibilityModule::msSingleton.GetLevel();
        return level != nullptr ? static_cast<std::int32_t>(level->mNumZones) : 0;
    }
    void DefragFirstHeap() override {
        // Only heap 0 is defragmented, and nothing happens when it is null.
        if (KRELL::LocalAllocator* heap = cHeapManager::GetMe()->GetHeap(0)) {
            heap->DefragFreeSpace();
        }
    }
};

// Constructing this object during static initialisation is what installs the service.
cFlowRenderServices gFlowRenderServices;

}  // namespace
