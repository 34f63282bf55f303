/*
 * Shows message overlay screens and checks that they copy their title and body from a shared
 * message box record. The fixture fills its own record and installs it as the service, and a test
 * then serves a package with named text objects, shows it and reads the strings back. A later
 * write to the record reaches a running overlay at the next Step. The last test just brings up
 * three plain screens by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "frontend/engine/feng/fe_object.h"
#include "foundation/core/service.h"
#include "frontend/screens/hud/message_overlays.h"
#include "frontend/screens/message_box_record.h"
#include "frontend/screens/tests/screen_fixture.h"

namespace {

using namespace ScreenTest;

class MessageOverlayTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Say(u"Rent due", u"Ann pays Bo ~24");
    }
    // Both buffers are zeroed before copying because basic_string::copy writes no terminator.
    // Without that, "Jail" over "Rent due" would read "Jail due". Copying at most length - 1
    // characters cuts a longer text and keeps the final zero.
    void Say(const std::u16string& title, const std::u16string& message) {
        Vant::cMessageBoxRecord& box = mBox;
        std::fill(std::begin(box.m_paCurrentDialogTitle), std::end(box.m_paCurrentDialogTitle), u'\0');
        std::fill(std::begin(box.m_paCurrentDialogMessage), std::end(box.m_paCurrentDialogMessage), u'\0');
        title.copy(box.m_paCurrentDialogTitle, box.kTitleLength - 1);
        message.copy(box.m_paCurrentDialogMessage, box.kMessageLength - 1);
    }
    [[nodiscard]] std::u16string Str(const char* package, const char* name) const {
        const FEString* s = FindText(package, name);
        return s != nullptr && s->string.Get() != nullptr ? std::u16string(s->string.Get()) : u"<none>";
    }

    // Declared before mInstalled, so the record exists before its address is installed and is
    // destroyed after the service slot.
    Vant::cMessageBoxRecord mBox;
    ScopedService<Vant::cMessageBoxRecord> mInstalled{&mBox};
};

TEST_F(MessageOverlayTest, OverlaysCopyTheMessageBoxAndFollowItsChanges) {
    struct Case {
        const char* package;
        const char16_t* title;  // what the title object shows
    };
    // The last package keeps its own title "package"; from it just the body is taken out of the
    // record.
    const Case cases[] = {{"MrV_v1.fng", u"Rent due"},
                          {"MrV_v4.fng", u"Rent due"},
                          {"mid_message_flash.fng", u"Rent due"},
                          {"mid_message_noflash.fng", u"package"}};
    for (const Case& c : cases) {
        Serve(c.package, {Text("MessageTitle", u"package"), Text("MessageBody", u"package")});
        ASSERT_NE(Show(c.package), nullptr) << c.package;
        EXPECT_NE(ScreenOf(c.package), nullptr) << c.package;
        EXPECT_EQ(Str(c.package, "MessageTitle"), c.title) << c.package;
        EXPECT_EQ(Str(c.package, "MessageBody"), u"Ann pays Bo ~24") << c.package;
    }
    // The packages shown in the loop were not popped, so the first and the last of them can both
    // be checked for the new text.
    Say(u"Jail", u"Cy goes to jail");
    Step();
    EXPECT_EQ(Str("MrV_v1.fng", "MessageTitle"), u"Jail");
    EXPECT_EQ(Str("mid_message_noflash.fng", "MessageBody"), u"Cy goes to jail");
}

TEST_F(MessageOverlayTest, MissingObjectsAreSkipped) {
    // This package has a body but no title object, and the next one has neither; both must still
    // come up.
    Serve("MrV_v2.fng", {Text("MessageBody", u"package")});
    ASSERT_NE(Show("MrV_v2.fng"), nullptr);
    EXPECT_EQ(Str("MrV_v2.fng", "MessageBody"), u"Ann pays Bo ~24");
    Serve("MrV_v3.fng", {Picture("Backdrop")});
    ASSERT_NE(Show("MrV_v3.fng"), nullptr);
    EXPECT_NE(ScreenOf("MrV_v3.fng"), nullptr);
}

TEST_F(MessageOverlayTest, AMessageFillingItsWholeBufferStopsAtTheEnd) {
    // Fills every element, leaving no zero terminator, so the copy has to stop at kMessageLength
    // by itself.
    std::fill(std::begin(mBox.m_paCurrentDialogMessage), std::end(mBox.m_paCurrentDialogMessage), u'x');
    Serve("MrV_v1.fng", {Text("MessageBody", u"package")});
    ASSERT_NE(Show("MrV_v1.fng"), nullptr);
    EXPECT_EQ(Str("MrV_v1.fng", "MessageBody"), std::u16string(mBox.kMessageLength, u'x'));
}

TEST_F(MessageOverlayTest, WithNoMessageBoxTheTextsAreEmpty) {
    // Replaces the fixture's record with null for this test. The expected result is an empty
    // string, not the "package" text the objects were served with.
    const ScopedService<Vant::cMessageBoxRecord> none(nullptr);
    Serve("MrV_v1.fng", {Text("MessageTitle", u"package"), Text("MessageBody", u"package")});
    ASSERT_NE(Show("MrV_v1.fng"), nullptr);
    EXPECT_EQ(Str("MrV_v1.fng", "MessageTitle"), u"");
    EXPECT_EQ(Str("MrV_v1.fng", "MessageBody"), u"");
}

TEST_F(MessageOverlayTest, ThePlainScreensComeUpByName) {
    for (const char* package : {"RollDice.fng", "RollDiceRound2.fng", "FinalScores.fng"}) {
        Serve(package, {Picture("Backdrop")});
        ASSERT_NE(Show(package), nullptr) << package;
        EXPECT_NE(ScreenOf(package), nullptr) << package;
    }
}

}  // namespace
