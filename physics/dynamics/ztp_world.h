// The physics world and its workspace: engine objects laid out in memory a creator hands them.
#pragma once
#include <cstdint>

#include "foundation/resources/resource.h"

struct ZTPWorldParameters {
    float m_openValue = 0.0f;  // the value the manager was opened with
};

class ZTPWorld {
public:
    static constexpr std::uint32_t kAlignment = 128;
    [[nodiscard]] static zt::ResourceDescriptor GetResourceDescriptor(const ZTPWorldParameters& parameters);
    // Null when the resource has no memory.
    [[nodiscard]] static ZTPWorld* Initialize(const zt::Resource& resource, const ZTPWorldParameters& parameters);

    [[nodiscard]] const ZTPWorldParameters& GetParameters() const { return m_parameters; }

private:
    ZTPWorldParameters m_parameters;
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
