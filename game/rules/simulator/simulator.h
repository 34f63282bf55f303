// The simulator role: it applies the rules of one rule set to the game state, drives the board scene
// and answers the dealer; the game module holds exactly one of the active rule set.
#pragma once
#include <cstdint>

#include "game/rules/transaction/packet_handler.h"

class cVNBoardSaveData;

namespace Vant {

class cVNGameState;
class cVNClient;

class cVNSimulator {
public:
    enum eType : std::int32_t { eST_Classic = 0, eST_QuickPlay = 1 };

    [[nodiscard]] virtual eType GetType() const = 0;
    virtual bool Init(cVNGameState* gameState, std::int32_t id) = 0;
    virtual void Deinit() = 0;
    virtual void SetGameMode(std::uint32_t mode) = 0;
    virtual void AddClient(cVNClient* client, std::int32_t index) = 0;
    virtual void ChangeClient(cVNClient* client, std::int32_t index) = 0;
    virtual bool Update() = 0;
    virtual bool ProcessTransaction(std::uint32_t senderID, cPacketHandler::sPacket* packet) = 0;
    virtual void QueryGameState(void** state, std::uint32_t& size) = 0;
    [[nodiscard]] virtual cVNGameState* GetGameState() const = 0;
    // The board scene's report that a player's thrown dice rest, with the faces read from them.
    virtual void DiceRollFinished(std::int32_t playerID, std::int32_t numDice, const std::int32_t* dice) = 0;
    virtual void DealCountersFinished(std::int32_t playerID) = 0;
    virtual void TokenMoveFinished(std::int32_t playerID) = 0;
    virtual void ContinueFromFrontEnd() = 0;
    virtual void SaveGame(cVNBoardSaveData* saveData) = 0;
    virtual ~cVNSimulator() = default;
};

}  // namespace Vant
