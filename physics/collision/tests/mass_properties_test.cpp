// Mass properties: closed forms, the integrals of mapped arrays, and what a body takes from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "physics/collision/collision_types.h"
#include "physics/collision/mass_properties.h"

namespace mass_properties_test {

using zt::collision::BodyMassProperties;
using zt::collision::MassVector;
using zt::collision::Volume;

TEST(MassProperties, ClosedFormsAndTheirFloors) {
    MassVector inertia(0, 0, 0);
    EXPECT_FLOAT_EQ(zt::collision::ComputeFatBoxInertia(0.5f, 0.5f, 0.5f, 0.0f, inertia), 1.0f);
    EXPECT_FLOAT_EQ(inertia.x, 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(inertia.z, 1.0f / 6.0f);
    // A flat box is raised to 5 % of its largest half extent.
    EXPECT_FLOAT_EQ(zt::collision::ComputeFatBoxInertia(1.0f, 1.0f, 0.0f, 0.0f, inertia), 0.4f);
    EXPECT_FLOAT_EQ(zt::collision::ComputeSphereInertia(0.0f, inertia), 4.0f * (1e-21f * 3.14159274f) / 3.0f);
    EXPECT_FLOAT_EQ(inertia.x, 0.4f * 1e-14f);
    // A rounded box's volume is the box swept by the sphere.
    const float r = 0.25f;
    EXPECT_FLOAT_EQ(zt::collision::ComputeFatBoxInertia(1.0f, 2.0f, 3.0f, r, inertia),
                    48.0f + 8.0f * r * 11.0f + 2.0f * 3.14159274f * r * r * (2.0f * r / 3.0f + 6.0f));
    EXPECT_FLOAT_EQ(zt::collision::ComputeCylinderInertia(0.5f, 0.5f, 1.5f, inertia), 2.0f * 3.14159274f * 2.0f);
    EXPECT_FLOAT_EQ(inertia.z, 0.5f);
    EXPECT_FLOAT_EQ(zt::collision::ComputeCapsuleInertia(0.5f, 1.0f, inertia),
                    3.14159274f * 0.25f * (2.0f + 2.0f / 3.0f));
}

TEST(MassProperties, BodiesFromVolumesArraysAndNothing) {
    (void)zt::collision::InitializeVTables();
    BodyMassProperties body;
    // No volume: the unit cube's moments, volume 1, no body frame.
    EXPECT_FALSE(zt::collision::ComputeMassProperties(nullptr, 0.0f, 500.0f, body));
    EXPECT_FLOAT_EQ(body.invMass, 1.0f / 500.0f);
    EXPECT_FLOAT_EQ(body.invTens.x, 6.0f / 500.0f);
    EXPECT_FALSE(body.hasInverseBodyLTM);

    Volume box;
    box.InitBox(0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(zt::collision::ComputeMassProperties(&box, 10.0f, 0.0f, body));
    EXPECT_FLOAT_EQ(body.invTens.y, 6.0f / 10.0f);
    EXPECT_FLOAT_EQ(body.spherical, 10.0f / 6.0f);
    EXPECT_FALSE(body.hasInverseBodyLTM);
    box.transform.wAxis = MassVector(0, 2, 0);
    EXPECT_TRUE(zt::collision::ComputeMassProperties(&box, 10.0f, 0.0f, body));
    ASSERT_TRUE(body.hasInverseBodyLTM);
    EXPECT_FLOAT_EQ(body.inverseBodyLTM.wAxis.y, -2.0f);

    // Two unit spheres at x = ±2 in an array placed 3 up: centred between them, moments by parallel axes.
    const zt::ResourceDescriptor need =
        zt::collision::SimpleMappedArray::GetResourceDescriptor(2, nullptr, sizeof(zt::collision::SimpleMappedArray));
    std::unique_ptr<std::uint64_t[]> memory(new std::uint64_t[need.Size() / 8 + 2]());
    auto* array = zt::collision::SimpleMappedArray::Initialize(zt::Resource(memory.get()), 2);
    for (int i = 0; i < 2; ++i) {
        array->m_volumes[i].InitSphere(1.0f);
        array->m_volumes[i].transform.wAxis = MassVector(i == 0 ? -2.0f : 2.0f, 0, 0);
    }
    Volume holder;
    ASSERT_TRUE(zt::collision::AggregateVolume::Initialize(holder, array));
    holder.transform.wAxis = MassVector(0, 3, 0);
    EXPECT_TRUE(zt::collision::ComputeMassProperties(&holder, 0.0f, 1.0f, body));
    const float sphere = 4.0f * 3.14159274f / 3.0f;
    EXPECT_NEAR(body.volume, 2.0f * sphere, 1e-4f);
    EXPECT_NEAR(body.inverseBodyLTM.wAxis.y, -3.0f, 1e-5f);
    EXPECT_NEAR(1.0f / (body.invTens.x * 2.0f * sphere), 0.4f, 1e-4f);
    EXPECT_NEAR(1.0f / (body.invTens.y * 2.0f * sphere), 4.4f, 1e-3f);

    // An array none of whose volumes has a volume: an empty integral, so the defaults stay.
    array->m_volumes[0] = Volume();
    array->m_volumes[1] = Volume();
    zt::collision::VolumeIntegral j;
    EXPECT_TRUE(zt::collision::ComputeVolumeIntegral(holder, j));
    EXPECT_EQ(j.m[3][3], 0.0f);
    EXPECT_FALSE(zt::collision::ComputeMassProperties(&holder, 2.0f, 0.0f, body));
    EXPECT_FLOAT_EQ(body.invTens.z, 3.0f);
    EXPECT_FLOAT_EQ(body.volume, 1.0f);
}

TEST(MassProperties, JacobiFindsTheAxesOfATurnedTensor) {
    // diag(1, 2, 3) turned 45° about z.
    const float h = 0.5f;
    float a[3][3] = {{1.5f, -h, 0}, {-h, 1.5f, 0}, {0, 0, 3}};
    float vecs[3][3];
    EXPECT_GT(zt::collision::JacobiRowCyclic(a, vecs, 10, 1e-12f), 0u);
    float d[3] = {a[0][0], a[1][1], a[2][2]};
    std::sort(d, d + 3);
    EXPECT_NEAR(d[0], 1.0f, 1e-5f);
    EXPECT_NEAR(d[1], 2.0f, 1e-5f);
    EXPECT_NEAR(d[2], 3.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(vecs[0][0]), std::sqrt(0.5f), 1e-5f);
}

}  // namespace mass_properties_test
