// The rail-car race: every player pumps a rail car along his own strip to the station; arrivals rank by
// the time left on the clock, and whoever is still on the track at the limit, or is the last one left,
// is caught.
#pragma once
#include <cstdint>

#include "game/minigames/common/timer.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/nearestrailroad/nearestrailroad_per_player.h"

class cMiniGameNearestRailroad : public cMiniGameFramework {
public:
    static constexpr const char* kPackage = "NearestRailroad.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_AdvanceToNearestRailroad.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_AdvanceToNearestRailroad.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_AdvanceToNearestRailroad.fng";
    static constexpr float mYPOS_Results = 77.0f;
    static constexpr float kStripSpacing = 162.0f;
    static constexpr float kFirstStripY = -243.0f;
    static constexpr float kTimeLimit = 240.0f;

    using cMiniGameFramework::Create;
    void Create(std::uint8_t numPlayers, bool* humans) override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    [[nodiscard]] cMGComponentNearestRailroadPerPlayer* PerPlayer(const std::uint32_t player) const {
        return player < 4 ? m_pNearestRailroadPerPlayerComponent[player] : nullptr;
    }
    [[nodiscard]] bool HasPlayerFinished(const std::uint32_t player) const {
        return player < 4 && m_HasPlayerFinished[player];
    }

    cMGComponentNearestRailroadPerPlayer* m_pNearestRailroadPerPlayerComponent[4] = {};
    cMGComponentTimer* m_pTimerComponent = nullptr;
    bool m_HasPlayerFinished[4] = {};

private:
    void DoResults(std::uint32_t player);
};
