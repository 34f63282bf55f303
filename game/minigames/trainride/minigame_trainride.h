// The railway ride: every player drives a train along a strip of his own and must halt it at four
// stations; the sooner the fourth stop, the better the place, and the last driver still on his way loses.
#pragma once
#include <cstdint>

#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/trainride/trainride_per_player.h"

class cMiniGameTrainRide : public cMiniGameFramework {
public:
    static constexpr const char* kPackage = "TrainRide.fng";
    static constexpr const char* kIntroPackage = "MG_Intro_TakeARideReading_KPW_.fng";
    static constexpr const char* kInstructionPackage = "MG_Instruction_TakeARideReading_KPW_.fng";
    static constexpr const char* kEndStatesPackage = "MG_EndStates_TakeaRideontheReading.fng";
    static constexpr float kStripY0 = -324.0f;
    static constexpr float kStripSpacing = 162.0f;
    static constexpr float mYPOS_Results = 77.0f;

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
    [[nodiscard]] cMGComponentTrainRidePerPlayer* PerPlayer(const std::uint32_t player) const {
        return player < 4 ? mapTrainRidePerPlayerComponent[player] : nullptr;
    }
    [[nodiscard]] bool IsPlayerFinished(const std::uint32_t player) const {
        return player < 4 && mabPlayerIsFinished[player];
    }

    cMGComponentTrainRidePerPlayer* mapTrainRidePerPlayerComponent[4] = {};
    bool mabPlayerIsFinished[4] = {};

private:
    void ShowFinish(std::uint32_t player);
};
