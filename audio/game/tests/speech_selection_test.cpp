// Choosing the lines of a request: weighted choice, replay intervals, groups that use their lines up, and the
// condition lists answered by the game's input data.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "audio/game/tests/speech_test_support.h"

namespace {

using SpeechTest::Id;
using SpeechTest::SetTimeMs;

class SpeechSelectionTest : public SpeechTest::SpeechFixture {
protected:
    // The first id of a request, or 0 for nothing.
    std::uint32_t First(Vorble2DataSet& set, const char* line, Vorble2InputData* input = nullptr) {
        Vorble2Sequence* s = set.QueueSequence(Id(line), input, nullptr, nullptr);
        const std::uint32_t id =
            s != nullptr && s->GetCurrentElement() != nullptr ? s->GetCurrentElement()->m_Id.Get() : 0;
        if (s != nullptr) {
            s->Clear();
        }
        return id;
    }
};

TEST_F(SpeechSelectionTest, AWeightedChoiceFollowsTheWeightsAndNeverPicksWeightZero) {
    Vorble2DataSet& set = *Register(
        "bank s\nvorble weight=1\nvorble weight=0\nvorble weight=3\nbrisel 0 0 0 0 0 0 0 0 0\n"
        "group Pick play=random\n  line One vorble=0\n  line Never vorble=1\n  line Three vorble=2\n");
    std::map<std::uint32_t, int> counts;
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        ++counts[First(set, "Pick")];
    }
    EXPECT_EQ(counts[Id("Never")], 0);
    EXPECT_EQ(counts[0], 0);
    EXPECT_NEAR(counts[Id("One")], kDraws / 4, kDraws / 40);
    EXPECT_NEAR(counts[Id("Three")], kDraws * 3 / 4, kDraws / 40);
}

TEST_F(SpeechSelectionTest, AResetTimeHoldsALineBackUntilItHasPassed) {
    Vorble2DataSet& set = *Register("bank s\nvorble reset=50\nbrisel 0 0 0 0 0 0 0 0 0\nline Again\n");
    SetTimeMs(10000);
    EXPECT_EQ(First(set, "Again"), Id("Again"));
    EXPECT_EQ(set.GetIndex().Find(Id("Again"))->m_LastPlayedTime, 10000);
    SetTimeMs(14999);
    EXPECT_EQ(First(set, "Again"), 0u);
    // A line held back still answers the request, with an empty sequence: no older set is asked.
    Vorble2Sequence* empty = set.QueueSequence(Id("Again"), nullptr, nullptr, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetStatus(), IVorble2Sequence::CLEAR);
    SetTimeMs(15000);
    EXPECT_EQ(First(set, "Again"), Id("Again"));
}

TEST_F(SpeechSelectionTest, GroupsUseTheirLinesUpThenStartAgainOrFallSilent) {
    Vorble2DataSet& set = *Register(
        "bank s\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\ngroup Root play=none\n"
        "  group Cycle play=first children-once cycle\n    line A\n    line B\n"
        "  group Used play=first children-once exhaust\n    line C\n"
        "  group Once play=all once\n    line D\n    silence 250\n    line E disabled\n");
    EXPECT_EQ(First(set, "Cycle"), Id("A"));
    EXPECT_EQ(First(set, "Cycle"), Id("B"));  // then both are enabled again
    EXPECT_EQ(First(set, "Cycle"), Id("A"));
    EXPECT_EQ(First(set, "Used"), Id("C"));
    EXPECT_EQ(First(set, "Used"), 0u);  // the group disabled itself
    EXPECT_EQ(First(set, "Once"), Id("D"));
    EXPECT_EQ(First(set, "Once"), 0u);

    Vorble2Element& once = *set.GetIndex().Find(Id("Once"));
    once.SetFlag(Vorble2Format::kEnabled, true);
    Vorble2Sequence* s = set.QueueSequence(&once, nullptr, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetNumElements(), 2);  // the line, the silence; the disabled line is skipped
    s->Play();
    s->Process();
    EXPECT_EQ(s->GetCurrentElement()->m_Id, Id("D"));
}

TEST_F(SpeechSelectionTest, ConditionListsReadLeftToRight) {
    const struct {
        const char* tokens;
        std::uint32_t player;
        std::int32_t number;
        bool playable;
    } cases[] = {
        {"playerid 2 or number 5", 3, 5, true},
        {"playerid 2 or number 5", 3, 6, false},
        {"not playerid 2", 2, -1, false},
        {"not playerid 2", 1, -1, true},
        {"playerid 2 and not number 5", 2, 6, true},
        {"playerid 2 and not number 5", 2, 5, false},
        {"number 5 or not playerid 1", 0, 4, true},
        {"or", 0, 0, true},                       // an operator with nothing after it changes nothing
        {"mystery not playerid 2", 2, 0, false},  // unknown: true, consuming nothing; "not" read next
        {"playerid 2 and mystery", 2, 0, true},   // unknown conditions answer true
        {"playerid 2 and mystery", 1, 0, false},
        {"number", 0, 0, false},  // the list ends before the argument: false
        {"number 5 playerid", 0, 5, false},
    };
    for (const auto& c : cases) {
        Vorble2DataSet& set =
            *Register(std::string("bank s\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\nline Cond if ") + c.tokens + "\n");
        Vorble2GameInputData input(c.player, c.number);
        EXPECT_EQ(First(set, "Cond", &input) != 0, c.playable) << c.tokens << " for " << c.player << ", " << c.number;
        mManager.Clear();
    }
    // Without input data every condition holds.
    Vorble2DataSet& set = *Register("bank s\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\nline Cond if not playerid 2\n");
    EXPECT_EQ(First(set, "Cond"), Id("Cond"));
}

TEST_F(SpeechSelectionTest, AlternativesAreAsLikelyAsTheLine) {
    Vorble2DataSet& set = *Register("bank s\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\nline Main alt=Other\n");
    const Vorble2Element& line = *set.GetIndex().Find(Id("Main"));
    int main = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::uint32_t id = line.PickRandomId();
        ASSERT_TRUE(id == Id("Main") || id == Id("Other"));
        main += id == Id("Main") ? 1 : 0;
    }
    EXPECT_NEAR(main, 1000, 100);
}

}  // namespace
