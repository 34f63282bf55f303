// Pictures of the demo disc's dialogs as the running screens draw them.
#include <gtest/gtest.h>

#include <string>

#include "frontend/screens/dialog_wrapper.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/small_scalable_dialog.h"
#include "frontend/screens/tests/screen_fixture.h"
#include "frontend/screens/vantor_feng.h"

namespace {

using namespace ScreenTest;

// Shows a board package first and then lets each test push a real demo dialog over it. The dialog
// data are static and outlive a test, so they are cleared both before and after, and no text from
// one test can turn up in another's picture.
class DialogPictureTest : public ScreenFixture {
protected:
    [[nodiscard]] bool DrawsPictures() const override { return true; }
    void SetUp() override {
        ScreenFixture::SetUp();
        cWrapperScalableDialog::sm_WrapperDialogData.Clear();
        cFeSmallScalableDialog::sm_DialogData.Clear();
        Serve("Board.fng", {Picture("Backdrop")});
        ServeDemo(cWrapperScalableDialog::kPackage);
        ServeDemo(cFeSmallScalableDialog::kPackage);
        ASSERT_NE(Show("Board.fng"), nullptr);
    }
    void TearDown() override {
        cWrapperScalableDialog::sm_WrapperDialogData.Clear();
        cFeSmallScalableDialog::sm_DialogData.Clear();
        ScreenFixture::TearDown();
    }
    // Past the opening fade.
    void Settle() {
        // Twelve steps of 50 carry the screens forward by 600 in all.
        for (int i = 0; i < 12; ++i) {
            Step(50);
        }
    }
};

TEST_F(DialogPictureTest, AScalableDialogWithTitleScrolledBodyAndButtons) {
    std::u16string body;
    // Makes twelve lines, from Clause A at i = 1 to Clause L at i = 12. The separator is a
    // backslash followed by the letter n, two characters and not a line break, and the first line
    // has none before it.
    for (int i = 1; i <= 12; ++i) {
        body += (i > 1 ? u"\\n" : u"") + std::u16string(u"Clause ") + static_cast<char16_t>(u'A' + i - 1) +
                u" of the lantern rules";
    }
    auto& data = cWrapperScalableDialog::sm_WrapperDialogData;
    data.m_TitleText = u"House rules";
    data.m_BodyText = body.c_str();
    const char16_t* buttons[] = {u"Agree", u"Read again", u"Ask later", u"Leave"};
    for (int n = 0; n < 4; ++n) {
        data.SetButtonText(n, buttons[n]);
    }
    ASSERT_NE(VantorFEng::PushDialogPackage(cWrapperScalableDialog::kPackage, false), nullptr);
    cWrapperScalableDialog* dialog = cWrapperScalableDialog::sm_WrapperInstance;
    ASSERT_NE(dialog, nullptr);
    Settle();
    dialog->ScrollText(+3);
    Step(50);
    // Checked before the picture, so that a scroll that went wrong shows as a line number and not
    // only as a differing image.
    EXPECT_EQ(dialog->CurrentTextLine(), 3);
    EXPECT_TRUE(MatchesGolden("scalable_dialog_scrolled"));
}

TEST_F(DialogPictureTest, ASmallDialogWithACard) {
    auto& data = cFeSmallScalableDialog::sm_DialogData;
    // The data are filled in before the push, so the dialog finds its title, body, card and player
    // when it opens.
    data.m_TitleText = u"Lucky draw";
    data.m_BodyText = u"The lamplighters thank you.\\nCollect 50 from the bank.";
    data.m_CardType = CardType::Great;
    data.m_PlayerId = 1;
    data.m_OkButtonText = u"OK";
    ASSERT_NE(VantorFEng::PushDialogPackage(cFeSmallScalableDialog::kPackage, false), nullptr);
    Settle();
    EXPECT_TRUE(MatchesGolden("small_dialog_card"));
}

}  // namespace
