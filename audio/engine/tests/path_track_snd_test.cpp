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

// Files served from memory: the sub-bank's bytes, read at once.
class MemoryFiles : public Path::IPathToOrvik {
public:
    explicit MemoryFiles(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}
    std::uint32_t GetMilliseconds() override { return 0; }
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

}  // namespace
