// Model preparation. No model is loaded yet, so preparation is always complete.
#pragma once
#include <cstdint>

class cModelRender {
public:
    static void Update() { ++s_Updates; }
    [[nodiscard]] static bool IsPrepareComplete() { return true; }
    static inline std::uint32_t s_Updates = 0;
};
