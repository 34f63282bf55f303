// A runner's input: the remote's shaking and the jump button, or for a computer player a recorded run
// chosen among the game's recordings.
#pragma once
#include <cstdint>

#include "game/minigames/common/input_move.h"

class cMGComponentGoToJailInput : public cMGComponentInputMove {
public:
    static constexpr const char* kapacStreamNames[4] = {"GoToJail_Player0", "GoToJail_Player1", "GoToJail_Player2",
                                                        "GoToJail_Player3"};
    static constexpr std::uint32_t kNumPlaybackStreams = 6;
    static constexpr const char* kapacPlaybackStreamNames[kNumPlaybackStreams] = {
        "GoToJail_Fastest", "GoToJail_Fast", "GoToJail_Medium", "GoToJail_Slow", "GoToJail_Extra1", "GoToJail_Extra2"};
    static constexpr const char* kJumpName = "Jump";
    // Which recording each player replays: four different ones.
    static std::uint32_t mgauPlaybackStreamIndexForPlayer[4];

    using cMGComponentInputMove::Init;
    void Init(std::uint32_t player);
    void PreUpdate(const cTime* time) override;
    void OnMinigameStart() override;

    bool mbJump = false;
};
