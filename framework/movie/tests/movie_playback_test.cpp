// The playback loop: what a movie switches off and gives back, drawing and looping, the quad's corners.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "framework/modules/module.h"
#include "framework/movie/sm_player.h"
#include "framework/movie/tests/fake_movie_render.h"
#include "framework/movie/tests/movie_memory.h"
#include "framework/movie/tests/test_vp6_backend.h"
#include "tools/formats/movie_writer.h"

namespace movie_playback_test {

using Bytes = std::vector<std::uint8_t>;

// Building one is enough for the player to find it by name and disable it; the tests never hand it
// over. The name is kept as a pointer, so the string must outlive the module.
class NamedModule final : public iModule {
public:
    explicit NamedModule(const char* name) : mName(name) {}
    const char* GetpModuleName() const override { return mName; }

private:
    const char* mName;
};

// A movie fast enough never to wait on the simulated clock: frame i has the seed 10 + i.
Bytes Movie(int frames) {
    Tools::MovieWriter writer;
    writer.Header(16, 8, 1000, 1);
    for (int i = 0; i < frames; ++i) {
        writer.KeyFrame({static_cast<std::uint8_t>(10 + i), 0, 0});
    }
    return writer.Bytes();
}

// Turns milliseconds into clock ticks, 65536 to the millisecond, cutting off whole and fraction
// separately. For 33.5 that is 33 * 65536 + 32768 = 2195456. The tests compare ticks exactly, so
// the rounding has to agree with the player's.
std::int64_t PeriodTicks(double ms) {
    const double whole = static_cast<double>(static_cast<std::int64_t>(ms));
    return static_cast<std::int64_t>(whole) * 65536 + static_cast<std::int64_t>((ms - whole) * 65536.0);
}

class MoviePlayback : public file_test::StartedDiscFixture {
protected:
    void SetUp() override {
        StartedDiscFixture::SetUp();
        KRELL::Clocks::Time::Reset();
        (void)KRELL::Clocks::Time::GetTime();
        // There is a module for each name the player disables, so the checks for all off and all
        // on cover the full list.
        for (const char* name : MOVRA::kMovieDisabledModules) {
            modules.push_back(std::make_unique<NamedModule>(name));
        }
        KRELL::Clocks::Dispatcher::mSteps[KRELL::Clocks::Dispatcher::kRenderClock] =
            KRELL::Clocks::TimeStamp::FromTicks(PeriodTicks(2 * 1000.0 / 59.94));
        // Both flags are process-wide, and tests here change them, so each test begins from the
        // same state.
        MOVRA::g_IsRestartMovie = 0;
        MOVRA::g_ifPassTheFirstTwoMovie = false;
    }
    void TearDown() override {
        player.Stop();
        StartedDiscFixture::TearDown();
    }

    [[nodiscard]] bool ModulesOff() const {
        return std::all_of(modules.begin(), modules.end(), [](const auto& m) { return m->IsDisabled(); });
    }
    // This is not the opposite of ModulesOff: with some modules disabled and others not, both are
    // false, so a half-finished switch fails either check.
    [[nodiscard]] bool ModulesOn() const {
        return std::none_of(modules.begin(), modules.end(), [](const auto& m) { return m->IsDisabled(); });
    }
    [[nodiscard]] int Shown() const { return render.texels != nullptr ? render.texels[0] : -1; }

    MOVRA::SPlayBackConfig FromMemory(const Bytes& movie, bool loop = false) const {
        MOVRA::SPlayBackConfig config;
        config.loadMode = MOVRA::FROM_MEM;
        // The configuration points into the caller's bytes. The vector must be a variable that
        // outlives the playback; a temporary would be gone before the first Process.
        config.Memory = {movie.data(), static_cast<int>(movie.size())};
        config.isLoop = loop;
        return config;
    }

    movie_test::ScopedMovieHeap heap;
    movie_test::TestVp6Backend backend;
    movie_test::FakeMovieRender render;
    std::vector<std::unique_ptr<NamedModule>> modules;
    MOVRA::SMPlayer player;
};

TEST_F(MoviePlayback, AMovieTakesTheRenderAndGivesItBackAtItsEnd) {
    // Three differs from the render's usual 2, so giving back a fixed value instead of the saved
    // one would be noticed.
    render.cap = 3;
    const Bytes movie = Movie(3);
    player.Play(FromMemory(movie));
    ASSERT_TRUE(player.IsMoviePlaying());
    EXPECT_EQ(KRELL::Clocks::Dispatcher::mSteps[1].ticks, PeriodTicks(1000.0 * (2.0 / 59.94f)));
    EXPECT_FALSE(render.capEnabled);
    EXPECT_EQ(render.cap, 1);
    EXPECT_TRUE(ModulesOff());
    EXPECT_EQ(render.antiAlias, 0);

    std::vector<int> shown;
    while (player.Process() == 1) {
        shown.push_back(Shown());
        // Process returns 1 for as long as it showed a frame; the limit turns a movie that never
        // ends into a failure.
        ASSERT_LT(shown.size(), 10u);
    }
    EXPECT_EQ(shown, (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(player.Subtitles().mCurSubtitle, nullptr);  // no table: no subtitle is ever handed over
    EXPECT_FALSE(player.IsMoviePlaying());
    EXPECT_TRUE(render.capEnabled);
    EXPECT_EQ(render.cap, 3);
    // The step afterwards follows from the cap given back: 3 frames at 59.94 a second, about 50.05
    // ms. It is not the two-frame step that SetUp stored.
    EXPECT_EQ(KRELL::Clocks::Dispatcher::mSteps[1].ticks, PeriodTicks(3 * 1000.0 / 59.94f));
    EXPECT_TRUE(ModulesOn());
    EXPECT_EQ(render.antiAlias, 4);
    EXPECT_EQ(MOVRA::SMPlayer::mVD, nullptr);
    EXPECT_EQ(render.log.back(), "untexture 5");
    // What the library allocated for the movie has been freed by the time it ends, without a call
    // to Stop.
    EXPECT_EQ(movie_test::MovieHeap::outstanding, 0);
}

TEST_F(MoviePlayback, AMovieWithoutAFirstFrameChangesNothing) {
    const std::int64_t period = KRELL::Clocks::Dispatcher::mSteps[1].ticks;
    const Bytes movie = Tools::MovieWriter().Header(16, 8, 25, 0).KeyFrame({1, 2, 3}).Bytes();
    player.Play(FromMemory(movie));
    EXPECT_FALSE(player.IsMoviePlaying());
    EXPECT_EQ(KRELL::Clocks::Dispatcher::mSteps[1].ticks, period);
    EXPECT_TRUE(ModulesOn());
    EXPECT_TRUE(render.capEnabled);
    // Process on a player that never started returns 0 and must not run the giving back either:
    // the render's settings and the clock's step are checked again after it.
    EXPECT_EQ(player.Process(), 0);
    EXPECT_EQ(render.antiAlias, 4);
    EXPECT_EQ(render.cap, 2);
    EXPECT_EQ(KRELL::Clocks::Dispatcher::mSteps[1].ticks, period);
    EXPECT_EQ(movie_test::MovieHeap::outstanding, 0);
}

// The clock stands still; at 200 frames a second the goal stays ahead of the frame shown, so nothing
// waits and nothing is dropped.
TEST_F(MoviePlayback, ALoopingMovieGoesBackToItsFirstFrameWithoutEnding) {
    Tools::MovieWriter writer;
    // The second frame is not a key frame, so going back must begin at the first one, which can be
    // decoded by itself.
    const Bytes movie = writer.Header(16, 8, 200, 1).KeyFrame({10, 0, 0}).Frame({11, 0, 0}).Bytes();
    player.Play(FromMemory(movie, true));
    std::vector<int> shown;
    for (int pass = 0; pass < 6; ++pass) {
        ASSERT_EQ(player.Process(), 1);
        shown.push_back(Shown());
    }
    EXPECT_EQ(shown, (std::vector<int>{10, 11, 10, 11, 10, 11}));
    EXPECT_EQ(MOVRA::g_IsRestartMovie, 1);
    EXPECT_TRUE(player.IsMoviePlaying());
    // The modules stay off when the movie starts over, since a loop is not an end; Stop is what
    // gives them back.
    EXPECT_TRUE(ModulesOff());
    player.Stop();
    EXPECT_TRUE(ModulesOn());
    EXPECT_EQ(movie_test::MovieHeap::outstanding, 0);
}

TEST_F(MoviePlayback, PausingRedrawsTheSamePicture) {
    const Bytes movie = Movie(3);
    player.Play(FromMemory(movie));
    ASSERT_EQ(player.Process(), 1);
    player.Pause();
    EXPECT_TRUE(player.IsPaused());
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_EQ(player.Process(), 1);
        // Process draws the picture it holds and then fetches the next. The first call showed 10
        // and fetched 11, so 11 is the picture the pause keeps.
        EXPECT_EQ(Shown(), 11);
    }
    player.UnPause();
    ASSERT_EQ(player.Process(), 1);
    EXPECT_EQ(Shown(), 11);  // redrawn once more, then the movie goes on
    ASSERT_EQ(player.Process(), 1);
    EXPECT_EQ(Shown(), 12);
}

TEST_F(MoviePlayback, TheQuadIsLetterboxedOnA43TelevisionUntilTheBootMoviesHavePassed) {
    const Bytes movie = Movie(1);
    player.Play(FromMemory(movie));
    struct Case {
        bool wide;
        bool passed;
        float y0, y1;
    };
    // On the narrow screen the picture keeps 336 of the 448 lines, three quarters, with 56 left
    // above and below: 56 to 392. A wide screen or the flag being set gives the full height.
    for (const Case& c : std::vector<Case>{{false, false, 56, 392}, {true, false, 0, 448}, {false, true, 0, 448}}) {
        render.wide = c.wide;
        // One Play serves all three cases, so the corners must be worked out anew at each draw and
        // not stored at the start.
        MOVRA::g_ifPassTheFirstTwoMovie = c.passed;
        render.quads.clear();
        player.RenderUpdate();
        ASSERT_EQ(render.quads.size(), 1u);
        const std::vector<MovieVertex>& q = render.quads[0];
        // Corners 0 and 3 lie on the lower edge y1, and 1 and 2 on the upper edge y0; the picture
        // spans the width from 0 to 640 in each case.
        EXPECT_EQ(q[0].x, 0.0f);
        EXPECT_EQ(q[0].y, c.y1);
        EXPECT_EQ(q[1].y, c.y0);
        EXPECT_EQ(q[2].x, 640.0f);
        EXPECT_EQ(q[2].y, c.y0);
        EXPECT_EQ(q[3].y, c.y1);
    }
    player.Stop();
    render.quads.clear();
    player.RenderUpdate();  // no driver: nothing drawn
    EXPECT_TRUE(render.quads.empty());
}

}  // namespace movie_playback_test
