/*
 * Checks how string ids are resolved to text, how lists keep items and a focus index, and in what
 * order the render module draws strings and bitmaps. The managers under test are singletons, so
 * each test that starts one also shuts it down or removes what it registered. Lookup tries the
 * loaded database, then the dynamic strings, and last gives back a widened copy of the id from one
 * shared buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/presentation/presentation_services.h"
#include "framework/clocks/clocks.h"
#include "framework/modules/render_scene.h"
#include "framework/text/tx_data.h"
#include "tools/formats/tx_writer.h"
#include "world/presentation/list_manager.h"
#include "world/presentation/string_manager.h"
#include "world/presentation/string_render_manager.h"
#include "world/tests/presentation_test_support.h"

namespace presentation_strings_test {

using StringManager::Manager;

// Building a u16string from a null pointer is undefined, so null becomes a visible marker and a
// failed lookup shows up as an ordinary mismatch.
std::u16string Text(const char16_t* text) {
    return text != nullptr ? std::u16string(text) : u"<null>";
}

class StringsTest : public testing::Test {
protected:
    // The presentation heap has to exist before the string manager is initialised.
    StringsTest() {
        presentation_test::EnsurePresentationHeap();
        (void)mStrings.Init();
    }
    ~StringsTest() override { (void)mStrings.DeInit(); }

    Manager& mStrings = Manager::m_Singleton;
};

TEST_F(StringsTest, TheDatabaseComesFirstThenDynamicStringsThenTheIdItself) {
    Tools::TxWriter writer;
    writer.Add("MENU_TITLE", u"Vantor Nights");
    // The table has to stay alive until OnUnload, which is given the same data pointer to say
    // which table goes.
    std::vector<std::uint8_t> table = writer.Build();
    KRELL::TxData& tx = KRELL::TxData::Instance();
    ASSERT_GE(tx.OnLoad(table.data(), static_cast<std::uint32_t>(table.size()), "data\\FrontEnd.tx"), 0);

    mStrings.AddOrUpdateDynamicString("MENU_TITLE", u"shadowed");
    mStrings.AddOrUpdateDynamicString("GUI_LANGUAGEMENU0", u"first");
    mStrings.AddOrUpdateDynamicString("GUI_LANGUAGEMENU0", u"Lingua");
    // Two ids are registered, MENU_TITLE and GUI_LANGUAGEMENU0. The first counts even though the
    // database hides its text.
    EXPECT_EQ(mStrings.DynamicStringCount(), 2u) << "an update keeps one registration";
    EXPECT_EQ(Service<iStringManagerServices>::Get(), &mStrings);

    EXPECT_EQ(Text(mStrings.GetString("MENU_TITLE")), u"Vantor Nights");
    EXPECT_EQ(Text(mStrings.GetString("GUI_LANGUAGEMENU0")), u"Lingua");
    EXPECT_EQ(mStrings.GetStringFromDatabase("GUI_LANGUAGEMENU0"), nullptr);
    EXPECT_EQ(mStrings.GetDynamicString("GUI_LANGUAGEMENU"), nullptr) << "ids match whole";
    EXPECT_EQ(mStrings.GetString(nullptr), nullptr);

    const char16_t* const first = mStrings.GetString("NO_SUCH_ID");
    // Checked before the next lookup, because that lookup overwrites the buffer first points to.
    EXPECT_EQ(Text(first), u"NO_SUCH_ID");
    // The two bytes are one UTF-8 character and come back as a single UTF-16 unit.
    const char16_t* const second = mStrings.GetString("Caf\xC3\xA9");
    EXPECT_EQ(first, second) << "one shared copy";
    EXPECT_EQ(Text(second), u"Caf\u00E9");

    mStrings.RemoveDynamicString("GUI_LANGUAGEMENU0");
    EXPECT_EQ(Text(mStrings.GetString("GUI_LANGUAGEMENU0")), u"GUI_LANGUAGEMENU0");
    mStrings.AddOrUpdateDynamicString(nullptr, u"x");
    mStrings.AddOrUpdateDynamicString("x", nullptr);
    // Only MENU_TITLE is left: a null id or a null text registers nothing.
    EXPECT_EQ(mStrings.DynamicStringCount(), 1u);
    tx.OnUnload(table.data());
}

// The copy holds at most 255 units and a terminator, and ends before the first byte sequence that
// is not valid UTF-8.
TEST_F(StringsTest, LongOrMalformedIdsGiveACutTerminatedCopy) {
    struct Case {
        const char* name;
        std::string id;
        std::u16string expected;
    };
    const std::string dice = "\xF0\x9F\x8E\xB2";  // one character, two units
    // The dice needs two units: after 254 letters that would make 256, so it is dropped whole,
    // while after 253 it ends exactly at 255. The stray byte's literal is split because C and D
    // would otherwise be read as more hex digits of the escape.
    const Case cases[] = {
        {"255 characters fit", std::string(255, 'a'), std::u16string(255, u'a')},
        {"256 are cut", std::string(256, 'b'), std::u16string(255, u'b')},
        {"far longer", std::string(5000, 'c'), std::u16string(255, u'c')},
        {"a pair is never split", std::string(254, 'd') + dice, std::u16string(254, u'd')},
        {"a pair that fits", std::string(253, 'e') + dice, std::u16string(253, u'e') + u"\U0001F3B2"},
        {"stray continuation",
         "AB\x80"
         "CD",
         u"AB"},
        {"cut character", "AB\xC3", u"AB"},
        {"overlong", "AB\xC0\xAF", u"AB"},
        {"surrogate", "AB\xED\xA0\x80", u"AB"},
    };
    for (const Case& c : cases) {
        const char16_t* const copy = Manager::GetTempWideCopyOfStringID(c.id.c_str());
        EXPECT_EQ(std::u16string(copy), c.expected) << c.name;
        // The last slot is a terminator whatever the length of the id, so reading the copy cannot
        // run past 256 units.
        EXPECT_EQ(copy[255], u'\0') << c.name;
    }
}

TEST_F(StringsTest, ListsKeepTheirItemsAndFocus) {
    ListManager::Manager& lists = ListManager::Manager::m_Singleton;
    (void)lists.Init();
    ListManager::List* const subtitles = lists.AddList("Subtitles");
    subtitles->AddItemAtEndOfList("OFF");
    subtitles->AddItemAtEndOfList("ON");
    subtitles->AddItemAtEndOfList("AUTO");
    EXPECT_EQ(lists.AddList("Subtitles"), subtitles) << "an existing list comes back unchanged";
    EXPECT_EQ(subtitles->GetNumberOfItems(), 3u);
    EXPECT_EQ(lists.FindList("subtitles"), nullptr);

    subtitles->FocusListItem("ON");
    EXPECT_EQ(subtitles->GetFocussedItem(), 1);
    // A name that matches no item clears the focus instead of leaving it on the previous one.
    subtitles->FocusListItem("O");
    EXPECT_EQ(subtitles->GetFocussedItem(), -1) << "items match whole";
    // With three items the valid indexes are 0 to 2; these are the nearest ones outside.
    for (const long index : {-1L, 3L}) {
        subtitles->FocusListItem(index);
        EXPECT_EQ(subtitles->GetFocussedItem(), -1) << index;
    }
    subtitles->FocusListItem(2L);
    subtitles->RemoveListItem("AUTO");
    // The focus is a plain index that removal does not adjust, so callers have to expect GetItem
    // to give null for it.
    EXPECT_EQ(subtitles->GetFocussedItem(), 2) << "the focus stays, now past the end";
    EXPECT_EQ(subtitles->GetItem(2), nullptr);
    subtitles->FocusListItem(0L);
    // Removing the item at 0 moves ON down from 1 to 0, so the unchanged focus index now names ON.
    subtitles->RemoveListItem("OFF");
    EXPECT_STREQ(subtitles->GetItem(static_cast<unsigned long>(subtitles->GetFocussedItem())), "ON");

    subtitles->ReplaceListItem("ON", "YES");
    // An index past the end or an unknown name changes nothing and adds nothing.
    subtitles->ReplaceListItem(5UL, "ignored");
    subtitles->ReplaceListItem("missing", "ignored");
    EXPECT_STREQ(subtitles->GetItem(0), "YES");
    EXPECT_EQ(subtitles->GetNumberOfItems(), 1u);
    subtitles->ClearList();
    EXPECT_EQ(subtitles->GetNumberOfItems(), 0u);
    EXPECT_EQ(subtitles->GetFocussedItem(), -1);

    lists.AddList("Other");
    lists.RemoveList("Subtitles");
    EXPECT_EQ(lists.FindList("Subtitles"), nullptr);
    EXPECT_NE(lists.FindList("Other"), nullptr);
    (void)lists.DeInit();
    EXPECT_EQ(lists.FindList("Other"), nullptr);
}

// Render is const, so the drawn items are recorded here instead of in the objects; the test clears
// it before each pass it checks.
std::vector<std::string> gDrawn;

class DrawnString final : public PluginPresentationString {
public:
    explicit DrawnString(std::string name) : mName(std::move(name)) {}
    void Render(sRenderView& /*view*/, const cTime& time) const override {
        // Name and tick count are joined, as in title@300, so one entry shows both the order and
        // the time that was handed over.
        gDrawn.push_back(mName + "@" + std::to_string(time.mTicks));
    }
    std::string mName;
};

class DrawnBitmap final : public PluginPresentationBitmap {
public:
    explicit DrawnBitmap(std::string name) : mName(std::move(name)) {}
    void Render(sRenderView& /*view*/, const cTime& time) const override {
        gDrawn.push_back(mName + "@" + std::to_string(time.mTicks));
    }
    std::string mName;
};

TEST_F(StringsTest, TheRenderModuleDrawsEveryStringBeforeAnyBitmapAtTheRealTime) {
    gDrawn.clear();
    DrawnBitmap icon("icon");
    DrawnString title("title");
    DrawnString caption("caption");
    // The bitmap is registered first, so its place at the end of the drawn list comes from its
    // kind and not from the order of Init.
    icon.Init();
    title.Init();
    caption.Init();
    title.Init();  // twice: drawn twice
    // The real clock is set to 300 while Render is passed 99, so the recorded times show which of
    // the two reaches the plugins.
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL] = cTime(300);
    sRenderView view;
    StringRender::Manager& render = StringRender::Manager::m_Singleton;
    EXPECT_EQ(render.GetpModuleName(), std::string("StringRenderManager"));
    (void)render.Init();
    (void)render.Render(view, cTime(99));
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"title@300", "caption@300", "title@300", "icon@300"}));

    gDrawn.clear();
    title.DeInit();  // once: both entries go
    icon.DeInit();
    (void)render.Render(view, cTime(99));
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"caption@300"}));
    // The plugins are locals of this test, so each has to be unregistered before it goes out of
    // scope, or the render module would keep a dangling entry.
    caption.DeInit();
}

}  // namespace presentation_strings_test
