/*
 * Tests the stream that splits queued files into chunks with the help of a parse callback. The
 * callbacks here recognise small made-up records and report their length; filter entries give the
 * kind to look for and the tap that receives it. The fixture builds a stream over its own block,
 * and its Drain takes and releases chunks until the stream stops giving any. A chunk keeps its
 * ring space and descriptor until it is released, so the tests lean on the order of Get and
 * Release to provoke stalls, wraps and cancellations.
 */
#include "assets/chunk/parse_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_report.h"
#include "platform/os/os_thread.h"

namespace chunk_parse_stream_test {

using OrvikFile::Stream;
using Bytes = std::vector<std::uint8_t>;

// Records: a kind byte, a length byte (the whole record), then data. The filter's first value is the
// kind a filter entry accepts; kind 'E' ends the request.
Stream::ParseReturnValue ParseRecord(const void* data, unsigned long available, int, void*, std::uint32_t kind,
                                     std::uint32_t, unsigned long* length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The length byte may be read only once two bytes are there, so the order of these tests
    // matters. A record of another kind gets the same answer as an incomplete one, which leaves it
    // to the other filter entries.
    if (available < 2 || bytes[0] != kind || available < bytes[1]) {
        return Stream::kParseNeedMore;
    }
    *length = bytes[1];
    return kind == 'E' ? Stream::kParseLastChunk : Stream::kParseChunk;
}

// Records with a two-byte length after the kind byte, for chunks larger than a byte can say.
Stream::ParseReturnValue ParseWide(const void* data, unsigned long available, int, void*, std::uint32_t kind,
                                   std::uint32_t, unsigned long* length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Kind and length take three bytes, all of which must be present before the length is put
    // together.
    if (available < 3 || bytes[0] != kind) {
        return Stream::kParseNeedMore;
    }
    // The low byte comes first: a record of 6000 bytes, 0x1770, stores 0x70 and 0x17.
    const unsigned long whole = bytes[1] | (static_cast<unsigned long>(bytes[2]) << 8);
    if (available < whole) {
        return Stream::kParseNeedMore;
    }
    *length = whole;
    return kind == 'E' ? Stream::kParseLastChunk : Stream::kParseChunk;
}

// The length covers the three header bytes too, so it must be at least 3; a smaller one would make
// the resize cut into the header.
Bytes WideRecord(char kind, std::uint16_t length) {
    Bytes bytes{static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(length & 0xFF),
                static_cast<std::uint8_t>(length >> 8)};
    bytes.resize(length, 0x5A);
    return bytes;
}

// Claims a chunk longer than the bytes it was shown.
Stream::ParseReturnValue ParseLying(const void*, unsigned long available, int, void*, std::uint32_t, std::uint32_t,
                                    unsigned long* length) {
    *length = available + 100;
    return Stream::kParseChunk;
}

// The length includes the two header bytes and must be at least 2. The byte at index i holds fill
// + i, modulo 256, so a consumer can tell records apart and spot moved bytes: with fill 1, index 2
// holds 3.
Bytes Record(char kind, std::uint8_t length, std::uint8_t fill = 0) {
    Bytes bytes{static_cast<std::uint8_t>(kind), length};
    for (std::uint8_t i = 2; i < length; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(fill + i));
    }
    return bytes;
}

// Records in file order.
Bytes Records(std::initializer_list<Bytes> parts) { return file_test::Join(parts); }

// Owns one stream and its memory for a test. A test that needs another callback may set mHandle
// and mBlock itself, and TearDown then cleans up in the same way.
class ParseStreamTest : public file_test::StartedDiscFixture {
protected:
    void TearDown() override {
        if (mHandle != nullptr) {
            // The stream goes before the disc fixture it reads through, and before mBlock, which
            // it was created over.
            Stream::Destroy(mHandle);
        }
        DiscFixture::TearDown();
    }

    // Call it once in a test: a second call would refill the block under a live stream and lose
    // its handle.
    OrvikFile::TAPSTRUCT* Create(int descriptors, int filters = 2, int taps = 2) {
        // The overhead is computed from the same counts as the creation below, so 8192 bytes are
        // left for the ring.
        const int size = Stream::Overhead(4, filters, taps, descriptors) + 8192;
        mBlock.assign(static_cast<std::size_t>(size), 0);
        mHandle = Stream::Create(4, filters, taps, descriptors, mBlock.data(), size, &ParseRecord, nullptr);
        return mHandle;
    }

    // Takes and releases every chunk of a tap until the stream has no more to give: kind and length.
    std::vector<std::pair<char, int>> Drain(OrvikFile::TAPSTRUCT* tap) {
        std::vector<std::pair<char, int>> seen;
        // Ends after three empty Gets in a row with the stream not in state 1; while it is in
        // state 1, an empty Get does not count. A stalled stream, state 2, ends the loop as well,
        // so an empty result does not prove that the file is finished.
        for (int idle = 0; idle < 3;) {
            Host::SettleThreads();
            Stream::Chunk* chunk = Stream::Get(tap);
            if (chunk == nullptr) {
                idle += Stream::State(tap) != 1 ? 1 : 0;
                continue;
            }
            idle = 0;
            // Kind and length are copied before the release, after which the chunk's bytes may be
            // overwritten.
            seen.emplace_back(static_cast<char>(chunk->data[0]), chunk->length);
            Stream::Release(tap, chunk);
        }
        return seen;
    }

    OrvikFile::TAPSTRUCT* mHandle = nullptr;
    // Must stay in place and keep its size while the stream lives.
    Bytes mBlock;
};

using Seen = std::vector<std::pair<char, int>>;

TEST_F(ParseStreamTest, CallbacksFindChunksAndFiltersPickTheirTaps) {
    Bytes file;
    for (int i = 0; i < 200; ++i) {
        // Every third record from 0 is a 'B', which makes 67 of them and 133 'A'. Lengths run from
        // 20 to 219, and the second 'B' is record 3 with length 23.
        file = Records({file, Record(i % 3 == 0 ? 'B' : 'A', static_cast<std::uint8_t>(20 + i % 200))});
    }
    file = Records({file, Record('E', 4)});
    Write("sound.bin", file);
    OrvikFile::TAPSTRUCT* tap1 = Create(16, 3, 2);
    ASSERT_NE(tap1, nullptr);
    Stream::SetFilter(tap1, 1, 'A', 0, 1);
    Stream::SetFilter(tap1, 2, 'B', 0, 2);
    Stream::SetFilter(tap1, 3, 'E', 0, 1);
    const int id = Stream::QueueFile(tap1, "sound.bin", 0, nullptr, nullptr);
    ASSERT_NE(id, 0);
    OrvikFile::TAPSTRUCT* tap2 = Stream::TapHandle(tap1, 2);
    Seen a;
    Seen b;
    // The file has 23904 bytes and the ring about 8192, so chunks left waiting on one tap stall
    // the other. Draining the taps in turn keeps the ring moving.
    for (int round = 0; round < 50; ++round) {
        for (const auto& s : Drain(tap1)) {
            a.push_back(s);
        }
        for (const auto& s : Drain(tap2)) {
            b.push_back(s);
        }
    }
    // 200 records and the closing 'E'.
    ASSERT_EQ(a.size() + b.size(), 201U);
    EXPECT_EQ(b.size(), 67U);
    EXPECT_EQ(a.back(), (std::pair<char, int>{'E', 4}));
    EXPECT_EQ(b[1], (std::pair<char, int>{'B', 23}));
    EXPECT_EQ(Stream::GetRequestState(tap1, id), 3);
    EXPECT_EQ(Stream::State(tap1), 0);
}

TEST_F(ParseStreamTest, UnrecognisedDataAtTheFilesEndIsOneLastChunk) {
    Write("odd.bin", Records({Record('A', 10), Bytes(37, 0x33)}));
    OrvikFile::TAPSTRUCT* tap = Create(8);
    // Both entries send to tap 2, so what arrives on tap 1 below can only be the data that no
    // entry recognised.
    Stream::SetFilter(tap, 1, 'A', 0, 2);
    Stream::SetFilter(tap, 2, 'E', 0, 2);
    ASSERT_NE(Stream::QueueFile(tap, "odd.bin", 0, nullptr, nullptr), 0);
    EXPECT_EQ(Drain(tap), (Seen{{0x33, 37}}));
    EXPECT_EQ(Drain(Stream::TapHandle(tap, 2)), (Seen{{'A', 10}}));
}

TEST_F(ParseStreamTest, WithoutFreeDescriptorsTheStreamStalls) {
    Write("many.bin", Records({Record('A', 10), Record('A', 10), Record('A', 10), Record('A', 10), Record('E', 2)}));
    // Five records of 42 bytes in all fit the ring easily; the two descriptors are the limit under
    // test.
    OrvikFile::TAPSTRUCT* tap = Create(2);
    Stream::SetFilter(tap, 1, 'A', 0, 1);
    Stream::SetFilter(tap, 2, 'E', 0, 1);
    ASSERT_NE(Stream::QueueFile(tap, "many.bin", 0, nullptr, nullptr), 0);
    Host::SettleThreads();
    EXPECT_EQ(Stream::State(tap), 2);  // ring space is there, descriptors are not
    Stream::Chunk* first = Stream::Get(tap);
    Stream::Chunk* second = Stream::Get(tap);
    ASSERT_NE(second, nullptr);
    // Taking a chunk does not free its descriptor, so no third chunk can appear before a release.
    EXPECT_EQ(Stream::Get(tap), nullptr);
    Stream::Release(tap, first);
    Stream::Release(tap, first);  // twice: nothing more
    Stream::Release(tap, second);
    EXPECT_EQ(Drain(tap), (Seen{{'A', 10}, {'A', 10}, {'E', 2}}));
}

TEST_F(ParseStreamTest, CancellingDropsOnlyWaitingChunks) {
    Write("a.bin", Records({Record('A', 10, 1), Record('A', 10, 2), Record('A', 10, 3), Record('E', 2)}));
    Write("b.bin", Records({Record('A', 12), Record('E', 2)}));
    OrvikFile::TAPSTRUCT* tap = Create(16);
    Stream::SetFilter(tap, 1, 'A', 0, 1);
    Stream::SetFilter(tap, 2, 'E', 0, 1);
    Host::Disc::SetDriveStatus(DVD_STATE_COVER_OPEN);  // the first read waits: the requests behind it stay queued
    const int a = Stream::QueueFile(tap, "a.bin", 0, nullptr, nullptr);
    const int queued = Stream::QueueFile(tap, "b.bin", 0, nullptr, nullptr);
    const int b = Stream::QueueFile(tap, "b.bin", 0, nullptr, nullptr);
    Stream::CancelRequest(tap, queued);
    EXPECT_EQ(Stream::GetRequestState(tap, queued), 0);  // freed
    Host::Disc::SetDriveStatus(DVD_STATE_END);
    Host::AdvanceTimeMilliseconds(200);
    Host::SettleThreads();
    Stream::Chunk* taken = Stream::Get(tap);
    ASSERT_NE(taken, nullptr);
    // Cancelled while one chunk is in the consumer's hands and the rest of the file still waits;
    // only the waiting ones may go.
    Stream::CancelRequest(tap, a);
    EXPECT_EQ(taken->state, Stream::kChunkTaken);  // stays with the consumer
    EXPECT_EQ(taken->data[2], 3);
    Stream::Release(tap, taken);
    // b.bin was queued twice and cancelled once, so its records must appear exactly once, with
    // none left from a.bin.
    EXPECT_EQ(Drain(tap), (Seen{{'A', 12}, {'E', 2}}));
    EXPECT_EQ(Stream::GetRequestState(tap, b), 3);
}

TEST_F(ParseStreamTest, BadLengthsAndMissingFilesEndTheirRequests) {
    Host::ReportCapture capture;
    Write("a.bin", Records({Record('A', 10), Record('E', 2)}));
    OrvikFile::TAPSTRUCT* tap = Create(8);
    Stream::SetFilter(tap, 1, 'A', 0, 1);
    Stream::SetFilter(tap, 2, 'E', 0, 1);
    // This callback replaces the stream's own for one request. The last request passes null and so
    // falls back to ParseRecord, which shows that the bad callback does not linger.
    ASSERT_NE(Stream::QueueFile(tap, "a.bin", 0, &ParseLying, nullptr), 0);
    // Queueing still succeeds for a file that does not exist; the failure shows up later, as a
    // report.
    ASSERT_NE(Stream::QueueFile(tap, "missing.bin", 0, nullptr, nullptr), 0);
    ASSERT_NE(Stream::QueueFile(tap, "a.bin", 0, nullptr, nullptr), 0);
    EXPECT_EQ(Drain(tap), (Seen{{'A', 10}, {'E', 2}}));
    EXPECT_NE(capture.Text().find("reported a chunk of"), std::string::npos);
    EXPECT_NE(capture.Text().find("'missing.bin' does not open"), std::string::npos);
}

TEST_F(ParseStreamTest, ALargeChunkNearTheRingsEndWrapsOnceAllIsReleased) {
    // Small records fill the ring's front, then one larger than that front starts near its end: with
    // everything before it released, its bytes move to the ring's start over their own place.
    Bytes file;
    for (int i = 0; i < 30; ++i) {
        file = Records({file, WideRecord('A', 100)});
    }
    // The 30 small records take 3000 bytes, and 3000 + 6000 exceeds the ring of about 8192. The
    // front has only those 3000 bytes to offer, so the large record fits only by moving over part
    // of itself.
    file = Records({file, WideRecord('A', 6000), WideRecord('E', 3)});
    Write("wide.bin", file);
    const int size = Stream::Overhead(4, 2, 1, 16) + 8192;
    mBlock.assign(static_cast<std::size_t>(size), 0);
    mHandle = Stream::Create(4, 2, 1, 16, mBlock.data(), size, &ParseWide, nullptr);
    ASSERT_NE(mHandle, nullptr);
    Stream::SetFilter(mHandle, 1, 'A', 0, 1);
    Stream::SetFilter(mHandle, 2, 'E', 0, 1);
    ASSERT_NE(Stream::QueueFile(mHandle, "wide.bin", 0, nullptr, nullptr), 0);
    const Seen seen = Drain(mHandle);
    ASSERT_EQ(seen.size(), 32U);
    EXPECT_EQ(seen[30], (std::pair<char, int>{'A', 6000}));
    EXPECT_EQ(seen[31], (std::pair<char, int>{'E', 3}));
    EXPECT_EQ(Stream::State(mHandle), 0);
}

TEST_F(ParseStreamTest, ChunksSurviveWrapsWhateverTheReleaseOrder) {
    // A fixed seed makes each run use the same lengths and the same release order.
    std::uint32_t state = 11;
    const auto next = [&state] {
        // The low bits of such a generator repeat after short periods, so they are dropped.
        state = state * 1664525U + 1013904223U;
        return state >> 8;
    };
    Bytes file;
    std::vector<std::uint8_t> lengths;
    for (int i = 0; i < 600; ++i) {
        // Lengths run from 3 to 252: each fits the length byte and leaves at least one data byte
        // to check.
        lengths.push_back(static_cast<std::uint8_t>(3 + next() % 250));
        file = Records({file, Record('A', lengths.back(), static_cast<std::uint8_t>(i))});
    }
    file = Records({file, Record('E', 2)});
    Write("records.bin", file);
    OrvikFile::TAPSTRUCT* tap = Create(32);
    Stream::SetFilter(tap, 1, 'A', 0, 1);
    Stream::SetFilter(tap, 2, 'E', 0, 1);
    ASSERT_NE(Stream::QueueFile(tap, "records.bin", 0, nullptr, nullptr), 0);
    std::vector<Stream::Chunk*> held;
    std::size_t received = 0;
    // The pass limit turns a stream that stops delivering into a failed count below instead of an
    // endless loop.
    for (int pass = 0; pass < 5000 && received < lengths.size(); ++pass) {
        Host::SettleThreads();
        while (Stream::Chunk* chunk = Stream::Get(tap)) {
            if (chunk->data[0] == 'E') {
                Stream::Release(tap, chunk);
                continue;
            }
            ASSERT_LT(received, lengths.size());
            ASSERT_EQ(chunk->length, lengths[received]);
            for (int i = 2; i < chunk->length; ++i) {
                // Record n was filled from n, so byte i holds n + i modulo 256. A chunk damaged by
                // a wrap or delivered out of turn fails here.
                ASSERT_EQ(chunk->data[i], static_cast<std::uint8_t>(received + static_cast<std::size_t>(i)))
                    << "record " << received;
            }
            ++received;
            held.push_back(chunk);
        }
        // Each round has about one chance in three to stop, so some chunks stay held across
        // passes. While the stream is stalled the releases go on regardless, since without them
        // nothing more could arrive.
        while (!held.empty() && (next() % 3 != 0 || Stream::State(tap) == 2)) {
            const std::size_t at = next() % held.size();
            Stream::Release(tap, held[at]);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    EXPECT_EQ(received, lengths.size());
    // The loop can end with chunks still held and the 'E' not yet taken; both must be given back
    // before the stream reaches state 0.
    for (Stream::Chunk* chunk : held) {
        Stream::Release(tap, chunk);
    }
    (void)Drain(tap);
    EXPECT_EQ(Stream::State(tap), 0);
}

TEST_F(ParseStreamTest, CreationChecksItsLimits) {
    Bytes block(20000);
    const int overhead = Stream::Overhead(4, 1, 1, 4);
    // The ring needs at least 6144 bytes beyond the overhead: one less is refused here, and the
    // exact amount is accepted below.
    EXPECT_EQ(Stream::Create(4, 1, 1, 4, block.data(), overhead + 6143, &ParseRecord, nullptr), nullptr);
    EXPECT_EQ(Stream::Create(4, 1, 1, 0, block.data(), 20000, &ParseRecord, nullptr), nullptr);
    EXPECT_EQ(Stream::Create(4, 1, 1, 4, block.data(), 20000, nullptr, nullptr), nullptr);
    EXPECT_EQ(Stream::Create(1, 1, 1, 4, block.data(), 20000, &ParseRecord, nullptr), nullptr);
    OrvikFile::TAPSTRUCT* tap = Stream::Create(4, 1, 1, 4, block.data(), overhead + 6144, &ParseRecord, nullptr);
    ASSERT_NE(tap, nullptr);
    // This handle never goes into mHandle, so the test destroys it itself. The block is still
    // alive for the two calls after it, which must do nothing.
    Stream::Destroy(tap);
    EXPECT_EQ(Stream::Get(tap), nullptr);
    EXPECT_EQ(Stream::QueueFile(tap, "a.bin", 0, nullptr, nullptr), 0);
}

}  // namespace chunk_parse_stream_test
