// The environment-reflection version of a primitive, made per frame: the source's positions and
// texture set 0, plus a texture set 1 that looks the reflected view direction up in the environment map.
#pragma once
#include <cstdint>

// env: a reflection record of Scene::Add_EnvReflection. Null for a source with a matrix index per
// vertex, without vertices, without positions, with an indexed attribute that cannot be found, or when
// the frame has no room (counted).
std::uint32_t* EnvReflectionPrimitive(const std::uint32_t* p, bool lit, std::uint64_t* matrix, const std::uint8_t* env);

// Touches the cache block at the address plus the offset: no effect on this host.
inline void DataPrefetch(const void*, int) {}
