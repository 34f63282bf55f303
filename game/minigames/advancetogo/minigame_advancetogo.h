// The truck race: every player drives a money truck up his own strip of a three-lane road, steering round
// barrels, skid patches and drains; the order of crossing the finish line is the order of the results.
#pragma once
#include <cstdint>

#include "game/minigames/advancetogo/advancetogo_per_player.h"
#include "game/minigames/framework/minigame_framework.h"

class cMiniGameAdvanceToGo : public cMiniGameFramework {
public:
    static constexpr const char* kPackage = "AdvanceToGo.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_AdvanceToGo.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_AdvanceToGo.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_AdvanceToGo.fng";
    static constexpr float kWideAspect = 1.7f;
    static constexpr float kResultRise = 80.0f;

    using cMiniGameFramework::Create;
    void Create(std::uint8_t numPlayers, bool* humans) override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnMinigameIntroScreenDisappear() override {}
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    [[nodiscard]] cMGComponentAdvanceToGoPerPlayer* PerPlayer(const std::uint32_t player) const {
        return player < 4 ? m_pAdvanceToGoPerPlayerComponent[player] : nullptr;
    }
    [[nodiscard]] bool HasPlayerFinished(const std::uint32_t player) const {
        return player < 4 && m_HasPlayerFinished[player];
    }

    cMGComponentAdvanceToGoPerPlayer* m_pAdvanceToGoPerPlayerComponent[4] = {};
    bool m_HasPlayerFinished[4] = {};

private:
    void DoResults(std::uint32_t player);
};
