// The street chase: every player runs from a policeman along a strip of his own, jumping the obstacles,
// to reach the safe house; the sooner, the better the place, and the caught rank behind every escaper.
#pragma once
#include <cstdint>

#include "game/minigames/common/timeline.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/gotojail/gotojail_per_player.h"

class cMiniGameGoToJail : public cMiniGameFramework {
public:
    static constexpr const char* kPackage = "GoToJail.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_GoToJail_KPW_.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_GoToJail_KPW_.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_GotoJail.fng";
    static constexpr float kStripY0 = -304.38f;
    static constexpr float kStripSpacing = 160.2f;
    static constexpr float kStripScale = 0.89f;
    static constexpr float mYPOS_Results = 90.0f;
    static constexpr float kResultSpacing = 162.0f;

    using cMiniGameFramework::Create;
    void Create(std::uint8_t numPlayers, bool* humans) override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void OnMinigameIntroScreenDisappear() override {}
    void OnMinigameStart() override;
    void OnMinigameEnd() override;

    // The strip of a player; null beyond the players taking part.
    [[nodiscard]] cMGComponentGoToJailPerPlayer* PerPlayer(const std::uint32_t player) const {
        return player < 4 ? mapGoToJailPerPlayerComponent[player] : nullptr;
    }
    [[nodiscard]] bool IsPlayerFinished(const std::uint32_t player) const {
        return player < 4 && mabPlayerIsFinished[player];
    }

    cMGComponentGoToJailPerPlayer* mapGoToJailPerPlayerComponent[4] = {};
    cMGComponentTimeline mTimelineComponent;
    bool mabPlayerIsFinished[4] = {};

private:
    void ShowFinish(std::uint32_t player);
};
