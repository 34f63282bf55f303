#include "assets/chunk/chunk_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_report.h"
#include "platform/os/os_thread.h"

namespace chunk_stream_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kTypeA = 0x41414141;
constexpr std::uint32_t kTypeB = 0x42424242;
constexpr std::uint32_t kTypeX = 0x58585858;
constexpr std::uint32_t kEnd = 0x444E4521;

void Put32(Bytes& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// One chunk: little-endian type and total size, then `data` bytes counting up from `fill`.
Bytes Chunk(std::uint32_t type, std::uint32_t data, std::uint8_t fill = 0) {
    Bytes bytes;
    Put32(bytes, type);
    Put32(bytes, data + 8);
    for (std::uint32_t i = 0; i < data; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(fill + i));
    }
    return bytes;
}

// A chunk header whose size field lies, followed by `data` bytes.
Bytes BadChunk(std::uint32_t type, std::uint32_t sizeField, std::uint32_t data = 0) {
    Bytes bytes;
    Put32(bytes, type);
    Put32(bytes, sizeField);
    bytes.resize(bytes.size() + data, 0x77);
    return bytes;
}

using file_test::Join;

// Runs `work` on this thread (the stream's consumer) while a watchdog waits: a call that never returns
// fails the run instead of blocking it.
template <class Work>
void FinishesInTime(Work work) {
    std::promise<void> done;
    std::thread watchdog([finished = done.get_future()] {
        if (finished.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            std::fprintf(stderr, "FAILED: the stream never came to its end\n");
            std::_Exit(1);  // the hung call holds the stream's lock: nothing can be torn down
        }
    });
    work();
    done.set_value();
    watchdog.join();
}

// What the consumer saw of one chunk: its type, its size as delivered and its first data byte.
struct Seen {
    std::uint32_t type;
    std::uint32_t size;
    std::uint8_t first;
    bool operator==(const Seen&) const = default;
};

class ChunkStreamTest : public file_test::StartedDiscFixture {
protected:
    void TearDown() override {
        if (mHandle != nullptr) {
            STREAM_destroy(mHandle);
        }
        DiscFixture::TearDown();
    }

    STREAMHANDLE Create(int ring, int requests = 4, int filters = 1, int taps = 1) {
        const int size = STREAM_overhead(requests, filters, taps) + ring;
        mBlock.assign(static_cast<std::size_t>(size), 0);
        mHandle = STREAM_create(requests, filters, taps, mBlock.data(), size);
        return mHandle;
    }

    // Takes and releases a tap's waiting chunks until the stream has nothing more to give.
    std::vector<Seen> Drain(STREAMHANDLE tap, bool release = true) {
        std::vector<Seen> seen;
        for (int idle = 0; idle < 3;) {
            Host::SettleThreads();
            STREAMCHUNKHDR* chunk = STREAM_get(tap);
            if (chunk == nullptr) {
                idle += STREAM_state(tap) != kStreamReading ? 1 : 0;
                continue;
            }
            idle = 0;
            const auto* data = reinterpret_cast<const std::uint8_t*>(chunk + 1);
            seen.push_back({chunk->type, chunk->size, chunk->size > 8 ? data[0] : std::uint8_t{0}});
            if (release) {
                STREAM_release(tap, chunk);
            }
        }
        return seen;
    }

    STREAMHANDLE mHandle = nullptr;
    Bytes mBlock;
};

TEST_F(ChunkStreamTest, CreationChecksItsLimits) {
    Bytes block(100000);
    const int overhead = STREAM_overhead(4, 1, 1);
    EXPECT_EQ(STREAM_create(4, 1, 1, block.data(), overhead + 6143), nullptr);
    STREAMHANDLE small = STREAM_create(4, 1, 1, block.data(), overhead + 6144);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(STREAM_readsize(small), 2048);
    EXPECT_GE(STREAM_buffersize(small), 6144);
    STREAM_destroy(small);
    STREAMHANDLE large = STREAM_create(4, 1, 1, block.data(), overhead + 65536);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(STREAM_readsize(large), 16384);
    STREAM_destroy(large);
    EXPECT_EQ(STREAM_get(large), nullptr);  // destroyed: calls do nothing
    EXPECT_EQ(STREAM_create(1, 1, 1, block.data(), 90000), nullptr);
    EXPECT_EQ(STREAM_create(257, 1, 1, block.data(), 90000), nullptr);
    EXPECT_EQ(STREAM_create(4, 0, 1, block.data(), 90000), nullptr);
    EXPECT_EQ(STREAM_create(4, 17, 1, block.data(), 90000), nullptr);
    EXPECT_EQ(STREAM_create(4, 2, 3, block.data(), 90000), nullptr);
}

TEST_F(ChunkStreamTest, FiltersRouteChunksToTapsInFileOrder) {
    Write("movie.bin", Join({Chunk(kTypeA, 100, 1), Chunk(kTypeB, 3000, 2), Chunk(kTypeX, 50, 3),
                             Chunk(kTypeA, 5000, 4), Chunk(kTypeB, 10, 5), Chunk(kEnd, 0)}));
    STREAMHANDLE tap1 = Create(8192, 4, 3, 3);
    ASSERT_NE(tap1, nullptr);
    STREAM_setfilter(tap1, 1, -1, static_cast<int>(kTypeA), 2);
    STREAM_setfilter(tap1, 2, -1, static_cast<int>(kTypeB), 3);
    STREAM_setfilter(tap1, 3, 0, 0, -1);
    STREAM_setfilter(tap1, 3, -1, static_cast<int>(kTypeX), 1);  // the last entry stays a catch-all
    STREAM_setfilter(tap1, 0, -1, static_cast<int>(kTypeX), 1);  // no entry 0
    STREAM_setfilter(tap1, 1, -1, static_cast<int>(kTypeX), 4);  // no tap 4
    const int id = STREAM_queuefile(tap1, "movie.bin", 0, static_cast<int>(kEnd));
    ASSERT_NE(id, 0);
    STREAM_setfilter(tap1, 1, -1, static_cast<int>(kTypeX), 1);  // not while reading
    STREAMHANDLE tap2 = STREAM_taphandle(tap1, 2);
    STREAMHANDLE tap3 = STREAM_taphandle(tap1, 3);
    EXPECT_EQ(STREAM_taphandle(tap1, 4), nullptr);
    // Taken alternately, so that the ring keeps moving.
    std::vector<Seen> a;
    std::vector<Seen> b;
    for (int round = 0; round < 20; ++round) {
        for (const Seen& s : Drain(tap2)) {
            a.push_back(s);
        }
        for (const Seen& s : Drain(tap3)) {
            b.push_back(s);
        }
    }
    EXPECT_EQ(a, (std::vector<Seen>{{kTypeA, 108, 1}, {kTypeA, 5008, 4}}));
    EXPECT_EQ(b, (std::vector<Seen>{{kTypeB, 3008, 2}, {kTypeB, 18, 5}}));
    EXPECT_TRUE(Drain(tap1).empty());
    EXPECT_TRUE(STREAM_isendofstream(tap1));
    EXPECT_EQ(STREAM_requeststate(tap1, id), kStreamRequestRead);
}

TEST_F(ChunkStreamTest, RequestsFollowEachOtherWithAlignedData) {
    Write("a.bin", Join({Chunk(kTypeA, 3, 1), Chunk(kEnd, 5, 9)}));
    Write("b.bin", Join({Chunk(kTypeX, 1000), Chunk(kTypeB, 40, 2), Chunk(kEnd, 0)}));
    STREAMHANDLE tap = Create(8192);
    ASSERT_NE(STREAM_queuefile(tap, "a.bin", 0, static_cast<int>(kEnd)), 0);
    ASSERT_NE(STREAM_queuefile(tap, "missing.bin", 0, static_cast<int>(kEnd)), 0);
    ASSERT_NE(STREAM_queuefile(tap, "b.bin", 1008, static_cast<int>(kEnd)), 0);  // from its second chunk
    std::vector<STREAMCHUNKHDR*> held;
    for (int i = 0; i < 10 && held.size() < 4; ++i) {
        Host::SettleThreads();
        while (STREAMCHUNKHDR* chunk = STREAM_get(tap)) {
            held.push_back(chunk);
        }
    }
    ASSERT_EQ(held.size(), 4U);
    EXPECT_EQ(held[0]->size, 11U);
    // The end chunk is padded to a 32-byte boundary, so the next request's data starts aligned.
    EXPECT_EQ(held[1]->type, kEnd);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(held[1]) + held[1]->size, reinterpret_cast<std::uintptr_t>(held[2]));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(held[2]) % 32, 0U);
    EXPECT_EQ(held[2]->type, kTypeB);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(held[2] + 1)[0], 2);
    EXPECT_EQ(held[3]->type, kEnd);
    for (STREAMCHUNKHDR* chunk : held) {
        STREAM_release(tap, chunk);
    }
    Host::SettleThreads();
    EXPECT_TRUE(STREAM_isendofstream(tap));
}

TEST_F(ChunkStreamTest, AFullRingStallsUntilAReleaseAndReleasesCountOnce) {
    Bytes file;
    for (int i = 0; i < 40; ++i) {
        file = Join({file, Chunk(kTypeA, 992, static_cast<std::uint8_t>(i))});
    }
    file = Join({file, Chunk(kEnd, 0)});
    Write("long.bin", file);
    STREAMHANDLE tap = Create(8192);
    ASSERT_NE(STREAM_queuefile(tap, "long.bin", 0, static_cast<int>(kEnd)), 0);
    std::vector<STREAMCHUNKHDR*> held;
    Host::SettleThreads();
    while (STREAMCHUNKHDR* chunk = STREAM_get(tap)) {
        held.push_back(chunk);
    }
    Host::SettleThreads();
    EXPECT_EQ(STREAM_state(tap), kStreamStalled);
    ASSERT_FALSE(held.empty());
    const std::size_t first = held.size();
    STREAM_release(tap, held[0]);
    const int waiting = STREAM_gettable(tap);
    STREAM_release(tap, held[0]);  // twice: nothing more
    EXPECT_EQ(STREAM_gettable(tap), waiting);
    for (std::size_t i = 1; i < held.size(); ++i) {
        STREAM_release(tap, held[i]);
    }
    const std::vector<Seen> rest = Drain(tap);
    ASSERT_EQ(first + rest.size(), 41U);
    EXPECT_EQ(rest.front().first, static_cast<std::uint8_t>(first));
    EXPECT_TRUE(STREAM_isendofstream(tap));
}

TEST_F(ChunkStreamTest, CancellingDropsWaitingChunksAndMovesOn) {
    Write("a.bin", Join({Chunk(kTypeA, 100, 1), Chunk(kTypeA, 100, 2), Chunk(kEnd, 0)}));
    Write("b.bin", Join({Chunk(kTypeB, 100, 3), Chunk(kEnd, 0)}));
    STREAMHANDLE tap = Create(8192);
    Host::Disc::SetDriveStatus(DVD_STATE_COVER_OPEN);  // the first read waits: the requests behind it stay queued
    const int a = STREAM_queuefile(tap, "a.bin", 0, static_cast<int>(kEnd));
    const int queued = STREAM_queuefile(tap, "a.bin", 0, static_cast<int>(kEnd));
    const int b = STREAM_queuefile(tap, "b.bin", 0, static_cast<int>(kEnd));
    STREAM_cancelrequest(tap, queued);  // queued: freed at once
    EXPECT_EQ(STREAM_requeststate(tap, queued), 0);
    Host::Disc::SetDriveStatus(DVD_STATE_END);
    Host::AdvanceTimeMilliseconds(200);
    Host::SettleThreads();
    STREAMCHUNKHDR* taken = STREAM_get(tap);  // the first chunk of a stays with the consumer
    ASSERT_NE(taken, nullptr);
    STREAM_cancelrequest(tap, a);
    EXPECT_EQ(STREAM_requeststate(tap, a), kStreamRequestCancelled);
    STREAM_release(tap, taken);
    const std::vector<Seen> seen = Drain(tap);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (Seen{kTypeB, 108, 3}));
    EXPECT_NE(b, 0);
    EXPECT_EQ(STREAM_requeststate(tap, 0x7FFFFF01), 0);
}

TEST_F(ChunkStreamTest, MemoryBlocksAreReadLikeFiles) {
    const Bytes block = Join({Chunk(kTypeA, 8, 1), Chunk(kTypeB, 16, 2), Chunk(kEnd, 0), Chunk(kTypeX, 30)});
    STREAMHANDLE tap = Create(8192);
    Host::ReportCapture capture;
    ASSERT_NE(STREAM_queuemem(tap, block.data(), 0, static_cast<int>(kEnd)), 0);  // sized by its chunks: 48
    const std::vector<Seen> seen = Drain(tap);
    // The copy runs on this thread: the stream's lock is let go exactly as often as it was taken.
    EXPECT_EQ(capture.Text().find("unlock refused"), std::string::npos) << capture.Text();
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(seen[0], (Seen{kTypeA, 16, 1}));
    EXPECT_EQ(seen[1], (Seen{kTypeB, 24, 2}));
    EXPECT_EQ(seen[2].type, kEnd);
    const Bytes endless = Join({Chunk(kTypeA, 8), BadChunk(kTypeB, 4)});
    EXPECT_EQ(STREAM_queuemem(tap, endless.data(), 0, static_cast<int>(kEnd)), 0);  // walk refused
}

TEST_F(ChunkStreamTest, BadChunkSizesEndTheRequestWithoutAHang) {
    Host::ReportCapture capture;
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"below-header.bin", Join({Chunk(kTypeA, 10, 1), BadChunk(kTypeB, 4), Chunk(kTypeA, 10)})},
        {"zero.bin", Join({Chunk(kTypeA, 10, 1), BadChunk(kTypeB, 0), Chunk(kTypeA, 10)})},
        {"top-byte.bin", Join({Chunk(kTypeA, 10, 1), BadChunk(kTypeB, 0x01000010), Chunk(kTypeA, 10)})},
        {"too-big.bin", Join({Chunk(kTypeA, 10, 1), BadChunk(kTypeB, 0x00FFFF00), Chunk(kTypeA, 10)})},
        {"cut.bin", Join({Chunk(kTypeA, 10, 1), BadChunk(kTypeB, 0x1000, 100)})},
    };
    STREAMHANDLE tap = Create(8192);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.file);
        ASSERT_NE(STREAM_queuefile(tap, c.name, 0, static_cast<int>(kEnd)), 0);
        const std::vector<Seen> seen = Drain(tap);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen[0], (Seen{kTypeA, 18, 1}));
        EXPECT_LE(seen.size(), 2U);  // the good chunk, and the end the bad one became
        EXPECT_TRUE(STREAM_isendofstream(tap));
    }
    EXPECT_NE(capture.Text().find("STREAM: invalid chunk"), std::string::npos);
}

TEST_F(ChunkStreamTest, ChunksOfTheRingsMarkerTypesEndTheRequest) {
    Host::ReportCapture capture;
    STREAMHANDLE tap = Create(8192);
    for (const std::uint32_t marker : {kStreamChunkWrap, kStreamChunkFree}) {
        SCOPED_TRACE(marker);
        const Bytes block = Join({Chunk(kTypeA, 40, 1), Chunk(marker, 300, 2), Chunk(kTypeB, 8, 3), Chunk(kEnd, 0)});
        ASSERT_NE(STREAM_queuemem(tap, block.data(), static_cast<int>(block.size()), static_cast<int>(kEnd)), 0);
        std::vector<Seen> seen;
        FinishesInTime([&] { seen = Drain(tap); });
        ASSERT_EQ(seen.size(), 2U);
        EXPECT_EQ(seen[0], (Seen{kTypeA, 48, 1}));
        EXPECT_EQ(seen[1].type, kEnd);  // what the marker-typed chunk became
        EXPECT_TRUE(STREAM_isendofstream(tap));
        // Bad data becomes an end chunk, so a marker type cannot be the end type.
        EXPECT_EQ(STREAM_queuemem(tap, block.data(), static_cast<int>(block.size()), static_cast<int>(marker)), 0);
    }
    EXPECT_NE(capture.Text().find("STREAM: invalid chunk (type 0xFFFFFFFF"), std::string::npos);
}

// A name not yet given in this process: a damaged file is named once a process, so a test run again in it
// (--gtest_repeat) damages a file of another name.
std::string FreshName(const std::string& stem) {
    static int runs = 0;
    return stem + "-" + std::to_string(++runs) + ".bin";
}

// A cut file gives what it still holds, and is named once as cut short, however often it is read; the whole
// file is not named.
TEST_F(ChunkStreamTest, EveryCutOfAFileDeliversAPrefixOfItsChunksAndNamesItOnce) {
    Host::ReportCapture capture;
    const Bytes file = Join({Chunk(kTypeA, 100, 1), Chunk(kTypeB, 2500, 2), Chunk(kTypeA, 7, 3), Chunk(kEnd, 4)});
    STREAMHANDLE tap = Create(8192);
    Write("whole.bin", file);
    ASSERT_NE(STREAM_queuefile(tap, "whole.bin", 0, static_cast<int>(kEnd)), 0);
    const std::vector<Seen> whole = Drain(tap);
    ASSERT_EQ(whole.size(), 4U);
    EXPECT_EQ(capture.Text().find("cut short"), std::string::npos);
    const std::string cut = FreshName("cut-short");
    for (std::size_t length = 0; length < file.size(); length += length < 120 ? 1 : 97) {
        SCOPED_TRACE(length);
        Write(cut, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
        ASSERT_NE(STREAM_queuefile(tap, cut.c_str(), 0, static_cast<int>(kEnd)), 0);
        const std::vector<Seen> seen = Drain(tap);
        ASSERT_LT(seen.size(), whole.size());
        EXPECT_TRUE(std::equal(seen.begin(), seen.end(), whole.begin()));
        EXPECT_TRUE(STREAM_isendofstream(tap));
    }
    const std::string text = capture.Text();
    const std::string named = "stream: '" + cut + "' ends at byte 0, before the end of the data asked for at byte 0";
    const std::size_t at = text.find(named);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(cut, at + named.size()), std::string::npos) << text;
}

// A request of end type 0 reads its file to the end, as a movie's does: a file of whole chunks is not cut
// short there, and one that ends inside a chunk is.
TEST_F(ChunkStreamTest, AFileReadToItsEndIsCutShortOnlyInsideAChunk) {
    Host::ReportCapture capture;
    const Bytes file = Join({Chunk(kTypeA, 100, 1), Chunk(kTypeB, 2500, 2), Chunk(kTypeA, 7, 3)});
    STREAMHANDLE tap = Create(8192);
    const std::string whole = FreshName("to-the-end");
    Write(whole, file);
    ASSERT_NE(STREAM_queuefile(tap, whole.c_str(), 0, 0), 0);
    EXPECT_EQ(Drain(tap).size(), 3U);
    EXPECT_EQ(capture.Text().find("cut short"), std::string::npos) << capture.Text();

    const std::string cut = FreshName("to-the-end-cut");
    Write(cut, Bytes(file.begin(), file.end() - 3));
    ASSERT_NE(STREAM_queuefile(tap, cut.c_str(), 0, 0), 0);
    EXPECT_EQ(Drain(tap).size(), 2U);
    EXPECT_NE(capture.Text().find("stream: '" + cut + "' ends at byte 2628"), std::string::npos) << capture.Text();
}

TEST_F(ChunkStreamTest, DamagedMemoryBlocksNeverHang) {
    // Bytes of good chunks with some size fields overwritten, from a fixed seed.
    const Bytes good = Join(
        {Chunk(kTypeA, 40, 1), Chunk(kTypeB, 300, 2), Chunk(kTypeA, 7, 3), Chunk(kTypeB, 1000, 4), Chunk(kEnd, 4)});
    STREAMHANDLE tap = Create(8192);
    std::uint32_t state = 99;
    for (int round = 0; round < 200; ++round) {
        Bytes block = good;
        for (int hit = 0; hit < 3; ++hit) {
            state = state * 1664525U + 1013904223U;
            block[(state >> 8) % block.size()] = static_cast<std::uint8_t>(state >> 24);
        }
        ASSERT_NE(STREAM_queuemem(tap, block.data(), static_cast<int>(block.size()), static_cast<int>(kEnd)), 0);
        const std::vector<Seen> seen = Drain(tap);
        EXPECT_LE(seen.size(), block.size() / 8);
        EXPECT_TRUE(STREAM_isendofstream(tap));
    }
}

TEST_F(ChunkStreamTest, ALargeChunkNearTheRingsEndWrapsOnceAllIsReleased) {
    // Small chunks fill the ring's front, then a chunk larger than that front starts near its end: with
    // everything before it released, its bytes move to the ring's start over their own place.
    Bytes block;
    for (int i = 0; i < 60; ++i) {
        block = Join({block, Chunk(kTypeA, 40, static_cast<std::uint8_t>(i))});
    }
    block = Join({block, Chunk(kTypeB, 6000, 9), Chunk(kEnd, 0)});
    Write("large.bin", block);
    for (const bool file : {false, true}) {
        SCOPED_TRACE(file ? "file" : "memory");
        STREAMHANDLE tap = Create(8192);
        ASSERT_NE(file ? STREAM_queuefile(tap, "large.bin", 0, static_cast<int>(kEnd))
                       : STREAM_queuemem(tap, block.data(), static_cast<int>(block.size()), static_cast<int>(kEnd)),
                  0);
        std::vector<Seen> seen;
        FinishesInTime([&] { seen = Drain(tap); });
        ASSERT_EQ(seen.size(), 62U);
        EXPECT_EQ(seen[60], (Seen{kTypeB, 6008, 9}));
        EXPECT_EQ(seen[61].type, kEnd);
        EXPECT_TRUE(STREAM_isendofstream(tap));
        STREAM_destroy(tap);
        mHandle = nullptr;
    }
}

TEST_F(ChunkStreamTest, ChunksSurviveWrapsWhateverTheReleaseOrder) {
    // Chunks of many sizes through a small ring, released out of order: each arrives whole, in order.
    std::uint32_t state = 7;
    const auto next = [&state] {
        state = state * 1664525U + 1013904223U;
        return state >> 8;
    };
    Bytes file;
    std::vector<std::uint32_t> sizes;
    for (int i = 0; i < 300; ++i) {
        const std::uint32_t data = next() % 9 == 0 ? 1500 + next() % 1500 : next() % 200;
        sizes.push_back(data + 8);
        file = Join({file, Chunk(kTypeA, data, static_cast<std::uint8_t>(i))});
    }
    file = Join({file, Chunk(kEnd, 0)});
    Write("mixed.bin", file);
    STREAMHANDLE tap = Create(8192);
    ASSERT_NE(STREAM_queuefile(tap, "mixed.bin", 0, static_cast<int>(kEnd)), 0);
    std::vector<STREAMCHUNKHDR*> held;
    std::size_t received = 0;
    for (int pass = 0; pass < 5000 && received < sizes.size(); ++pass) {
        Host::SettleThreads();
        while (STREAMCHUNKHDR* chunk = STREAM_get(tap)) {
            if (chunk->type == kEnd) {
                STREAM_release(tap, chunk);
                continue;
            }
            ASSERT_LT(received, sizes.size());
            EXPECT_EQ(chunk->size, sizes[received]);
            const auto* data = reinterpret_cast<const std::uint8_t*>(chunk + 1);
            for (std::uint32_t i = 0; i + 8 < chunk->size; ++i) {
                ASSERT_EQ(data[i], static_cast<std::uint8_t>(received + i)) << "chunk " << received;
            }
            ++received;
            held.push_back(chunk);
        }
        // Give back some of what is held, not the oldest first.
        while (!held.empty() && (next() % 3 != 0 || STREAM_state(tap) == kStreamStalled)) {
            const std::size_t at = next() % held.size();
            STREAM_release(tap, held[at]);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    EXPECT_EQ(received, sizes.size());
    for (STREAMCHUNKHDR* chunk : held) {
        STREAM_release(tap, chunk);
    }
    (void)Drain(tap);
    EXPECT_TRUE(STREAM_isendofstream(tap));
}

TEST_F(ChunkStreamTest, GreedyReadingFollowsTheBufferedBytes) {
    Write("a.bin", Join({Chunk(kTypeA, 100, 1), Chunk(kEnd, 0)}));
    STREAMHANDLE tap = Create(8192);
    STREAM_setpriority(tap, 160, 40);
    STREAM_setgreedylevel(tap, 1000);  // nothing buffered yet: greedy
    ASSERT_NE(STREAM_queuefile(tap, "a.bin", 0, static_cast<int>(kEnd)), 0);
    const std::vector<Seen> seen = Drain(tap);
    EXPECT_EQ(seen.size(), 2U);
    STREAM_kill(tap);
    EXPECT_TRUE(STREAM_isendofstream(tap));
    EXPECT_EQ(STREAM_get(tap), nullptr);
}

}  // namespace chunk_stream_test
