// The physics world and its workspace: engine objects laid out in memory a creator hands them.
#pragma once
#include <cstdint>

#include "foundation/resources/resource.h"

struct ZTPWorldParameters {
    float m_openValue = 0.0f;  // the value the manager was opened with
};

// What the world steps with.
struct ZTPSimulation {
    float m_Gravity[3] = {0.0f, 0.0f, 0.0f};
};

class ZTPWorld {
public:
    static constexpr std::uint32_t kAlignment = 128;
    [[nodiscard]] static zt::ResourceDescriptor GetResourceDescriptor(const ZTPWorldParameters& parameters);
    // Null when the resource has no memory.
    [[nodiscard]] static ZTPWorld* Initialize(const zt::Resource& resource, const ZTPWorldParameters& parameters);

    [[nodiscard]] const ZTPWorldParameters& GetParameters() const { return m_parameters; }
    [[nodiscard]] ZTPSimulation& Simulation() { return m_simulation; }

private:
    ZTPWorldParameters m_parameters;
    ZTPSimulation m_simulation;
};

class ZTPWorldWorkspace {
public:
    static constexpr std::uint32_t kAlignment = 128;
    [[nodiscard]] static zt::ResourceDescriptor GetResourceDescriptor(const ZTPWorldParameters& parameters);
    [[nodiscard]] static ZTPWorldWorkspace* Initialize(const zt::Resource& resource,
                                                       const ZTPWorldParameters& parameters);

private:
    ZTPWorldParameters m_parameters;
};
