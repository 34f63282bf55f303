// A hybrid that shows a line of debug text in the world through its debug-text plug-in.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/debug/plugin_debug_text.h"

class cHybridRenderDebugText_OnlyUseInSandbox final : public Hybrid {
public:
    PluginDebugText mDebugText;

    static inline std::uint32_t mBaseID = 0;
};
