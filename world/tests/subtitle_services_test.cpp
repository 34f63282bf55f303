/*
 * Runs the subtitle overlay against the real presentation list and a scripted audio service. The
 * on/off setting travels from the overlay to the focused item of a list, which is read back
 * through the presentation services as a screen text would. Speech time, speaking and pause travel
 * the other way, from the audio fake into each Render call. The list manager and render region 0
 * are global, so the fixture sets them up and puts them back around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "entities/presentation/presentation_services.h"
#include "foundation/core/service.h"
#include "framework/services/game_audio_services.h"
#include "frontend/engine/overlays/subtitles.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "tools/formats/subtitle_writer.h"
#include "world/presentation/list_manager.h"
#include "world/presentation/subtitle_services.h"
#include "world/tests/presentation_test_support.h"

namespace {

// The speech emitter as the game audio reports it.
class SpeakingAudio final : public iGameAudioServices {
public:
    void HoldSnapshot(std::uint32_t, float) override {}
    void ReleaseSnapshot(std::uint32_t, float) override {}
    // The time is written even when nothing is speaking; the return value alone tells whether
    // speech is playing.
    bool SpeechStreamTime(std::int32_t& time) override {
        time = mTime;
        return mSpeaking;
    }
    bool AudioPaused() override { return mPaused; }

    std::int32_t mTime = 0;
    bool mSpeaking = true;
    bool mPaused = false;
};

class SubtitleServicesTest : public testing::Test {
protected:
    SubtitleServicesTest() : mAudioSlot(&mAudio) {
        presentation_test::EnsurePresentationHeap();
        (void)ListManager::Manager::m_Singleton.Init();
        // Saved before the lines below overwrite them, so the destructor can hand the next test
        // the region it would have had.
        mSavedActive = RenderRegionManager::active_RenderRegion;
        mSavedRegion = RenderRegionManager::RenderRegionList[0];
        RenderRegionManager::RenderRegionList[0].VirtualWidth = 640;
        RenderRegionManager::RenderRegionList[0].VirtualHeight = 448;
        RenderRegionManager::active_RenderRegion = 0;
        Presentation::InstallSubtitleServices();
    }
    ~SubtitleServicesTest() override {
        (void)ListManager::Manager::m_Singleton.DeInit();
        RenderRegionManager::RenderRegionList[0] = mSavedRegion;
        RenderRegionManager::active_RenderRegion = mSavedActive;
    }
    // The item a presentation text shows for the list: its focused one.
    static std::string Shown() {
        const ListManager::List* list = ListManager::Manager::m_Singleton.FindList(FE::Subtitles::kStateList);
        if (list == nullptr) {
            return "<no list>";
        }
        // Asks the service, not the list, so the installed presentation services are tested along
        // with the overlay.
        const char* item = Service<iPresentationServices>::Get()->GetListItem(
            FE::Subtitles::kStateList, static_cast<unsigned long>(list->GetFocussedItem()));
        return item != nullptr ? item : "<none>";
    }

    SpeakingAudio mAudio;
    // Declared after mAudio, so the fake exists before its address is registered and outlives the
    // slot.
    ScopedService<iGameAudioServices> mAudioSlot;
    long mSavedActive = 0;
    RenderRegion mSavedRegion{};
    // Members are built before the constructor body prepares the heap and list manager, so each
    // test calls Initialise itself.
    FE::Subtitles mSubtitles;
};

TEST_F(SubtitleServicesTest, TheSettingReachesThePresentationList) {
    ASSERT_NE(Service<iPresentationServices>::Get(), nullptr);
    mSubtitles.Initialise();
    const ListManager::List* list = ListManager::Manager::m_Singleton.FindList(FE::Subtitles::kStateList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetNumberOfItems(), 2u);
    EXPECT_EQ(Shown(), "GUI_OFF");
    mSubtitles.SetSubtitles(true);
    EXPECT_EQ(Shown(), "GUI_ON");
    mSubtitles.ToggleSubtitles();
    (void)mSubtitles.Process(nullptr, 0);
    EXPECT_EQ(Shown(), "GUI_OFF");
    EXPECT_FALSE(mSubtitles.IsEnabled());

    mSubtitles.Initialise();  // a second start keeps one list of two items
    EXPECT_EQ(ListManager::Manager::m_Singleton.FindList(FE::Subtitles::kStateList)->GetNumberOfItems(), 2u);
}

// The lines are held while the speech plays within them; a pause holds them whatever the speech does,
// and silence ends the block.
TEST_F(SubtitleServicesTest, TheSpeechTimeAndPauseComeFromTheGameAudio) {
    mSubtitles.Initialise();
    mSubtitles.SetSubtitles(true);
    Tools::SubtitleWriter writer;
    // The line runs from 100 to 200, so the speech time of 150 set below falls inside it.
    writer.Line(100, 200, 0, u"line");
    const auto& bytes = writer.Bytes();
    mSubtitles.OnMultiSubtitleStart(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    mAudio.mTime = 150;
    mSubtitles.Render(nullptr, 0);
    EXPECT_TRUE(mSubtitles.IsShowing());
    // Speech stops in the same step, so the pause alone can keep the line showing.
    mAudio.mPaused = true;
    mAudio.mSpeaking = false;
    mSubtitles.Render(nullptr, 0);
    EXPECT_TRUE(mSubtitles.IsShowing());
    // The time is still 150, within the line, so it is the silence that ends the block.
    mAudio.mPaused = false;
    mSubtitles.Render(nullptr, 0);
    EXPECT_FALSE(mSubtitles.IsShowing());
}

}  // namespace
