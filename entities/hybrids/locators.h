// Named places: plain locators with the node flags of earlier games, and camera locators with lens values.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"

struct alignas(16) cHybridSeedLocator : HybridSeed {
    std::uint32_t m_StaircaseNode;
    std::uint32_t m_PartyNode1;
    std::uint32_t m_PartyNode2;
    std::uint32_t m_PartyNode3;
    std::uint32_t m_CombatNode;
    std::uint32_t m_CombatNodeRadius;  // float bits, as level data stores them
    std::uint32_t m_CombatPlayerRestrainRadius;
    std::uint32_t m_NPCConverstationPoint;
};

struct alignas(16) cHybridSeedLocatorCamera : HybridSeed {
    std::uint32_t m_Fov;  // float bits
    std::uint32_t m_DepthOfField;
    std::uint32_t m_Range;
};

class cHybridLocator final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;

    bool m_StaircaseNode = false;
    bool m_PartyNode1 = false;
    bool m_PartyNode2 = false;
    bool m_PartyNode3 = false;
    bool m_CombatNode = false;
    bool m_NPCConverstationPoint = false;
    float m_CombatNodeRadius = 0.0f;
    float m_CombatPlayerRestrainRadius = 0.0f;
};

class cHybridLocatorCamera final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;

    float m_DepthOfField = 0.0f;
    float m_Range = 0.0f;
    float m_Fov = 0.0f;
};

[[nodiscard]] bool IsALocatorCamera(const Hybrid* hybrid);
