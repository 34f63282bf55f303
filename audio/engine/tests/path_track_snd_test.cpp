#include "audio/engine/music/path_track_snd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/music/path_service.h"
#include "audio/engine/tests/engine_start.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_thread.h"
#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_music_map_writer.h"
#include "tools/sound/sound_recipe.h"
#include "tools/sound/sound_stream_writer.h"

namespace {

// Allocations in console memory (banks play from there), handed out in turn and counted back.
class ConsoleAllocator : public QV::Allocator::IAllocator {
public:
    static constexpr Host::ConsoleAddress kAt = Host::kMem2Base + Host::kMem2Size - 0x80000;
    void* Alloc(std::size_t size, const QV::TagValuePair*) override {
        const std::uint32_t at = (mUsed + 31) & ~31U;
        if (at + size > 0x40000) {
            return nullptr;
        }
        mUsed = at + static_cast<std::uint32_t>(size);
        ++live;
        return Host::AddressSpace::ToHost(kAt + at);
    }
    void Free(void*, std::size_t) override { --live; }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    int live = 0;

private:
    std::uint32_t mUsed = 0;
};

// Files served from memory: the sub-bank's bytes, read at once; the clock stands where the test puts it.
class MemoryFiles : public Path::IPathToOrvik {
public:
    explicit MemoryFiles(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}
    std::uint32_t GetMilliseconds() override { return now; }
    int GetMinStreamBufferSize(int) override { return 0; }
    void* LoadFile(const char* name, std::uint32_t& handle, int size) override {
        handle = 1;
        return LoadFileSync(name, size);
    }
    int LoadFileDone(std::uint32_t, void*) override { return Path::kLoadDone; }
    void* LoadFileSync(const char*, int size) override {
        void* const data = PATHI_memalloc(static_cast<std::size_t>(size));
        std::memcpy(data, mBytes.data(), std::min(mBytes.size(), static_cast<std::size_t>(size)));
        return data;
    }
    bool FileExists(const char*) override { return true; }
    int FileSize(const char*) override { return static_cast<int>(mBytes.size()); }
    std::uint32_t now = 0;

private:
    std::vector<std::uint8_t> mBytes;
};

class PathTrackSndTest : public testing::Test {
protected:
    void SetUp() override {
        engine_start::Start();
        PATH_setallocator(&allocator, QV::TagValuePair{});
        PATH_vectortosnd();
    }
    void TearDown() override {
        PATH_destroy(-1);
        EXPECT_TRUE(PATH_shutdown());
        PATH_setallocator(nullptr, QV::TagValuePair{});
        EXPECT_EQ(allocator.live, 0);
        engine_start::Stop();
    }
    ConsoleAllocator allocator;
    std::vector<std::uint32_t> words;
};

// Two 100 ms beats in one sub-bank: it loads through the player, plays entry position + beat - 1, reports
// its time and leaves with its bank.
TEST_F(PathTrackSndTest, ABankTrackPlaysBeatsOutOfItsSubBank) {
    Tools::SoundTimbre beat;
    beat.channels = {std::vector<std::int16_t>(3200, 1000)};
    std::string error;
    const std::vector<std::uint8_t> bank = Tools::WriteSoundBank({{{beat}}, {{beat}}}, error);
    ASSERT_FALSE(bank.empty()) << error;
    Path::InstallFileAdapter(new MemoryFiles(bank));
    Tools::MusicProjectLayout layout;
    const std::string kb = std::to_string(bank.size() / 1024 + 1);
    ASSERT_TRUE(Tools::ParseMusicRecipe("project p\nmap id=0\ntrack perc selector=0 first=0\nsubbank aram=" + kb +
                                            "\nsample position=0 ms=200\nnode audio sample=0 beats=2 bars=1\n",
                                        "p", layout, error))
        << error;
    const std::vector<std::uint8_t> map = Tools::WriteMusicMap(layout);
    words.assign(map.size() / 4 + 1, 0);
    std::memcpy(words.data(), map.data(), map.size());
    ASSERT_EQ(PATH_addmapfile(reinterpret_cast<std::uint8_t*>(words.data()), static_cast<int>(map.size())), 0);
    constexpr int kTrack = (1 << 24) | (1 << 28) | 1;
    ASSERT_EQ(PATH_createbanktrack(kTrack, "perc.mus", 2), 0);
    Path::IPathTrack* const imp = PATH_createbankimp(kTrack);
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(Path::TrackOf(kTrack)->lead, 10);
    ASSERT_EQ(PATH_loadbank(kTrack, 0), 0);
    const PATHSUBBANKSTATUS* const slot = imp->GetSubBankPtr(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->ready);
    ASSERT_GE(slot->bankhandle, 0);

    const Path::PlayerLock lock;
    Path::SetCurrent(Path::ProjectAt(0));
    EXPECT_EQ(imp->Play(0, 1U << 16, 1, 0, 100), -1);  // no sub-bank 1
    const int voice = imp->Play(0, 0, 2, 0, 100);      // entry 1
    ASSERT_GE(voice, 0);
    EXPECT_EQ(imp->GetHandle(), slot->bankhandle);
    PATHSTATUS status;
    imp->CheckStatus();
    imp->GetPathStatus(&status);
    EXPECT_EQ(status.currentrequest, voice);
    EXPECT_EQ(status.timebuffered, 100);  // the entry's length
    EXPECT_GT(status.timeremaining, 0);
    EXPECT_EQ(imp->SetVolume(127), -1);  // unchanged: nothing to do
    EXPECT_EQ(imp->SetVolume(128), -8);
    EXPECT_EQ(imp->SetStretchMult(1000), -8);
    imp->Pause(1);
    imp->Pause(1);
    EXPECT_EQ(imp->GetPitchMult(), 0);
    imp->Pause(0);
    EXPECT_EQ(imp->GetPitchMult(), 4096);  // the pitch before the first pause
    EXPECT_EQ(PATHI_unloadbank(Path::TrackOf(kTrack), 0), 0);
    EXPECT_EQ(SNDBANKI_valid(slot->bankhandle), -8);
}

// Percussion in XA blocks: a sub-bank made from a sound recipe of XA hits loads through the player, and the
// hit its entry names is heard on a main-processor voice.
TEST_F(PathTrackSndTest, AnXaPercussionSubBankIsHeard) {
    std::vector<Tools::SoundPatch> patches;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseSoundRecipe("patch\ntimbre noise ms=60 level=0.8 seed=3 codec=xa\n"
                                "patch\ntimbre tone hz=110 ms=120 level=0.8 codec=xa\n",
                                "drums", patches, error))
        << error;
    const std::vector<std::uint8_t> bank = Tools::WriteSoundBank(patches, error);
    ASSERT_FALSE(bank.empty()) << error;
    Path::InstallFileAdapter(new MemoryFiles(bank));
    Tools::MusicProjectLayout layout;
    const std::string kb = std::to_string(bank.size() / 1024 + 1);
    ASSERT_TRUE(Tools::ParseMusicRecipe("project p\nmap id=0\ntrack perc selector=0 first=0\nsubbank aram=" + kb +
                                            "\nsample position=0 ms=60\nsample position=1 ms=120\n"
                                            "node audio sample=0 beats=2 bars=1\n",
                                        "p", layout, error))
        << error;
    const std::vector<std::uint8_t> map = Tools::WriteMusicMap(layout);
    words.assign(map.size() / 4 + 1, 0);
    std::memcpy(words.data(), map.data(), map.size());
    ASSERT_EQ(PATH_addmapfile(reinterpret_cast<std::uint8_t*>(words.data()), static_cast<int>(map.size())), 0);
    constexpr int kTrack = (1 << 24) | (1 << 28) | 1;
    ASSERT_EQ(PATH_createbanktrack(kTrack, "perc.mus", 2), 0);
    Path::IPathTrack* const imp = PATH_createbankimp(kTrack);
    ASSERT_NE(imp, nullptr);
    ASSERT_EQ(PATH_loadbank(kTrack, 0), 0);
    ASSERT_TRUE(imp->GetSubBankPtr(0) != nullptr && imp->GetSubBankPtr(0)->ready);

    std::vector<std::int16_t> heard;
    engine_start::HearFrontLeft(&heard);
    {
        const Path::PlayerLock lock;
        Path::SetCurrent(Path::ProjectAt(0));
        ASSERT_GE(imp->Play(0, 0, 2, 0, 100), 0);  // the tone
    }
    for (int f = 0; f < 40; ++f) {
        Host::Ax::RunFrame();
        Host::SettleThreads();
    }
    Host::Ax::SetFrameSink(nullptr, nullptr);
    int peak = 0;
    int crossings = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(heard[i])));
        crossings += i > 0 && (heard[i - 1] < 0) != (heard[i] < 0) ? 1 : 0;
    }
    EXPECT_GT(peak, 2000);
    // About 110 Hz for 120 ms: some 26 sign changes, far fewer than the noise would make.
    EXPECT_GT(crossings, 18);
    EXPECT_LT(crossings, 40);
    EXPECT_EQ(PATHI_unloadbank(Path::TrackOf(kTrack), 0), 0);
}

// A stream track made with no seconds has no stream: it plays nothing and stays ready. One with a stream
// reports every time as endless while paused (pitch 0), and its buffer is the larger of its seconds at the
// data rate and the file adapter's least.
TEST_F(PathTrackSndTest, StreamTracksAndTheirBuffers) {
    Path::InstallFileAdapter(new MemoryFiles({}));
    Path::IPathTrack* none = nullptr;
    ASSERT_EQ(Path::SoundAdapter()->CreateStreamTrack(none, 3, 0.0f, 0), 0);
    EXPECT_EQ(none->Play(0, 0, 0, 0, 100), -1);
    EXPECT_EQ(none->ReadyForNewRequest(), 1);
    EXPECT_EQ(none->TimeRemaining(-1), -1);
    delete none;
    EXPECT_EQ(Path::PathToSnd::StreamBufferBytes(3, 8.0f, 48), 8000 * 48);
    EXPECT_EQ(Path::PathToSnd::StreamBufferBytes(3, 8.0f, 0), 8000 * 48);  // 0: 48 bytes a ms

    Path::IPathTrack* stream = nullptr;
    ASSERT_EQ(Path::SoundAdapter()->CreateStreamTrack(stream, 2, 1.0f, 16), 0);
    ASSERT_GE(stream->GetHandle(), 0);
    stream->Pause(1);
    PATHSTATUS status;
    stream->GetPathStatus(&status);
    EXPECT_EQ(status.timeremaining, 0x7FFFFFFF);
    EXPECT_EQ(status.timebuffered, 0x7FFFFFFF);
    EXPECT_EQ(status.nodeduration, 0x7FFFFFFF);
    stream->Pause(0);
    EXPECT_EQ(stream->GetPitchMult(), 4096);
    delete stream;
}

// Requests queued on a stream track are counted from the newest, record 0, back to the oldest, so the
// player's sum of TimeRemaining(0), (1), ... holds all the music still to play, not nothing until every
// record is taken; the oldest drops off when its sound has played.
TEST_F(PathTrackSndTest, AStreamTrackCountsEveryRequestStillToPlay) {
    Path::InstallFileAdapter(new MemoryFiles({}));
    std::string error;
    const std::vector<std::uint8_t> first =
        Tools::WriteSoundStream({std::vector<std::int16_t>(3200, 4000)}, 32000, 320, error);  // 100 ms
    const std::vector<std::uint8_t> second =
        Tools::WriteSoundStream({std::vector<std::int16_t>(6400, 4000)}, 32000, 320, error);  // 200 ms
    ASSERT_EQ(error, "");
    const std::size_t secondAt = (first.size() + 127) / 128 * 128;
    alignas(16) static std::array<std::uint8_t, 32 * 1024> cache;
    ASSERT_LE(secondAt + second.size(), cache.size());
    std::memcpy(cache.data(), first.data(), first.size());
    std::memcpy(cache.data() + secondAt, second.data(), second.size());

    Path::IPathTrack* stream = nullptr;
    ASSERT_EQ(Path::SoundAdapter()->CreateStreamTrack(stream, 3, 1.0f, 64), 0);
    stream->StreamCache(cache.data(), static_cast<int>(cache.size()));
    ASSERT_GE(stream->Play(1, 0, 0, 0, 100), 0);
    ASSERT_GE(stream->Play(2, static_cast<std::uint32_t>(secondAt / 128), 0, 0, 200), 0);
    stream->CheckStatus();
    EXPECT_EQ(stream->TimeRemaining(0), 200);  // neither has started: their whole lengths
    EXPECT_EQ(stream->TimeRemaining(1), 100);
    EXPECT_EQ(stream->TimeRemaining(2), -8);
    PATHSTATUS status;
    stream->GetPathStatus(&status);
    EXPECT_EQ(status.playingnode, 1);
    EXPECT_EQ(status.currentnode, 2);
    EXPECT_EQ(status.timeremaining, 300);

    std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};
    for (int slice = 0; slice < 32000 / 5 / MIX_SLICE; ++slice) {  // 200 ms
        SNDSYS_service();
        engine_start::MixSlice(out);
    }
    stream->CheckStatus();
    stream->GetPathStatus(&status);
    EXPECT_EQ(stream->TimeRemaining(1), -8) << "the first has played";
    EXPECT_GT(stream->TimeRemaining(0), 0);
    EXPECT_LT(stream->TimeRemaining(0), 200);
    EXPECT_EQ(status.playingnode, 2);
    delete stream;
}

// A looping one-bar tune (400 ms, 4 beats) on a stream track with a 300 ms lead, and an end asked for with a
// go-to that does not stop the track, at points through the bar: the end is queued behind the bars already
// asked for, which play back to back, so it always enters on a bar line: the next, or the one after when
// the lead has already queued the next bar.
TEST_F(PathTrackSndTest, AnEndAskedForAnywhereInTheBarEntersOnABarLine) {
    constexpr int kBar = 12800;  // samples of the 400 ms bar at 32 kHz
    std::string error;
    const std::vector<std::uint8_t> loop =
        Tools::WriteSoundStream({std::vector<std::int16_t>(kBar, 6000)}, 32000, 320, error);
    const std::vector<std::uint8_t> end =
        Tools::WriteSoundStream({std::vector<std::int16_t>(kBar, -6000)}, 32000, 320, error);
    ASSERT_EQ(error, "");
    const std::size_t endAt = (loop.size() + 127) / 128 * 128;
    alignas(16) static std::array<std::uint8_t, 128 * 1024> cache;
    ASSERT_LE(endAt + end.size(), cache.size());
    std::memcpy(cache.data(), loop.data(), loop.size());
    std::memcpy(cache.data() + endAt, end.data(), end.size());
    const std::string map = "project p\nmap id=0\ntrack music selector=0x11000001 first=0\n"
                            "sample position=0 ms=400\nsample position=" + std::to_string(endAt / 128) +
                            " ms=400\n"
                            "node section beats=4 bars=1 note=4\n"
                            "node audio sample=0 section=0 beats=4 bars=1 note=4\nbranch 0-127 1\n"
                            "node audio sample=1 section=0 beats=4 bars=1 note=4\n"
                            "event loop id=1\naction 1 0x00080000 0x0001FF80\n"
                            "event end id=2\naction 1 0x00080000 0x0002FF00\n";
    Tools::MusicProjectLayout layout;
    ASSERT_TRUE(Tools::ParseMusicRecipe(map, "p", layout, error)) << error;
    const std::vector<std::uint8_t> bytes = Tools::WriteMusicMap(layout);
    words.assign(bytes.size() / 4 + 1, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());

    // Early in the bar, mid-bar, just before the bar line and on it.
    for (const int askedAt : {20, 200, 380, 400}) {
        auto* files = new MemoryFiles({});
        Path::InstallFileAdapter(files);
        ASSERT_EQ(PATH_addmapfile(reinterpret_cast<std::uint8_t*>(words.data()), static_cast<int>(bytes.size())), 0);
        constexpr int kSel = (1 << 24) | (1 << 28) | 1;
        ASSERT_EQ(PATH_createstreamtrack(kSel, "p.mus", 300), 0);
        Path::IPathTrack* const stream = PATH_createstreamimp(kSel, 3, 0.25f);
        ASSERT_NE(stream, nullptr);
        stream->StreamCache(cache.data(), static_cast<int>(cache.size()));
        ASSERT_EQ(PATH_event(kSel, (1U << 24) | 1), 0);

        std::vector<std::int32_t> heard;
        std::int64_t first = -1;  // the loop's first sample
        std::int64_t entry = -1;  // the end's
        bool endAsked = false;
        std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};
        for (int slice = 0; slice < 32000 * 3 / MIX_SLICE && entry < 0; ++slice) {
            files->now = static_cast<std::uint32_t>(heard.size() / 32);
            if (slice % 5 == 0) {
                PATHI_servicetask();
            }
            SNDSYS_service();
            engine_start::MixSlice(out);
            for (const std::int32_t v : out[0]) {
                const auto at = static_cast<std::int64_t>(heard.size());
                first = first < 0 && v > 3000 ? at : first;
                entry = entry < 0 && v < -3000 ? at : entry;
                heard.push_back(v);
            }
            // In the loop's second bar, so that the lead has queued bars ahead as it does in play.
            if (!endAsked && first >= 0 && static_cast<std::int64_t>(heard.size()) >= first + kBar + askedAt * 32) {
                ASSERT_EQ(PATH_event(kSel, (1U << 24) | 2), 0);
                endAsked = true;
            }
        }
        ASSERT_GE(first, 0) << "the loop never played";
        ASSERT_GE(entry, 0) << "the end never came, asked for " << askedAt << " ms into the bar";
        const std::int64_t into = (entry - first) % kBar;
        EXPECT_LE(std::min(into, kBar - into), 32) << "the end enters " << into / 32 << " ms into a bar, asked for "
                                                    << askedAt << " ms into the bar";
        // At the bar line after the bar playing, or the one after that when the lead has queued it already.
        const std::int64_t asked = first + kBar + askedAt * 32;
        const std::int64_t bar = asked - (asked - first) % kBar;
        EXPECT_GT(entry, asked);
        EXPECT_LE(entry - bar, 2 * kBar + 32) << "asked for " << askedAt << " ms into the bar";
        PATH_destroy(-1);
        for (int slice = 0; slice < 100; ++slice) {  // the next case starts from silence
            SNDSYS_service();
            engine_start::MixSlice(out);
        }
    }
}

}  // namespace
