// The video header, the decoder front and the VP6 codec over a chunk source of our own chunks, with
// the test VP6 backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/movie/movie_decoder.h"
#include "framework/movie/movie_header.h"
#include "framework/movie/tests/movie_memory.h"
#include "framework/movie/tests/test_vp6_backend.h"
#include "framework/movie/vp6_codec.h"
#include "tools/formats/movie_writer.h"

namespace movie_codec_test {

using Bytes = std::vector<std::uint8_t>;
using movie_test::ScopedMovieHeap;
using movie_test::TestVp6Backend;

// Bytes 8 to 31 of a header chunk counting up from 8: every field shows where it was read.
Bytes CountingHeader() {
    Bytes bytes = {'M', 'V', 'h', 'd', 32, 0, 0, 0};
    for (std::uint8_t b = 8; b < 32; ++b) {
        bytes.push_back(b);
    }
    return bytes;
}

// The byte at offset n holds n, so each expected value names its own offset and byte order: width
// 0x0D0C comes from bytes 12 and 13, low byte first, and the numerator from bytes 24 to 27.
TEST(MovieHeader, ReadsItsFieldsAtTheirOffsets) {
    const Bytes bytes = CountingHeader();
    MOVRA::MovieHeader h;
    ASSERT_EQ(MOVRA::ReadMovieHeader(bytes.data(), bytes.size(), h), MOVRA::MovieHeaderResult::kOk);
    EXPECT_EQ(h.width, 0x0D0C);
    EXPECT_EQ(h.height, 0x0F0E);
    EXPECT_EQ(h.rateNumerator, 0x1B1A1918u);
    EXPECT_EQ(h.rateDenominator, 0x1D1C);

    // A real rate checks the division: 30000 / 1001 is about 29.97003 frames per second.
    const Bytes ntsc = Tools::MovieWriter().Header(640, 480, 30000, 1001).Bytes();
    ASSERT_EQ(MOVRA::ReadMovieHeader(ntsc.data(), ntsc.size(), h), MOVRA::MovieHeaderResult::kOk);
    EXPECT_FLOAT_EQ(h.FrameRate(), 29.97003f);
}

TEST(MovieHeader, RefusesHeadersThatCannotBePlayed) {
    using R = MOVRA::MovieHeaderResult;
    struct Case {
        const char* what;
        Bytes bytes;
        R expected;
    };
    Bytes shortSize = Tools::MovieWriter().Header(64, 32, 25, 1).Bytes();
    // The denominator occupies bytes 28 and 29, so the fields end at 30 and a size of 29 cuts the
    // last one short.
    shortSize[4] = 29;  // claims less than its fields
    Bytes longSize = Tools::MovieWriter().Header(64, 32, 25, 1).Bytes();
    longSize[4] = 40;  // claims more than there is
    const std::vector<Case> cases = {
        {"width 0", Tools::MovieWriter().Header(0, 32, 25, 1).Bytes(), R::kBadSize},
        {"height 0", Tools::MovieWriter().Header(64, 0, 25, 1).Bytes(), R::kBadSize},
        {"huge width", Tools::MovieWriter().Header(65535, 32, 25, 1).Bytes(), R::kBadSize},
        {"huge height", Tools::MovieWriter().Header(64, MOVRA::kMaxMovieSide + 1, 25, 1).Bytes(), R::kBadSize},
        {"denominator 0", Tools::MovieWriter().Header(64, 32, 25, 0).Bytes(), R::kBadFrameRate},
        {"rate 0", Tools::MovieWriter().Header(64, 32, 0, 1).Bytes(), R::kBadFrameRate},
        {"a frame chunk", Tools::MovieWriter().KeyFrame(Bytes(24, 1)).Bytes(), R::kNotAHeader},
        {"size word too small", shortSize, R::kTruncated},
        {"size word too large", longSize, R::kTruncated},
    };
    for (const Case& c : cases) {
        MOVRA::MovieHeader h;
        h.width = 7;
        EXPECT_EQ(MOVRA::ReadMovieHeader(c.bytes.data(), c.bytes.size(), h), c.expected) << c.what;
        EXPECT_EQ(h.width, 7) << c.what;  // nothing written
    }
    const Bytes good = Tools::MovieWriter().Header(64, 32, 25, 1).Bytes();
    // Tries each shorter length from 0 up, so no cut, wherever it falls, may be read as a header
    // or as some other error.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        MOVRA::MovieHeader h;
        EXPECT_EQ(MOVRA::ReadMovieHeader(prefix.data(), prefix.size(), h), R::kTruncated) << n;
    }
}

// Hands out the chunks of a movie in order, choosing the VP6 codec on a header chunk as the player's
// chunk source does, and records what was released.
class VectorChunkSource {
public:
    // Splits the movie at its size words, which count the whole chunk with its 8-byte head. The
    // chunks point into mMovie, so the source keeps its own copy of the bytes. A size of 0 would
    // keep the loop in place, so the movie must be well formed at chunk level.
    explicit VectorChunkSource(const Bytes& movie) : mMovie(movie) {
        for (std::size_t at = 0; at + 8 <= mMovie.size();) {
            const std::uint32_t size = MOVRA::ReadChunkSize(mMovie.data() + at);
            mChunks.push_back({nullptr, mMovie.data() + at, size});
            at += size;
        }
    }
    MOVRA::CODEC_IDATA IData(std::uint32_t maxOutstanding = 1) {
        MOVRA::CODEC_IDATA idata;
        // The decoder gets a bare pointer to this source, so the source must be declared before
        // the decoder and outlive it.
        idata.m_Streamer = this;
        idata.m_GetDataFunc = &VectorChunkSource::Get;
        idata.m_ReleaseDataFunc = &VectorChunkSource::Release;
        idata.m_MaxFramesOutstanding = maxOutstanding;
        return idata;
    }
    // Equal counts at the end mean that the decoder gave back each chunk it took, including those
    // it skipped or could not use.
    std::size_t taken = 0;
    std::size_t released = 0;

private:
    static MOVRA::CHUNK* Get(MOVRA::DECODER* decoder, void* source) {
        auto* self = static_cast<VectorChunkSource*>(source);
        if (self->taken == self->mChunks.size()) {
            return nullptr;
        }
        MOVRA::CHUNK* chunk = &self->mChunks[self->taken++];
        // A codec is chosen only while the decoder has none, so a movie without a header chunk
        // never gets one.
        if (decoder->Codec() == nullptr &&
            MOVRA::VP6_CODEC_is_head_chunk_for_codec(MOVRA::ReadChunkTag(chunk->m_DataToDecode))) {
            // Any result but 2 leaves the decoder without a codec. The chunk is returned all the
            // same, so it counts as taken and must still be released.
            if (decoder->ChooseCodec(MOVRA::VP6_CODEC_create(), chunk) != 2) {
                decoder->FreeChosenCodec();
            }
        }
        return chunk;
    }
    static void Release(MOVRA::DECODER*, void* source, MOVRA::CHUNK*) {
        ++static_cast<VectorChunkSource*>(source)->released;
    }

    Bytes mMovie;
    std::vector<MOVRA::CHUNK> mChunks;
};

// A movie of `frames` frames whose first payload byte is the frame's number; key frames every `keyEvery`.
Bytes Movie(int frames, int keyEvery = 1000, std::uint16_t width = 16, std::uint16_t height = 8) {
    Tools::MovieWriter writer;
    writer.Header(width, height, 30000, 1001);
    for (int i = 0; i < frames; ++i) {
        // The number is stored in one byte, so frames can be told apart only in movies of up to
        // 256 frames.
        const Bytes payload = {static_cast<std::uint8_t>(i), 0x40, 0x80};
        // Frame 0 is a key frame whatever the interval; with the default of 1000, a shorter movie
        // has no other.
        if (i % keyEvery == 0) {
            writer.KeyFrame(payload);
        } else {
            writer.Frame(payload);
        }
    }
    return writer.Bytes();
}

// The heap is declared before the backend and so outlives it. A decoder local to a test is gone
// before either of them.
class MovieCodec : public ::testing::Test {
protected:
    ScopedMovieHeap heap;
    TestVp6Backend backend;
};

// The decoder lives in an inner block, so that the checks after it see what its destruction gave
// back.
TEST_F(MovieCodec, FirstFrameReadsTheHeaderAndPointsTheTextureAtThePicture) {
    VectorChunkSource source(Movie(3, 1000, 640, 480));
    {
        MOVRA::DECODER decoder(source.IData());
        EXPECT_EQ(decoder.GetCurrentFrameNumber(), 0u);
        EXPECT_EQ(decoder.GetFrameRate(), 0.0f);
        MOVRA::FRAME* frame = decoder.GetFrame(0);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->m_FrameType, MOVRA::FRAME_VP6);
        auto* codec = static_cast<MOVRA::VP6_CODEC_INTERNAL*>(decoder.Codec());
        // The number counts chunks, not pictures: the header is one and the first frame the
        // second.
        EXPECT_EQ(decoder.GetCurrentFrameNumber(), 2u);
        EXPECT_FLOAT_EQ(decoder.GetFrameRate(), 29.97003f);
        // The luma plane is 640 x 480 = 307200 bytes; each chroma plane is halved both ways, 320 x
        // 240 = 76800.
        EXPECT_EQ(codec->YPlaneSize(), 307200u);
        EXPECT_EQ(codec->UVPlaneSize(), 76800u);
        EXPECT_EQ(backend.pbParams, std::vector<int>{0});
        ASSERT_NE(MOVRA::FRAME::m_Shp, nullptr);
        EXPECT_EQ(MOVRA::FRAME::m_Shp->width, 640);
        EXPECT_EQ(MOVRA::FRAME::m_Shp->height, 480);
        // The picture has a border of 48 on each side, so it is 640 + 96 = 736 by 480 + 96 = 576,
        // and the two chroma planes add half as much again.
        EXPECT_EQ(MOVRA::FRAME::m_Shp->size, 736u * 576u * 3u / 2u);
        // Skips 48 border rows and 48 border columns, then one more, which lands on picture column
        // 1 of row 0.
        EXPECT_EQ(MOVRA::FRAME::m_Shp->data[48 * 736 + 48 + 1], movie_test::PatternY(0, 1, 0));
        EXPECT_EQ(source.released, 2u);  // the header and the decoded frame
        EXPECT_EQ(codec->FramesInUse(), 1u);
        decoder.ReleaseFrame(frame);
        EXPECT_EQ(codec->FramesInUse(), 0u);
        // The decoder's memory came through its allocator from the library's memory.
        EXPECT_GT(MOVRA::myalloc.mAllocCount, 0);
        // While the decoder lives, the picture memory is all that remains in use; after the block
        // it must be 0.
        EXPECT_EQ(MOVRA::myalloc.mMemUsage, static_cast<std::int32_t>(Vp6PictureBytes(640, 480)));
    }
    EXPECT_EQ(MOVRA::myalloc.mMemUsage, 0);
    EXPECT_EQ(backend.stopped, 1);
    EXPECT_EQ(movie_test::MovieHeap::outstanding, 0);
    // The shape pointer is static and would outlive the picture it describes if the decoder did
    // not clear it.
    EXPECT_EQ(MOVRA::FRAME::m_Shp, nullptr);
}

// Of the 40 frames only 0 and 25 are key frames. A small lag is made up by decoding, since a later
// frame builds on those before it; a large one by jumping to a frame that needs none of them.
TEST_F(MovieCodec, CatchesUpByDroppingOneFrameOrSkippingToAKeyFrame) {
    VectorChunkSource source(Movie(40, 25));
    MOVRA::DECODER decoder(source.IData());
    decoder.ReleaseFrame(decoder.GetFrame(0));  // frame chunk 0 is chunk number 2
    // Forgets frame 0, so the lists below hold only what catching up decoded.
    backend.decoded.clear();

    // Five ahead: one frame decoded and dropped, the next one shown.
    decoder.ReleaseFrame(decoder.GetFrame(2 + 5));
    EXPECT_EQ(backend.decoded, (std::vector<int>{1, 2}));
    EXPECT_EQ(decoder.GetCurrentFrameNumber(), 4u);
    EXPECT_EQ(MOVRA::MOVRA_global_VP6_skipK, 0);

    // Twenty ahead: chunks are passed over up to the key frame 25.
    backend.decoded.clear();
    MOVRA::FRAME* frame = decoder.GetFrame(4 + 20);
    ASSERT_NE(frame, nullptr);
    decoder.ReleaseFrame(frame);
    EXPECT_EQ(backend.decoded, std::vector<int>{25});
    EXPECT_EQ(MOVRA::MOVRA_global_VP6_skipK, 1);
    EXPECT_EQ(MOVRA::MOVRA_global_VP6_skipK_frameNo, 24);

    // Twenty ahead with no key frame left: the movie ends.
    EXPECT_EQ(decoder.GetFrame(decoder.GetCurrentFrameNumber() + 40), nullptr);
    // Chunks that were passed over must be released as well as the decoded ones.
    EXPECT_EQ(source.released, source.taken);
}

// The key frame's payload starts with 9 and the second frame is one the backend refuses. The
// refusal must still yield a frame, so playback goes on with the old picture instead of ending.
TEST_F(MovieCodec, ARefusedFrameShowsThePreviousPicture) {
    const Bytes movie =
        Tools::MovieWriter().Header(16, 8, 25, 1).KeyFrame({9, 1, 2}).Frame({movie_test::kRefusedFrame, 0, 0}).Bytes();
    VectorChunkSource source(movie);
    MOVRA::DECODER decoder(source.IData());
    decoder.ReleaseFrame(decoder.GetFrame(0));
    MOVRA::FRAME* frame = decoder.GetFrame(2);
    ASSERT_NE(frame, nullptr);
    // The first visible pixel: the row length is 16 + 2 x 48 = 112, and 9 is the number from the
    // key frame.
    EXPECT_EQ(MOVRA::FRAME::m_Shp->data[48 * 112 + 48], 9);
    decoder.ReleaseFrame(frame);
    EXPECT_EQ(decoder.GetFrame(3), nullptr);
}

// Each movie fails at a different point, from having no chunk at all to a valid header with no
// frame behind it.
TEST_F(MovieCodec, MoviesThatCannotBePlayedYieldNoFrameAndKeepNoChunk) {
    struct Case {
        const char* what;
        Bytes movie;
    };
    const std::vector<Case> cases = {
        {"no header", Tools::MovieWriter().KeyFrame({1, 2, 3}).Frame({1, 2, 3}).Bytes()},
        {"nothing", {}},
        {"denominator 0", Tools::MovieWriter().Header(16, 8, 25, 0).KeyFrame({1, 2, 3}).Bytes()},
        {"width 0", Tools::MovieWriter().Header(0, 8, 25, 1).KeyFrame({1, 2, 3}).Bytes()},
        {"huge", Tools::MovieWriter().Header(60000, 60000, 25, 1).KeyFrame({1, 2, 3}).Bytes()},
        {"header only", Tools::MovieWriter().Header(16, 8, 25, 1).Bytes()},
    };
    for (const Case& c : cases) {
        VectorChunkSource source(c.movie);
        {
            MOVRA::DECODER decoder(source.IData());
            EXPECT_EQ(decoder.GetFrame(0), nullptr) << c.what;
            // Asked a second time, because a decoder that has failed once must go on returning
            // null.
            EXPECT_EQ(decoder.GetFrame(1), nullptr) << c.what;
        }
        // Checked after the decoder's destruction, so chunks and memory given back only then count
        // too.
        EXPECT_EQ(source.released, source.taken) << c.what;
        EXPECT_EQ(movie_test::MovieHeap::outstanding, 0) << c.what;
    }
    EXPECT_EQ(backend.decoded, std::vector<int>{});
}

TEST_F(MovieCodec, HeaderAndFrameChunksAreTheCodecs) {
    // The tag is compared with its first letter in the highest byte: 0x4D, 0x56, 0x68, 0x64 spell
    // MVhd.
    EXPECT_TRUE(MOVRA::VP6_CODEC_is_head_chunk_for_codec(0x4D566864));
    EXPECT_FALSE(MOVRA::VP6_CODEC_is_head_chunk_for_codec(0x6468564D));  // the tag read the other way round
    EXPECT_TRUE(MOVRA::VP6_CODEC_is_chunk_for_codec(0x4D56304B));
    EXPECT_TRUE(MOVRA::VP6_CODEC_is_chunk_for_codec(0x4D563046));
    // The two tests must not overlap: a header is no frame chunk.
    EXPECT_FALSE(MOVRA::VP6_CODEC_is_chunk_for_codec(0x4D566864));
}

TEST(MovieAllocator, KeepsEachBlocksSizeAndItsHighWater) {
    ScopedMovieHeap heap;
    // A local allocator starts its counters at zero, whatever the shared myalloc has counted.
    MOVRA::MyAllocator a;
    void* x = a.Alloc(100, nullptr);
    void* y = a.Alloc(28, nullptr);
    EXPECT_EQ(a.mMemUsage, 128);
    // The size passed is 0, so the drop from 128 to 28 shows that the allocator remembers each
    // block's own size. The older block goes first, so the order of freeing must not matter.
    a.Free(x, 0);
    EXPECT_EQ(a.mMemUsage, 28);
    a.Free(y, 0);
    EXPECT_EQ(a.mMemUsage, 0);
    // The peak stays at 100 + 28 = 128 after everything is freed, and the allocation count does
    // not go down either.
    EXPECT_EQ(a.mHighWater, 128);
    EXPECT_EQ(a.mAllocCount, 2);
    EXPECT_EQ(movie_test::MovieHeap::names,
              (std::vector<std::string>{"MOVRA::MyAllocator::Alloc", "MOVRA::MyAllocator::Alloc"}));
    EXPECT_EQ(movie_test::MovieHeap::outstanding, 0);
}

}  // namespace movie_codec_test
