// Places a rail camera in a level: a shot that moves along one path while looking along another. The
// embedded camera plug-in does all the work; the hybrid adds nothing of its own.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/camera/plugin_camera.h"

class cHybridBrimboRailCamera final : public Hybrid {
public:
    PluginBrimboRailCamera mBrimboRailCamera;

    static inline std::uint32_t mBaseID = 0;
};
