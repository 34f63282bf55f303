#include "assets/stream/sov_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "assets/tests/stream_test_fixture.h"
#include "foundation/memory/local_heap.h"
#include "platform/os/os_report.h"

namespace stream_sov_allocator_test {

using namespace SOV;
using stream_test::Log;

class SovAllocatorTest : public stream_test::StreamFixture {};

TEST_F(SovAllocatorTest, LendsTheFourEmptyBuffersToTheMoviePlayer) {
    EXPECT_EQ(gSovAllocator.Alloc(16), nullptr) << "nothing before Activate";
    gSovAllocator.Activate(false);
    void* small = gSovAllocator.Alloc(1000);
    ASSERT_NE(small, nullptr);
    std::byte* environment = Stream::It().GetpBuffer(SOV_BUFFER_VANTOR_ENVIRONMENT);
    EXPECT_GE(static_cast<std::byte*>(small), environment);
    void* big = gSovAllocator.Alloc(Stream::It().GetBufferSize(SOV_BUFFER_VANTOR_ENVIRONMENT) + 1);
    EXPECT_EQ(big, nullptr) << "no zone allocator is that large";
    // Larger than the board, pieces and rules buffers: only the environment buffer can serve it.
    void* rules = gSovAllocator.Alloc(3000000);
    ASSERT_NE(rules, nullptr);
    EXPECT_LT(static_cast<std::byte*>(rules), environment + Stream::It().GetBufferSize(SOV_BUFFER_VANTOR_ENVIRONMENT));
    gSovAllocator.DeAlloc(small);
    gSovAllocator.DeAlloc(rules);
    int outside = 0;
    gSovAllocator.DeAlloc(&outside);  // not theirs: nothing happens
    gSovAllocator.DeActivate();
    EXPECT_EQ(gSovAllocator.mZoneAllocator[0].mpBase, nullptr);
    EXPECT_EQ(gSovAllocator.Alloc(16), nullptr);
}

TEST_F(SovAllocatorTest, ABufferHoldingAStreamIsNotLent) {
    Tools::StreamImageWriter writer;
    writer.AddAsset(writer.AddGroup("TX"), "a.tx", {'A'});
    Write("board.rpk", Pack(writer));
    (void)SlotLoad(SOV_SLOT_VANTOR_BOARD, "board.str", nullptr, nullptr);
    ASSERT_TRUE(Settle());
    Host::ReportCapture capture;
    gSovAllocator.Activate(true);
    EXPECT_NE(capture.Text().find("stream buffer 7 is in use"), std::string::npos);
    EXPECT_EQ(gSovAllocator.mZoneAllocator[1].mpLocalAllocator, nullptr);
    EXPECT_NE(gSovAllocator.mZoneAllocator[0].mpLocalAllocator, nullptr);
    gSovAllocator.DeActivate();
}

// A movie's block in a lent buffer and a stream asked for that buffer meanwhile: the stream waits for the
// movie to give the buffer back and then loads whole; neither overwrites the other.
TEST_F(SovAllocatorTest, AStreamWaitsForTheBufferAPlayingMovieHolds) {
    Tools::StreamImageWriter writer;
    writer.AddAsset(writer.AddGroup("TX"), "env.tx", std::vector<std::uint8_t>(4096, 'E'));
    Write("env.rpk", Pack(writer));
    stream_test::RecordingHandler texts(mLog, "TX");
    gVoskAssetManager.AssetHandlerAdd(&texts, "TX");

    gSovAllocator.Activate(false);
    constexpr std::size_t kMovieBytes = 64 * 1024;
    auto* movie = static_cast<std::uint8_t*>(gSovAllocator.Alloc(kMovieBytes));
    ASSERT_NE(movie, nullptr);
    std::byte* environment = Stream::It().GetpBuffer(SOV_BUFFER_VANTOR_ENVIRONMENT);
    ASSERT_GE(reinterpret_cast<std::byte*>(movie), environment) << "the first block comes from the first buffer";
    std::memset(movie, 0xAB, kMovieBytes);
    const auto intact = [movie] {
        return std::all_of(movie, movie + kMovieBytes, [](std::uint8_t b) { return b == 0xAB; });
    };

    (void)SlotLoad(SOV_SLOT_VANTOR_ENVIRONMENT, "env.str", nullptr, nullptr);
    EXPECT_FALSE(Pump([] { return false; }, 2000));  // many updates while the movie plays
    EXPECT_TRUE(intact()) << "the stream loaded into the movie's memory";
    EXPECT_TRUE(mLog.empty()) << mLog.front();
    EXPECT_EQ(Stream::It().Buffer(SOV_BUFFER_VANTOR_ENVIRONMENT).mState, BUFFERSTATE_UNLOCKED);
    gSovAllocator.DeAlloc(movie);  // the movie stops
    gSovAllocator.DeActivate();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mLog, (Log{"TX.Init env.tx 4096:EEEE..EEEE"}));
    EXPECT_EQ(Stream::It().Buffer(SOV_BUFFER_VANTOR_ENVIRONMENT).mState, BUFFERSTATE_INUSE_LOCKED);
}

// A stream asked for a lent buffer the movie keeps nothing in loads at once, without waiting for the movie:
// the buffer is taken back and lent to no one for the rest of the movie, and lent again to the next.
TEST_F(SovAllocatorTest, AStreamTakesBackALentBufferTheMovieKeepsNothingIn) {
    Tools::StreamImageWriter writer;
    writer.AddAsset(writer.AddGroup("TX"), "board.tx", std::vector<std::uint8_t>(4096, 'B'));
    Write("board.rpk", Pack(writer));
    stream_test::RecordingHandler texts(mLog, "TX");
    gVoskAssetManager.AssetHandlerAdd(&texts, "TX");

    gSovAllocator.Activate(false);
    // The movie all but fills the environment buffer, so that its next large block would come from the
    // board's.
    std::int32_t total = 0;
    std::int32_t largest = 0;
    gSovAllocator.mZoneAllocator[0].mpLocalAllocator->GrabMemInfo(&total, &largest);
    const auto movieBytes = static_cast<std::size_t>(largest - 64 * 1024);
    auto* movie = static_cast<std::uint8_t*>(gSovAllocator.Alloc(movieBytes));
    ASSERT_NE(movie, nullptr);
    std::memset(movie, 0xAB, movieBytes);

    (void)SlotLoad(SOV_SLOT_VANTOR_BOARD, "board.str", nullptr, nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mLog, (Log{"TX.Init board.tx 4096:BBBB..BBBB"}));
    EXPECT_FALSE(gSovAllocator.Lends(SOV_BUFFER_VANTOR_BOARD));
    EXPECT_TRUE(std::all_of(movie, movie + movieBytes, [](std::uint8_t b) { return b == 0xAB; }));
    void* next = gSovAllocator.Alloc(128 * 1024);
    ASSERT_NE(next, nullptr);
    std::byte* pieces = Stream::It().GetpBuffer(SOV_BUFFER_VANTOR_PIECES);
    EXPECT_GE(static_cast<std::byte*>(next), pieces) << "the board's buffer, taken back, lent again";
    gSovAllocator.DeAlloc(next);
    gSovAllocator.DeAlloc(movie);

    gSovAllocator.DeActivate();  // the movie stops: every sub-heap goes, the lock with it
    (void)SlotUnload(SOV_SLOT_VANTOR_BOARD);
    ASSERT_TRUE(Settle());
    gSovAllocator.Activate(false);
    EXPECT_TRUE(gSovAllocator.Lends(SOV_BUFFER_VANTOR_BOARD)) << "emptied, the board's buffer is lent to the next";
    gSovAllocator.DeActivate();
}

}  // namespace stream_sov_allocator_test
