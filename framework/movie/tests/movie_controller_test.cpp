// The movie player controller over the streaming system's disc and stream memory: movies by name from
// the disc or from memory, the game's movie front, the background preload and the in-memory movies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/stream/sov_allocator.h"
#include "assets/tests/stream_test_fixture.h"
#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "framework/movie/movie_data_manager.h"
#include "framework/movie/movie_player_controller.h"
#include "framework/movie/tests/fake_movie_render.h"
#include "framework/movie/tests/test_vp6_backend.h"
#include "framework/movie/vantor_movie_player.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_report.h"
#include "tests/support/wait_until.h"
#include "tools/formats/movie_writer.h"

namespace movie_controller_test {

using Bytes = std::vector<std::uint8_t>;
using KRELL::FMV::CMoviePlayerController;
using KRELL::FMV::SPlayMovieInfo;

// Filled by Record through the controller's playback callback and emptied in SetUp, so a test
// compares the whole sequence since its start. An entry is the event number, a space and the file,
// with "-" for a null file, as in "0 intro.vp6" or "2 -".
std::vector<std::string> g_events;
void Record(int event, const char* file) {
    g_events.push_back(std::to_string(event) + " " + (file != nullptr ? file : "-"));
}

// Fast enough never to wait on the simulated clock; at 200 frames a second a loop drops nothing.
Bytes Movie(int frames, std::uint8_t seed = 10, std::uint32_t rate = 1000) {
    Tools::MovieWriter writer;
    writer.Header(16, 8, rate, 1);
    for (int i = 0; i < frames; ++i) {
        // The first payload byte is the frame's mark: it comes out as the first texel, so a test
        // reads from the texture which movie and frame was drawn. Movie(2, 20) shows 20, then 21.
        writer.KeyFrame({static_cast<std::uint8_t>(seed + i), 0, 0});
    }
    return writer.Bytes();
}

// The controller is declared last and so is destroyed first, while the decoder backend, the render
// and the movie table it works with still exist.
class MovieController : public stream_test::StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        // The command line, the clock, the event log and the current movie name outlive a test, so
        // they are put back before the controller is initialised. Initialise must come after the
        // clearing because it takes -NOFMV from the command line.
        KRELL::Framework::CommandLine::GetSingleton().Clear();
        KRELL::Clocks::Time::Reset();
        g_events.clear();
        g_currentMovieName = 0;
        controller.Initialise();
        controller.SetPlaybackAttemptedCallback(Record);
    }
    void TearDown() override {
        // The movie is stopped while the streaming system is still up, before the base fixture
        // takes that down. The library's function table is process-wide, so it is emptied for the
        // next test.
        controller.Stop();
        MOVRA::movra_sys = MOVRA::MOVRA_SYSTEM{};
        KRELL::Framework::CommandLine::GetSingleton().Clear();
        StreamFixture::TearDown();
    }

    // Runs the movie to its end as the front-end screen does; the frames shown.
    std::vector<int> PlayOut() {
        std::vector<int> shown;
        // The limit of 50 ends the loop for a movie that never finishes; the comparison with the
        // expected frames then fails instead of the test hanging.
        while (controller.IsStarted() && shown.size() < 50) {
            // RenderUpdate draws a frame, and Update afterwards lets IsStarted turn false once the
            // movie has run out. With two frames the list gets two entries; -1 in it means nothing
            // was uploaded.
            controller.RenderUpdate();
            shown.push_back(render.texels != nullptr ? render.texels[0] : -1);
            controller.Update();
        }
        return shown;
    }

    movie_test::TestVp6Backend backend;
    movie_test::FakeMovieRender render;
    KRELL::FMVDataManager movies;
    CMoviePlayerController controller;
};

TEST_F(MovieController, PlaysFromTheLanguagesFolderOrTheNeutralOne) {
    // Both folders hold the same name with different seeds, so the frames shown tell which file
    // was opened: 10 and 11 for the language's folder, 20 and 21 for the neutral one.
    Write("Movies/EN-GB/intro.vp6", Movie(2, 10));
    Write("Movies/Neutral/intro.vp6", Movie(2, 20));
    controller.Play(SPlayMovieInfo("intro"), nullptr);
    ASSERT_TRUE(controller.IsStarted());
    EXPECT_EQ(PlayOut(), (std::vector<int>{10, 11}));
    EXPECT_FALSE(controller.IsStarted());

    SPlayMovieInfo neutral("intro");
    neutral.bCheckForLocalisedData = false;
    controller.Play(neutral, nullptr);
    EXPECT_EQ(PlayOut(), (std::vector<int>{20, 21}));
    // A played movie reports 0 when it is asked for, 1 when it has started and 2 at its end, the
    // last without a file name. The tests of refused movies rely on this: they see the 0 alone.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"0 intro.vp6", "1 intro.vp6", "2 -", "0 intro.vp6", "1 intro.vp6", "2 -"}));
    EXPECT_EQ(gSovAllocator.mZoneAllocator[0].mpBase, nullptr);  // the stream memory is back
}

TEST_F(MovieController, ASecondMovieNeverInterruptsTheFirst) {
    Write("Movies/EN-GB/a.vp6", Movie(3, 10));
    Write("Movies/EN-GB/b.vp6", Movie(3, 50));
    controller.Play(SPlayMovieInfo("a"), nullptr);
    controller.RenderUpdate();
    controller.Play(SPlayMovieInfo("b"), nullptr);
    // The request for b is reported with 0 but gets no 1, as a is still running.
    EXPECT_EQ(g_events, (std::vector<std::string>{"0 a.vp6", "1 a.vp6", "0 b.vp6"}));
    controller.RenderUpdate();
    // No Update ran between the two draws, yet the second shows 11: drawing itself moves the movie
    // on. Had b taken over, the texel would be one of its seeds, from 50 up.
    EXPECT_EQ(render.texels[0], 11);
}

TEST_F(MovieController, AMovieThatCannotStartIsStoppedAtOnce) {
    // The frame rate is 25 over 0, which gives no usable header, so no first frame can be had
    // although the file opens.
    Write("Movies/EN-GB/bad.vp6", Tools::MovieWriter().Header(16, 8, 25, 0).KeyFrame({1, 2, 3}).Bytes());
    controller.Play(SPlayMovieInfo("bad"), nullptr);
    // Play itself clears the started state here; no Update is needed, unlike for a memory movie
    // that is not held.
    EXPECT_FALSE(controller.IsStarted());
    EXPECT_EQ(g_events, std::vector<std::string>{"0 bad.vp6"});
    EXPECT_EQ(gSovAllocator.mZoneAllocator[0].mpBase, nullptr);
}

TEST_F(MovieController, NoFmvSilencesEveryMovie) {
    char program[] = "game";
    char option[] = "-NOFMV";
    char* argv[] = {program, option};
    KRELL::Framework::CommandLine::GetSingleton().Parse(2, argv);
    // SetUp has already initialised the controller with an empty command line, so the option takes
    // effect only through this second call.
    controller.Initialise();
    EXPECT_TRUE(controller.IsDisabled());
    Write("Movies/EN-GB/intro.vp6", Movie(2));
    controller.Play(SPlayMovieInfo("intro"), nullptr);
    EXPECT_FALSE(controller.IsStarted());
    // The attempt is still reported when movies are disabled; a listener sees the 0 without a 1
    // after it.
    EXPECT_EQ(g_events, std::vector<std::string>{"0 intro.vp6"});
    VantorMoviePlayer::Play("intro");  // the front does not even ask
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_FALSE(VantorMoviePlayer::IsPlaying());
    // No preload either: its read would share the disc's one pending operation with the streams for nothing.
    Write("Movies/EN-GB/BG_loop.vp6", Movie(2, 40));
    controller.requestAsyncLoad("BG_loop");
    // Done here means there is nothing to wait for, not that a movie was loaded, so a caller
    // polling for the end goes on. The empty lookup below shows that nothing was registered.
    EXPECT_EQ(controller.waitAsyncLoad(), KRELL::FMV::kPreloadDone);
    EXPECT_EQ(movies.FindByPrefix("BG_loop.mem"), nullptr);
}

TEST_F(MovieController, SoundFallsBackToTheNeutralFolder) {
    Write("Movies/EN-GB/intro.vp6", Movie(2));
    Host::ReportCapture report;
    SPlayMovieInfo info("intro");
    info.pAudioStreamName = "talk.snd";
    controller.Play(info, nullptr);
    (void)PlayOut();
    // Neither folder has the sound yet. The path named is the neutral one, so the fallback was
    // reached, and the picture still plays.
    EXPECT_NE(report.Text().find("'Movies/Audio/Neutral/talk.snd' does not open"), std::string::npos) << report.Text();

    // The first report is dropped so that the search below sees only what the second play writes.
    report.Clear();
    Write("Movies/Audio/EN-GB/talk.snd", Tools::MovieWriter().Chunk("SCdt", Bytes(8, 1)).Bytes());
    controller.Play(info, nullptr);
    (void)PlayOut();
    EXPECT_EQ(report.Text().find("does not open"), std::string::npos) << report.Text();
}

TEST_F(MovieController, TheBackgroundMovieLoopsFromMemory) {
    const Bytes movie = Movie(2, 30, 200);
    // The table keeps the pointer it is given, not the bytes, so this buffer has to stay alive for
    // as long as the movie plays.
    Bytes copy = movie;
    // The movie is stored under what follows the last backslash, BG_loop.mem, which is where the
    // front's plain BG_loop is looked up.
    movies.AddAsset(copy.data(), static_cast<std::uint32_t>(copy.size()), "Movies\\BG_loop.mem");
    VantorMoviePlayer::Play("BG_loop");
    ASSERT_TRUE(VantorMoviePlayer::IsPlaying());
    EXPECT_EQ(g_currentMovieName, 1);
    std::vector<int> shown;
    // A looping movie never ends, so the passes are counted instead of using PlayOut. Five passes
    // over two frames cross the end twice: 30, 31, 30, 31, 30.
    for (int pass = 0; pass < 5; ++pass) {
        controller.RenderUpdate();
        shown.push_back(render.texels[0]);
        controller.Update();
    }
    EXPECT_EQ(shown, (std::vector<int>{30, 31, 30, 31, 30}));
    // Stopping here matters: the local buffer goes away at the end of the test body, before
    // TearDown would stop the controller.
    VantorMoviePlayer::Stop();
    EXPECT_FALSE(VantorMoviePlayer::IsPlaying());
}

TEST_F(MovieController, AMemoryMovieNotHeldStartsNothingUntilTheNextUpdate) {
    SPlayMovieInfo info("gone");
    info.bStreamFromMem = true;
    controller.Play(info, nullptr);
    // The controller counts as started although no movie was found, and no 1 is reported. A caller
    // must run one Update before IsStarted tells the truth.
    EXPECT_TRUE(controller.IsStarted());
    EXPECT_EQ(g_events, std::vector<std::string>{"0 gone.mem"});
    controller.Update();
    EXPECT_FALSE(controller.IsStarted());
}

// The preloaded movie is registered only once every byte of it has been read.
TEST_F(MovieController, APreloadIsRegisteredWhenItsReadCompletes) {
    EXPECT_EQ(controller.waitAsyncLoad(), KRELL::FMV::kPreloadDone);  // nothing asked for
    const Bytes movie = Movie(2, 40);
    Write("Movies/EN-GB/BG_loop.vp6", movie);
    controller.requestAsyncLoad("BG_loop");
    EXPECT_EQ(movies.FindByPrefix("BG_loop.mem"), nullptr);
    int result = KRELL::FMV::kPreloadLoading;
    // Despite its name waitAsyncLoad does not block: it returns kPreloadLoading while the read is
    // under way, so it has to be polled.
    EXPECT_TRUE(test_wait::Until([&] {
        result = controller.waitAsyncLoad();
        if (result == KRELL::FMV::kPreloadLoading) {
            // An entry seen during loading would let a movie play from memory that is only partly
            // filled.
            EXPECT_EQ(movies.FindByPrefix("BG_loop.mem"), nullptr);
        }
        return result != KRELL::FMV::kPreloadLoading;
    }));
    ASSERT_EQ(result, KRELL::FMV::kPreloadDone);
    const KRELL::FMVAsset* asset = movies.FindByPrefix("BG_loop.mem");
    ASSERT_NE(asset, nullptr);
    ASSERT_EQ(asset->m_AssetSize, movie.size());
    EXPECT_EQ(std::memcmp(asset->m_pAsset, movie.data(), movie.size()), 0);
    // Asking again after the end gives the same answer and does not register or read anew.
    EXPECT_EQ(controller.waitAsyncLoad(), KRELL::FMV::kPreloadDone);
}

TEST_F(MovieController, AFailedPreloadIsNeverRegisteredAndKeepsItsSlot) {
    Write("Movies/EN-GB/BG_loop.vp6", Movie(2));
    Host::ReportCapture report;
    // The failures are armed before the request, as its read may begin at once. They are switched
    // off again after the wait so that later reads work.
    Host::Disc::FailNextReads(1000);
    controller.requestAsyncLoad("BG_loop");
    int result = KRELL::FMV::kPreloadLoading;
    EXPECT_TRUE(test_wait::Until([&] {
        result = controller.waitAsyncLoad();
        return result != KRELL::FMV::kPreloadLoading;
    }));
    Host::Disc::FailNextReads(0);
    EXPECT_EQ(result, KRELL::FMV::kPreloadFailed);
    // The failure is lasting: a second call repeats it rather than falling back to the done state
    // of an idle slot.
    EXPECT_EQ(controller.waitAsyncLoad(), KRELL::FMV::kPreloadFailed);
    EXPECT_EQ(movies.FindByPrefix("BG_loop"), nullptr);
    controller.requestAsyncLoad("other");  // the slot stays taken
    EXPECT_STREQ(controller.Preload().m_FileName, "BG_loop");

    // Each controller has a preload slot of its own, so a new one takes a request while the first
    // is stuck. A file that is absent ends in the same failed state as a read error.
    CMoviePlayerController fresh;
    fresh.requestAsyncLoad("missing");
    EXPECT_EQ(fresh.waitAsyncLoad(), KRELL::FMV::kPreloadFailed);
}

// A movie name not yet used in this process: a damaged movie is named once a run, so a test run again in the
// same process (--gtest_repeat) damages one of another name.
std::string FreshName(const char* stem) {
    // One counter serves every stem, so names differ even between tests: a first call may give
    // missing1 and the next bad-frame2.
    static int runs = 0;
    return std::string(stem) + std::to_string(++runs);
}

// Every movie can be done without: a damaged one is named once on standard error and the game goes on,
// its picture kept where a frame does not decode.
TEST_F(MovieController, ADamagedMovieIsNamedOnceAndTheGameGoesOn) {
    Host::ReportCapture report;
    const std::string missing = FreshName("missing");
    controller.Play(SPlayMovieInfo(missing.c_str()), nullptr);
    controller.Play(SPlayMovieInfo(missing.c_str()), nullptr);
    EXPECT_FALSE(controller.IsStarted());
    const std::string named = "movie: Movies/EN-GB/" + missing + ".vp6 does not play";
    ASSERT_NE(report.Text().find(named), std::string::npos) << report.Text();
    // The search starts one character after the first match, so finding nothing proves that the
    // second Play named the movie no further time.
    EXPECT_EQ(report.Text().find(named, report.Text().find(named) + 1), std::string::npos) << report.Text();

    report.Clear();
    const std::string bad = FreshName("bad-frame");
    Write("Movies/EN-GB/" + bad + ".vp6", Tools::MovieWriter()
                                              .Header(16, 8, 1000, 1)
                                              .KeyFrame({21, 0, 0})
                                              .KeyFrame({movie_test::kRefusedFrame, 0, 0})
                                              .KeyFrame({23, 0, 0})
                                              .Bytes());
    controller.Play(SPlayMovieInfo(bad.c_str()), nullptr);
    // The refused middle frame still takes its turn: 21 is shown twice and the movie goes on to
    // 23, keeping its length. The report counts frames from 0, hence frame 1.
    EXPECT_EQ(PlayOut(), (std::vector<int>{21, 21, 23}));
    EXPECT_NE(report.Text().find("movie: Movies/EN-GB/" + bad +
                                 ".vp6 is damaged: frame 1 does not decode and the picture before it stays; the "
                                 "game goes on without it"),
              std::string::npos)
        << report.Text();
}

// The background movie is played from memory over and over: one cut short or damaged in its chunks is
// refused and named, as one that does not open; a whole one is named for nothing.
TEST_F(MovieController, ABackgroundMovieCutShortOrMissingIsRefusedAndNamed) {
    const Bytes movie = Movie(3, 40);
    struct Case {
        const char* what;
        std::size_t length;  // of the file; 0 leaves it out
        const char* named;
    };
    // Two bytes short leaves the last chunk's stated size reaching past the end of the file, which
    // the check of the chunks must notice; the read itself succeeds.
    for (const Case c :
         {Case{"whole", movie.size(), nullptr},
          Case{"cut inside a chunk", movie.size() - 2, "is cut short or damaged: its chunks end at byte"},
          Case{"missing", 0, "does not open"}}) {
        SCOPED_TRACE(c.what);
        Host::ReportCapture report;
        // A new name for each case is needed because a movie is named once a run; a shared name
        // could hide a later case's report.
        const std::string name = FreshName("BG_loop");
        if (c.length > 0) {
            Write("Movies/EN-GB/" + name + ".vp6",
                  Bytes(movie.begin(), movie.begin() + static_cast<std::ptrdiff_t>(c.length)));
        }
        // A failed preload keeps its slot, so each case needs a controller of its own.
        CMoviePlayerController preloader;
        preloader.requestAsyncLoad(name.c_str());
        int result = KRELL::FMV::kPreloadLoading;
        EXPECT_TRUE(test_wait::Until([&] {
            result = preloader.waitAsyncLoad();
            return result != KRELL::FMV::kPreloadLoading;
        }));
        const std::string file = "movie: Movies/EN-GB/" + name + ".vp6 ";
        if (c.named == nullptr) {
            EXPECT_EQ(result, KRELL::FMV::kPreloadDone);
            EXPECT_EQ(report.Text().find(file), std::string::npos) << report.Text();
        } else {
            EXPECT_EQ(result, KRELL::FMV::kPreloadFailed);
            EXPECT_EQ(movies.FindByPrefix((name + ".mem").c_str()), nullptr);
            EXPECT_NE(report.Text().find(file + c.named), std::string::npos) << report.Text();
        }
    }
}

TEST(MovieData, HoldsEightMoviesByTheirBaseNames) {
    KRELL::FMVDataManager manager;
    std::uint8_t blocks[10] = {};
    manager.AddAsset(&blocks[0], 1, "Movies\\EN-GB\\intro.mem");
    EXPECT_STREQ(manager.Record(0).m_Name, "intro.mem");
    // The base name is 32 characters long, which does not fit. The movie is held all the same and
    // takes record 1, as the check on record 7 below confirms.
    const std::string longName = "dir\\" + std::string(32, 'x');
    manager.AddAsset(&blocks[1], 2, longName.c_str());
    EXPECT_STREQ(manager.Record(1).m_Name, "");  // 32 characters after the backslash: left as it was
    // Seven more movies meet six free records: blocks 2 to 7 fill records 2 to 7 and block 8 is
    // turned away. Equal names are no obstacle; each gets its own record.
    for (int i = 2; i < 9; ++i) {
        manager.AddAsset(&blocks[i], 3, "more.mem");
    }
    EXPECT_EQ(manager.Record(7).m_pAsset, &blocks[7]);
    for (int i = 0; i < KRELL::FMVDataManager::kMaxAssets; ++i) {
        EXPECT_NE(manager.Record(i).m_pAsset, &blocks[8]) << "a ninth movie is not held";
    }
    // Removal goes by the block's address and clears the name too. The freed record 0 is then the
    // first free one, so the next movie lands there.
    manager.RemoveAsset(&blocks[0]);
    EXPECT_EQ(manager.Record(0).m_pAsset, nullptr);
    EXPECT_STREQ(manager.Record(0).m_Name, "");
    manager.AddAsset(&blocks[9], 4, "again.mem");
    EXPECT_EQ(manager.Record(0).m_pAsset, &blocks[9]);
}

TEST(MovieData, TheMemHandlerFillsAndEmptiesTheTable) {
    struct Registry final : iVoskAssetHandlerRegistry {
        void AssetHandlerAdd(cVoskAssetHandler* h, const char* type) override { handler = h, this->type = type; }
        void AssetHandlerRemove(cVoskAssetHandler* h) override { removed = h; }
        cVoskAssetHandler* handler = nullptr;
        cVoskAssetHandler* removed = nullptr;
        std::string type;
    } registry;
    // The registry must be in place before the manager is built, because the manager registers the
    // handler while it is constructed.
    ScopedService<iVoskAssetHandlerRegistry> slot(&registry);
    {
        KRELL::FMVDataManager manager;
        ASSERT_EQ(registry.handler, &gFMVAssetHandler);
        EXPECT_EQ(registry.type, "MEM");
        std::uint8_t data[4] = {};
        cVoskFileIdentifier id;
        id.mpFileName = "Movies\\BG_loop.mem";
        EXPECT_TRUE(registry.handler->IsType(data, 4, &id));
        // Init puts the block into the living manager's table under its base name, and DeInit with
        // the same block takes it out again.
        EXPECT_TRUE(registry.handler->Init(data, 4, &id));
        ASSERT_NE(manager.FindByPrefix("BG_loop.mem"), nullptr);
        EXPECT_TRUE(registry.handler->DeInit(data, 4, &id));
        EXPECT_EQ(manager.FindByPrefix("BG_loop.mem"), nullptr);
    }
    // The inner scope has ended the manager, whose destruction takes the handler back out while
    // the registry is still installed.
    EXPECT_EQ(registry.removed, &gFMVAssetHandler);
}

}  // namespace movie_controller_test
