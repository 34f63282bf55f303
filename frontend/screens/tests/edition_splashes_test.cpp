#include <gtest/gtest.h>

#include "audio/game/audio_interface.h"
#include "frontend/screens/boot/edition_splashes.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "game/rules/vantor.h"

namespace edition_splashes_test {

using namespace ScreenTest;

class EditionSplashes : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        gAudioInterface.Reset();
        mStateBefore = gVantor.m_State;
    }
    void TearDown() override {
        gVantor.m_State = mStateBefore;
        gAudioInterface.MusicEnded();
        ScreenFixture::TearDown();
    }
    decltype(gVantor.m_State) mStateBefore{};
};

TEST_F(EditionSplashes, TheRichestSplashGoesOnToTheModeSelectOrBackToTheWideGameSelect) {
    Serve(cFeRichestSplash::kPackage, {Picture("Splash")});
    Serve(cFeRichestSplash::kAcceptPackage, {Picture("Modes")});
    Serve(kSplashBackPackage, {Picture("Menu")});
    ASSERT_NE(Show(cFeRichestSplash::kPackage), nullptr);
    ScreenOf(cFeRichestSplash::kPackage)->BaseNotify(kMsgSplashBack, nullptr, 0, Running(cFeRichestSplash::kPackage));
    Step();
    Step();
    EXPECT_EQ(Stack().back(), kSplashBackPackage);
    ASSERT_NE(Show(cFeRichestSplash::kPackage), nullptr);
    ScreenOf(cFeRichestSplash::kPackage)->BaseNotify(kMsgSplashAccept, nullptr, 0, Running(cFeRichestSplash::kPackage));
    Step();
    Step();
    EXPECT_EQ(Stack().back(), cFeRichestSplash::kAcceptPackage);
}

TEST_F(EditionSplashes, TheIntroLoadsTheGameOnTheFirstUpdateAfterItsMusicEnds) {
    FadeLog fades;
    ScopedService<iFrontEndEngineServices> fadeSlot(&fades);
    Serve(cFeXKIntroFMV::kPackage, {Picture("Intro")});
    gVantor.m_State = Vantor::FRONTEND;
    ASSERT_NE(Show(cFeXKIntroFMV::kPackage), nullptr);
    EXPECT_EQ(fades.heard.back(), (FadeLog::Call{1.0f, 500, true}));
    EXPECT_TRUE(gAudioInterface.IsMusicPlaying());
    Step();
    Step();
    EXPECT_EQ(gVantor.m_State, Vantor::FRONTEND) << "the music still plays";
    gAudioInterface.MusicEnded();
    Step();
    EXPECT_EQ(gVantor.m_State, Vantor::LOAD_GAME);
}

}  // namespace edition_splashes_test
