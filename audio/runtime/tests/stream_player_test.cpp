/*
 * Drives streamed sounds from a bank file on a test disc through the player, the engine's streams
 * and mixer, and the back end above the player. A request takes a slot and starts the loader,
 * which reads the start of the section, finds the sound header behind any user data, hands that
 * data to the notifier and queues the section at its header. The tests pump this by hand: Load
 * runs the player until the loader is idle, and Play adds engine service and mixing. A slot's
 * offset and error mean something only after Load.
 */
#include "audio/runtime/brisel/stream_player.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/streams/snd_stream.h"
#include "audio/engine/tests/engine_start.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/orvik_module.h"
#include "audio/runtime/brisel/snd_callback.h"
#include "audio/runtime/brisel/sound_bank.h"
#include "audio/runtime/brisel/user_data_notifier.h"
#include "audio/runtime/tests/trace_capture.h"
#include "platform/os/os_report.h"
#include "platform/os/os_report_once.h"
#include "platform/os/os_thread.h"
#include "tools/formats/byte_put.h"
#include "tools/sound/sound_streamed_bank_writer.h"

namespace stream_player_test {

namespace rt = audio::BriselRT;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A section start by hand: an optional user-data chunk, zeros, and "SCHl" at `header`.
std::vector<std::uint8_t> Section(const std::string& chunkMagic, std::uint32_t format, std::uint32_t length,
                                  std::size_t header, std::size_t size = rt::kUserDataBlockBytes) {
    std::vector<std::uint8_t> block;
    if (!chunkMagic.empty()) {
        // A chunk is a 4-byte magic, a format and a payload length, both high byte first. Its size
        // is thus 12 bytes more than the length given.
        block = Bytes(chunkMagic);
        Tools::AppendBe(block, format, 4);
        Tools::AppendBe(block, length, 4);
    }
    // The filler bytes cannot be taken for a header, so the search can only find the mark written
    // below.
    block.resize(size, 0x01);
    // The mark is left out when it does not fit whole. A header at 32 in a block of 35 bytes is
    // missing altogether, and a short read has nothing to find.
    if (header + 4 <= size) {
        std::copy_n("SCHl", 4, block.begin() + static_cast<std::ptrdiff_t>(header));
    }
    return block;
}

TEST(StreamHeader, FindsTheHeaderBehindTheUserData) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
        std::int32_t error;
        std::uint32_t header;
        std::uint32_t userData;
    };
    std::vector<std::uint8_t> hash = Section("", 0, 0, 64);
    // Old user data is known by this mark at byte 4, and it is an error even though a header
    // follows at 64.
    std::copy_n("HASH", 4, hash.begin() + 4);
    // User data takes 12 bytes plus its length, and the header is expected at the next multiple of
    // 32: 12 + 20 = 32 stays 32, while 12 + 21 = 33 moves to 64. A chunk that does not end inside
    // the block gives 0 user-data bytes, but a valid chunk without a header still gives its size.
    // The length 0xFFFFFFF8 plus 12 would wrap to 4 in 32 bits and look like a tiny chunk.
    const std::vector<Case> cases = {
        {"header at the start", Section("", 0, 0, 0), 0, 0, 0},
        {"20 bytes of user data", Section("ADAT", 2, 20, 32), 0, 32, 32},
        {"21 bytes of user data", Section("ADAT", 2, 21, 64), 0, 64, 33},
        {"21 bytes, header where 20 would put it", Section("ADAT", 2, 21, 32), rt::kStreamErrorNoHeader, 0, 33},
        {"old user data", hash, rt::kStreamErrorOldUserData, 0, 0},
        {"a format not read", Section("ADAT", 3, 20, 32), rt::kStreamErrorNoHeader, 0, 0},
        {"a chunk filling the block", Section("ADAT", 2, 9216 - 12, 9216), rt::kStreamErrorNoHeader, 0, 0},
        {"a length that wraps", Section("ADAT", 2, 0xFFFFFFF8u, 32), rt::kStreamErrorNoHeader, 0, 0},
        {"a header search at the block's end", Section("ADAT", 2, 9216 - 12 - 20, 9216), rt::kStreamErrorNoHeader, 0,
         9216 - 20},
        {"a header in the last word", Section("ADAT", 2, 9216 - 32 - 12, 9184), 0, 9184, 9216 - 32},
        {"a short read", Section("ADAT", 2, 20, 32, 35), rt::kStreamErrorNoHeader, 0, 32},
        {"a chunk longer than the read", Section("ADAT", 2, 100, 128, 64), rt::kStreamErrorNoHeader, 0, 0},
        {"nothing read", {}, rt::kStreamErrorNoHeader, 0, 0},
    };
    for (const Case& c : cases) {
        const rt::StreamHeaderSearch found =
            rt::FindStreamHeader(c.block.data(), static_cast<std::uint32_t>(c.block.size()));
        EXPECT_EQ(found.mError, c.error) << c.what;
        EXPECT_EQ(found.mHeaderOffset, c.header) << c.what;
        EXPECT_EQ(found.mUserDataBytes, c.userData) << c.what;
    }
}

TEST(StreamHeader, HandleCountersRestartAtOneAfterTheirLast) {
    // Checked at compile time. The index skips 0 and stays below the bits that mark a handle, so
    // adding such a bit cannot change the index.
    static_assert(rt::NextStreamHandleIndex(0) == 1);
    static_assert(rt::NextStreamHandleIndex(0x1FFFFFFE) == 0x1FFFFFFF);
    static_assert(rt::NextStreamHandleIndex(0x1FFFFFFF) == 1);  // handle 0x40000001 or 0x20000001 again
    EXPECT_EQ(rt::NextStreamHandleIndex(0x1FFFFFFF) | rt::kStreamHandleBit, 0x40000001u);
}

TEST(StreamHeader, EveryPrefixOfASectionIsSearchedWithinItself) {
    const std::vector<std::uint8_t> whole = Section("ADAT", 2, 21, 64, 200);
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        // Each prefix gets its own storage, so a search that reads past the given size also leaves
        // its allocation.
        const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const rt::StreamHeaderSearch found = rt::FindStreamHeader(prefix.data(), static_cast<std::uint32_t>(size));
        // The chunk is 12 + 21 = 33 bytes, which puts the header at 64. Its four bytes are
        // complete from 68 bytes on, and every shorter prefix must fail.
        EXPECT_EQ(found.mError == 0, size >= 68) << size;
    }
}

// What a registered receiver was handed.
class Notes final : public audio::IUserDataNotifier {
public:
    void UserDataNotify(void* block, int size) override {
        const auto* bytes = static_cast<const std::uint8_t*>(block);
        // Copies the bytes, so the checks do not depend on how long the player keeps its block.
        mBlocks.emplace_back(bytes, bytes + size);
    }
    std::vector<std::vector<std::uint8_t>> mBlocks;
};

// Stands in for a playing sound: counts how often it is told that a sound finished, and supplies
// further sections to a segmented stream.
class Instance final : public rt::ISndCallback {
public:
    void OnSoundFinishedPlaying() override { ++mFinished; }
    bool GetNextSampleCallback(int& offset, int& sample) override {
        // With nothing left to hand out, the false return lets the segmented stream come to its
        // end.
        if (mNext.empty()) {
            return false;
        }
        offset = mNext.front();
        sample = 1;
        mNext.erase(mNext.begin());
        return true;
    }
    int mFinished = 0;
    // Offsets of sections from the start of the bank file, used up from the front.
    std::vector<int> mNext;
};

// A square wave with a period of 64 frames, 32 high and 32 low. The 1600 frames used below last 50
// ms at 32000 Hz.
std::vector<std::int16_t> Tone(int frames) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 64 < 32 ? 6000 : -6000);
    }
    return samples;
}

// The player over the engine and a disc holding one streamed bank.
class StreamPlayerTest : public file_test::StartedDiscFixture {
protected:
    void SetUp() override {
        StartedDiscFixture::SetUp();
        engine_start::Start();
        rt::gHeap.InitOwned(0x100000);
        // The registration holds a pointer to a member of the fixture, so TearDown has to clear it
        // before the fixture goes away.
        audio::RegisterUserDataNotifier(&mNotes);
        std::string error;
        // The user data of 20, 0 and 21 bytes covers three layouts: a header at 32, at the
        // section's start, and at 64.
        ASSERT_TRUE(Tools::WriteStreamedBank({{Tone(1600), 32000, 0x11, std::string(20, 'a')},
                                              {Tone(1600), 32000, 0x22, ""},
                                              {Tone(1600), 32000, 0x33, std::string(21, 'c')}},
                                             640, mWritten, error))
            << error;
        Write("bank.sbk", mWritten.data);
        UseHeader(mWritten.header);
        mPlayer.Init();
    }
    void TearDown() override {
        // The player goes first because it uses the bank, the heap and the engine that are closed
        // after it.
        mPlayer.Deinit();
        audio::RegisterUserDataNotifier(nullptr);
        mBank.DeInit();
        rt::gHeap.Close();
        engine_start::Stop();
        StartedDiscFixture::TearDown();
    }

    void UseHeader(const std::vector<std::uint8_t>& header) {
        // A bank keeps the first table it was given, so it must be emptied before it can take
        // another.
        mBank.DeInit();
        // The bank is handed a pointer to these bytes, so they are kept in the fixture and not in
        // the caller's variable.
        mHeader = header;
        mBank.Init("bank.sbk", 0);
        ASSERT_TRUE(mBank.RegisterHeaderData("bank.sbk", reinterpret_cast<char*>(mHeader.data()),
                                             static_cast<std::uint32_t>(mHeader.size())));
    }

    // Runs the loader until it is idle.
    void Load() {
        // The limit keeps a loader that never becomes idle from hanging the test; the check below
        // fails instead.
        for (int pass = 0; pass < 50 && mPlayer.GetLoader().IsBusy(); ++pass) {
            Host::SettleThreads();
            mPlayer.Process();
        }
        // A failed ASSERT leaves only this helper, so the calling test carries on after it.
        ASSERT_FALSE(mPlayer.GetLoader().IsBusy());
    }

    // Engine service, one mix slice and the player's update, `slices` times.
    void Play(int slices) {
        for (int i = 0; i < slices; ++i) {
            Host::SettleThreads();
            SNDSYS_service();
            // The mixed samples are thrown away; mixing is needed only to move the streams
            // forward.
            std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};
            engine_start::MixSlice(out);
            mPlayer.Process();
        }
    }

    [[nodiscard]] std::uint32_t Start(int sample) const {
        return rt::SectionStart(mBank, static_cast<std::uint32_t>(sample));
    }

    // The back end with its own stream player in place of the fixture's.
    void StartBackEnd(rt::TbOrvik& backEnd) {
        // TearDown calls Deinit on this player again, so Deinit has to bear being called twice.
        mPlayer.Deinit();
        rt::TbSoundSystemInfo system;
        system.mNumberOfBanks = 4;
        ASSERT_TRUE(backEnd.Init(system));
    }

    // The bank's second sample, looped for ever.
    [[nodiscard]] rt::TbSoundSampleInfo LoopOfSample2() {
        rt::TbSoundSampleInfo info;
        info.mpBank = &mBank;
        info.mNumber = 2;
        info.mLoopCount = 9999;
        return info;
    }

    [[nodiscard]] const rt::Stream* Slot(std::int32_t handle) const {
        for (int i = 0; i < rt::kStreamSlots; ++i) {
            if (mPlayer.GetSlot(i).mHandle == handle) {
                return &mPlayer.GetSlot(i);
            }
        }
        // No slot holds the handle, as for a stream that was stopped. Most callers use the result
        // without checking it, so they must ask while the stream has its slot.
        return nullptr;
    }

    audio_runtime_test::TraceCapture mCapture;
    Notes mNotes;
    Tools::StreamedBank mWritten;
    std::vector<std::uint8_t> mHeader;
    rt::Bank::CSRMBank mBank;
    rt::StreamPlayer mPlayer;
};

TEST_F(StreamPlayerTest, RequestsReadTheirUserDataAndQueueTheSectionAtItsHeader) {
    ASSERT_TRUE(mPlayer.IsStreamAvailible());
    EXPECT_EQ(Start(1), 0u);
    const std::int32_t first = mPlayer.PlayRequest(&mBank, 1, 0, nullptr, 0.0f);
    // The first index, 1, joined with the stream bit.
    EXPECT_EQ(first, 0x40000001);
    // One request at a time is prepared.
    EXPECT_FALSE(mPlayer.IsStreamAvailible());
    EXPECT_EQ(mPlayer.PlayRequest(&mBank, 2, 0, nullptr, 0.0f), -1);
    Load();
    ASSERT_EQ(mNotes.mBlocks.size(), 1u);
    EXPECT_EQ(mNotes.mBlocks[0].size(), 32u);  // the whole chunk, its header included
    // Skips the chunk's 12-byte header to reach the payload.
    EXPECT_EQ(std::string(mNotes.mBlocks[0].begin() + 12, mNotes.mBlocks[0].end()), std::string(20, 'a'));
    ASSERT_NE(Slot(first), nullptr);
    EXPECT_EQ(Slot(first)->mSampleOffset, Start(1) + 32);
    // A request handle of 0 or more shows that the engine has the section queued.
    EXPECT_GE(Slot(first)->mRequestHandle, 0);
    EXPECT_EQ(mPlayer.GetLastStreamError(first), 0);

    const std::int32_t third = mPlayer.PlayRequest(&mBank, 3, 0, nullptr, 0.0f);
    // The refused request used up no index, so this is the second handle and not the third.
    EXPECT_EQ(third, 0x40000002);
    Load();
    ASSERT_EQ(mNotes.mBlocks.size(), 2u);
    EXPECT_EQ(mNotes.mBlocks[1].size(), 33u);
    // The chunk is 33 bytes, but the header starts at the next multiple of 32.
    EXPECT_EQ(Slot(third)->mSampleOffset, Start(3) + 64);

    // Sample 0 and numbers past the bank play sample 1.
    EXPECT_EQ(Start(0), Start(1));
    EXPECT_EQ(Start(4), Start(1));
    const std::int32_t zero = mPlayer.PlayRequest(&mBank, 0, 0, nullptr, 0.0f);
    Load();
    EXPECT_EQ(Slot(zero)->mSampleOffset, Start(1) + 32);

    // Three slots play: a fourth request is refused.
    EXPECT_FALSE(mPlayer.IsStreamAvailible());
    EXPECT_EQ(mPlayer.PlayRequest(&mBank, 2, 0, nullptr, 0.0f), -1);
    // Stopping frees the slot at once, and the handle is dead from then on: a second stop returns
    // false.
    EXPECT_TRUE(mPlayer.StopStream(third));
    EXPECT_FALSE(mPlayer.IsStreamPlaying(third));
    EXPECT_FALSE(mPlayer.StopStream(third));
    EXPECT_TRUE(mPlayer.IsStreamAvailible());
    // A section with no user data is queued at its start, and nobody is told.
    const std::int32_t plain = mPlayer.PlayRequest(&mBank, 2, 0, nullptr, 0.0f);
    // Samples 1, 3 and 0 took the indices 1 to 3, and the two refusals took none.
    EXPECT_EQ(plain, 0x40000004);
    Load();
    EXPECT_EQ(mNotes.mBlocks.size(), 3u);
    EXPECT_EQ(Slot(plain)->mSampleOffset, Start(2));
    EXPECT_EQ(mCapture.Breaks(), 0);
}

TEST_F(StreamPlayerTest, ALoopingSectionAlwaysHasItsNextPassQueued) {
    Instance instance;
    const std::int32_t handle = mPlayer.PlayRequest(&mBank, 2, rt::kStreamFlagLooping, &instance, 0.0f);
    Load();
    const int channel = mPlayer.GetStreamChannel(handle);
    SNDSTREAMSTATUS status{};
    ASSERT_EQ(SNDSTRM_status(channel, &status), 0);
    // One request is the pass that is playing and the other is the pass waiting behind it, so the
    // engine has no gap between them.
    EXPECT_EQ(status.outstandingrequests, 2);
    std::int32_t seen = status.currentrequest;
    int passes = 0;
    for (int slice = 0; slice < 400 && passes < 3; ++slice) {
        Play(1);
        ASSERT_EQ(SNDSTRM_status(channel, &status), 0);
        ASSERT_EQ(status.outstandingrequests, 2) << slice;  // queued again as soon as a pass ends
        // A new current request means that the engine has moved on to the next pass.
        if (status.currentrequest != seen) {
            seen = status.currentrequest;
            ++passes;
        }
    }
    EXPECT_EQ(passes, 3);
    EXPECT_TRUE(mPlayer.IsStreamPlaying(handle));
    EXPECT_GE(mPlayer.GetStreamCurrentTime(handle), 0);
    EXPECT_EQ(instance.mFinished, 0);
}

TEST_F(StreamPlayerTest, ASectionPlaysToItsEndAndFreesItsSlot) {
    Instance instance;
    const std::int32_t handle = mPlayer.PlayRequest(&mBank, 1, 0, &instance, 0.0f);
    Load();
    // The limit turns a stream that never ends into a failed check below.
    for (int slice = 0; slice < 400 && mPlayer.IsStreamPlaying(handle); ++slice) {
        Play(1);
    }
    EXPECT_FALSE(mPlayer.IsStreamPlaying(handle));
    EXPECT_EQ(instance.mFinished, 1);
    // A handle whose stream has ended has no time, which is given as -1.
    EXPECT_EQ(mPlayer.GetStreamCurrentTime(handle), -1);
    EXPECT_TRUE(mPlayer.IsStreamAvailible());
}

TEST_F(StreamPlayerTest, ASegmentedStreamAsksItsInstanceForEachNextSection) {
    Instance instance;
    // The stream plays three sections in all: the one requested and these two.
    instance.mNext = {static_cast<int>(Start(1)), static_cast<int>(Start(1))};
    const std::int32_t handle = mPlayer.PlayRequest(&mBank, 1, rt::kStreamFlagSegmented, &instance, 0.0f);
    Load();
    EXPECT_EQ(instance.mNext.size(), 1u);         // the second section went in behind the first at once
    // Section 1 has 12 + 20 bytes of user data, so 32 is the distance from each offset the
    // instance gives to the header.
    EXPECT_EQ(Slot(handle)->mSampleOffset, 32u);  // from now on, the user-data prefix
    // Three sections get three times the slices allowed for one.
    for (int slice = 0; slice < 1200 && mPlayer.IsStreamPlaying(handle); ++slice) {
        Play(1);
    }
    EXPECT_TRUE(instance.mNext.empty());
    EXPECT_FALSE(mPlayer.IsStreamPlaying(handle));
    EXPECT_EQ(instance.mFinished, 3);  // two sections gave way to the next, then the end
}

// A section that cannot play flags its slot; the back end's next update then stops it with -2. The
// loader is idle again after every failure, so later requests still play.
TEST_F(StreamPlayerTest, SectionsThatCannotPlayFlagTheirSlotAndLeaveTheLoaderFree) {
    Host::ForgetReports();  // the damaged file is named again, however often the test runs
    Host::ReportCapture report;
    // This section fills bytes 0 to 127 of the file and the next one 128 to 255. The file is 256
    // bytes long, so an offset of 4096 lies past its end.
    std::vector<std::uint8_t> hash = Section("", 0, 0, 64, 128);
    std::copy_n("HASH", 4, hash.begin() + 4);
    std::vector<std::uint8_t> file = hash;
    // The user data ends at 32, where the header is looked for, but the header is placed at 96.
    const std::vector<std::uint8_t> noHeader = Section("ADAT", 2, 20, 96, 128);
    file.insert(file.end(), noHeader.begin(), noHeader.end());
    Write("broken.sbk", file);
    Write("cut.sbk", file);
    struct Case {
        const char* what;
        const char* name;
        std::uint32_t offset;
        std::int32_t error;  // 0: the bank itself is refused
        const char* message;
    };
    for (const Case& c :
         {Case{"old user data", "broken.sbk", 0, rt::kStreamErrorOldUserData, "Old user data format"},
          Case{"no header", "broken.sbk", 128, rt::kStreamErrorNoHeader, "didn't start with 'SCH1'"},
          Case{"past the end", "cut.sbk", 4096, 0,
               "cut.sbk cannot be played (it is cut short: 256 bytes, its sample 1 starts at byte 4096)"},
          Case{"no file", "missing.sbk", 0, rt::kStreamErrorNoFile, "File open operation failed"}}) {
        // A bank table with a single record: the count, then the offset, length and hash of the
        // sample.
        std::vector<std::uint8_t> header;
        Tools::AppendBe(header, 1, 4);
        Tools::AppendBe(header, c.offset, 4);
        Tools::AppendBe(header, 100, 4);
        Tools::AppendBe(header, 0x44, 4);
        rt::Bank::CSRMBank bank;
        bank.Init(c.name, 0);
        const bool registered = bank.RegisterHeaderData(c.name, reinterpret_cast<char*>(header.data()),
                                                        static_cast<std::uint32_t>(header.size()));
        if (c.error == 0) {
            // A section the file does not reach: the file was cut short, and nothing of the bank plays.
            EXPECT_FALSE(registered) << c.what;
            // A refused bank is named in the host's report; the failures found while loading
            // appear in the runtime's trace.
            EXPECT_NE(report.Text().find(c.message), std::string::npos) << c.what << "\n" << report.Text();
            continue;
        }
        ASSERT_TRUE(registered) << c.what;
        const std::int32_t handle = mPlayer.PlayRequest(&bank, 1, 0, nullptr, 0.0f);
        ASSERT_GT(handle, 0) << c.what;
        Load();
        EXPECT_EQ(mPlayer.GetLastStreamError(handle), c.error) << c.what;
        // Nothing was queued with the engine, but the slot still holds the handle along with its
        // error.
        EXPECT_EQ(Slot(handle)->mRequestHandle, -1) << c.what;
        EXPECT_NE(mCapture.Text().find(c.message), std::string::npos) << c.what << "\n" << mCapture.Text();
        EXPECT_EQ(mPlayer.GetLoader().GetState(), rt::FILEOPSTATE_NULL) << c.what;
        // A flagged stream keeps its slot until it is stopped. There are only three slots, so each
        // case gives its own back.
        EXPECT_TRUE(mPlayer.StopStream(handle));
        bank.DeInit();
    }
    EXPECT_EQ(mNotes.mBlocks.size(), 1u);  // the chunk before the missing header was still handed on
    const std::int32_t good = mPlayer.PlayRequest(&mBank, 2, 0, nullptr, 0.0f);
    Load();
    EXPECT_GE(Slot(good)->mRequestHandle, 0);
    EXPECT_EQ(mPlayer.GetLastStreamError(good), 0);
}

// The back end hands streamed-bank samples to the player and stops a stream that failed.
TEST_F(StreamPlayerTest, TheBackEndStreamsStreamedBanksAndEndsFailedStreams) {
    rt::TbOrvik backEnd;
    StartBackEnd(backEnd);
    rt::TbSoundSampleInfo info = LoopOfSample2();
    const int handle = backEnd.PlaySample(info);
    EXPECT_EQ(handle, 0x40000001);
    EXPECT_TRUE(backEnd.IsHandleValid(handle));
    // Does the same as Load, but for the back end's own player.
    for (int pass = 0; pass < 50 && backEnd.GetStreamPlayer().GetLoader().IsBusy(); ++pass) {
        Host::SettleThreads();
        backEnd.Process();
    }
    // The mask limits the change to the volume. The result is 0 for a live stream, -1 once its
    // handle is gone, and -2 when the stream had failed and was stopped by this call.
    info.mMask = rt::TbSoundSampleInfo::kMaskVolume;
    info.mVolume = 0.5f;
    EXPECT_EQ(backEnd.SetChannelInfo(handle, nullptr, info), 0);
    EXPECT_TRUE(backEnd.StopChannel(handle));
    EXPECT_EQ(backEnd.SetChannelInfo(handle, nullptr, info), -1);

    rt::Bank::CSRMBank missing;
    missing.Init("missing.sbk", 0);
    // The table is a good one under the name of a file that does not exist. The bank therefore
    // registers, and the failure comes only when a sample is loaded.
    std::vector<std::uint8_t> header = mWritten.header;
    ASSERT_TRUE(missing.RegisterHeaderData("missing.sbk", reinterpret_cast<char*>(header.data()),
                                           static_cast<std::uint32_t>(header.size())));
    info.mpBank = &missing;
    const int lost = backEnd.PlaySample(info);
    // The request itself succeeds, because the file is opened later by the loader.
    ASSERT_GT(lost, 0);
    for (int pass = 0; pass < 50 && backEnd.GetStreamPlayer().GetLoader().IsBusy(); ++pass) {
        Host::SettleThreads();
        backEnd.Process();
    }
    EXPECT_EQ(backEnd.SetChannelInfo(lost, nullptr, info), -2);
    EXPECT_FALSE(backEnd.GetStreamPlayer().IsStreamPlaying(lost));
    // The back end is closed before the bank that its samples came from is emptied.
    backEnd.Close();
    missing.DeInit();
}

// A streamed sound is placed like a voice: its 3-D position becomes an azimuth in degrees for the
// stream, and the stream's voice turns to it; a 2-D pan does the same.
TEST_F(StreamPlayerTest, TheBackEndPlacesAStreamedSound) {
    rt::TbOrvik backEnd;
    StartBackEnd(backEnd);
    rt::TbSoundSampleInfo info = LoopOfSample2();
    info.mPosition = {10.0f, 0.0f, 0.0f};  // on the listener's right vector: the engine's left
    info.mMask = rt::TbSoundSampleInfo::kMaskPosition;
    const int handle = backEnd.PlaySample(info);
    ASSERT_GT(handle, 0);
    const int channel = backEnd.GetStreamPlayer().GetStreamChannel(handle);
    int voice = -1;
    // The voice appears only after the section has loaded and the engine has mixed some slices, so
    // the test updates and mixes until one is found, with a limit.
    for (int pass = 0; pass < 100 && voice < 0; ++pass) {
        Host::SettleThreads();
        backEnd.Process();
        std::array<std::array<std::int32_t, MIX_SLICE>, 4> out{};
        engine_start::MixSlice(out);
        for (int v = 0; v < SNDVOICEI_count(); ++v) {
            // Looks for a voice that is playing under a valid handle; only the stream was started,
            // so that voice belongs to it.
            if (SNDVOICEI_voice(v).state == 1 && SNDVOICEI_voice(v).handle >= 0) {
                voice = v;
            }
        }
    }
    ASSERT_GE(voice, 0);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(SNDVOICEI_voice(voice).azimuth, 49151);  // given before the sound started, applied at its start
    // Marks the sound as 2-D, so that the pan places it in place of the position. 0x4000 must
    // reach the voice unchanged.
    info.mFlags |= rt::TbSoundSampleInfo::kFlag2D;
    info.mPan = 0x4000;
    info.mMask = rt::TbSoundSampleInfo::kMaskPan;
    EXPECT_EQ(backEnd.SetChannelInfo(handle, nullptr, info), 0);
    EXPECT_EQ(SNDVOICEI_voice(voice).azimuth, 0x4000);
    backEnd.Close();
}

}  // namespace stream_player_test
