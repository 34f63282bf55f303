// The one owner of the running mini-game: launches a game by number, runs it each frame, and when it ends
// leaves each player's place and result position where the rules and the podium read them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/maths/time.h"
#include "game/minigames/base/minigame_base.h"
#include "game/rules/services/minigame_services.h"

// The stream calls the manager makes; tests watch them through their own.
struct cMiniGameStreamCalls {
    int (*mpfnSlotLoad)(std::int32_t slot, const char* fileName) = nullptr;
    int (*mpfnSlotFlush)(std::int32_t slot) = nullptr;
};

namespace QV::Allocator {
class ITaggedAllocator;
}

// How to build one game class in memory the manager allocates.
struct cMiniGameClassInfo {
    std::size_t size = 0;
    cMiniGameBase* (*construct)(void* memory) = nullptr;
};

template <class Game>
[[nodiscard]] cMiniGameClassInfo MiniGameClassInfoOf() {
    return {sizeof(Game), [](void* memory) -> cMiniGameBase* { return new (memory) Game(); }};
}

class cMiniGameManager final : public iMiniGameServices {
public:
    static constexpr const char* kAllocationName = "Mini Games";

    cMiniGameManager();
    // Registers the built games and creates the tracker; once, before the first launch.
    void Create();

    // iMiniGameServices
    cMiniGameManagerData& GetManager() override { return mData; }
    void Init() override;
    void Deinit() override;
    void Update(const cTime* time) override;
    void Render() override;
    void LaunchMiniGame(eMiniGame game) override;
    void ExitMiniGame(bool fade) override;
    [[nodiscard]] bool CanPauseMinigame() const override;
    // The stand-alone flow (cMiniGameFlowManager) behind the services' flow calls.
    void FlowCreate() override;
    void FlowInit() override;
    void FlowUpdate(const cTime* time) override;
    void QuitToQuitStateInFlow() override;
    void GoToNextStateInFlow() override;
    void GoBackInFlow() override;
    void SetFlowNumHumanPlayers(std::uint32_t count) override;
    void SetFlowMiniGame(eMiniGame game) override;
    void OnUnpause() override;

    [[nodiscard]] const cTime& GetCurrentMiniGameTime() const;
    [[nodiscard]] cMiniGameBase* CurrentGame() const { return mpCurrentMiniGame; }

    // The games that are built register their class; launching one that is not is abandoned at once with
    // the default order.
    static void RegisterMiniGame(eMiniGame game, cMiniGameClassInfo info);
    [[nodiscard]] static bool IsMiniGameRegistered(eMiniGame game);
    // The heap games come from (the game heap unless a test gives another).
    void SetAllocator(QV::Allocator::ITaggedAllocator* allocator) { mpAllocator = allocator; }
    void SetStreamCalls(const cMiniGameStreamCalls& calls) { mStreamCalls = calls; }

    cMiniGameManagerData mData;
    eMiniGameWealth maeMinigameModeWealth[4] = {};
    eMiniGame m_ForcedMiniGame = eMiniGame_Random;
    std::int32_t m_GameControllerPresetIndex = -1;
    bool mbIsMiniGameLoaded = false;
    bool mWaitingForFadeDown = false;
    cTime mTimeTillFadeDownFinished{0};
    cTime mPreviousFadeDownTime{0};
    bool mbInvalidFEngObjectRequested = false;
    bool mbIsMinigameOnlyMode = false;
    bool mbCreated = false;  // Create has run

private:
    void CreateFields();
    // Registers the games built into the program; with keepRegistered, only where no class is registered.
    static void RegisterBuiltMiniGames(bool keepRegistered);
    [[nodiscard]] bool IsCurrentGameLoaded() const;
    void LoadMinigameSlot(std::int32_t slot, const char* name, bool localised) const;
    void DestroyCurrentGame();

    cMiniGameBase* mpCurrentMiniGame = nullptr;
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    cMiniGameStreamCalls mStreamCalls;
};

extern cMiniGameManager gMiniGameManager;
