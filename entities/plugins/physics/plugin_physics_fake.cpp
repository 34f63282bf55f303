/*
 * Answers object-size queries from stored values alone. The seed initialiser writes defaults, Init
 * copies the seed into the plug-in, Tweak can overwrite the size or offset later, and
 * GetObjectSize combines them with the hybrid's current matrix at each call. A separate helper
 * decodes big-endian words from a byte stream.
 */
#include "entities/plugins/physics/plugin_physics_fake.h"

#include <cstring>

#include "entities/hybrid_system/hybrid_registry.h"

void HybridPluginSeedPhysicsFake_Init(HybridPluginSeed* seed) {
    HybridPluginSeed_Init(seed);
    auto* fake = static_cast<PluginSeedPhysicsFake*>(seed);
    fake->mSize = cVector(1.0f, 1.0f, 1.0f, 0.0f);
    fake->mOffset = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    fake->mMoving = 0;
}

void PluginPhysicsFake::Init(HybridPluginSeed* seed) {
    const auto* fake = static_cast<const PluginSeedPhysicsFake*>(seed);
    mpHybrid->SetCharacterInterest();
    m_Size = fake->mSize;
    m_Offset = fake->mOffset;
    m_Moving = fake->mMoving != 0;
}

// Ids follow the attribute table below. Moving (id 2) is not handled here, so it keeps the value
// Init read. The value must point at a whole cVector.
void PluginPhysicsFake::Tweak(std::uint32_t id, const void* value) {
    if (id == 0) {
        std::memcpy(&m_Size, value, sizeof m_Size);
    } else if (id == 1) {
        std::memcpy(&m_Offset, value, sizeof m_Offset);
    }
}

// A moving object's offset turns with its matrix. Otherwise it is added along the world axes: a
// hybrid at (10, 0, 0) with offset (0, 1, 0) gives (10, 1, 0) whatever its rotation.
void PluginPhysicsFake::GetObjectSize(cVector& size, cVector& centre) {
    size = m_Size;
    const cMatrix& m = mpHybrid->mPosition;
    if (m_Moving) {
        // The position row of (translation by the offset) x the entity's transform.
        centre = m.Apply(m_Offset);
        centre.w = 1.0f;
    } else {
        centre = cVector(m.wa.x + m_Offset.x, m.wa.y + m_Offset.y, m.wa.z + m_Offset.z, 0.0f);
    }
}

std::uint32_t ReadUInt32FromStream(const char*& cursor, std::uint32_t& remaining) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(cursor);
    // Bytes 00 00 01 02 give 258. Reading through unsigned char keeps bytes from 0x80 up from
    // sign-extending into the higher bits.
    const std::uint32_t value = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
    cursor += 4;
    remaining -= 4;
    return value;
}

namespace {

HybridAttributeEntry gPluginPhysicsFakeMetaTags[] = {
    Attr16(0, "Size", SeedOffset(&PluginSeedPhysicsFake::mSize)),
    Attr16(1, "Offset", SeedOffset(&PluginSeedPhysicsFake::mOffset)),
    AttrU32(2, "Moving", SeedOffset(&PluginSeedPhysicsFake::mMoving)),
    AttrEnd(),
};
HybridAttributeTable gPluginPhysicsFakeAttributeTable(gPluginPhysicsFakeMetaTags);
HybridPluginInfo gPluginPhysicsFakeInfo("PluginPhysicsFake", &PluginPhysicsFake::mBaseID, PluginPhysicsFake::kEnum,
                                        sizeof(PluginPhysicsFake), sizeof(PluginSeedPhysicsFake),
                                        &gPluginPhysicsFakeAttributeTable, &HybridPluginSeedPhysicsFake_Init);

}  // namespace
