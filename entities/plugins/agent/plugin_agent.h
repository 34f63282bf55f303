// Binds its hybrid to the agent manager and, while the hybrid's navigation cell is loaded, polls its
// input and blanks the parts the ignore-input mode takes away.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "framework/chapters/agent_manager.h"

struct alignas(16) PluginSeedAgent : HybridPluginSeed {
    std::uint32_t mPlayerControllable;
    std::uint32_t mIgnoreInput;
    std::uint32_t mAgentType;
};

void HybridPluginSeedAgent_Init(HybridPluginSeed* seed);

class PluginAgent final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 10;
    static constexpr std::uint32_t kNoCell = 0x7FFF;
    static constexpr float kDefaultNavHeightCheck = 2.5f;

    enum EAgentTypes : std::uint32_t { HUMAN = 0, AGENT_TYPE_1 = 1, AGENT_TYPE_2 = 2, AGENT_TYPE_3 = 3 };
    enum EIgnoreInput : std::uint32_t {
        NONE = 0,
        MOVEMENT = 1,
        ALL = 2,
        ACTION = 3,
        ALL_EXCEPT_WAND = 4,
        ALL_EXCEPT_MAP = 5,
        ALL_FROM_DISCOVERY_VIEW = 6,
        POTION_MINIGAME_CONTROLS = 7,
    };

    void Init(HybridPluginSeed* seed) override;
    void DeInit() override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }

    // Polls the input and blanks it as for ALL.
    void ResetAll();
    // Blanks the parts of the input that the mode takes away.
    static void BlankInput(AgentInputData& input, EIgnoreInput mode);

    AgentInterface* m_pAgentInterface = nullptr;
    AgentInterface m_AgentInterface;
    EAgentTypes m_AgentType = HUMAN;
    std::uint32_t m_LastCellID = kNoCell;
    EIgnoreInput m_IgnoreInput = NONE;
    float m_NavHeightCheck = kDefaultNavHeightCheck;

    static inline std::uint32_t mBaseID = 0;
};
