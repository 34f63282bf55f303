/*
 * Has the collision library work out the mass properties of a definition's volume and copies them
 * into the definition's inertia and body frame.
 */
#include "physics/dynamics/mass_properties.h"

#include "physics/collision/mass_properties.h"

namespace zt::physics {

bool ComputeMassProperties(PartDefinition& pd, float mass, float density, float* volumeOut) {
    zt::collision::BodyMassProperties body;
    const bool result = zt::collision::ComputeMassProperties(pd.m_volume, mass, density, body);
    pd.SetInverseBodyLTM(body.hasInverseBodyLTM ? &body.inverseBodyLTM : nullptr);
    // Filled in even when the library returned false.
    Inertia& out = pd.m_inertia;
    out.mInvTens = Vector3(body.invTens.x, body.invTens.y, body.invTens.z);
    out.mInvMass = body.invMass;
    out.mSpherical = body.spherical;
    if (volumeOut != nullptr) {
        *volumeOut = body.volume;
    }
    return result;
}

}  // namespace zt::physics
