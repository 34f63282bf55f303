// The event runtime started over the sound engine with one memory bank of three tones, categories
// registered over it, and the clock stepped in 10 ms strides: the fixture of the runtime's tests.
#pragma once
#include <gtest/gtest.h>

#include "audio/runtime/brisel/placeholder_manager.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/engine/tests/engine_start.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/brisel_main.h"
#include "audio/runtime/brisel/runtime_rand.h"
#include "audio/runtime/brisel/runtime_time.h"
#include "audio/runtime/tests/console_image.h"
#include "audio/runtime/tests/trace_capture.h"
#include "foundation/containers/default_allocator.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/timer.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "tools/sound/sound_bank_writer.h"
#include "tools/sound/sound_bath_table.h"
#include "tools/sound/sound_category_writer.h"

namespace runtime_fixture {

namespace rt = audio::BriselRT;
using audio_runtime_test::ConsoleImage;

// A start turns trace channel 0 on; later tests expect the channels as they were.
inline void TraceChannelsOff() {
    // Works through the global debug object, so the switch reaches beyond the fixture that calls
    // it.
    for (int channel = 0; channel < rt::kTraceChannels; ++channel) {
        rt::gAudioDebug->EnableTrace(channel, false);
    }
}

// The bank's samples by name hash: 0xA1 lasts 1000 ms, 0xA2 3000 ms, 0xA3 500 ms.
constexpr std::uint32_t kShort = 0xA1, kLong = 0xA2, kBrief = 0xA3;

// One channel of a constant value at 8000 frames a second, so the length is frames / 8000: 4000
// frames last 500 ms and 24000 last 3000 ms.
inline Tools::SoundPatch Tone(int frames) {
    Tools::SoundTimbre timbre;
    timbre.sampleRate = 8000;
    timbre.channels = {std::vector<std::int16_t>(static_cast<std::size_t>(frames), 1000)};
    return Tools::SoundPatch{{timbre}};
}

// Lowest and highest are equal for both volume and pan, so the variation adds no random spread to
// either. The weight is left to the caller, for events that choose among several sounds.
inline Tools::CategorySound Sound(std::uint32_t hash, std::uint32_t weight = 1, std::uint16_t flags = 0) {
    Tools::CategorySound sound;
    sound.flags = flags;
    sound.samples = {Tools::CategorySample{1, 0, 0, hash}};
    Tools::CategoryVariation variation;
    variation.weight = weight;
    variation.minVolume = variation.maxVolume = 100;
    variation.minPan = variation.maxPan = 50;
    sound.variation = variation;
    return sound;
}

// An event with no instance limit, heard up to 100 units away.
inline Tools::CategoryEvent Event(std::uint32_t id, std::vector<Tools::CategorySound> sounds, std::uint16_t flags = 0) {
    Tools::CategoryEvent event;
    event.eventId = id;
    event.flags = flags;
    event.instanceLimit = 0;
    event.sounds = std::move(sounds);
    return event;
}

// Each flag is a single bit, so flags can be combined with | for the events and sounds above.
constexpr std::uint16_t kMulti = 0x08, kStitched = 0x10, kShuffle = 0x40, kTopToBottom = 0x80, kContinuous = 0x100,
                        k2D = 0x200;

class Runtime : public ::testing::Test {
protected:
    // Brings up threads and timer first, then the engine, then the runtime on top of it. The seeds
    // and the handle index are reset before Init because they are globals that would otherwise
    // carry over from an earlier test.
    void SetUp() override {
        THREAD_init();
        ASSERT_EQ(TIMER_init(0), 100);
        Host::SettleThreads();
        engine_start::Start();
        // With fixed seeds, the random choices repeat from run to run, whichever tests ran before.
        rt::SeedRuntimeRand(rt::kRuntimeRandDefaultSeed);
        rt::PlaceHolderSoundManager::mRandomSeed = 0;
        rt::PlaceHolderSamplePicker::mRandomSeed = 0;
        rt::mHandleIndex = 0;
        ASSERT_TRUE(mMain.Init(TOLV::Common::DefaultIAllocator::GetSingletonPtr(), rt::CAudioConfig{}));
        mMain.GetMapStreamer().SetBankType("");
        std::string error;
        // The table in front lists the hashes in the order of the tones behind it: kShort goes
        // with 8000 frames, kLong with 24000 and kBrief with 4000. Reordering one list without the
        // other would give the hashes the wrong lengths.
        mBank = std::make_unique<ConsoleImage>(
            "tones.sdt", Tools::WriteSoundBank(
                             {Tools::BathPatch({kShort, kLong, kBrief}), Tone(8000), Tone(24000), Tone(4000)}, error));
        ASSERT_EQ(error, "");
        Run(300);  // clear of the clock's start, where every retrigger time still holds
    }
    void TearDown() override {
        // The runtime is shut down while the engine under it still stands; the engine and the
        // simulated hardware follow.
        mMain.Deinit();
        TraceChannelsOff();
        Snd::System::Restore();
        Host::Ax::Reset();
    }

    // Registers a category over the bank: its slot.
    std::uint32_t Load(std::vector<Tools::CategoryEvent> events) {
        Tools::CategoryLayout layout;
        layout.bankName = "Game/tones";
        layout.events = std::move(events);
        // The image is kept for the life of the fixture because the runtime goes on using its
        // memory. Holding it by pointer keeps the reference valid when the vector grows with a
        // later Load.
        ConsoleImage& image =
            *mImages.emplace_back(std::make_unique<ConsoleImage>("category", Tools::WriteCategoryImage(layout)));
        // Fix-up has to come before registration, which takes the data as already fixed up.
        EXPECT_TRUE(rt::FixUpCategoryData(image.View()));
        const std::uint32_t slot = mMain.GetMapStreamer().RegisterFixedUpCategoryData(
            nullptr, image.Data(), static_cast<std::uint32_t>(image.Bytes().size()), 0x51);
        int bank = -1;
        // The bank is shared by all categories loaded here, so only the first Load registers it;
        // later calls find bank 0 present.
        if (!mMain.GetMapStreamer().IsBankLoaded(0)) {
            EXPECT_TRUE(
                mMain.GetMapStreamer().RegisterMemoryBankData("Game/tones", reinterpret_cast<char*>(mBank->Data()),
                                                              static_cast<std::uint32_t>(mBank->Bytes().size()), bank));
        }
        return slot;
    }

    // Returns the new instance's handle, or 0 when nothing was started. The defaults give a plain
    // request with no older handle.
    std::uint32_t Play(std::uint32_t slot, std::uint32_t event, rt::TbSoundPosition at = {}, std::uint32_t older = 0,
                       float maxDistanceGain = 0.0f) {
        rt::TbAudioEvent request(slot, event);
        request.mPosition = at;
        request.mMinMaxDist.mMaxDistGain = maxDistanceGain;
        return Player().PlayEvent(older, request);
    }

    // Steps the clock and the runtime in 10 ms strides.
    void Run(int ms) {
        // Time is rounded up to whole strides: Run(25) makes three and moves the clock by 30 ms.
        // In each stride the clock moves first, then the threads it woke settle, so that Process
        // sees their finished work.
        for (int t = 0; t < ms; t += 10) {
            Host::AdvanceTimeMilliseconds(10);
            Host::SettleThreads();
            mMain.Process();
        }
    }

    rt::BriselPlayer& Player() { return mMain.GetBriselPlayer(); }
    rt::PlaceHolderManager& Instances() { return mMain.GetPlaceHolderManager(); }
    rt::PlaceHolder* Find(std::uint32_t handle) { return Instances().FindPlaceHolder(handle); }
    // For handles of instances still in use. Where the instance may already have ended, use Find
    // and test for null.
    rt::PlaceHolderProperties& Of(std::uint32_t handle) {
        rt::PlaceHolder* instance = Find(handle);
        EXPECT_NE(instance, nullptr) << handle;
        return instance->Properties();
    }
    bool Playing(std::uint32_t handle) { return Of(handle).IsFlagSet(rt::kPhPlaying); }
    int InUse() {
        int count = 0;
        Instances().ForEachInUse([&](rt::PlaceHolder&) { ++count; });
        return count;
    }
    // Collects the handles by following the rank links from the head, so a test can compare the
    // whole order at once.
    std::vector<std::uint32_t> Ranked() {
        std::vector<std::uint32_t> handles;
        for (const rt::PlaceHolder* at = Instances().RankedHead(); at != nullptr; at = at->mpRankNext) {
            handles.push_back(at->Properties().mPhHandle);
        }
        return handles;
    }
    // The chosen sound's position in its event's list.
    static std::size_t SoundPosition(const rt::PlaceHolderProperties& p) {
        // The pointer difference counts sounds, not bytes, so the second sound gives 1. The chosen
        // sound must lie in the list of the same event.
        return static_cast<std::size_t>(p.mpSoundData - rt::Sounds(*p.mpEventData));
    }

    audio_runtime_test::TraceCapture mCapture;
    // Members are destroyed in reverse order, so mMain goes first, while the images, the bank and
    // the simulated clock it used still exist.
    Host::ScopedSimulatedClock mClock;
    std::unique_ptr<ConsoleImage> mBank;
    std::vector<std::unique_ptr<ConsoleImage>> mImages;
    rt::BriselMain mMain;
};

}  // namespace runtime_fixture
