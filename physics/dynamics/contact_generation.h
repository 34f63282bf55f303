// Turns the contact record of two primitives into simulation contacts: one per point pair, while the
// simulation has contact records left (a dry pool drops the rest).
#pragma once
#include <cstdint>

#include "physics/collision/gp_instance.h"
#include "physics/dynamics/simulation.h"

namespace zt::physics {

// first and second are the bodies of the record's first and second primitive; the record's normal (from
// the second toward the first) points from the contact's B towards its A. Returns the contacts made.
std::uint32_t GenerateSimulationContacts(Simulation& sim, RigidBody* first, RigidBody* second,
                                         const zt::collision::GPInstance::ContactPoints& points,
                                         const Material& material);

}  // namespace zt::physics
