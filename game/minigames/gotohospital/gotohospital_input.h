// A runner's remote: its shaking, or for a computer player a recorded run chosen among the game's
// recordings.
#pragma once
#include <cstdint>

#include "game/minigames/common/input_move.h"

class cMGComponentGoToHospitalInput : public cMGComponentInputMove {
public:
    static constexpr const char* kapacStreamNames[4] = {"HospitalBill_Player0", "HospitalBill_Player1",
                                                        "HospitalBill_Player2", "HospitalBill_Player3"};
    static constexpr const char* kapacPlaybackStreamNames[4] = {"HospitalBill_Fastest", "HospitalBill_Fast",
                                                                "HospitalBill_Medium", "HospitalBill_Slow"};
    // Which recording each player replays: drawn anew at every player's Init, the last draw serving all.
    static std::uint32_t _gauPlaybackStreamIndexForPlayer[4];

    using cMGComponentInputMove::Init;
    void Init(std::uint32_t player);
    void OnMinigameStart() override;
};
