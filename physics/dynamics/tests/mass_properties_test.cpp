#include "physics/dynamics/mass_properties.h"

#include <gtest/gtest.h>


namespace {

using zt::physics::Vector3;

TEST(MassProperties, APartDefinitionTakesItsVolumesInertiaAndFrame) {
    zt::collision::Volume box;
    box.InitBox(0.5f, 1.0f, 1.5f);
    alignas(16) unsigned char memory[sizeof(zt::physics::PartDefinition)];
    zt::physics::PartDefinition& pd = *zt::physics::PartDefinition::Initialize(zt::Resource(memory), &box);
    float volume = 0.0f;
    ASSERT_TRUE(zt::physics::ComputeMassProperties(pd, 12.0f, 1.0f, &volume));
    EXPECT_FLOAT_EQ(volume, 6.0f);
    EXPECT_FLOAT_EQ(1.0f / pd.m_inertia.mInvTens.x, 13.0f);  // 12/12 (2^2 + 3^2)
    EXPECT_FLOAT_EQ(1.0f / pd.m_inertia.mInvTens.y, 10.0f);
    EXPECT_FLOAT_EQ(1.0f / pd.m_inertia.mInvTens.z, 5.0f);
    EXPECT_FLOAT_EQ(pd.m_inertia.mSpherical, 13.0f);
    EXPECT_EQ(pd.m_hasInverseBodyLTM, 0u);  // at the origin, unturned: the part's frame is the body's

    box.transform.wAxis = Vector3(0.0f, 2.0f, 0.0f);  // moved: the body frame sits at its centre
    ASSERT_TRUE(zt::physics::ComputeMassProperties(pd, 0.0f, 500.0f, nullptr));
    EXPECT_FLOAT_EQ(pd.m_inertia.mInvMass, 1.0f / 3000.0f);  // no mass: density times volume
    ASSERT_EQ(pd.m_hasInverseBodyLTM, 1u);
    EXPECT_FLOAT_EQ(pd.m_inverseBodyLTM.wAxis.y, -2.0f);

    pd.m_volume = nullptr;  // no volume: the unit cube's moments
    EXPECT_FALSE(zt::physics::ComputeMassProperties(pd, 2.0f, 1.0f, nullptr));
    EXPECT_FLOAT_EQ(pd.m_inertia.mInvTens.x, 3.0f);
}

}  // namespace
