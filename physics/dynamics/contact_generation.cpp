/*
 * Copies each point pair of a collision record into a contact taken from the simulation, all
 * sharing the record's one normal and the material's coefficients.
 */
#include "physics/dynamics/contact_generation.h"

namespace zt::physics {

std::uint32_t GenerateSimulationContacts(Simulation& sim, RigidBody* first, RigidBody* second,
                                         const zt::collision::GPInstance::ContactPoints& points,
                                         const Material& material) {
    std::uint32_t made = 0;
    for (std::uint32_t i = 0; i < points.numPoints; ++i) {
        Contact* contact = sim.GetFreeContact();
        // Pairs are taken in order, so with four pairs and two contacts left the first two are
        // kept and 2 is returned.
        if (contact == nullptr) {
            break;
        }
        // Overlapping pairs have (p2 - p1) . normal > 0: the penetration the solver expects of B - A.
        contact->GenerateFromCollision(first, second, points.pointPairs[i].p1, points.pointPairs[i].p2,
                                       points.normal, material.m_mus, material.m_mud, material.m_res, 0);
        ++made;
    }
    return made;
}

}  // namespace zt::physics
