// A level-lifetime table of fadable components, made and dropped with the level services.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"

class ComponentFadable;

class FadableGeometryManager : public BasicSingleton<FadableGeometryManager> {
public:
    static constexpr std::int32_t kCapacity = 256;

    FadableGeometryManager() { SetInstance(this); }
    ~FadableGeometryManager();
    FadableGeometryManager(const FadableGeometryManager&) = delete;
    FadableGeometryManager& operator=(const FadableGeometryManager&) = delete;

    // A failed allocation leaves the table null.
    void Initialise();
    void DeInitialise();

    ComponentFadable** m_FadableComponents = nullptr;
    std::int32_t m_NumFabableComponents = 0;
    std::int32_t m_FadableComponentsSize = 0;
};
