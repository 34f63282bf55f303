/*
 * Tests the services layer that starts the sound engine and the runtime together. The hash test
 * needs no started services. The others start them with an allocator; one checks the gate for bank
 * loading and that DeInit takes everything down again, the other registers a category and its
 * bank, plays an event through an emitter and looks for it in the runtime. The order matters
 * there: services first, then the handler on their lists, then the data, then the emitter.
 */
#include "audio/runtime/services/audio_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/engine/core/snd_system.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/services/sfx_handler.h"
#include "audio/runtime/tests/runtime_fixture.h"
#include "platform/ax/ax.h"

namespace audio_services_test {

namespace rt = audio::BriselRT;
using Services = audio::AudioServicesHandler;

TEST(AudioServicesHash, NamesHashAlikeInAnyCaseAndInPieces) {
    EXPECT_EQ(Services::MakeHash(nullptr), 0u);
    // This is the 32-bit FNV offset basis, the value the hash starts from and keeps when there are
    // no bytes to mix in.
    EXPECT_EQ(Services::MakeHash(""), 0x811C9DC5u);
    EXPECT_EQ(Services::MakeHash("Dice_Roll"), Services::MakeHash("dice_roll"));
    // The second argument is the hash so far, so a name can be hashed in pieces: "dice" first,
    // then "_roll" on top.
    EXPECT_EQ(Services::MakeHash("_roll", Services::MakeHash("dice")), Services::MakeHash("dice_roll"));
    // With an empty piece the hash so far comes back unchanged, here 0.
    EXPECT_EQ(Services::MakeHash("", 0), 0u);
    // A null piece discards the hash so far: the result is 0, not 5.
    EXPECT_EQ(Services::MakeHash(nullptr, 5), 0u);
    // Hashing a name does not record it, so there is no way back to the text.
    EXPECT_STREQ(Services::GetHashName(Services::MakeHash("dice")), "Unknown");
    EXPECT_TRUE(Services::AllStopsComplete());
}

class ServicesStart : public ::testing::Test {
protected:
    void SetUp() override { Host::Ax::Reset(); }
    void TearDown() override {
        // The tests call DeInit themselves; this second call covers those that stop early at a
        // failed assertion.
        mServices.DeInit();
        runtime_fixture::TraceChannelsOff();
        Host::Ax::Reset();
    }

    audio_runtime_test::TraceCapture mCapture;
    Services mServices;
    QV::Allocator::IAllocator* mAlloc = TOLV::Common::DefaultIAllocator::GetSingletonPtr();
};

TEST_F(ServicesStart, StartsTheEngineAndTheRuntimeAndGatesBankLoading) {
    EXPECT_FALSE(mServices.Pending());  // no control yet
    mServices.AllowBankLoading();
    // Without an allocator Init fails, and the same object can still be started properly on the
    // next line.
    EXPECT_FALSE(mServices.Init(nullptr, nullptr, ""));
    ASSERT_TRUE(mServices.Init(mAlloc, nullptr, ""));
    EXPECT_TRUE(Snd::System::IsInited());
    // Used again after DeInit to see that the runtime has stopped, so it must still exist then.
    rt::BriselMain& runtime = mServices.Runtime();
    ASSERT_TRUE(runtime.IsStarted());
    EXPECT_EQ(runtime.GetSoundManager().mOffScreenDucking.mDuckVolume, 50);
    // The std::string makes this a comparison of text rather than of addresses.
    EXPECT_EQ(runtime.GetMapStreamer().mpGameInfo->Lookup(7), std::string("Unknown"));
    ASSERT_NE(mServices.GetStreamingDebug(), nullptr);
    EXPECT_EQ(runtime.GetOrvikModule().GetStreamingDebugHandler(), mServices.GetStreamingDebug());

    EXPECT_FALSE(mServices.Pending());
    // Both calls act on the gate in the runtime's module. The same call before Init had no runtime
    // to act on and had to do nothing.
    mServices.AllowBankLoading();
    EXPECT_TRUE(runtime.GetOrvikModule().IsBankLoadAllowed());
    mServices.StopBankLoading();
    EXPECT_FALSE(runtime.GetOrvikModule().IsBankLoadAllowed());

    rt::AudioAssert("test", 1, "kept");  // the runtime's reports only leave their last message
    EXPECT_NE(std::string(Services::LastBriselMessage()).find("kept"), std::string::npos);
    mServices.Set3DReverbInfo(5.0f, 25.0f);

    EXPECT_TRUE(mServices.DeInit());
    EXPECT_FALSE(runtime.IsStarted());
    EXPECT_FALSE(Snd::System::IsInited());
    EXPECT_FALSE(rt::gHeap.HasMemory());
}

// Checks the whole path from registered data to a playing instance in the runtime.
TEST_F(ServicesStart, ACategoryPlaysThroughTheServicesLists) {
    ASSERT_TRUE(mServices.Init(mAlloc, nullptr, ""));
    audio::services::SFXHandler sfx;
    ASSERT_TRUE(sfx.Init(&mServices.Lists()));

    std::string error;
    audio_runtime_test::ConsoleImage bank(
        "tones.sdt",
        Tools::WriteSoundBank({Tools::BathPatch({runtime_fixture::kShort}), runtime_fixture::Tone(8000)}, error));
    Tools::CategoryLayout layout;
    layout.bankName = "Game/tones";
    layout.events = {
        runtime_fixture::Event(1, {runtime_fixture::Sound(runtime_fixture::kShort)}, runtime_fixture::kContinuous)};
    audio_runtime_test::ConsoleImage category("dice", Tools::WriteCategoryImage(layout));
    const auto size = static_cast<unsigned>(category.Bytes().size());
    // Creating the resource, registering it and making the emitter all use this one tag; it is how
    // the emitter finds its category.
    const int tag = static_cast<int>(Services::MakeHash("dice"));
    ASSERT_TRUE(sfx.CreateFixedUpResource(tag, category.Data(), size));
    ASSERT_TRUE(sfx.RegisterFixedUpResource(nullptr, tag, category.Data(), size));
    int slot = -1;
    // Registered under the same name as layout.bankName, which is the link between the category
    // and its samples.
    ASSERT_TRUE(mServices.Runtime().GetMapStreamer().RegisterMemoryBankData(
        "Game/tones", reinterpret_cast<char*>(bank.Data()), static_cast<std::uint32_t>(bank.Bytes().size()), slot));

    int categoryTag = tag;
    audio::IEmitter* emitter = sfx.CreateSFXEmitter(categoryTag);
    ASSERT_NE(emitter, nullptr);
    emitter->PlayEvent(1);
    mServices.OnUpdate(0);
    EXPECT_TRUE(emitter->IsPlaying());
    // Going through the handle to the placeholder shows that the runtime itself is playing, not
    // just that the emitter believes so.
    const auto handle = static_cast<audio::CatEmitter*>(emitter)->GetHandle();
    EXPECT_TRUE(
        mServices.Runtime().GetPlaceHolderManager().FindPlaceHolder(handle)->Properties().IsFlagSet(rt::kPhPlaying));
    sfx.RemoveEmitter(emitter);
    EXPECT_TRUE(mServices.DeInit());  // the resource list is released with the services
}

}  // namespace audio_services_test
