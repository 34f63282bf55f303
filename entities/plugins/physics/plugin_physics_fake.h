// The fake-physics plug-in: a size and centre for the object-size queries, with no simulation.
#pragma once
#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/physics/physics_contacts.h"

struct alignas(16) PluginSeedPhysicsFake : HybridPluginSeed {
    cVector mSize;
    cVector mOffset;
    std::uint32_t mMoving;
};

void HybridPluginSeedPhysicsFake_Init(HybridPluginSeed* seed);

class PluginPhysicsFake final : public HybridPlugin, public ObjectSize {
public:
    static constexpr std::uint32_t kEnum = 9;

    void DeInit() override {}
    void Tweak(std::uint32_t id, const void* value) override;
    void SimUpdate(const cTime& /*time*/) override {}
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;
    void GetObjectSize(cVector& size, cVector& centre) override;

    cVector m_Size{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_Offset{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_Moving = false;

    static inline std::uint32_t mBaseID = 0;
};

// Four bytes at the cursor as a big-endian number; the cursor moves on by 4 and remaining drops by 4.
// The caller keeps at least four bytes in front of the cursor.
[[nodiscard]] std::uint32_t ReadUInt32FromStream(const char*& cursor, std::uint32_t& remaining);
