/*
 * Counts failed checks in one counter for the whole process and turns it into the exit status of
 * the child that plays. Observe takes each call as one frame, counts the frames spent in the
 * game's present state and has the screen compared when a moment is reached. A mismatch only goes
 * through Check, so the game plays on and EndPlay gives the verdict.
 */
#include "tests/e2e/minigame_play_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "game/minigames/manager/minigame_manager.h"
#include "platform/gx/screen_picture.h"
#include "platform/os/os_leak_check.h"
#include "tests/support/golden_picture.h"

namespace minigame_play_support {

namespace {
int gMiniGamePlayFailures = 0;
}  // namespace

void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: mini-game play: %s\n", what.c_str());
        ++gMiniGamePlayFailures;
    }
}

int Failures() {
    return gMiniGamePlayFailures;
}

MiniGamePictures::MiniGamePictures(std::vector<PictureMoment> moments) : mMoments(std::move(moments)) {}

void MiniGamePictures::Observe(const cMiniGameFramework& game) {
    const eMiniGameFrameworkState state = game.meMiniGameFrameworkState;
    if (state != mState) {
        mState = state;
        mFrames = 0;
    }
    // Counted before the comparison, so a state's first frame is 1; entering a state again starts
    // over.
    ++mFrames;
    for (const PictureMoment& moment : mMoments) {
        if (moment.state == state && moment.frame == mFrames) {
            Match(moment.name);
        }
    }
}

void MiniGamePictures::Match(const std::string& name) {
    Host::GXPicture picture;
    Check(Host::ScreenPicture(picture), name);
    const testing::AssertionResult same = golden::MatchesPicture("tests/e2e/golden", name, picture);
    if (!same) {
        std::fprintf(stderr, "%s\n", same.message());
    }
    Check(static_cast<bool>(same), name);
    // Counts comparisons made, whether or not they matched.
    ++mMatched;
}

std::array<std::uint8_t, 4> SortedManagerPlaces() {
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    std::array<std::uint8_t, 4> places{};
    std::copy(std::begin(data.mau8ResultIndicesForPlayer), std::end(data.mau8ResultIndicesForPlayer), places.begin());
    std::sort(places.begin(), places.end());
    return places;
}

void EndPlay() {
    Host::CheckForLeaks();
    // _Exit runs no static destructors or exit handlers.
    std::_Exit(gMiniGamePlayFailures == 0 ? 0 : 1);
}

}  // namespace minigame_play_support
