// Irrlicht's particle system on its null driver, the peer of the effects runtime's particles. Irrlicht's
// headers do not compile as C++20, so its side is built apart, as C++17, behind this plain interface.
#pragma once
#include <cstdint>

namespace IrrlichtPeer {

// systems particle systems in a grid, each with a point emitter of `rate` particles a second living a
// second and a gravity affector; false when the null device cannot be made.
bool Start(std::uint32_t systems, std::uint32_t rate);
// One frame of 16 ms: every system moves its particles and builds their billboards.
void Frame();
void Stop();

}  // namespace IrrlichtPeer
