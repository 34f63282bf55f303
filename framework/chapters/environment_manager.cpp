/*
 * Passes fade requests and fade queries on to the render service, which is looked up anew on each
 * call. When the lookup gives null, a request does nothing and both queries answer false.
 */
#include "framework/chapters/environment_manager.h"

#include "framework/commandline/command_line.h"
#include "framework/services/flow_neighbour_services.h"

void EnvironmentManager::Initialise() {
    mFadeDisabled = KRELL::Framework::CommandLine::FindOption("nofade");
}

void EnvironmentManager::Request(std::int32_t direction, float seconds, std::uint32_t colour) const {
    // Only requests stop here; the two queries still report whatever the render service says.
    if (mFadeDisabled) {
        return;
    }
    if (iFlowRenderServices* render = Service<iFlowRenderServices>::Get()) {
        render->FadeRequest(direction, seconds, false, colour & 0x00FFFFFFu);
    }
}

bool EnvironmentManager::IsFadeActive() const {
    const iFlowRenderServices* render = Service<iFlowRenderServices>::Get();
    return render != nullptr && render->IsFadeActive();
}

bool EnvironmentManager::IsFadeTransitioning() const {
    const iFlowRenderServices* render = Service<iFlowRenderServices>::Get();
    return render != nullptr && render->IsFadeTransitioning();
}
