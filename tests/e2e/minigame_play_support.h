// What the mini-game program's end-to-end runs share: failures counted in the child process that plays,
// pictures matched with golden ones at named moments of a game, and the manager's places read back.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/minigames/framework/minigame_framework.h"

namespace minigame_play_support {

// Records a failure with its description on standard error; the run's verdict is the count.
void Check(bool ok, const std::string& what);
[[nodiscard]] int Failures();

// A moment worth a golden picture: the frame-th frame spent in a framework state.
struct PictureMoment {
    eMiniGameFrameworkState state = eMiniGameFrameworkState_None;
    int frame = 0;
    std::string name;  // the golden picture's name in tests/e2e/golden
};

// Matches the screen with its golden picture at each moment as the game passes it.
class MiniGamePictures {
public:
    explicit MiniGamePictures(std::vector<PictureMoment> moments);
    void Observe(const cMiniGameFramework& game);
    [[nodiscard]] int Matched() const { return mMatched; }

private:
    void Match(const std::string& name);
    std::vector<PictureMoment> mMoments;
    eMiniGameFrameworkState mState = eMiniGameFrameworkState_None;
    int mFrames = 0;
    int mMatched = 0;
};

// The places the manager holds for the four players, sorted.
[[nodiscard]] std::array<std::uint8_t, 4> SortedManagerPlaces();

// Checks for leaks and ends the child process with the verdict.
[[noreturn]] void EndPlay();

}  // namespace minigame_play_support
