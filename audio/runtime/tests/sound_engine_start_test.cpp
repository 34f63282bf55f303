#include "audio/runtime/sound_engine_start.h"

#include <gtest/gtest.h>

#include "audio/engine/core/snd_system.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/sound_engine_services.h"
#include "foundation/threads/sync_task.h"
#include "platform/ax/ax.h"

namespace {

int gServed = 0;
constexpr int kLayer3Slot = 5;

// The least start gives the engine the game's values, its mixer and its services; the service loop runs
// among the synchronous tasks; the stop takes the services out with the engine.
TEST(SoundEngineStart, StartsTheEngineAsTheGameWill) {
    Host::Ax::Reset();
    ASSERT_TRUE(audio::StartSoundEngine());
    EXPECT_TRUE(audio::StartSoundEngine());  // once only
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    EXPECT_EQ(opts.set.banks, 32);
    EXPECT_EQ(opts.set.streams, 16);
    EXPECT_EQ(opts.set.voices[Snd::kDeviceMainCpu], 8);
    EXPECT_EQ(opts.set.voices[Snd::kDeviceDsp], 48);
    EXPECT_EQ(opts.set.stealEqualPriority, 0);
    EXPECT_EQ(Snd::gTotalOutputChannels, 4);
    EXPECT_TRUE(SndMix::IsCreated());
    EXPECT_TRUE(SndMix::HasUnpacker(kLayer3Slot, kMixVariantOneShot)) << "the Layer III decoder is linked";
    EXPECT_TRUE(SndMix::HasUnpacker(kLayer3Slot, kMixVariantPacket));
    iSoundEngineServices* engine = Service<iSoundEngineServices>::Get();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->IsInited());
    gServed = 0;
    iSNDserveraddclient([] { ++gServed; });
    Snd::SNDORVIK6_systemtask(nullptr, 0);
    EXPECT_EQ(gServed, 1);
    audio::StopSoundEngine();
    EXPECT_FALSE(Snd::System::IsInited());
    EXPECT_EQ(Service<iSoundEngineServices>::Get(), nullptr);
    Host::Ax::Reset();
}

}  // namespace
