/*
 * Looks up fixed body settings by physic type in a compile-time table, so that level data can name
 * a type instead of spelling out mass, damping and flags.
 */
#include "entities/plugins/physics/physics_presets.h"

#include <array>

namespace {

// Every row shares friction, restitution, damping, padding, group and the upright flags.
constexpr PhysicsTypeDetails Row(std::uint32_t type, float mass, float stiction, std::uint32_t dontCollide,
                                 bool isStatic) {
    // The initialiser is positional and must follow the field order of PhysicsTypeDetails: the 0
    // before dontCollide is the velocity padding, the 0 after it the collision group.
    return {type, mass, 0.5f, 0.4f, stiction, 0.0f, 0.005f, 0, dontCollide, 0, true, true, false, isStatic};
}

constexpr std::array<PhysicsTypeDetails, 24> kPresets = {
    Row(1, 1.0f, 0.5f, 6, false),    Row(2, 1.0f, 0.5f, 6, false),    Row(3, 1.0f, 0.5f, 6, false),
    Row(4, 1.0f, 0.5f, 6, true),     Row(5, 1.0f, 0.5f, 6, true),     Row(7, 1.0f, 0.5f, 6, true),
    Row(8, 1.0f, 0.5f, 2, false),    Row(9, 1.0f, 0.5f, 6, false),    Row(10, 1.0f, 0.5f, 6, false),
    Row(11, 200.0f, 0.5f, 6, false), Row(12, 30.0f, 0.5f, 6, false),  Row(13, 20.0f, 0.5f, 6, false),
    Row(14, 50.0f, 0.5f, 6, false),  Row(15, 100.0f, 0.5f, 6, false), Row(16, 60.0f, 0.5f, 6, false),
    Row(17, 250.0f, 0.5f, 6, false), Row(18, 40.0f, 0.5f, 6, false),  Row(19, 1.0f, 0.05f, 6, true),
    Row(20, 1.0f, 0.5f, 6, false),   Row(21, 1.0f, 0.5f, 6, false),   Row(22, 1.0f, 0.5f, 6, false),
    Row(23, 1.0f, 0.5f, 6, false),   Row(24, 1.0f, 0.5f, 6, false),   Row(25, 1.0f, 0.5f, 6, false),
};

}  // namespace

const PhysicsTypeDetails* FindPhysicsTypeDetails(std::uint32_t type) {
    if (type == 0 || type >= kPhysicTypeTotal) {
        return nullptr;
    }
    // Matches on m_Type instead of indexing, because the gap at type 6 shifts the later rows: type
    // 7 sits at index 5.
    for (const PhysicsTypeDetails& row : kPresets) {
        if (row.m_Type == type) {
            return &row;
        }
    }
    return nullptr;
}
