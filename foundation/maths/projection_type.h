// How a region or a camera projects: the shader core's regions and the framework's cameras share it.
#pragma once
#include <cstdint>

enum eProjectionType : std::int32_t { ORTHOGRAPHIC = 0, PERSPECTIVE = 1 };
