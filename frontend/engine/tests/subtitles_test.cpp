/*
 * Feeds hand-built subtitle blocks to the overlay and checks which lines it draws at a given
 * stream time, where, and in which colours. The fixture installs a fake service object that
 * supplies the clock, language, pause state and movie buffer, and records the draws and list
 * calls. A test loads a block, sets the fake's fields and calls RenderAt, which returns the texts
 * shown at that time. The services pointer and render region 0 are shared state, so the fixture
 * sets them before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/engine/overlays/subtitles.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "tools/formats/subtitle_writer.h"

namespace {

struct Drawn {
    std::uint32_t colour;
    KRELL::RFW::FP32RECT clip;
    std::u16string text;
};

std::u16string TextOf(const KRELL::RFW::RenderInfo& info) {
    std::u16string text;
    // A null string gives an empty text, the same as one that starts with its terminator.
    for (const std::uint16_t* p = info.str; p != nullptr && *p != 0; ++p) {
        text.push_back(static_cast<char16_t>(*p));
    }
    return text;
}

class FakeSubtitleServices : public FE::SubtitleServices {
public:
    bool SpeechStreamTime(std::int32_t& time) override {
        time = mTime;
        return mPlaying;
    }
    // With no cutscene time on offer, the speech stream is the only clock in these tests.
    bool CutsceneStreamTime(std::int32_t& /*time*/) override { return false; }
    bool AudioPaused() override { return mPaused; }
    const char* LanguageCode() override { return mLanguage; }
    std::uint8_t* MovieSubtitleBuffer() override { return mMovie; }
    bool HasFont() override { return true; }
    // Counts explicit breaks only and never wraps by width, so the text of a test alone decides
    // its height: "a\nb\nc" reports 2 breaks and stands for three lines.
    std::uint32_t LineBreaks(KRELL::RFW::RenderInfo& info) override {
        const std::u16string text = TextOf(info);
        return static_cast<std::uint32_t>(std::count(text.begin(), text.end(), u'\n'));
    }
    void DrawText(KRELL::RFW::RenderInfo& info) override {
        mDrawn.push_back({info.colour, info.cliprect, TextOf(info)});
    }
    void AddList(const char* list, const char* first, const char* second) override {
        mLists.push_back(std::string("add ") + list + " " + first + " " + second);
    }
    void FocusListItem(const char* list, const char* item) override {
        mLists.push_back(std::string("focus ") + list + " " + item);
    }

    std::int32_t mTime = 0;
    bool mPlaying = true;
    bool mPaused = false;
    const char* mLanguage = "EN";
    std::uint8_t* mMovie = nullptr;
    std::vector<Drawn> mDrawn;
    std::vector<std::string> mLists;
};

class SubtitlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The region is saved before it is changed. The expected rectangles below are worked out
        // for a virtual screen of 640 by 448, whatever size the region had.
        savedActive = RenderRegionManager::active_RenderRegion;
        savedRegion = RenderRegionManager::RenderRegionList[0];
        RenderRegionManager::RenderRegionList[0].VirtualWidth = 640;
        RenderRegionManager::RenderRegionList[0].VirtualHeight = 448;
        RenderRegionManager::active_RenderRegion = 0;
        // The services have to be in place before Initialise, since the list calls made during
        // set-up are recorded through them and checked by a test.
        FE::Subtitles::SetServices(&services);
        subtitles.Initialise();
        subtitles.SetSubtitles(true);
    }
    void TearDown() override {
        // The fake is a member of the fixture and dies with it, so the static pointer is cleared
        // first.
        FE::Subtitles::SetServices(nullptr);
        RenderRegionManager::RenderRegionList[0] = savedRegion;
        RenderRegionManager::active_RenderRegion = savedActive;
    }
    void Load(const Tools::SubtitleWriter& w) {
        // The writer is often a temporary that is gone once the calling statement ends, while the
        // renders come later, so they depend on the overlay keeping its own copy of the bytes.
        const auto& b = w.Bytes();
        subtitles.OnMultiSubtitleStart(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()));
    }
    // The text of the last draw of each line (the one in its own colour).
    std::vector<std::u16string> RenderAt(std::int32_t time) {
        services.mTime = time;
        // Only the draws of this render may be counted, so those of the previous one are dropped.
        services.mDrawn.clear();
        subtitles.Render(nullptr, 0);
        std::vector<std::u16string> shown;
        // A visible line takes five draws, four for the shadow and then its own, so the own draws
        // sit at 4, 9, 14 and so on. Ten draws give two texts.
        for (std::size_t i = 4; i < services.mDrawn.size(); i += 5) {
            shown.push_back(services.mDrawn[i].text);
        }
        return shown;
    }

    long savedActive = 0;
    RenderRegion savedRegion{};
    FakeSubtitleServices services;
    FE::Subtitles subtitles;
};

// The start time is included and the end time is not: at 199 both lines show, at 200 the first is
// gone. Once the last end time, 300, is reached the whole block is finished and IsShowing turns
// false.
TEST_F(SubtitlesTest, LineShowsFromItsStartUntilItsEnd) {
    Load(Tools::SubtitleWriter().Line(100, 200, 0, u"first").Line(150, 300, 0, u"second"));
    ASSERT_TRUE(subtitles.IsShowing());
    EXPECT_TRUE(RenderAt(99).empty());
    EXPECT_EQ(RenderAt(100), (std::vector<std::u16string>{u"first"}));
    EXPECT_EQ(RenderAt(199), (std::vector<std::u16string>{u"first", u"second"}));
    EXPECT_EQ(RenderAt(200), (std::vector<std::u16string>{u"second"}));
    EXPECT_TRUE(subtitles.IsShowing());
    EXPECT_TRUE(RenderAt(300).empty());
    EXPECT_FALSE(subtitles.IsShowing());
}

TEST_F(SubtitlesTest, UnknownStreamTimeCountsAsZeroAndSilenceEndsTheBlock) {
    Load(Tools::SubtitleWriter().Line(0, 10, 0, u"x"));
    // A time of -1 is before the start at 0, yet the line shows because the time is taken as 0.
    EXPECT_EQ(RenderAt(-1).size(), 1u);
    services.mPlaying = false;
    // Time 5 is still inside the line, so it is the stopped stream that ends the block here.
    EXPECT_TRUE(RenderAt(5).empty());
    EXPECT_FALSE(subtitles.IsShowing());
}

TEST_F(SubtitlesTest, ClipRectangleGrowsWithLineBreaksUpToThreeLines) {
    // The bottom edge lies 20 above the foot of the screen, at 428.
    const float base = 448.0f - 20.0f;
    const float line = subtitles.PerLineScreenHeight();
    ASSERT_FLOAT_EQ(line, 35.0f);
    struct Case {
        std::uint32_t flags;
        const char16_t* text;
        float bottom, lines;
    };
    // The height is the number of breaks plus one, up to a limit. Plain lines stop at three, so
    // the text with four breaks gets 105 and not 175. Upper and lower lines stop at two: a lower
    // one spans 358 to 428, and an upper one sits right above it, from 288 to 358.
    const Case cases[] = {
        {0, u"one", base, 1},
        {0, u"a\nb", base, 2},
        {0, u"a\nb\nc", base, 3},
        {0, u"a\nb\nc\nd\ne", base, 3},
        {FE::Subtitles::kUpper, u"a\nb\nc", base - 2 * line, 2},
        {FE::Subtitles::kLower, u"a\nb\nc", base, 2},
    };
    for (const Case& c : cases) {
        Load(Tools::SubtitleWriter().Line(0, 10, c.flags, c.text));
        ASSERT_EQ(RenderAt(0).size(), 1u);
        // With one line in the block the last draw is the one in the line's own colour and place.
        const Drawn& own = services.mDrawn.back();
        EXPECT_EQ(own.colour, FE::Subtitles::kColour);
        EXPECT_FLOAT_EQ(own.clip.y2, c.bottom) << c.flags;
        EXPECT_FLOAT_EQ(own.clip.y2 - own.clip.y1, c.lines * line) << c.flags;
        // The side margins are 50 each, which leaves 50 to 590 of the width of 640.
        EXPECT_FLOAT_EQ(own.clip.x1, 50.0f);
        EXPECT_FLOAT_EQ(own.clip.x2, 590.0f);
    }
}

TEST_F(SubtitlesTest, DropShadowCirclesTheTextThenTheTextDrawsInPlace) {
    Load(Tools::SubtitleWriter().Line(0, 10, FE::Subtitles::kCaption, u"cap"));
    ASSERT_EQ(RenderAt(0).size(), 1u);
    ASSERT_EQ(services.mDrawn.size(), 5u);
    const KRELL::RFW::FP32RECT own = services.mDrawn[4].clip;
    const float d = 0.8f * 2.0f;
    // The shadow goes once to each diagonal, 1.6 away in x and y. The text comes fifth, so it lies
    // on top of all four copies.
    const float offsets[4][2] = {{d, d}, {-d, d}, {-d, -d}, {d, -d}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(services.mDrawn[i].colour, FE::Subtitles::kShadowColour);
        EXPECT_FLOAT_EQ(services.mDrawn[i].clip.x1, own.x1 + offsets[i][0]) << i;
        EXPECT_FLOAT_EQ(services.mDrawn[i].clip.y2, own.y2 + offsets[i][1]) << i;
    }
    EXPECT_EQ(services.mDrawn[4].colour, FE::Subtitles::kCaptionColour);
    // A caption starts five line heights above the base, at 428 - 175 = 253, and is two lines high
    // whatever its text, here a single word, so it ends at 323.
    EXPECT_FLOAT_EQ(own.y1, 428.0f - 5 * 35.0f);
    EXPECT_FLOAT_EQ(own.y2 - own.y1, 2 * 35.0f);
}

TEST_F(SubtitlesTest, NewspaperLinesOnlyOutsideEnglish) {
    Load(Tools::SubtitleWriter().Line(0, 10, FE::Subtitles::kNewspaper, u"news"));
    EXPECT_TRUE(RenderAt(0).empty());
    // "ENUK" counts as English as well as "EN". The language is looked at on each render, so the
    // same loaded block appears as soon as it changes to "FR".
    services.mLanguage = "ENUK";
    EXPECT_TRUE(RenderAt(0).empty());
    services.mLanguage = "FR";
    EXPECT_EQ(RenderAt(0).size(), 1u);
}

// Four separate switches hide the text: paused audio, Pause, overriding prompts and the setting
// itself. Each is undone before the next is tried, so an empty result has one cause. The final
// render shows that none of them dropped the block.
TEST_F(SubtitlesTest, NothingDrawnWhilePausedOrOverriddenButTheBlockStays) {
    Load(Tools::SubtitleWriter().Line(0, 10, 0, u"x"));
    services.mPaused = true;
    EXPECT_TRUE(RenderAt(0).empty());
    services.mPaused = false;
    subtitles.Pause();
    EXPECT_TRUE(RenderAt(0).empty());
    subtitles.Unpause();
    subtitles.SetPromptsOverriding(true);
    EXPECT_TRUE(RenderAt(0).empty());
    subtitles.SetPromptsOverriding(false);
    subtitles.ToggleSubtitles();
    // A toggle is followed by a Process step before its result is checked.
    EXPECT_EQ(subtitles.Process(nullptr, 0), 1);
    EXPECT_TRUE(RenderAt(0).empty());
    subtitles.ToggleSubtitles();
    (void)subtitles.Process(nullptr, 0);
    EXPECT_TRUE(subtitles.IsShowing());
    EXPECT_EQ(RenderAt(0).size(), 1u);
}

// Menus show the setting through the presentation list "SubtitleState".
TEST_F(SubtitlesTest, TheSettingIsFocusedInItsPresentationList) {
    // These calls were recorded during SetUp. The focus ends on GUI_ON because SetSubtitles(true)
    // came last.
    EXPECT_EQ(services.mLists, (std::vector<std::string>{"add SubtitleState GUI_ON GUI_OFF",
                                                         "focus SubtitleState GUI_OFF", "focus SubtitleState GUI_ON"}));
    services.mLists.clear();
    subtitles.ToggleSubtitles();
    (void)subtitles.Process(nullptr, 0);
    EXPECT_FALSE(subtitles.IsEnabled());
    EXPECT_EQ(services.mLists, std::vector<std::string>{"focus SubtitleState GUI_OFF"});
}

// A block of 1024 bytes needs the movie buffer and is refused while there is none. A block exactly
// as large as that buffer is refused too, so it has to be smaller. Null data, a negative size and
// a size of 3 are turned down as well.
TEST_F(SubtitlesTest, BlocksAreTakenByTheirSize) {
    const std::vector<char> big(1024, 0);
    EXPECT_FALSE(subtitles.CopySubtitleData(big.data(), 1024));  // no movie buffer
    std::vector<std::uint8_t> movie(FE::Subtitles::kMovieBufferSize);
    services.mMovie = movie.data();
    EXPECT_TRUE(subtitles.CopySubtitleData(big.data(), 1024));
    EXPECT_TRUE(subtitles.SubtitleBufferOk());
    const std::vector<char> huge(FE::Subtitles::kMovieBufferSize, 0);
    EXPECT_FALSE(subtitles.CopySubtitleData(huge.data(), static_cast<int>(huge.size())));
    services.mMovie = nullptr;
    EXPECT_FALSE(subtitles.SubtitleBufferOk());  // the movie player took its buffer back
    EXPECT_FALSE(subtitles.CopySubtitleData(big.data(), 3));
    EXPECT_FALSE(subtitles.CopySubtitleData(nullptr, 16));
    EXPECT_FALSE(subtitles.CopySubtitleData(big.data(), -1));
}

// Each block is loaded after a long one, so bytes past its end are stale text a careless walk would show.
TEST_F(SubtitlesTest, LinesOverrunningTheBlockAreCutWithoutReadingPastIt) {
    struct Case {
        const char* name;
        Tools::SubtitleWriter block;
        std::size_t keep;  // bytes of the block handed over, 0: all
        std::vector<std::u16string> shown;
    };
    const Tools::SubtitleWriter two = Tools::SubtitleWriter().Line(0, 10, 0, u"ok").Line(0, 10, 0, u"abcd");
    // A line that does not fit ends the walk. Lines before it are still shown, but the good line
    // "no" after the length of 301 is not. A count that is too high, even 0xFFFFFFFF, yields only
    // the lines that are really there.
    const Case cases[] = {
        {"count beyond the lines", Tools::SubtitleWriter().Line(0, 10, 0, u"ok").Count(50), 0, {u"ok"}},
        {"count wraps", Tools::SubtitleWriter().Line(0, 10, 0, u"ok").Count(0xFFFFFFFFu), 0, {u"ok"}},
        {"length beyond the block",
         Tools::SubtitleWriter().Line(0, 10, 0, u"ok").RawLine(0, 10, 0, 40, u"ab"),
         0,
         {u"ok"}},
        {"length above 300", Tools::SubtitleWriter().RawLine(0, 10, 0, 301, u"x").Line(0, 10, 0, u"no"), 0, {}},
        {"cut inside a text", two, two.Bytes().size() - 2, {u"ok"}},
        {"cut inside a header", two, 30, {u"ok"}},
    };
    const std::u16string stale(280, u'S');
    for (const Case& c : cases) {
        Load(Tools::SubtitleWriter().Line(0, 10, 0, stale).Line(0, 10, 0, stale));
        const std::vector<std::uint8_t>& bytes = c.block.Bytes();
        const std::size_t size = c.keep != 0 ? c.keep : bytes.size();
        subtitles.OnMultiSubtitleStart(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(size));
        EXPECT_EQ(RenderAt(0), c.shown) << c.name;
    }
}

}  // namespace
