// Render surfaces (off-screen colour and depth buffers).
#pragma once
#include <cstdint>

class RenderSurfaceManager {
public:
    static void DestroySurfaceList() { ++s_DestroyCount; }
    static inline std::uint32_t s_DestroyCount = 0;
};
