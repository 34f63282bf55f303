/*
 * Runs the in-game prompt overlay against a controllable world and a hand-set clock. Setting a
 * prompt fills a slot and returns its index, and each Process step then decides which slot is on
 * screen and moves its icon through waiting (0), fading in (1), shown (2) and fading out (3). The
 * tests check slot numbers, those states and the active handle at chosen milliseconds, and also
 * how numbers are put into prompt text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/clocks/clocks.h"
#include "frontend/engine/overlays/in_game_prompts.h"
#include "frontend/engine/overlays/subtitles.h"

namespace {

constexpr FE::PromptHybrid kEntity{1};
constexpr auto kNoScript = ScriptId::IN_GAME_PROMPTS_ID_FOR_PROMPTS_WITH_NO_SCRIPT;

// Answers each question of the overlay from a plain field, so a test changes the world by
// assignment between two steps. With the defaults there is no global script and no completed
// script, and the simulation is not paused.
class FakeWorld : public FE::PromptWorldServices {
public:
    bool DifficultyMask(std::uint32_t& mask) override {
        mask = mMask;
        return mHasGlobalScript;
    }
    bool PlayerInTrigger(FE::PromptHybrid box) override { return box.id == mInside; }
    bool PlayerExitedTrigger(FE::PromptHybrid box) override { return box.id != mInside; }
    bool MissionComplete(std::int32_t script) override { return script == mComplete; }
    bool PausedWithoutMovie() override { return mPaused; }
    bool HasFont() override { return true; }
    // Records one colour per draw call, so the size of the list tells how many texts were drawn.
    void DrawText(KRELL::RFW::RenderInfo& info) override { mDrawn.push_back(info.colour); }

    bool mHasGlobalScript = false;
    std::uint32_t mMask = 7;
    std::uint32_t mInside = 0;
    std::int32_t mComplete = -1;
    bool mPaused = false;
    std::vector<std::uint32_t> mDrawn;
};

class InGamePromptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = KRELL::Clocks::m_Clocks[3];
        At(0);
        FE::InGamePrompts::SetServices(&world);
        prompts.Initialise();
    }
    void TearDown() override {
        FE::InGamePrompts::SetServices(nullptr);
        FE::gSubtitles.Clear();
        KRELL::Clocks::m_Clocks[3] = saved;
    }
    // Clock 3 counts three ticks to the millisecond: 125 ms is stored as 375.
    static void At(std::int32_t ms) { KRELL::Clocks::m_Clocks[3] = cTime(ms * 3); }
    void StepAt(std::int32_t ms) {
        At(ms);
        // A result of 1 lets the rest of the screen layer go on, so every step also checks that a
        // prompt does not hold it up.
        EXPECT_EQ(prompts.Process(nullptr, 0), 1);
    }
    // Returns the slot index, or -1 if the prompt is refused.
    int Set(Prompt::EPrompt kind) { return prompts.SetPrompt(kind, kEntity, 0.0f, kNoScript, FE::PromptHybrid{}); }

    cTime saved{0};
    FakeWorld world;
    FE::InGamePrompts prompts;
};

TEST_F(InGamePromptsTest, SeventyFirstPromptIsRefused) {
    // Slots are handed out from 0 upwards. Once they are full, a cleared slot is the next one
    // given, and after Reset the count begins at 0 again.
    for (int i = 0; i < FE::InGamePrompts::kSlots; ++i) {
        ASSERT_EQ(Set(Prompt::PROMPT_TEST_TEXT), i);
    }
    EXPECT_EQ(Set(Prompt::PROMPT_TEST_TEXT), -1);
    prompts.ClearPrompt(12);
    EXPECT_EQ(Set(Prompt::PROMPT_TEST_TEXT), 12);
    prompts.Reset();
    EXPECT_EQ(Set(Prompt::PROMPT_TEST_TEXT), 0);
}

TEST_F(InGamePromptsTest, DifficultyMaskOfTheGlobalScriptRefusesKinds) {
    world.mHasGlobalScript = true;
    // This kind is refused under mask 8 and taken under mask 2. The refusal uses up no slot, so
    // the accepted prompt gets slot 0.
    world.mMask = 8;
    EXPECT_EQ(Set(Prompt::PROMPT_TEST_TEXT), -1);
    world.mMask = 2;
    EXPECT_EQ(Set(Prompt::PROMPT_TEST_TEXT), 0);
}

TEST_F(InGamePromptsTest, FiveSecondPromptFadesInShowsFadesOutAndClears) {
    const int slot = Set(Prompt::PROMPT_TIMED_HINT);
    struct Expect {
        std::int32_t ms;
        int icon, text;
        bool shown;
    };
    // The 5000 ms include both fades: in from 0 to 250, full until 4749, out from 4750 to 5000. A
    // text state of -1 means it is not checked on that row.
    const Expect timeline[] = {
        {0, 1, 1, true},    {125, 1, 1, true},  {250, 2, 2, true},    {4749, 2, 2, true},
        {4750, 3, 3, true}, {4875, 3, 3, true}, {5000, 0, -1, false},
    };
    for (const Expect& e : timeline) {
        StepAt(e.ms);
        EXPECT_EQ(prompts.Slot(slot).mIconState, e.icon) << e.ms;
        if (e.text >= 0) {
            EXPECT_EQ(prompts.Slot(slot).mSubtitleState, e.text) << e.ms;
        }
        EXPECT_EQ(prompts.ActivePromptHandle() == slot, e.shown) << e.ms;
        if (e.ms == 125) {
            // The top byte is alpha: 125/250 of 0x80 is 0x40.
            EXPECT_EQ(prompts.TextColour(), 0x40F3F3F3u);  // half way in
        }
        // While shown, the prompt takes the place of the subtitles; the check after the loop makes
        // sure it gives that place back.
        if (e.ms == 250) {
            EXPECT_TRUE(FE::gSubtitles.GetPromptsOverriding());
        }
    }
    EXPECT_FALSE(FE::gSubtitles.GetPromptsOverriding());
    StepAt(5050);
    EXPECT_FALSE(prompts.Slot(slot).mbPromptActive);
}

TEST_F(InGamePromptsTest, HigherPriorityFadesTheShownOneOutThenTakesOver) {
    const int low = Set(Prompt::PROMPT_TEST_TEXT);
    StepAt(0);
    // 500 ms is past the 250 ms fade in, so the low prompt is fully shown when the urgent one
    // arrives.
    StepAt(500);
    ASSERT_EQ(prompts.Slot(low).mIconState, 2);
    const int high = Set(Prompt::PROMPT_URGENT_HINT);
    // The takeover needs three steps: 550 starts the low prompt's fade out, 800 is 250 ms later
    // and leaves nothing active, and the step after that picks the urgent one.
    StepAt(550);
    EXPECT_EQ(prompts.ActivePromptHandle(), low);
    EXPECT_EQ(prompts.Slot(low).mIconState, 3);
    StepAt(800);
    EXPECT_EQ(prompts.ActivePromptHandle(), -1);
    StepAt(850);
    EXPECT_EQ(prompts.ActivePromptHandle(), high);
    EXPECT_TRUE(prompts.Slot(low).mbPromptActive);  // it waits its turn
}

TEST_F(InGamePromptsTest, TimersStandStillWhilePausedWithoutMovie) {
    const int slot = Set(Prompt::PROMPT_TIMED_HINT);
    StepAt(0);
    world.mPaused = true;
    // The overlay is still stepped while paused but adds no time. Of the 3100 ms on the clock,
    // only the 100 after the pause count.
    StepAt(3000);
    world.mPaused = false;
    StepAt(3100);
    EXPECT_EQ(prompts.Slot(slot).mIconTimeElapsedMS, 100);
}

TEST_F(InGamePromptsTest, PromptsOfEndedScriptsAndTriggerPromptsOutsideTheBoxStayHidden) {
    // Three prompts of one kind. The second differs from the first in having an empty last hybrid
    // and is dropped at the first step, while the third waits until the player is in box 5.
    const int scripted = prompts.SetPrompt(Prompt::PROMPT_TEST_TEXT, kEntity, 0.0f,
                                           static_cast<ScriptId::EScriptId>(20), FE::PromptHybrid{9});
    const int orphan = prompts.SetPrompt(Prompt::PROMPT_TEST_TEXT, kEntity, 0.0f, static_cast<ScriptId::EScriptId>(21),
                                         FE::PromptHybrid{});
    const int trigger = prompts.SetTokenisedPrompt(Prompt::PROMPT_TEST_TEXT, 1, -1, -1, 0.0f, kEntity,
                                                   FE::PromptHybrid{5}, kNoScript, FE::PromptHybrid{});
    StepAt(0);
    EXPECT_FALSE(prompts.Slot(orphan).mbPromptActive);
    EXPECT_EQ(prompts.ActivePromptHandle(), scripted);
    // When its script completes, the prompt goes in that same step, with no fade out.
    world.mComplete = 20;
    StepAt(10);
    EXPECT_FALSE(prompts.Slot(scripted).mbPromptActive);
    EXPECT_EQ(prompts.ActivePromptHandle(), -1);
    world.mInside = 5;
    StepAt(20);
    EXPECT_EQ(prompts.ActivePromptHandle(), trigger);
    EXPECT_EQ(prompts.Slot(trigger).mIconState, 1);
}

TEST_F(InGamePromptsTest, TextDrawnOnlyOnceTheIconDelayIsOver) {
    Set(Prompt::PROMPT_TEST_TEXT);
    StepAt(0);
    prompts.Render(nullptr, 0);
    EXPECT_EQ(world.mDrawn.size(), 2u);  // shadow, then text
    prompts.Reset();
    world.mDrawn.clear();
    const int talk = Set(Prompt::PROMPT_TALK);  // 2000 ms before its icon
    // The talk prompt already holds the active place at 100 ms, but its icon state stays 0 during
    // the delay and nothing is drawn.
    StepAt(100);
    EXPECT_EQ(prompts.ActivePromptHandle(), talk);
    EXPECT_EQ(prompts.Slot(talk).mIconState, 0);
    prompts.Render(nullptr, 0);
    EXPECT_TRUE(world.mDrawn.empty());
}

TEST(PromptParameters, AtMostThreePlaceholdersAreReplacedAndTheTextIsNeverAFormat) {
    struct Case {
        const char16_t* text;
        std::vector<std::int32_t> values;
        std::u16string expected;
    };
    // Values are used in order, by %d, %i, %u and %s alike, and a width or length such as %5d or
    // %ls is skipped without padding. %n, %x and %p stay as they are, %% becomes one %, and a
    // placeholder with no value left stays in the text.
    const Case cases[] = {
        {u"Pay %d now", {150}, u"Pay 150 now"},
        {u"%d, %i, %u, %d", {1, 2, 3}, u"1, 2, 3, %d"},
        {u"%s %n %x %% %p", {7}, u"7 %n %x % %p"},
        {u"%ls and %5d", {-5, 42}, u"-5 and 42"},
        {u"100%d", {}, u"100%d"},
        {u"ends with %", {1}, u"ends with %"},
        {nullptr, {1}, u""},
    };
    for (const Case& c : cases) {
        char16_t out[FE::InGamePrompts::kStringSize];
        FE::InGamePrompts::SubstituteParameters(out, std::size(out), c.text, c.values.data(),
                                                static_cast<int>(c.values.size()));
        EXPECT_EQ(std::u16string(out), c.expected);
    }
    const std::u16string longText(300, u'a');
    char16_t out[FE::InGamePrompts::kStringSize];
    const std::int32_t value = 123456;
    FE::InGamePrompts::SubstituteParameters(out, std::size(out), (longText + u"%d").c_str(), &value, 1);
    // The result is cut to 127 characters, which leaves room for the terminator.
    EXPECT_EQ(std::u16string(out), longText.substr(0, 127));
    std::u16string nearEnd(124, u'b');
    FE::InGamePrompts::SubstituteParameters(out, std::size(out), (nearEnd + u"%d").c_str(), &value, 1);
    // A number may be cut in the middle: 124 characters leave room for three of the six digits.
    EXPECT_EQ(std::u16string(out), nearEnd + u"123");
}

}  // namespace
