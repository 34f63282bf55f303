// The physic-type presets: level data names a type (1 to 25) and its row overwrites the seed's body
// settings. Type 6 has no row, so a seed of that type keeps its own values.
#pragma once
#include <cstdint>

struct PhysicsTypeDetails {
    std::uint32_t m_Type;
    float m_Mass;
    float m_Friction;
    float m_Restitution;
    float m_Stiction;
    float m_LinearDamping;
    float m_AngularDamping;
    std::uint32_t m_VelocityPadding;
    std::uint32_t m_DontCollide;
    std::uint32_t m_WorldCollisionGroup;
    bool m_OriginAtBase;
    bool m_ForceUpright;
    bool m_AntiGravity;
    bool m_Static;
};

// EPhysicType: 0 not set, 1 to 25 the presets, 26 the total.
inline constexpr std::uint32_t kPhysicTypeTotal = 26;

// The row of a type, or null for 0, 6, 26 and beyond.
[[nodiscard]] const PhysicsTypeDetails* FindPhysicsTypeDetails(std::uint32_t type);
