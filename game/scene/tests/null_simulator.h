// A simulator that answers every call with nothing, for tests that watch only some of the scene's reports.
#pragma once
#include "game/rules/simulator/simulator.h"

namespace scene_test {

class NullSimulator : public Vant::cVNSimulator {
public:
    eType GetType() const override { return eST_QuickPlay; }  // not a Classic simulator: no round to end
    bool Init(Vant::cVNGameState*, std::int32_t) override { return true; }
    void Deinit() override {}
    void SetGameMode(std::uint32_t) override {}
    void AddClient(Vant::cVNClient*, std::int32_t) override {}
    void ChangeClient(Vant::cVNClient*, std::int32_t) override {}
    bool Update() override { return true; }
    bool ProcessTransaction(std::uint32_t, Vant::cPacketHandler::sPacket*) override { return true; }
    void QueryGameState(void**, std::uint32_t&) override {}
    Vant::cVNGameState* GetGameState() const override { return mpState; }
    void DiceRollFinished(std::int32_t, std::int32_t, const std::int32_t*) override {}
    void DealCountersFinished(std::int32_t) override {}
    void TokenMoveFinished(std::int32_t) override {}
    void ContinueFromFrontEnd() override {}
    void SaveGame(cVNBoardSaveData*) override {}

    Vant::cVNGameState* mpState = nullptr;
};

}  // namespace scene_test
