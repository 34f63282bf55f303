// The text game's mini-game rounds, played on the engine: the rules launch the round's mini-game
// through this service, which starts the engine headless on the demo disc the first time, launches the
// game through the real mini-game manager with four computer players and the wealths the rules wrote,
// and steps the engine until the manager has let the game go. The rules then read the places the
// manager holds. A game that cannot be played (no engine, not built, still running after the frame
// budget) is abandoned with the default order.
//
// The text game and the engine each install their own board scene, screens, texts and profile: around
// each round the engine's are put in place and the text game's are given back afterwards, so the rules
// never see the engine's screens and the engine never draws through the text board.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>

#include "game/rules/services/minigame_services.h"

class iBoardSceneServices;
class iScreensServices;
class iStringManagerServices;
class iSaveServices;
class iSceneFrontEnd;
class iEndGameSceneServices;
class iGameCameraServices;

namespace Vant {

// The service slots the text game and the engine both fill.
class QuickPlayServiceSlots {
public:
    // What the slots hold now.
    static QuickPlayServiceSlots Capture();
    // Puts this set in the slots.
    void Install() const;

    std::tuple<iBoardSceneServices*, iScreensServices*, iStringManagerServices*, iSaveServices*, iSceneFrontEnd*,
               iEndGameSceneServices*, iGameCameraServices*, iMiniGameServices*>
        mSlots{};
};

class cVNQPEngineMiniGames final : public iMiniGameServices {
public:
    static constexpr std::int64_t kMaxFrames = 6000;     // five minutes of a game; then it is abandoned
    static constexpr std::int64_t kMaxLoadFrames = 600;  // 30 s for its streams, which take a few frames

    // beforeText: the slots as they were before the text game filled them with its own; seed: the game's,
    // given to the engine.
    cVNQPEngineMiniGames(const QuickPlayServiceSlots& beforeText, std::int32_t seed);

    cMiniGameManagerData& GetManager() override;
    void Init() override {}
    void Deinit() override {}
    void Update(const cTime*) override {}
    void Render() override {}
    // Plays the whole game before it returns.
    void LaunchMiniGame(eMiniGame game) override;
    void ExitMiniGame(bool) override {}
    [[nodiscard]] bool CanPauseMinigame() const override { return false; }
    void FlowCreate() override {}
    void FlowUpdate(const cTime*) override {}
    void OnUnpause() override {}

private:
    // The engine started and its own slots known; false when it cannot be.
    bool StartEngine();
    // Steps the launched game to its end; true when it reached its results.
    bool PlayLaunchedGame();

    QuickPlayServiceSlots mBeforeText;
    QuickPlayServiceSlots mEngine;
    std::int32_t mSeed;
    bool mbEngineTried = false;
    bool mbEngine = false;
};

}  // namespace Vant
