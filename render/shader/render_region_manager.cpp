#include "render/shader/render_region_manager.h"

std::int32_t RenderRegionManager::Create(const char* name, int x, int y, int width, int height, std::uint32_t flags,
                                         std::int32_t parent, int pixelFormat, int depthFormat, int virtualWidth,
                                         int virtualHeight) {
    std::size_t index = 0;
    while (index < s_Regions.size() && s_Regions[index].name != name) {
        ++index;
    }
    if (index == s_Regions.size()) {
        s_Regions.emplace_back();
    }
    Region& r = s_Regions[index];
    const std::uint32_t clear = r.clearColour;
    r = Region{name, x, y, width, height, flags, parent, pixelFormat, depthFormat, virtualWidth, virtualHeight, clear};
    return static_cast<std::int32_t>(index);
}

void RenderRegionManager::SetClearColour(std::int32_t region, std::uint32_t colour) {
    if (region >= 0 && static_cast<std::size_t>(region) < s_Regions.size()) {
        s_Regions[static_cast<std::size_t>(region)].clearColour = colour;
    }
}

const RenderRegionManager::Region* RenderRegionManager::Find(std::int32_t region) {
    if (region < 0 || static_cast<std::size_t>(region) >= s_Regions.size()) {
        return nullptr;
    }
    return &s_Regions[static_cast<std::size_t>(region)];
}

void RenderRegionManager::Reset() {
    s_Regions.clear();
    active_RenderRegion = -1;
}
