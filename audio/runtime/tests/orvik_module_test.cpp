/*
 * Checks the arithmetic and bookkeeping of the sound back end against results worked out by hand.
 * A test fills a sample record, sets the mask bits for the fields that count, and hands it to the
 * back end, which derives placement, ducking and reverb from it or turns it into voice options.
 * The fixture opens the global heap before a test and closes it afterwards, so the tests share
 * that state and must run one at a time. The test that plays a bank sample starts the engine and
 * undoes that itself. The last part sends requests through system commands and checks the tick
 * conversion.
 */
#include "audio/runtime/brisel/orvik_module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/tests/engine_start.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/tests/console_image.h"
#include "audio/runtime/tests/trace_capture.h"
#include "tools/sound/sound_bath_table.h"

namespace orvik_module_test {

namespace rt = audio::BriselRT;
using Info = rt::TbSoundSampleInfo;

class BackEnd : public ::testing::Test {
protected:
    void SetUp() override { rt::gHeap.InitOwned(0x10000); }
    void TearDown() override {
        mBackEnd.reset();  // its table goes back to the heap first
        rt::gHeap.Close();
    }

    // A 3-D record at a position, the listener at the origin facing +z with +y up.
    static Info At(float x, float y, float z) {
        // Distances, ducking and reverb keep their defaults, so a test changes just what it is
        // about. Position is the one mask bit set here; a test that wants pitch or reverb applied
        // has to add the bit.
        Info info;
        info.mPosition = {x, y, z};
        info.mMask = Info::kMaskPosition;
        return info;
    }

    audio_runtime_test::TraceCapture mCapture;
    // Built together with the fixture, before SetUp opens the heap, so construction must not need
    // heap memory.
    std::unique_ptr<rt::TbOrvik> mBackEnd = std::make_unique<rt::TbOrvik>();
    // Declared after mBackEnd because members are initialized in order. It dangles once TearDown
    // has reset the pointer.
    rt::TbOrvik& mOrvik = *mBackEnd;
};

TEST_F(BackEnd, PlacesSoundsAroundTheListener) {
    struct Case {
        rt::TbSoundPosition mAt;
        std::uint16_t mAzimuth;
        float mVolume;
    };
    // A full turn is 65535 and fractions are cut: -x is a quarter turn, +x three quarters,
    // 49151.25 stored as 49151. Volume falls in a straight line from 1 at 2 units towards 0 at
    // 100, so 10 units give (100 - 10) / 98 = 0.91836735.
    for (const Case& c :
         {Case{{10, 0, 0}, 49151, 0.91836735f},  // on mRight: the engine's left half
          Case{{-10, 0, 0}, 16383, 0.91836735f}, Case{{0, 0, 50}, 0, (100.0f - 50.0f) / 98.0f},  // ahead at 50 units
          Case{{0, 0, 0}, 0, 1.0f},                                                              // at the listener
          Case{{0.05f, 0, 0}, 0, 1.0f},     // too near for a direction
          Case{{0, 0, -1.5f}, 0, 1.0f}}) {  // behind, within the least distance
        const rt::Placement p = mOrvik.Get3DParameters(At(c.mAt.x, c.mAt.y, c.mAt.z), 0);
        // The case behind the listener checks its volume alone; the azimuth behind is asserted
        // after the loop, from 10 units away.
        if (c.mAt.z >= 0) {
            EXPECT_EQ(p.mAzimuth, c.mAzimuth) << c.mAt.x << "," << c.mAt.z;
        }
        EXPECT_FLOAT_EQ(p.mVolumeFactor, c.mVolume) << c.mAt.x << "," << c.mAt.z;
    }
    EXPECT_EQ(mOrvik.Get3DParameters(At(0, 0, -10), 0).mAzimuth, 32767);  // behind: 180 degrees, truncated

    Info far = At(0, 0, 120);
    // 120 units is past the far limit of 100, where the volume stops falling and holds this gain.
    far.mDistance.mMaxDistanceGain = 0.25f;
    EXPECT_FLOAT_EQ(mOrvik.Get3DParameters(far, 0).mVolumeFactor, 0.25f);
    Info own = At(0, 0, 30);
    own.mMask |= Info::kMaskOwnDistances;
    // The record's own limits, 10 and 50, replace the defaults because of the mask bit above. 30
    // units is half of the way, so the volume is half way between 1 and the far gain of 0.5, which
    // is 0.75.
    own.mDistance = {10.0f, 50.0f, 0.0f, 0.5f};
    EXPECT_FLOAT_EQ(mOrvik.Get3DParameters(own, 0).mVolumeFactor, 0.5f + 0.5f * 20.0f / 40.0f);
}

TEST_F(BackEnd, DucksSoundsOffCameraAndDerivesReverbFromDistance) {
    // Ducking grows between 40 and 80 degrees for the first angle and between 30 and 60 for the
    // second; the last number is the percentage left beyond. 60 degrees is half way through the
    // first band and 45 half way through the second, so both give 0.75.
    const rt::TbOffScreenDucking services{0, 0, 40, 80, 30, 60, 50};
    EXPECT_FLOAT_EQ(rt::TbOrvik::CalcOffCameraDucking(services, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(rt::TbOrvik::CalcOffCameraDucking(services, 60, 0), 0.5f + 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(rt::TbOrvik::CalcOffCameraDucking(services, 90, 0), 0.5f);
    EXPECT_FLOAT_EQ(rt::TbOrvik::CalcOffCameraDucking(services, 0, 45), 0.5f + 0.5f * 0.5f);
    // With 100 percent left there is no ducking, however far off the angles are.
    const rt::TbOffScreenDucking builtIn{0, 0, 40, 90, 25, 50, 100};
    EXPECT_FLOAT_EQ(rt::TbOrvik::CalcOffCameraDucking(builtIn, 180, 90), 1.0f);

    Info behind = At(10, 0, 0);
    // A sound on +x lies 90 degrees from straight ahead, past the end of the band at 80, so the
    // full duck multiplies the distance volume.
    behind.mOffScreenDucking = services;
    EXPECT_FLOAT_EQ(mOrvik.Get3DParameters(behind, 0).mVolumeFactor, 0.91836735f * 0.5f);

    // The send grows from mReverbMin at 10 units to mReverbMax at 50. At 30 units that is 20 +
    // (100 - 20) * 20 / 40 = 60. Passing -1 asks for this derived value.
    mOrvik.Set3DReverbInfo({10.0f, 50.0f});
    Info send = At(0, 0, 30);
    send.mReverbMin = 20;
    send.mReverbMax = 100;
    EXPECT_EQ(mOrvik.Get3DParameters(send, -1).mReverbSend, 60);
    EXPECT_EQ(mOrvik.Get3DParameters(At(0, 0, 5), -1).mReverbSend, 0);
    EXPECT_EQ(mOrvik.Get3DParameters(send, 33).mReverbSend, 33);  // a set send stays
}

TEST_F(BackEnd, ConvertsPitchAndVolumeForTheVoice) {
    EXPECT_FLOAT_EQ(rt::ConvertPitchIndexToFrequency(0), 1.0f);
    // The scale has no step of 1/96: index 1 already gives 2/96 of an octave and index 95 a whole
    // one. A negative index gives the reciprocal of its positive twin.
    EXPECT_FLOAT_EQ(rt::ConvertPitchIndexToFrequency(1), std::pow(2.0f, 2.0f / 96.0f));
    EXPECT_FLOAT_EQ(rt::ConvertPitchIndexToFrequency(-1), 1.0f / std::pow(2.0f, 2.0f / 96.0f));
    EXPECT_FLOAT_EQ(rt::ConvertPitchIndexToFrequency(95), 2.0f);

    SNDPLAYOPTS opts{};
    Info loud = At(0, 0, 1);
    // At 1 unit the distance factor is 1, so the whole 1.5 reaches the conversion to the voice's
    // range.
    loud.mVolume = 1.5f;
    loud.mMask |= Info::kMaskPitch | Info::kMaskReverb;
    loud.mPitch = 95;
    loud.mReverbLevel = -5;
    std::uint8_t voiceVolume = 0;
    loud.mpVoiceVolume = &voiceVolume;
    EXPECT_EQ(mOrvik.SetChannelInfo(0, &opts, loud), 0);
    EXPECT_EQ(opts.vol, 127);  // clamped, not wrapped
    EXPECT_EQ(voiceVolume, 127);
    // Index 95 is a factor of 2, and 4096 stands for a factor of 1.
    EXPECT_EQ(opts.pitchmult, 8192);
    EXPECT_EQ(opts.fxlevel0, 0);  // a negative send is sent as 0
    // Bits that were applied are taken out of the mask, so the caller sets them anew for a later
    // change.
    EXPECT_EQ(loud.mMask, 0u);

    Info frozen = At(0, 0, 1);
    // The options still hold 8192 from the call before, so the 0 below shows that a frozen sound
    // writes its pitch even without the pitch bit.
    frozen.mFlags = Info::kFlagFrozen;
    EXPECT_EQ(mOrvik.SetChannelInfo(0, &opts, frozen), 0);
    EXPECT_EQ(opts.pitchmult, 0);

    Info flat;
    flat.mFlags = Info::kFlag2D;
    flat.mPan = 0x4000;
    flat.mMask = Info::kMaskPosition;
    EXPECT_EQ(mOrvik.SetChannelInfo(0, &opts, flat), 0);
    EXPECT_EQ(opts.azimuth, 0);                  // position changed: straight ahead
    EXPECT_EQ(flat.mMask, Info::kMaskPosition);  // and the bit stays for 2-D sounds
    // With both bits set the pan wins over the straight-ahead azimuth that the position bit alone
    // gives.
    flat.mMask |= Info::kMaskPan;
    EXPECT_EQ(mOrvik.SetChannelInfo(0, &opts, flat), 0);
    EXPECT_EQ(opts.azimuth, 0x4000);
}

TEST_F(BackEnd, ListenersHandlesAndReverbPresets) {
    const rt::TbSoundPosition five[5] = {};
    // Five listeners are too many and none is too few; a refused call leaves the stored count as
    // it was.
    EXPECT_FALSE(mOrvik.SetListenerPosition(5, five));
    EXPECT_FALSE(mOrvik.SetListenerPosition(0, five));
    EXPECT_EQ(mOrvik.GetNumListeners(), 0u);
    const rt::TbSoundPosition two[2] = {{0, 0, 0}, {100, 0, 0}};
    ASSERT_TRUE(mOrvik.SetListenerPosition(2, two));
    EXPECT_FLOAT_EQ(mOrvik.Get3DParameters(At(100, 0, 10), 0).mDistance, 10.0f);  // the nearer listener
    const rt::TbSoundPosition front[1] = {{1, 0, 0}};
    const rt::TbSoundPosition top[1] = {{0, 1, 0}};
    // Setting directions also sets the number of listeners, here from two down to one.
    ASSERT_TRUE(mOrvik.SetListenerDirection(1, front, top));
    float position[3] = {}, forwards[3] = {};
    mOrvik.GetListenerDirection(position, forwards);
    EXPECT_EQ(forwards[0], 1.0f);
    EXPECT_EQ(mOrvik.GetNumListeners(), 1u);

    EXPECT_FALSE(mOrvik.IsHandleValid(-1));
    EXPECT_TRUE(mOrvik.IsHandleValid(0x40000001));
    EXPECT_TRUE(mOrvik.PauseAll());
    EXPECT_TRUE(mOrvik.IsPaused());
    EXPECT_TRUE(mOrvik.RestartAll());
    EXPECT_FALSE(mOrvik.IsPaused());

    char data[16] = {};
    // Null data is refused without taking the preset's place, so the registration after it still
    // succeeds. Once the place is taken, another registration is refused and traced.
    EXPECT_FALSE(mOrvik.RegisterReverbPresetData(nullptr, rt::eHall, 16));
    EXPECT_TRUE(mOrvik.RegisterReverbPresetData(data, rt::eHall, 16));
    EXPECT_FALSE(mOrvik.RegisterReverbPresetData(data, rt::eHall, 16));
    EXPECT_NE(mCapture.Text().find("SOUND - ReverbPreset 5 already has data\n"), std::string::npos);

    rt::TbSoundSystemInfo info;
    // A bank count of zero is reported, yet Init still succeeds.
    info.mNumberOfBanks = 0;
    EXPECT_TRUE(mOrvik.Init(info));
    EXPECT_NE(mCapture.Text().find("TbOrvik: Number of banks out of range\n"), std::string::npos);
    EXPECT_EQ(mOrvik.GetMaxChannels(), 1u);

    // Earlier calls may have raised the count already, so the check compares against this value.
    const int breaks = mCapture.Breaks();
    Info volume;
    EXPECT_EQ(mOrvik.SetChannelVolume(1, volume), 0);  // not this back end's way: reported
    EXPECT_EQ(mCapture.Breaks(), breaks + 1);
}

TEST_F(BackEnd, PlaysMemoryBankSamplesOnVoices) {
    engine_start::Start();
    std::string error;
    Tools::SoundTimbre tone;
    tone.channels = {std::vector<std::int16_t>(32000, 1000)};
    audio_runtime_test::ConsoleImage image("dice.sdt", Tools::WriteSoundBank({Tools::BathPatch({7}), {{tone}}}, error));
    rt::Bank::CBankData bank;
    bank.Init(reinterpret_cast<char*>(image.Data()), static_cast<unsigned>(image.Bytes().size()), "dice.sdt", 1);
    ASSERT_TRUE(bank.RegisterData("dice.sdt", reinterpret_cast<char*>(image.Data())));
    Info info = At(0, 0, 50);
    info.mpBank = &bank;
    // Needs the bank initialized and registered first. It turns the id 7 from the bank's table
    // into the number that the back end plays.
    info.mNumber = bank.ResolveSample(7);
    info.mMask |= Info::kMaskVolume;
    const int handle = mOrvik.PlaySample(info);
    ASSERT_GE(handle, 0);
    EXPECT_NE(info.mFlags & Info::kFlagStarted, 0u);
    EXPECT_TRUE(mOrvik.IsHandleValid(handle));
    info.mMask = Info::kMaskVolume;
    info.mVolume = 0.5f;
    // Without options to fill, the change goes to the live voice behind the handle.
    EXPECT_EQ(mOrvik.SetChannelInfo(handle, nullptr, info), 0);
    EXPECT_TRUE(mOrvik.StopChannel(handle));
    EXPECT_FALSE(mOrvik.IsHandleValid(handle));
    EXPECT_EQ(mOrvik.SetChannelInfo(handle, nullptr, info), -1);  // finished

    rt::Bank::CBankData unusable;
    unusable.Init(nullptr, 0, "none", 1);
    Info none;
    none.mpBank = &unusable;
    none.mNumber = 2;
    // A bank set up without data yields 0 here, not -1.
    EXPECT_EQ(mOrvik.PlaySample(none), 0);
    // The fixture handles just the heap, so this test takes down the engine it started.
    Snd::System::Restore();
    Host::Ax::Reset();
}

}  // namespace orvik_module_test

#include "audio/runtime/brisel/runtime_time.h"
#include "audio/runtime/brisel/system_command.h"

namespace orvik_module_test {

TEST_F(BackEnd, SystemCommandsReachTheBackEnd) {
    rt::TbSoundManager manager;
    // Commands reach the back end through this pointer, so it must be set before one is executed.
    manager.mpSystemModule = &mOrvik;
    EXPECT_EQ(rt::SystemCommand::IsHandleValid(0).Execute(&manager), 0);
    EXPECT_EQ(rt::SystemCommand::IsHandleValid(0x40000001).Execute(&manager), 1);
    EXPECT_EQ(rt::SystemCommand::PauseAll().Execute(&manager), 1);
    EXPECT_TRUE(mOrvik.IsPaused());
    EXPECT_EQ(rt::SystemCommand::RestartAll().Execute(&manager), 1);
    EXPECT_EQ(rt::SystemCommand::StopAll().Execute(&manager), 1);
    EXPECT_EQ(rt::SystemCommand::UpdateAllVolumes().Execute(&manager), 0);

    const rt::TbSoundPosition three[3] = {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}};
    rt::TbSoundSystemInfo info;
    // The mask selects which fields are taken over: the listener positions and their count here,
    // not the directions.
    info.mMask = rt::TbSoundSystemInfo::kMaskListenerPositions;
    info.mNumberOfListeners = 3;
    info.mpListenerPos = three;
    EXPECT_EQ(rt::SystemCommand::SetSystemInfo(info).Execute(&manager), 1);
    EXPECT_EQ(mOrvik.GetNumListeners(), 3u);
    EXPECT_FLOAT_EQ(mOrvik.Get3DParameters(At(60, 0, 0), 0).mDistance, 10.0f);
    float forwards[3] = {};
    // A null position is accepted when just the forward vector is wanted.
    mOrvik.GetListenerDirection(nullptr, forwards);
    EXPECT_EQ(forwards[2], 1.0f);  // directions untouched
    // With an empty mask the count of 0 is ignored rather than refused: the command succeeds and
    // the three listeners stay.
    info.mMask = 0;
    info.mNumberOfListeners = 0;
    EXPECT_EQ(rt::SystemCommand::SetSystemInfo(info).Execute(&manager), 1);
    EXPECT_EQ(mOrvik.GetNumListeners(), 3u);
}

TEST(RuntimeTime, TicksBecomeMillisecondsPastSixHours) {
    struct Case {
        std::int32_t mTicks;
        std::int32_t mRate;
        std::uint32_t mMs;
    };
    // Milliseconds are ticks * 1000 / rate. 2147483 is the last tick count whose product,
    // 2147483000, fits in signed 32 bits. One tick below zero is -10 ms, which reads as 4294967286
    // unsigned. A rate of 0 gives 0 instead of a division by zero.
    for (const Case c : {Case{0, 100, 0}, Case{150, 100, 1500}, Case{2147483, 100, 21474830},
                         Case{3000000, 100, 30000000},                  // 8 1/3 hours: past signed 32-bit products
                         Case{-1, 100, 4294967286u}, Case{5, 0, 0}}) {  // the last tick wraps as unsigned 32
        EXPECT_EQ(rt::TicksToMs(c.mTicks, c.mRate), c.mMs) << c.mTicks;
    }
}

}  // namespace orvik_module_test
