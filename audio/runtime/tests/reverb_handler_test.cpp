// The software reverb over a started audio module: presets arrive as "FX" assets, checked whole first; the
// reverb the game asks for runs once its preset is there, at the level last asked for.
#include "audio/runtime/services/reverb_handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/runtime/services/audio_asset_handlers.h"
#include "audio/runtime/services/audio_module.h"
#include "audio/runtime/services/audio_services.h"
#include "audio/runtime/tests/console_image.h"
#include "audio/runtime/tests/fx_preset_fixture.h"
#include "audio/runtime/tests/runtime_fixture.h"
#include "framework/commandline/command_line.h"
#include "platform/ax/ax.h"

namespace reverb_handler_test {

using audio_runtime_test::ConsoleImage;
using audio_runtime_test::HallPreset;

// Starts from a whole preset that must pass, so the refusals after it can only come from the one
// change made to each copy. The error text is passed to every call and read for the changed module
// type, where it has to name the place.
TEST(FxPreset, AWrittenPresetPassesAndEveryCutOrBrokenOneIsRefused) {
    const std::vector<std::uint8_t> hall = HallPreset();
    std::string error;
    ASSERT_TRUE(audio::IsFxPreset(hall.data(), static_cast<unsigned>(hall.size()), &error)) << error;
    // Each shorter length from 0 to one byte under the full size is tried, so the check has to
    // test its bounds before every read. The prefix is copied to a vector of its own, which leaves
    // none of the preset's remaining bytes behind the cut.
    for (std::size_t size = 0; size < hall.size(); ++size) {
        const std::vector<std::uint8_t> cut(hall.begin(), hall.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(audio::IsFxPreset(cut.data(), static_cast<unsigned>(size), &error)) << size;
    }
    std::vector<std::uint8_t> unknown = hall;
    unknown[56] = 0x7F;  // the first module's type
    EXPECT_FALSE(audio::IsFxPreset(unknown.data(), static_cast<unsigned>(unknown.size()), &error));
    // The reason has to give the offset of the byte changed above, 56, and not merely say that the
    // preset is bad.
    EXPECT_NE(error.find("offset 56"), std::string::npos) << error;
    std::vector<std::uint8_t> many = hall;
    many[8] = 0x01;  // configuration 1 claims more than 256 modules
    EXPECT_FALSE(audio::IsFxPreset(many.data(), static_cast<unsigned>(many.size()), &error));
    EXPECT_FALSE(audio::IsFxPreset(nullptr, 0, &error));
}

// Each test gets a freshly started module with its reverb handler, and a resource handler that
// feeds presets into that same module. The tests ask for a reverb on one side and load or unload
// data on the other, then look at what is attached.
class Reverb : public ::testing::Test {
protected:
    // The simulated audio hardware is reset before the module starts on it. The handler pointer is
    // borrowed from the module and is of use only until DeInit.
    void SetUp() override {
        Host::Ax::Reset();
        mModule.Init(nullptr);
        KRELL::Framework::gAudioMain = &mModule;
        mReverb = mModule.GetServicesReverbHandler();
        ASSERT_NE(mReverb, nullptr);
        // Both getters must lead to one object. The cast turns the service pointer into its base
        // type, so that like is compared with like.
        EXPECT_EQ(mModule.GetReverbHandler(), static_cast<audio::ReverbHandler*>(mReverb));
    }
    // The global pointer is cleared after the shutdown, because the module is a member and goes
    // away with the fixture.
    void TearDown() override {
        mModule.DeInit();
        KRELL::Framework::gAudioMain = nullptr;
        runtime_fixture::TraceChannelsOff();
        Host::Ax::Reset();
    }
    // A true answer says only that the asset loaded. Whether the preset was accepted shows in
    // IsCategoryLoaded.
    bool Load(ConsoleImage& image, cVoskFileIdentifier& id) {
        return mAsset.Init(image.Data(), static_cast<std::uint32_t>(image.Bytes().size()), &id);
    }

    audio_runtime_test::TraceCapture mCapture;
    // Declared ahead of mAsset, which is built from a reference to it and is destroyed before it.
    audio::AudioModule mModule{TOLV::Common::DefaultIAllocator::GetSingletonPtr()};
    audio::services::ReverbHandler* mReverb = nullptr;
    KRELL::audio::ReverbResourceHandler mAsset{mModule};
};

TEST_F(Reverb, AReverbAskedForBeforeItsDataStartsAtTheNextLevelChange) {
    // The tag comes from the bare name "hall", yet the file loaded below is "Sound/Hall.fx":
    // directory, extension and case make no difference to the match.
    const int tag = static_cast<int>(mModule.MakeHash("hall"));
    mReverb->UseSWReverb(tag, 0.5f);
    EXPECT_EQ(mReverb->CurrentTag(), tag);
    EXPECT_EQ(mReverb->Attached(), nullptr) << "nothing to hear yet";

    ConsoleImage image("hall.fx", HallPreset());
    cVoskFileIdentifier id;
    id.mpFileName = "Sound/Hall.fx";
    ASSERT_TRUE(Load(image, id));
    EXPECT_TRUE(mModule.IsCategoryLoaded(static_cast<unsigned>(tag)));
    EXPECT_EQ(mReverb->Attached(), nullptr);
    // Loading alone attached nothing; this call does it. The level heard is 0.7, not the 0.5 given
    // with the first request.
    mReverb->SetSWLevel(0.7f);
    ASSERT_NE(mReverb->Attached(), nullptr);
    EXPECT_TRUE(mReverb->Attached()->IsRunning());
    EXPECT_EQ(mReverb->Attached()->mLevel, 0.7f);

    // Its data leaving takes the resource with it; the wanted tag stays for a reload.
    EXPECT_TRUE(mAsset.DeInit(image.Data(), static_cast<std::uint32_t>(image.Bytes().size()), &id));
    EXPECT_EQ(mReverb->Attached(), nullptr);
    EXPECT_FALSE(mModule.IsCategoryLoaded(static_cast<unsigned>(tag)));
    EXPECT_EQ(mReverb->CurrentTag(), tag);
    // The unload has already removed the resource, so a second removal finds nothing and answers
    // false.
    EXPECT_FALSE(mReverb->RemoveResource(tag));

    ASSERT_TRUE(Load(image, id));
    // The tag is still wanted from before the unload, so no second UseSWReverb is needed.
    mReverb->SetSWLevel(0.2f);
    ASSERT_NE(mReverb->Attached(), nullptr);
    EXPECT_EQ(mReverb->Attached()->mLevel, 0.2f);
    mReverb->UseSWReverb(0, 0.0f);  // another tag lets it go
    EXPECT_EQ(mReverb->Attached(), nullptr);
}

TEST_F(Reverb, ABrokenPresetIsRefusedWithItsReasonAndNeverListed) {
    std::vector<std::uint8_t> bytes = HallPreset();
    // One missing byte is enough to have the preset refused.
    bytes.resize(bytes.size() - 1);
    ConsoleImage image("broken.fx", bytes);
    cVoskFileIdentifier id;
    id.mpFileName = "broken.fx";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Load(image, id));  // the asset loads; the reverb never sees it
    const std::string said = testing::internal::GetCapturedStderr();
    // Since Load answers true here, the missing category is what shows the refusal, and the
    // captured error output gives its reason.
    EXPECT_FALSE(mModule.IsCategoryLoaded(mModule.MakeHash("broken")));
    EXPECT_NE(said.find("reverb preset"), std::string::npos) << said;
    EXPECT_NE(said.find("run past the end"), std::string::npos) << said;
}

}  // namespace reverb_handler_test
