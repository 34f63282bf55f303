// Render regions: named targets of a frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class RenderRegionManager {
public:
    struct Region {
        std::string name;
        int x = 0, y = 0, width = 0, height = 0;
        std::uint32_t flags = 0;
        std::int32_t parent = 0;
        int pixelFormat = 0, depthFormat = 0;
        int VirtualWidth = 0, VirtualHeight = 0;
        std::uint32_t clearColour = 0;
    };

    // A region of the same name is updated in place and keeps its handle.
    static std::int32_t Create(const char* name, int x, int y, int width, int height, std::uint32_t flags,
                               std::int32_t parent, int pixelFormat, int depthFormat, int virtualWidth,
                               int virtualHeight);
    static void SetClearColour(std::int32_t region, std::uint32_t colour);
    static void SetActiveRenderRegion(std::int32_t region) { active_RenderRegion = region; }
    [[nodiscard]] static const Region* Find(std::int32_t region);
    static void Reset();

    static inline std::int32_t active_RenderRegion = -1;
    static constexpr std::uint32_t kMaxMaterials = 5632;
    // One byte per material: marked when a region of the frame uses it.
    static inline std::uint8_t RenderRegionList_MaterialMask[kMaxMaterials] = {};

private:
    static inline std::vector<Region> s_Regions;
};
