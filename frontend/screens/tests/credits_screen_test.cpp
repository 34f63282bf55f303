/*
 * Runs the credits screen on a three-object package and checks how its text scrolls, wraps and
 * exits. The objects are given the hashes the screen class declares, and the text heights are
 * measured through the layout code, so the scroll limits follow the font in use. Each test starts
 * with the screen shown, then moves it on with Step or sends it a message directly.
 */
#include <gtest/gtest.h>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/boot/credits_screen.h"
#include "frontend/screens/fe_text_layout.h"
#include "frontend/screens/tests/screen_fixture.h"

namespace credits_screen_test {

using namespace ScreenTest;

// Takes the object by value and replaces its hash, so an object built from a readable name can be
// found under the screen's own constant.
Object Hashed(Object o, std::uint32_t hash) {
    o.hash = hash;
    return o;
}

class Credits : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Cleared before the screen is shown, so the exit test finds it true only if something set
        // it during the test.
        m_ifEnteredCredits = false;
        Serve(CreditsScreen::kPackage, {Hashed(Text("First", u"Made by us"), CreditsScreen::kFirstText),
                                        Hashed(Text("Second", u"Thanks\\nto all"), CreditsScreen::kSecondText),
                                        Hashed(Button("Back"), CreditsScreen::kStartButton)});
        Serve("game_select_KPW_NOE.fng", {Picture("Menu")});
        ASSERT_NE(Show(CreditsScreen::kPackage), nullptr);
    }
    CreditsScreen* Screen() { return dynamic_cast<CreditsScreen*>(ScreenOf(CreditsScreen::kPackage)); }
    FEObject* Object(std::uint32_t hash) { return Running(CreditsScreen::kPackage)->FindObjectByHash(hash); }
    float Height(std::uint32_t hash) {
        // The cast is unchecked, so only the hashes of the two text objects may be passed in.
        const FETextLayout layout = CreateRenderInfo(*static_cast<FEString*>(Object(hash)));
        return layout.bottom - layout.top;
    }
};

TEST_F(Credits, TheColumnScrollsTwoUnitsAnUpdateAndWrapsOnceItsWholeHeightHasPassed) {
    EXPECT_EQ(Running(CreditsScreen::kPackage)->GetCurrentButton(), Object(CreditsScreen::kStartButton));
    const float h1 = Height(CreditsScreen::kFirstText);
    const float column = h1 + Height(CreditsScreen::kSecondText);
    ASSERT_GT(column, 0.0f);
    // With a column 60 high the edge is -360 and the start is -358. The first step lands on -360
    // and stays, the second passes the edge and returns to 300, and the third gives 298.
    Screen()->m_CreditsTextY = -300.0f - column + 2.0f;  // one step from the edge
    Step();
    EXPECT_FLOAT_EQ(Screen()->m_CreditsTextY, -300.0f - column) << "at the edge, not yet past it";
    EXPECT_FLOAT_EQ(Object(CreditsScreen::kFirstText)->GetPosition().y, -300.0f - column);
    // The second text hangs below the first by the first one's measured height.
    EXPECT_FLOAT_EQ(Object(CreditsScreen::kSecondText)->GetPosition().y, -300.0f - column + h1);
    Step();
    EXPECT_FLOAT_EQ(Screen()->m_CreditsTextY, 300.0f);
    Step();
    EXPECT_FLOAT_EQ(Screen()->m_CreditsTextY, 298.0f);
}

TEST_F(Credits, ExitReturnsToTheGameSelectByTheSplashsRule) {
    Screen()->BaseNotify(CreditsScreen::kMsgExit, nullptr, 0, Running(CreditsScreen::kPackage));
    EXPECT_TRUE(m_ifEnteredCredits);
    Step();
    Step();
    EXPECT_EQ(Stack().back(), "game_select_KPW_NOE.fng");
}

}  // namespace credits_screen_test
