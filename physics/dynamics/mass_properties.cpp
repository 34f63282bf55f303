#include "physics/dynamics/mass_properties.h"

#include <algorithm>

namespace zt::physics {

namespace {

constexpr float kPi = 3.14159274f;
constexpr float kSmallest = 1.17549435e-38f;
constexpr float kFrameTolerance = 0.001f;

}  // namespace

float ComputeSphereInertia(float r, Vector3& inertia) {
    r = std::max(r, 1e-7f);
    const float i = 0.4f * r * r;
    inertia = Vector3(i, i, i);
    return 4.0f * (r * r * r * kPi) / 3.0f;
}

float ComputeCapsuleInertia(float r, float hh, Vector3& inertia) {
    r = std::max(std::max(r, 1e-7f), 0.05f * hh);
    const float across = (hh * hh * hh + 4.0f * r * hh * hh + 0.75f * r * r * hh + 1.6f * r * r * r) /
                         (4.0f * r + 3.0f * hh);
    inertia = Vector3(across, across, 0.4f * r * r);
    return kPi * r * r * (2.0f * hh + 4.0f * r / 3.0f);
}

float ComputeCylinderInertia(float innerRadius, float r, float hh, Vector3& inertia) {
    const float R = innerRadius + r;
    const float H = hh + r;
    const float across = (3.0f * R * R + 4.0f * H * H) / 12.0f;
    inertia = Vector3(across, across, R * R / 2.0f);
    return 2.0f * kPi * R * R * H;
}

float FatBoxMoment(float a, float b, float r) {
    return r * r / 2.0f + (a * a + b * b + 2.0f * r * (a + b)) / 3.0f;
}

float ComputeFatBoxInertia(float hx, float hy, float hz, float r, Vector3& inertia) {
    const float m = std::max(hx, std::max(hy, hz));
    const float floor = std::max(0.05f * (r + m), 1e-7f) - r;
    hx = std::max(hx, floor);
    hy = std::max(hy, floor);
    hz = std::max(hz, floor);
    inertia = Vector3(FatBoxMoment(hy, hz, r), FatBoxMoment(hz, hx, r), FatBoxMoment(hx, hy, r));
    return 8.0f * hx * hy * hz + 8.0f * r * (hy * hz + hx * hy + hx * hz) +
           2.0f * kPi * r * r * (2.0f * r / 3.0f + hx + hy + hz);
}

bool ComputeSimpleInertia(const zt::collision::Volume& v, Vector3& inertia, float& volume) {
    switch (v.GetType()) {
        case zt::collision::VOLUMETYPESPHERE:
            volume = ComputeSphereInertia(v.radius, inertia);
            return true;
        case zt::collision::VOLUMETYPECAPSULE:
            volume = ComputeCapsuleInertia(v.radius, v.capsuleData.hh, inertia);
            return true;
        case zt::collision::VOLUMETYPEBOX:
            volume = ComputeFatBoxInertia(v.boxData.hx, v.boxData.hy, v.boxData.hz, v.radius, inertia);
            return true;
        case zt::collision::VOLUMETYPECYLINDER:
            volume = ComputeCylinderInertia(v.cylinderData.innerRadius, v.radius, v.cylinderData.hh, inertia);
            return true;
        default:
            return false;
    }
}

bool ComputeMassProperties(PartDefinition& pd, float mass, float density, float* volumeOut) {
    const float sixth = 1.0f / 6.0f;
    Vector3 inertia(sixth, sixth, sixth);
    float volume = 1.0f;
    Matrix44Affine frame = zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
    bool result = false;
    if (pd.m_volume != nullptr) {
        if (ComputeSimpleInertia(*pd.m_volume, inertia, volume)) {
            frame = pd.m_volume->transform;
            result = true;
        } else if (pd.m_volume->GetType() != zt::collision::VOLUMETYPENULL) {
            // Until the volume integrals are built, any other shape counts as its unpadded box.
            zt::collision::AABBox box;
            (void)pd.m_volume->GetBBox(nullptr, 0, box);
            const Vector3 h = (box.m_max - box.m_min) * 0.5f;
            volume = ComputeFatBoxInertia(h.x, h.y, h.z, 0.0f, inertia);
            const float floor = 0.05f * 0.05f * 2.0f * std::max(inertia.x, std::max(inertia.y, inertia.z));
            inertia = Vector3(std::max(inertia.x, floor), std::max(inertia.y, floor), std::max(inertia.z, floor));
            frame.wAxis = box.m_min + h;
            result = true;
        }
    }
    const zt::math::fpu::Matrix44AffineTemplate<float> identity =
        zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
    const bool atOrigin =
        zt::math::fpu::MagnitudeSquared(frame.wAxis) < 0.001f * 0.001f * (inertia.x + inertia.y + inertia.z) &&
        zt::math::fpu::IsSimilar(frame.xAxis, identity.xAxis, kFrameTolerance) &&
        zt::math::fpu::IsSimilar(frame.yAxis, identity.yAxis, kFrameTolerance) &&
        zt::math::fpu::IsSimilar(frame.zAxis, identity.zAxis, kFrameTolerance);
    if (atOrigin) {
        pd.SetInverseBodyLTM(nullptr);
    } else {
        const Matrix44Affine inverse = zt::math::fpu::InverseOfMatrixWithOrthonormal3x3(frame);
        pd.SetInverseBodyLTM(&inverse);
    }
    if (mass < kSmallest) {
        mass = density * volume;
    }
    Inertia& out = pd.m_inertia;
    out.mInvTens = Vector3(1.0f / (inertia.x * mass), 1.0f / (inertia.y * mass), 1.0f / (inertia.z * mass));
    out.mInvMass = 1.0f / mass;
    out.mSpherical = 1.0f / std::min(out.mInvTens.x, std::min(out.mInvTens.y, out.mInvTens.z));
    if (volumeOut != nullptr) {
        *volumeOut = volume;
    }
    return result;
}

}  // namespace zt::physics
