// The ambulance chase: every player tumbles out of an ambulance on a strip of his own and shakes the
// remote to run after it; who catches it wins, the sooner the better, and who is left behind when it
// reaches the hospital, or is the last one still running, loses.
#pragma once
#include <cstdint>

#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/gotohospital/gotohospital_per_player.h"

class cMiniGameGoToHospital : public cMiniGameFramework {
public:
    static constexpr const char* kPackage = "GoToHospital.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_GoToHospital_KPW_.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_GoToHospital_KPW_.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_GotoHospital.fng";
    static constexpr float kStripY0 = -324.0f;
    static constexpr float kStripSpacing = 162.0f;
    static constexpr float mYPOS_Results = 77.0f;

    using cMiniGameFramework::Create;
    void Create(std::uint8_t numPlayers, bool* humans) override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void AlwaysUpdate(const cTime* time) override;
    void OnMinigameIntroScreenDisappear() override {}
    void OnMinigameStart() override;
    void OnMinigameEnd() override;
    [[nodiscard]] eCountdownType GetCountdownType() override { return eCountdownType_OnYourMarksGetSetGo; }
    void OnPlayerFinish(std::uint32_t player);

    // The strip of a player; null beyond the players taking part.
    [[nodiscard]] cMGComponentGoToHospitalPerPlayer* PerPlayer(const std::uint32_t player) const {
        return player < 4 ? mapGoToHospitalPerPlayerComponent[player] : nullptr;
    }
    [[nodiscard]] bool IsPlayerFinished(const std::uint32_t player) const {
        return player < 4 && mabPlayerIsFinished[player];
    }

    cMGComponentGoToHospitalPerPlayer* mapGoToHospitalPerPlayerComponent[4] = {};
    bool mabPlayerIsFinished[4] = {};
    bool m_PlayedIntroMusic = false;
};
