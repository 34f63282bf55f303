// The lights of a scene as the model renderer hands them to the shader core. Header only: the shader
// core, below this subsystem, reads it.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"

struct sSceneDirectionalLight {
    cVector diffuse_colour;  // red, green, blue, alpha; 1.0 is full
    cVector direction;       // from the scene towards the light
};

struct cSceneLights {
    static constexpr std::uint32_t kMaxDirectionalLights = 4;
    std::uint32_t m_NumDirectionalLights = 0;  // at most 4
    std::uint32_t m_NumPointLights = 0;
    std::uint32_t m_NumSpotLights = 0;
    float m_SoftDiffuse = 0.0f;
    cVector m_AmbientColour{0, 0, 0, 0};
    sSceneDirectionalLight m_DirectionalLight[kMaxDirectionalLights] = {};
};
