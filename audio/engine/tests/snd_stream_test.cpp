#include "audio/engine/streams/snd_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "audio/engine/core/snd_errors.h"
#include "audio/engine/core/snd_util.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/snd_engine_services.h"
#include "audio/engine/streams/snd_pktplay.h"
#include "audio/engine/tests/engine_start.h"
#include "platform/os/os_thread.h"
#include "tools/sound/sound_stream_writer.h"

namespace {

std::vector<std::int16_t> Sine(int from, int count, int rate) {
    std::vector<std::int16_t> s;
    for (int i = from; i < from + count; ++i) {
        s.push_back(
            static_cast<std::int16_t>(std::lround(9000.0 * std::sin(2.0 * std::numbers::pi * 300.0 * i / rate))));
    }
    return s;
}

std::vector<std::uint8_t> StreamOf(const std::vector<std::int16_t>& samples, int rate, int perChunk) {
    std::string error;
    auto bytes = Tools::WriteSoundStream({samples}, rate, perChunk, error);
    EXPECT_EQ(error, "");
    return bytes;
}

// Memory streams of the engine as the game starts it; the tests run the service and the mixer's slices
// themselves, as the main and sound threads would.
class SndStreamTest : public testing::Test {
protected:
    static constexpr int kRequests = 3;
    static constexpr int kEntries = 16;

    void SetUp() override {
        engine_start::Start();
        SNDPLAYOPTS opts;
        SNDplaysetdef(&opts);
        stream = SNDSTRM_create(&opts, kRequests, kEntries, memory.data(), static_cast<int>(memory.size()));
        ASSERT_GE(stream, 0);
    }
    void TearDown() override {
        EXPECT_EQ(SNDSTRM_destroy(stream), 0);
        engine_start::Stop();
    }

    // One service pass and one slice; the slice's channel 0 is kept.
    void Run(int slices) {
        for (int i = 0; i < slices; ++i) {
            SNDSYS_service();
            std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};
            std::int32_t* outputs[] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
            SNDSYS_entercritical();
            MIX_audioslice(outputs, MIX_SLICE);
            SNDPKTPLAYI_flushcallbackdata();
            SNDSYS_leavecritical();
            heard.insert(heard.end(), out[0].begin(), out[0].end());
        }
    }

    alignas(16) std::array<std::uint8_t, 96 * 1024> memory{};
    int stream = -1;
    std::vector<std::int32_t> heard;
};

// Two requests of one format play as one sound: the second's first sample follows the first's last.
TEST_F(SndStreamTest, RequestsOfOneFormatJoinWithoutAGap) {
    const auto first = StreamOf(Sine(0, 1000, 32000), 32000, 256);
    const auto second = StreamOf(Sine(1000, 1000, 32000), 32000, 300);
    const int a = SNDSTRM_queuemem(stream, 0, first.data(), static_cast<int>(first.size()));
    const int b = SNDSTRM_queuemem(stream, 0, second.data(), static_cast<int>(second.size()));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(a & 0xFF, stream);
    Run(2);
    SNDREQUESTSTATUS status;
    EXPECT_EQ(SNDSTRM_requeststatus(a, &status), 0);
    EXPECT_EQ(status.state, 2);
    EXPECT_EQ(status.currenttime, 0);
    EXPECT_EQ(status.timebuffered, SNDI_ftoifast(1000.0f * 1000.0f / 32000.0f));
    EXPECT_EQ(SNDSTRM_requeststatus(b, &status), 0);
    EXPECT_EQ(status.state, 0);  // its data has not started
    Run(22);
    const auto whole = Sine(0, 2000, 32000);
    // A centred sound reaches the front right at 0.7071 of its level. The first slice is silent (the
    // header alone was read), and the resampler, having found nothing then, keeps four silent samples.
    const std::size_t start = MIX_SLICE + 4;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_NEAR(heard[start + static_cast<std::size_t>(i)], whole[static_cast<std::size_t>(i)] * 0.70711, 2.0) << i;
    }
    EXPECT_EQ(SNDSTRM_requeststatus(a, &status), 0);
    EXPECT_EQ(status.state, 3);
    EXPECT_EQ(SNDSTRM_requeststatus(b, &status), 0);
    EXPECT_EQ(status.state, 3);
    SNDSTREAMSTATUS s;
    EXPECT_EQ(SNDSTRM_status(stream, &s), 0);
    EXPECT_EQ(s.outstandingrequests, 0);
}

// A header of a new rate waits until the player has drained the old sound's frames.
TEST_F(SndStreamTest, ANewRateWaitsForTheDrain) {
    const auto first = StreamOf(Sine(0, 960, 32000), 32000, 320);
    const auto second = StreamOf(Sine(0, 480, 16000), 16000, 160);
    const int a = SNDSTRM_queuemem(stream, 0, first.data(), static_cast<int>(first.size()));
    const int b = SNDSTRM_queuemem(stream, 0, second.data(), static_cast<int>(second.size()));
    ASSERT_GE(a, 0);
    SNDREQUESTSTATUS status;
    int slices = 0;
    while (SNDSTRM_requeststatus(b, &status) == 0 && status.state == 0 && slices < 40) {
        Run(1);
        ++slices;
    }
    // The first request had played every frame before the second's data went in.
    EXPECT_EQ(SNDSTRM_requeststatus(a, &status), 0);
    EXPECT_EQ(status.state, 3);
    EXPECT_GE(slices, 10);
    SNDSTREAMSTATUS s;
    SNDSTRM_status(stream, &s);
    EXPECT_EQ(s.currentrequest, b);
    Run(12);
    EXPECT_EQ(SNDSTRM_requeststatus(b, &status), 0);
    EXPECT_EQ(status.state, 3);
}

// Requests beyond the nodes are refused and leave the others be; handles of streams out of range and of
// finished requests answer as such.
TEST_F(SndStreamTest, RequestsAndControlsAnswerForBadInput) {
    const auto file = StreamOf(Sine(0, 100, 32000), 32000, 100);
    // A memory request ends at an end chunk inside the memory it is given: one byte, or a stream whose end
    // chunk is cut, is refused without reading past the memory.
    EXPECT_EQ(SNDSTRM_queuemem(stream, 0, file.data(), 1), SNDERR_REFUSED);
    EXPECT_EQ(SNDSTRM_queuemem(stream, 0, file.data(), static_cast<int>(file.size()) - 1), SNDERR_REFUSED);
    int handles[kRequests];
    for (int& h : handles) {
        h = SNDSTRM_queuemem(stream, 0, file.data(), static_cast<int>(file.size()));
        ASSERT_GE(h, 0);
    }
    EXPECT_EQ(SNDSTRM_queuemem(stream, 0, file.data(), static_cast<int>(file.size())), SNDERR_QUEUEFULL);
    SNDSTREAMSTATUS s;
    EXPECT_EQ(SNDSTRM_status(stream, &s), 0);
    EXPECT_EQ(s.outstandingrequests, kRequests);
    EXPECT_EQ(s.currentrequest, handles[0]);
    SNDREQUESTSTATUS status;
    EXPECT_EQ(SNDSTRM_requeststatus(31 | 0x100, &status), SNDERR_BADHANDLE);
    EXPECT_EQ(SNDSTRM_requeststatus(-1, &status), SNDERR_BADHANDLE);
    EXPECT_EQ(SNDSTRM_queuerequestid(stream, 0, 0), SNDERR_REFUSED);
    EXPECT_EQ(SNDSTRM_pitchmult(31, 0x1000), SNDERR_BADHANDLE);
    Run(6);
    EXPECT_EQ(SNDSTRM_requeststatus(handles[0], &status), 0);
    EXPECT_EQ(status.state, 3);
    EXPECT_EQ(SNDSTRM_purge(stream), 0);
    EXPECT_EQ(SNDSTRM_status(stream, &s), 0);
    EXPECT_EQ(s.outstandingrequests, 0);
}

// The azimuths of the one sound playing, channel by channel.
std::vector<std::uint16_t> PlayingAzimuths() {
    std::vector<std::uint16_t> out;
    for (int v = 0; v < SNDVOICEI_count(); ++v) {
        const CHANPUB& key = SNDVOICEI_voice(v);
        if (key.state == 1 && key.handle >= 0) {
            for (int k = 0; k < key.channels; ++k) {
                out.push_back(SNDVOICEI_voice(key.voiceList[k]).azimuth);
            }
            break;
        }
    }
    return out;
}

// A stream's placement: the whole stream turns to a direction with its channels spread around it, one
// channel goes alone, the default puts them back; a direction given before the sound starts applies at
// its start.
TEST_F(SndStreamTest, AStreamIsPlacedByItsAzimuth) {
    const std::vector<std::int16_t> left = Sine(0, 3000, 32000);
    std::string error;
    const auto stereo = Tools::WriteSoundStream({left, left}, 32000, 256, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(SNDSTRM_setazimuth(stream, -1, 45.0f), 0);  // before the sound
    ASSERT_GE(SNDSTRM_queuemem(stream, 0, stereo.data(), static_cast<int>(stereo.size())), 0);
    Run(2);
    EXPECT_EQ(PlayingAzimuths(), (std::vector<std::uint16_t>{0x0000, 0x4000}));
    struct Case {
        int channel;
        float degrees;
        std::vector<std::uint16_t> azimuths;
    };
    const std::vector<Case> cases = {
        {-1, 90.0f, {0x2000, 0x6000}},   // spread 0xE0 and 0x20 around 0x4000
        {1, 180.0f, {0x2000, 0x8000}},   // one channel alone, no spread
        {-1, 359.0f, {0xDF4A, 0x1F4A}},  // round(359 x 65536 / 360) wraps with the spread
        {0, SNDSTRM_DEFAULT_AZIMUTH, {SNDI_folddownazimuth(2, 0), 0x1F4A}},
        {-1, SNDSTRM_DEFAULT_AZIMUTH, {SNDI_folddownazimuth(2, 0), SNDI_folddownazimuth(2, 1)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SNDSTRM_setazimuth(stream, c.channel, c.degrees), 0);
        EXPECT_EQ(PlayingAzimuths(), c.azimuths) << c.channel << " " << c.degrees;
    }
    EXPECT_EQ(SNDSTRM_setazimuth(31, -1, 0.0f), SNDERR_BADHANDLE);
    EXPECT_EQ(SNDSTRM_setazimuth(-1, -1, 0.0f), SNDERR_BADHANDLE);
}

// A data chunk whose channel offset leaves it is refused whole, naming the chunk and the offset, and the
// stream goes on with the next chunk.
TEST_F(SndStreamTest, ADataChunkOutsideItselfIsRefused) {
    auto file = StreamOf(Sine(0, 200, 32000), 32000, 100);
    // The first data chunk follows the header chunk; its channel 0 offset is at 12.
    const std::size_t header = file[4] | (file[5] << 8);
    file[header + 12 + 3] = 0xF0;
    const int a = SNDSTRM_queuemem(stream, 0, file.data(), static_cast<int>(file.size()));
    ASSERT_GE(a, 0);
    Run(4);
    EXPECT_NE(SNDSTRMI_refusal().find("stream data"), std::string::npos) << SNDSTRMI_refusal();
    EXPECT_NE(SNDSTRMI_refusal().find("leaves the chunk"), std::string::npos) << SNDSTRMI_refusal();
    int loud = 0;
    for (const std::int32_t s : heard) {
        loud += std::abs(s) > 100 ? 1 : 0;
    }
    EXPECT_GT(loud, 50);   // the second chunk played
    EXPECT_LT(loud, 110);  // the first did not
}

}  // namespace

namespace {

class SndStreamFileTest : public file_test::StartedDiscFixture {
protected:
    void SetUp() override {
        StartedDiscFixture::SetUp();
        engine_start::Start();
    }
    void TearDown() override {
        engine_start::Stop();
        StartedDiscFixture::TearDown();
    }
    alignas(16) std::array<std::uint8_t, 160 * 1024> memory{};
};

// Stereo at 16000 Hz is 64000 bytes a second: a hold of 500 ms keeps the data back until 32000 bytes are
// buffered, while more may come (a request node is free); a file of 0.3 s alone stays held.
TEST_F(SndStreamFileTest, AHoldWaitsForItsTimeBuffered) {
    std::string error;
    const auto part = Sine(0, 4800, 16000);
    Write("part.str", Tools::WriteSoundStream({part, part}, 16000, 1200, error));
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    const int stream = SNDSTRM_create(&opts, 2, 16, memory.data(), static_cast<int>(memory.size()));
    ASSERT_GE(stream, 0);
    EXPECT_EQ(SNDSTRMI_calcdatarate(16000, 2, 7), 64000);
    const int first = SNDSTRM_queuefile(stream, 500, "part.str", 0);
    ASSERT_GE(first, 0);
    SNDREQUESTSTATUS status{};
    SNDSTREAMSTATUS s{};
    for (int pass = 0; pass < 20; ++pass) {
        SNDSYS_service();
        Host::SettleThreads();
    }
    ASSERT_EQ(SNDSTRM_requeststatus(first, &status), 0);
    EXPECT_EQ(status.state, 0);
    SNDSTRM_status(stream, &s);
    EXPECT_GE(s.timebuffered, 290);
    EXPECT_LT(s.timebuffered, 500);
    // Another 0.3 s makes 0.6 s buffered: the first request's data goes in.
    ASSERT_GE(SNDSTRM_queuefile(stream, 0, "part.str", 0), 0);
    for (int pass = 0; pass < 20 && status.state == 0; ++pass) {
        Host::SettleThreads();
        SNDSYS_service();
        ASSERT_EQ(SNDSTRM_requeststatus(first, &status), 0);
    }
    EXPECT_EQ(status.state, 2);
    EXPECT_EQ(SNDSTRM_destroy(stream), 0);
}

}  // namespace

namespace {

// A movie's chunks as the movie player reads them: pictures and sound in one file, the sound's chunks
// ("SC...") routed to a tap that the engine's tap stream serves through the engine's services.
TEST_F(SndStreamTest, ATapStreamPlaysTheSoundOfAMovieOnceReleased) {
    std::string error;
    const auto sound = Tools::WriteSoundStream({Sine(0, 3200, 32000)}, 32000, 640, error);
    std::vector<std::uint8_t> movie;
    const auto picture = [&movie] {
        const std::uint8_t chunk[16] = {'M', 'V', '0', 'K', 16, 0, 0, 0};
        movie.insert(movie.end(), chunk, chunk + 16);
    };
    // Each sound chunk follows a picture.
    for (std::size_t at = 0; at < sound.size();) {
        picture();
        const std::size_t size = sound[at + 4] | (sound[at + 5] << 8) | (sound[at + 6] << 16);
        movie.insert(movie.end(), sound.begin() + static_cast<std::ptrdiff_t>(at),
                     sound.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    alignas(16) static std::array<std::uint8_t, 32 * 1024> reader;
    const STREAMHANDLE tap = STREAM_create(4, 2, 1, reader.data(), static_cast<int>(reader.size()));
    ASSERT_NE(tap, nullptr);
    STREAM_setfilter(tap, 1, 0xFFFF, 0x4353, 1);
    STREAM_setfilter(tap, 2, 0, 0, -2);
    const int chunkRequest = STREAM_queuemem(tap, movie.data(), static_cast<int>(movie.size()), 0);
    ASSERT_NE(chunkRequest, 0);

    Snd::InstallEngineServices();
    iSoundEngineServices& engine = *Service<iSoundEngineServices>::Get();
    ASSERT_TRUE(engine.IsInited());
    SNDPLAYOPTS opts;
    engine.PlaySetDef(&opts);
    const int size = engine.StreamOverheadTap(1, 30);
    std::vector<std::uint8_t> block(static_cast<std::size_t>(size) + 16);
    void* const aligned = block.data() + (16 - reinterpret_cast<std::uintptr_t>(block.data()) % 16) % 16;
    const int tapStream = engine.StreamCreateTap(tap, opts, 1, 30, aligned, size);
    ASSERT_GE(tapStream, 0);
    const int request = engine.StreamQueueRequestId(tapStream, -1, chunkRequest);
    ASSERT_GE(request, 0);
    heard.clear();
    Run(5);  // held until the movie starts its sound
    EXPECT_EQ(engine.RequestStatus(engine.StreamStatus(tapStream)), 0);
    for (const std::int32_t s : heard) {
        ASSERT_EQ(s, 0);
    }
    {
        SndCriticalSection critical(engine);
        engine.StreamModifyHold(request, 0);
    }
    Run(40);
    int loud = 0;
    for (const std::int32_t s : heard) {
        loud += std::abs(s) > 1000 ? 1 : 0;
    }
    EXPECT_GT(loud, 2500);                                               // 3200 samples, most of them above 1000
    EXPECT_EQ(engine.RequestStatus(engine.StreamStatus(tapStream)), 0);  // played out: no current request
    engine.StreamDestroy(tapStream);
    STREAM_destroy(tap);
    Snd::RemoveEngineServices();
}

}  // namespace
