// The state plug-in's reactions and the state manager's queue, transitions, breaking and script callbacks,
// on hybrids made through the real manager.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "entities/entity_audio.h"
#include "entities/plugins/plugin_animate_base.h"
#include "entities/plugins/state/plugin_state.h"
#include "entities/plugins/state_manager/plugin_state_manager.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "framework/fsm/state_transition.h"

namespace {

// Two states are the least that allows a real change from one to another. Their position in the
// array is their state number: mStates[0] is A and mStates[1] is B.
class cHybridTestStates final : public Hybrid {
public:
    PluginStateManager mManager;
    PluginState mStates[2];
    static inline std::uint32_t mBaseID = 0;
};
// With state A alone, a response that names another state has nowhere to go. Tests also use this
// type for the script hybrids that own callbacks.
class cHybridTestOneState final : public Hybrid {
public:
    PluginStateManager mManager;
    PluginState mState;
    static inline std::uint32_t mBaseID = 0;
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The same type id appears twice, so the two states are told apart by their order. MakeTwoStates
// counts state seeds in this order too, so swapping the entries would swap A and B.
HybridPluginOffset gTestStatesOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestStates, mManager), PluginStateManager::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestStates, mStates[0]), PluginState::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestStates, mStates[1]), PluginState::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gTestOneStateOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestOneState, mManager), PluginStateManager::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestOneState, mState), PluginState::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
// Shared by both test types below, neither of which has attributes to describe.
HybridAttributeTable gTestStatesAttributes(nullptr);
HybridInfo gTestStatesInfo("HybridTestStates", &ConstructHybrid<cHybridTestStates>, gTestStatesOffsets,
                           &cHybridTestStates::mBaseID, sizeof(cHybridTestStates), sizeof(HybridSeed),
                           &gTestStatesAttributes, nullptr);
HybridInfo gTestOneStateInfo("HybridTestOneState", &ConstructHybrid<cHybridTestOneState>, gTestOneStateOffsets,
                             &cHybridTestOneState::mBaseID, sizeof(cHybridTestOneState), sizeof(HybridSeed),
                             &gTestStatesAttributes, nullptr);

// Finishes after a given number of updates, or reports an error at once.
class CountedTransition final : public BaseStateTransition {
public:
    // Counts updates and ignores the time passed in, so a test decides the length of a transition
    // by the number of ticks it runs.
    [[nodiscard]] bool HasFinished() const override { return mUpdates >= mNeeded; }
    void Update(const cTime&) override {
        ++mUpdates;
        // With mFail set, the error is raised by the first update and not by the start, so the
        // transition does begin before it fails.
        m_ErrorOccured = mFail;
    }
    [[nodiscard]] bool CanBeInterruptedByProd(ProdTypes::EProdTypes) const override { return false; }
    int mNeeded = 2;
    int mUpdates = 0;
    // Not reset between runs, unlike mUpdates, so it tells how many transitions were started on
    // this object.
    int mInits = 0;
    bool mFail = false;

protected:
    bool DerivedInit() override {
        ++mInits;
        // Starting again from zero lets one object serve several transitions in a row, each
        // needing its full number of updates.
        mUpdates = 0;
        return true;
    }
};

class RecordingListener final : public StateManagerListener {
public:
    // The enum values are logged as plain numbers, so going from A to B reads "changed 0->1".
    void OnStateChanged(Hybrid*, PossibleStates::EPossibleStates from, PossibleStates::EPossibleStates to) override {
        mLog.push_back("changed " + std::to_string(from) + "->" + std::to_string(to));
    }
    void OnStateReentered(Hybrid*, PossibleStates::EPossibleStates state, PossibleStates::EPossibleStates) override {
        mLog.push_back("reentered " + std::to_string(state));
    }
    std::vector<std::string> mLog;
};

// A global because the callback is a free function with no pointer to the test; TearDown empties
// it for the next one.
std::vector<std::string> gStateCallbackLog;
// Writes script, target and states into one line, such as "scriptA crate 0->1". A null script or a
// target that no longer resolves is written as "none" instead of being dereferenced.
void RecordStateChange(Hybrid* script, const HybridRef& target, PossibleStates::EPossibleStates from,
                       PossibleStates::EPossibleStates to) {
    gStateCallbackLog.push_back(std::string(script != nullptr ? script->mpEntityName : "none") + " " +
                                (target.GetHybrid() != nullptr ? target.GetHybrid()->mpEntityName : "none") + " " +
                                std::to_string(from) + "->" + std::to_string(to));
}

class StatePluginsTest : public PluginFixture {
protected:
    // The callback table is static and outlives each test, so records are removed while the script
    // hybrids still exist, before the base clean-up. Tests that made no scripts leave both
    // pointers null and are skipped.
    void TearDown() override {
        for (Hybrid* script : {mScriptA, mScriptB}) {
            if (script != nullptr) {
                PluginStateManager::RemoveAllScriptCallbacks(script);
            }
        }
        gStateCallbackLog.clear();
        PluginFixture::TearDown();
    }

    // State A answers interaction by going to B (through an animation) and knocks by nudging; B answers
    // interaction by going back to A. Groups of the seed are set as each test needs.
    cHybridTestStates* MakeTwoStates(const std::function<void(int, PluginSeedState&)>& state = {}) {
        // Counts state seeds only. The manager's seed passes through the same callback without
        // moving it, so 0 means A and 1 means B.
        int index = 0;
        auto* hybrid = static_cast<cHybridTestStates*>(Create("HybridTestStates", "crate", [&](HybridPluginSeed& s) {
            if (s.mID == PluginState::kEnum) {
                auto& seed = static_cast<PluginSeedState&>(s);
                seed.m_ProdTypesA = ProdTypes::INTERACTION;
                seed.m_ProdResponseA = index == 0 ? ProdResponses::TO_STATE_B : ProdResponses::TO_STATE_A;
                seed.m_ProdTypesB = ProdTypes::KNOCKED;
                seed.m_ProdResponseB = ProdResponses::NUDGE;
                // At 100 seconds the timer can't fire in tests that tick through small times; the
                // timer test sets its own value.
                seed.m_DelayTimerMin = seed.m_DelayTimerMax = 100.0f;  // out of the way
                // Runs after the defaults, so a test can replace any of them and keeps those it
                // leaves alone.
                if (state) {
                    state(index, seed);
                }
                ++index;
            }
        }));
        return hybrid;
    }

    // A test that registers callbacks stores its script hybrids here, so TearDown can remove their
    // records even if the test stops early.
    Hybrid* mScriptA = nullptr;
    Hybrid* mScriptB = nullptr;
};

TEST_F(StatePluginsTest, TheLastMatchingGroupAnswersAndNoneMatchesNothing) {
    cHybridTestStates* h = MakeTwoStates([](int index, PluginSeedState& seed) {
        if (index == 0) {
            seed.m_StateName = "Closed";
            // The PROD_NONE bit is put in on purpose: asking for PROD_NONE must still find no
            // reaction.
            seed.m_ProdTypesA = ProdTypes::INTERACTION | ProdTypes::PROD_NONE;
            seed.m_ProdResponseA = ProdResponses::TO_STATE_B;
            seed.m_AnimNumA = 4;
            seed.m_WindupTotalAmountA = 2.5f;
            seed.m_ProdTypesC = ProdTypes::INTERACTION | ProdTypes::OSTREL;
            seed.m_ProdResponseC = ProdResponses::TOGGLE_LOOPING;
            seed.m_TransitionTypeC = StateTransitions::WINDUP;
        }
    });
    ASSERT_NE(h, nullptr);
    const PluginState& closed = h->mStates[0];
    EXPECT_STREQ(closed.GetName(), "Closed");
    // Groups A and C both list INTERACTION. The later group wins as a whole, so the transition
    // type and the animation number come from C too, and A's 4 is not mixed in.
    EXPECT_EQ(closed.GetResponse(ProdTypes::INTERACTION), ProdResponses::TOGGLE_LOOPING);  // C over A
    EXPECT_EQ(closed.GetTransitionType(ProdTypes::INTERACTION), StateTransitions::WINDUP);
    EXPECT_EQ(closed.GetResponseAnim(ProdTypes::INTERACTION), 1u);  // C's default
    EXPECT_EQ(closed.GetResponse(ProdTypes::KNOCKED), ProdResponses::NUDGE);
    EXPECT_EQ(closed.GetResponse(ProdTypes::PROD_NONE), ProdResponses::NO_EFFECT);  // though A's mask has 0x1
    EXPECT_EQ(closed.GetReactionDataFromProdType(ProdTypes::PROD_NONE), nullptr);
    // No group lists this prod, so each getter falls back to a neutral answer: no effect,
    // animation 0 and a wind-up total of 0.
    EXPECT_EQ(closed.GetResponse(ProdTypes::SPECIAL_A), ProdResponses::NO_EFFECT);
    EXPECT_EQ(closed.GetResponseAnim(ProdTypes::SPECIAL_A), 0u);
    EXPECT_EQ(closed.GetWindupTotalAmount(ProdTypes::SPECIAL_A), 0.0f);
    // Preset to odd values to show that, without a matching reaction, the outputs are left as the
    // caller set them.
    std::uint32_t category = 7;
    std::uint32_t event = 8;
    closed.GetAudioLoopData(ProdTypes::SPECIAL_A, category, event);
    EXPECT_EQ(category, 7u);
    EXPECT_EQ(event, 8u);
    EXPECT_EQ(closed.m_SpellReactions, 63u);

    // An unnamed state is named after its address.
    char expected[64];
    // Prints the low 32 bits of the address without leading zeros, so the name's length can vary.
    std::snprintf(expected, sizeof expected, "UNKNOWNSTATENAME%x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&h->mStates[1])));
    EXPECT_STREQ(h->mStates[1].GetName(), expected);
}

TEST_F(StatePluginsTest, TweaksReachTheirFieldsAndOtherNumbersRenameTheState) {
    cHybridTestStates* h = MakeTwoStates();
    ASSERT_NE(h, nullptr);
    PluginState& s = h->mStates[0];
    const std::uint32_t knocked = ProdTypes::KNOCKED;
    const std::uint32_t toC = ProdResponses::TO_STATE_C;
    const std::uint32_t on = 1;
    const float windup = 3.0f;
    const float delayMax = 4.5f;
    // KNOCKED is already answered by group B with a nudge. Adding it to C moves the answer to C,
    // which shows that lookup uses the tweaked masks and not a result kept from creation.
    s.Tweak(17, &knocked);  // C: prod types
    s.Tweak(18, &toC);      // C: prod response
    s.Tweak(21, &windup);   // C: wind-up
    // The looping field is what IsStateCycling reports.
    s.Tweak(25, &on);       // looping
    s.Tweak(28, &delayMax);
    EXPECT_EQ(s.GetResponse(ProdTypes::KNOCKED), ProdResponses::TO_STATE_C);
    EXPECT_EQ(s.GetWindupTotalAmount(ProdTypes::KNOCKED), 3.0f);
    EXPECT_TRUE(s.IsStateCycling());
    float min = -1.0f;
    float max = -1.0f;
    s.GetDelayTimerParams(min, max);
    EXPECT_EQ(max, 4.5f);
    s.Tweak(0, "Open");
    EXPECT_STREQ(s.GetName(), "Open");
    // 31 is not the number of a field, so it ends up as a rename. The data is then read as a
    // string, so a caller using such a number must pass one.
    s.Tweak(31, "Ajar");
    EXPECT_STREQ(s.GetName(), "Ajar");
    // A name longer than the field is cut, not written past it.
    const std::string longName(100, 'x');
    s.Tweak(0, longName.c_str());
    // 63 characters and the terminator fill a 64-byte name.
    EXPECT_EQ(std::string(s.GetName()), std::string(63, 'x'));
}

TEST_F(StatePluginsTest, TheQueueKeepsThreeDistinctProdsDroppingTheOldest) {
    cHybridTestStates* h = MakeTwoStates();
    ASSERT_NE(h, nullptr);
    PluginStateManager& m = h->mManager;
    m.SimUpdate(cTime(0));  // binds the states
    // The return value tells whether the current state reacts, not whether the queue grew: the
    // second call also returns true, although the duplicate adds nothing.
    EXPECT_TRUE(m.ProdInteraction());
    EXPECT_TRUE(m.ProdInteraction());
    EXPECT_EQ(m.GetSizeOfProdQueue(), 1);
    EXPECT_FALSE(m.ProdSpell(2));  // lift: no reaction, still queued
    EXPECT_TRUE(m.ProdKnocked());
    EXPECT_EQ(m.GetSizeOfProdQueue(), 3);
    // The queue holds INTERACTION, OSTREL and KNOCKED, so it is full. SPECIAL_A pushes out
    // INTERACTION, the oldest, and the size stays at 3.
    EXPECT_FALSE(m.ProdSpecial(0));
    EXPECT_EQ(m.GetSizeOfProdQueue(), 3);
    EXPECT_EQ(m.DequeueProdFromQueue(), ProdTypes::OSTREL);
    EXPECT_EQ(m.DequeueProdFromQueue(), ProdTypes::KNOCKED);
    EXPECT_EQ(m.DequeueProdFromQueue(), ProdTypes::SPECIAL_A);
    // An empty queue answers PROD_NONE instead of failing, so a caller can drain it until that
    // value appears.
    EXPECT_EQ(m.DequeueProdFromQueue(), ProdTypes::PROD_NONE);
    EXPECT_TRUE(m.IsProdQueueEmpty());
    // Special number 2 has no prod type and PROD_NONE is not a valid prod, so neither reaches the
    // queue. That differs from a valid prod without a reaction, which is queued.
    EXPECT_FALSE(m.ProdSpecial(2));
    EXPECT_FALSE(m.ProdAny(ProdTypes::PROD_NONE));
    EXPECT_TRUE(m.IsProdQueueEmpty());
    EXPECT_FALSE(m.IsValidProd(ProdTypes::PROD_NONE));
    EXPECT_TRUE(m.IsValidProd(ProdTypes::KNOCKED));
    EXPECT_EQ(PluginStateManager::SpellTypeToProdType(4), ProdTypes::PROD_BLAST);
    // Spell number 6 has no prod type of its own and falls back to PROD_NONE.
    EXPECT_EQ(PluginStateManager::SpellTypeToProdType(6), ProdTypes::PROD_NONE);
}

TEST_F(StatePluginsTest, AProdRunsTheTransitionThenTellsTheListenerAndTheScripts) {
    cHybridTestStates* h = MakeTwoStates();
    ASSERT_NE(h, nullptr);
    mScriptA = Create("HybridTestOneState", "scriptA");
    ASSERT_NE(mScriptA, nullptr);
    PluginStateManager& m = h->mManager;
    CountedTransition animation;
    RecordingListener listener;
    // The manager looks transitions up by kind, and the default reactions use ANIMATION. The
    // object needs two updates to finish.
    m.SetTransition(&animation, StateTransitions::ANIMATION);
    m.SetListener(&listener);
    HybridRef crate;
    crate.Register(h);
    // A record is the script, the target and the function together; the target is held as a
    // reference, not as a plain pointer.
    PluginStateManager::EnableScriptCallback(mScriptA, crate, &RecordStateChange);

    m.SimUpdate(cTime(0));  // enters A; the next tick finishes the entry
    m.SimUpdate(cTime(1));
    // Entering the first state is reported as a re-entry because no other state came before it.
    EXPECT_EQ(listener.mLog, (std::vector<std::string>{"reentered 0"}));
    // The last state is the highest one the hybrid has, here B, and has nothing to do with which
    // state was current before.
    EXPECT_EQ(m.GetLastState(), PossibleStates::STATE_B);

    EXPECT_TRUE(m.ProdInteraction());
    m.SimUpdate(cTime(2));  // starts the transition and steps it
    // Start and first step share this tick, so one of the two updates is already used.
    EXPECT_EQ(animation.mInits, 1);
    EXPECT_EQ(m.GetExpectedState(), PossibleStates::STATE_B);
    // Reads 1 while a transition runs and 0 once the state has settled. The expected state is
    // already B, but the current one stays A until the end.
    EXPECT_EQ(m.m_TransitionState, 1);
    m.SimUpdate(cTime(3));
    // This tick makes the second update, but completion is only noticed on the next tick, so the
    // state is still A.
    EXPECT_EQ(m.GetCurrentState(), PossibleStates::STATE_A);
    m.SimUpdate(cTime(4));  // finished
    EXPECT_EQ(m.GetCurrentState(), PossibleStates::STATE_B);
    EXPECT_EQ(m.GetPrevState(), PossibleStates::STATE_A);
    EXPECT_EQ(m.m_TransitionState, 0);
    EXPECT_EQ(listener.mLog.back(), "changed 0->1");
    // One line only: the initial entry into A, which the listener saw as a re-entry, was not sent
    // to scripts.
    EXPECT_EQ(gStateCallbackLog, (std::vector<std::string>{"scriptA crate 0->1"}));

    // A nudge plays without leaving the state.
    EXPECT_TRUE(m.ProdKnocked());
    m.SimUpdate(cTime(6));
    // The nudge starts the same animation object a second time, while the expected state stays B.
    EXPECT_EQ(animation.mInits, 2);
    EXPECT_EQ(m.GetExpectedState(), PossibleStates::STATE_B);
}

TEST_F(StatePluginsTest, AFailingTransitionForcesItsTargetAndMissingPiecesStartNothing) {
    cHybridTestStates* h = MakeTwoStates();
    ASSERT_NE(h, nullptr);
    PluginStateManager& m = h->mManager;
    // Two ticks settle the entry into A, so the following prods meet a manager at rest.
    m.SimUpdate(cTime(0));
    m.SimUpdate(cTime(1));
    // No transition object of the kind: nothing runs.
    EXPECT_TRUE(m.ProdInteraction());
    m.SimUpdate(cTime(2));
    // The prod was accepted because A reacts to it, yet without a transition object the manager
    // stays at rest in A instead of jumping to B.
    EXPECT_EQ(m.m_TransitionState, 0);
    EXPECT_EQ(m.GetCurrentState(), PossibleStates::STATE_A);

    CountedTransition failing;
    failing.mFail = true;
    // Far more updates than this test makes, so reaching B can only be the result of the error.
    failing.mNeeded = 100;
    m.SetTransition(&failing, StateTransitions::ANIMATION);
    EXPECT_TRUE(m.ProdInteraction());
    m.SimUpdate(cTime(3));  // the first step's error forces entry into B
    EXPECT_EQ(m.GetCurrentState(), PossibleStates::STATE_B);
    // Value 2 marks the entry into a state, which the next tick completes by going back to 0.
    EXPECT_EQ(m.m_TransitionState, 2);
    m.SimUpdate(cTime(4));
    EXPECT_EQ(m.m_TransitionState, 0);
}

TEST_F(StatePluginsTest, AResponseToAnAbsentStateStartsNothing) {
    auto* h = static_cast<cHybridTestOneState*>(Create("HybridTestOneState", "lone", [](HybridPluginSeed& s) {
        if (s.mID == PluginState::kEnum) {
            auto& seed = static_cast<PluginSeedState&>(s);
            seed.m_ProdTypesA = ProdTypes::INTERACTION;
            // C is the third state and this hybrid has only A, so the response is valid but its
            // target isn't there.
            seed.m_ProdResponseA = ProdResponses::TO_STATE_C;
        }
    }));
    ASSERT_NE(h, nullptr);
    CountedTransition animation;
    h->mManager.SetTransition(&animation, StateTransitions::ANIMATION);
    h->mManager.SimUpdate(cTime(0));
    h->mManager.SimUpdate(cTime(1));
    // True because a reaction matches; whether its target exists is only checked when the prod is
    // handled.
    EXPECT_TRUE(h->mManager.ProdInteraction());
    h->mManager.SimUpdate(cTime(2));
    // The target is refused before the animation is started, so no half-begun transition is left
    // behind.
    EXPECT_EQ(animation.mInits, 0);
    EXPECT_EQ(h->mManager.GetCurrentState(), PossibleStates::STATE_A);
    EXPECT_EQ(h->mManager.GetLastState(), PossibleStates::STATE_A);
}

TEST_F(StatePluginsTest, TheDelayTimerProdsOnceAfterItsTime) {
    cHybridTestStates* h = MakeTwoStates([](int index, PluginSeedState& seed) {
        if (index == 0) {
            // Replaces INTERACTION in A's first group, while the default response to B stays.
            // Equal minimum and maximum leave no random spread, so the firing time is exact.
            seed.m_ProdTypesA = ProdTypes::DELAY_TIMER;
            seed.m_DelayTimerMin = seed.m_DelayTimerMax = 1.0f;
        }
    });
    ASSERT_NE(h, nullptr);
    PluginStateManager& m = h->mManager;
    CountedTransition animation;
    m.SetTransition(&animation, StateTransitions::ANIMATION);
    m.SimUpdate(cTime(0));  // enters A and starts the timer: one second from here
    // There are 3000 time units to a second. Started at 0, the timer has not fired at exactly 3000
    // and does fire at 3001, so the time must be passed and not just reached.
    m.SimUpdate(cTime(3000));
    EXPECT_EQ(animation.mInits, 0);
    m.SimUpdate(cTime(3001));
    EXPECT_EQ(animation.mInits, 1);
    EXPECT_EQ(m.GetExpectedState(), PossibleStates::STATE_B);
    // Almost another second later there is still one start, so the timer does not re-arm while the
    // state stays the same.
    m.SimUpdate(cTime(6000));  // once only
    EXPECT_EQ(animation.mInits, 1);
}

TEST_F(StatePluginsTest, BreakingNeedsMoreThanTheFactorsEnergy) {
    cHybridTestStates* h = MakeTwoStates();
    ASSERT_NE(h, nullptr);
    PluginStateManager& m = h->mManager;
    // Each limit is tried on both sides, since energy equal to the limit does not break: 100.0
    // holds for EASY_BREAK and 100.1 breaks. ALWAYS_BREAKS needs no energy at all, and
    // INDESTRUCTABLE holds even at a billion.
    const struct {
        BreakFactors::EBreakFactor factor;
        float energy;
        bool breaks;
    } cases[] = {
        {BreakFactors::ALWAYS_BREAKS, 0.0f, true},  {BreakFactors::EASY_BREAK, 100.0f, false},
        {BreakFactors::EASY_BREAK, 100.1f, true},   {BreakFactors::MEDIUM_BREAK, 300.0f, false},
        {BreakFactors::MEDIUM_BREAK, 300.1f, true}, {BreakFactors::HARD_BREAK, 500.0f, false},
        {BreakFactors::HARD_BREAK, 500.1f, true},   {BreakFactors::INDESTRUCTABLE, 1.0e9f, false},
    };
    // Before the first tick there is no current state: a break queues nothing.
    EXPECT_TRUE(m.BreakTest(BreakFactors::ALWAYS_BREAKS, 0.0f));
    // The test still answers true, so the return value alone does not mean that a prod was queued.
    EXPECT_TRUE(m.IsProdQueueEmpty());
    m.SimUpdate(cTime(0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energy);
        // Empties what the previous case queued, so the head below belongs to this case.
        m.ClearProdQueue();
        EXPECT_EQ(m.BreakTest(c.factor, c.energy), c.breaks);
        // A break is passed on as a PROD_BLAST, which the current state then answers like any
        // other prod. When nothing breaks, the queue stays empty and its head reads PROD_NONE.
        EXPECT_EQ(m.GetHeadOfProdQueue(), c.breaks ? ProdTypes::PROD_BLAST : ProdTypes::PROD_NONE);
    }
}

TEST_F(StatePluginsTest, WindUpIsNeutralWithoutItsTransitionAndForwardedWithIt) {
    cHybridTestStates* h = MakeTwoStates();
    ASSERT_NE(h, nullptr);
    PluginStateManager& m = h->mManager;
    // Without a wind-up transition the ratio is 1 and the wind-up counts as complete, so code
    // waiting for it is not held up for ever.
    EXPECT_EQ(m.GetWindupDoneRatio(), 1.0f);
    EXPECT_TRUE(m.HasCompletedWindup());
    // Must simply do nothing, as there is no transition to pass the amount to.
    m.DoWindup(ProdTypes::OSTREL, 0.5f);

    // Written straight into the third reaction group after creation, so the wind-up transition
    // finds an amount of 2 for this prod in state A.
    h->mStates[0].m_ReactionData[2].m_ProdTypes = ProdTypes::OSTREL;
    h->mStates[0].m_ReactionData[2].m_WindupAmount = 2.0f;
    WindupStateTransition windup;
    windup.Init(PossibleStates::STATE_A, PossibleStates::STATE_B, ProdTypes::OSTREL, nullptr, &h->mStates[0]);
    m.SetTransition(&windup, StateTransitions::WINDUP);
    // Once the transition is set, the answers come from it: nothing has been wound yet, so the
    // ratio falls from the neutral 1 to 0.
    EXPECT_EQ(m.GetWindupDoneRatio(), 0.0f);
    EXPECT_FALSE(m.HasCompletedWindup());
    m.DoWindup(ProdTypes::OSTREL, 0.25f);
    // The power is the amount as it was given, 0.25, and not a share of the total of 2.
    EXPECT_EQ(windup.GetWindupPower(), 0.25f);
}

TEST_F(StatePluginsTest, TheScriptTableHoldsAHundredDistinctRecords) {
    mScriptA = Create("HybridTestOneState", "scriptA");
    mScriptB = Create("HybridTestOneState", "scriptB");
    ASSERT_NE(mScriptB, nullptr);
    std::vector<std::string> names;
    // One more than the table holds, so the last registration meets a full table.
    for (int i = 0; i < 101; ++i) {
        names.push_back("target" + std::to_string(i));
    }
    HybridRef target;
    for (const std::string& name : names) {
        // The target is registered by name hash, so no hybrids with these names have to be made.
        target.Register(ELFHASH::BuildHash(name.c_str()));
        PluginStateManager::EnableScriptCallback(mScriptA, target, &RecordStateChange);
    }
    // The record for target100 is turned away and the earlier ones are kept; disabling target0
    // below still finds its record and brings the count to 99.
    EXPECT_EQ(PluginStateManager::GetScriptCallbackCount(), 100);
    target.Register(ELFHASH::BuildHash("target0"));
    PluginStateManager::EnableScriptCallback(mScriptA, target, &RecordStateChange);  // a duplicate
    EXPECT_EQ(PluginStateManager::GetScriptCallbackCount(), 100);
    PluginStateManager::DisableScriptCallback(mScriptA, target, &RecordStateChange);
    EXPECT_EQ(PluginStateManager::GetScriptCallbackCount(), 99);
    // The same target and function with another script make a distinct record, which takes the
    // slot just freed.
    PluginStateManager::EnableScriptCallback(mScriptB, target, &RecordStateChange);
    EXPECT_EQ(PluginStateManager::GetScriptCallbackCount(), 100);
    PluginStateManager::RemoveAllScriptCallbacks(mScriptA);
    // The 99 records of the first script are gone and the one of the second remains, so removal
    // goes by script and not by target.
    EXPECT_EQ(PluginStateManager::GetScriptCallbackCount(), 1);
    PluginStateManager::RemoveAllScriptCallbacks(mScriptB);
    EXPECT_EQ(PluginStateManager::GetScriptCallbackCount(), 0);
}

// Knows a fixed list of animations and records the ones started.
class ListedAnimations final : public PluginAnimateBase {
public:
    [[nodiscard]] bool HasSimUpdate() const override { return false; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return 0; }
    void SetClipNode(std::uint32_t) override {}
    void TeleportWithCut() override {}
    // An animation's id is its position in mKnown, and -1 says the name is unknown. Names must
    // match exactly, including case.
    [[nodiscard]] std::int32_t GetAnimationIdFromNameNoAssert(const char* name) const override {
        for (std::size_t i = 0; i < mKnown.size(); ++i) {
            if (mKnown[i] == name) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }
    [[nodiscard]] bool IsAnimationComplete() const override { return true; }
    [[nodiscard]] std::int32_t GetNumFramesInAnimationById(std::int32_t) const override { return 1; }
    bool StartAnimationFromFrame(std::int32_t, float) override { return false; }
    bool StartAnimationById(std::int32_t id, bool, bool) override {
        // Uses the id as an index, so it must be one that the name lookup returned and mKnown must
        // not be reordered in between.
        mStarted.push_back(mKnown[static_cast<std::size_t>(id)]);
        return true;
    }
    [[nodiscard]] bool IsInterruptable() const override { return mInterruptable; }
    std::vector<std::string> mKnown;
    std::vector<std::string> mStarted;
    // Lets a test choose the answer, to see when the manager asks the animation plug-in at all.
    bool mInterruptable = false;
};

TEST_F(StatePluginsTest, StatesPlayTheirStaticOrLoopAndMissingNamesAreCounted) {
    cHybridTestStates* h = MakeTwoStates([](int index, PluginSeedState& seed) {
        if (index == 0) {
            // Gives state A a prod that starts its loop, while the default reactions in groups A
            // and B stay in place.
            seed.m_ProdTypesC = ProdTypes::SPECIAL_A;
            seed.m_ProdResponseC = ProdResponses::START_LOOPING;
            seed.m_CentreOfMassOffsetY = 0.75f;
        }
    });
    ASSERT_NE(h, nullptr);
    PluginStateManager& m = h->mManager;
    ListedAnimations animations;
    // These cover A's static pose, its way to B with animation number 1, and its loop; everything
    // else the states need is absent.
    animations.mKnown = {"_A_Static", "_A_to_B1", "_A_Loop"};
    // Set by hand because the test hybrid has no animation plug-in. It has to happen before the
    // first tick, which already plays the static pose.
    m.m_pAnimationPlugin = &animations;
    m.SimUpdate(cTime(0));
    EXPECT_EQ(animations.mStarted, (std::vector<std::string>{"_A_Static"}));
    EXPECT_EQ(m.GetCentreOfMassOffsetY(), 0.75f);
    EXPECT_TRUE(m.IsStateInterruptable(PossibleStates::STATE_B)) << "not looping";

    EXPECT_TRUE(m.ProdSpecial(0));
    m.SimUpdate(cTime(1));
    EXPECT_TRUE(m.m_IsCycling);
    EXPECT_EQ(animations.mStarted.back(), "_A_Loop");
    // While the state cycles, the answer follows the animation plug-in's flag; before the loop it
    // was true although that flag was false.
    EXPECT_FALSE(m.IsStateInterruptable(PossibleStates::STATE_A));
    animations.mInterruptable = true;
    EXPECT_TRUE(m.IsStateInterruptable(PossibleStates::STATE_A));

    // A: its nudge; B: its way back, its nudge and its static pose.
    EXPECT_EQ(m.CountMissingAnims(), 4);

    // An unknown state number is ignored and the current state stays as it was.
    m.ResetIntoState(7, cTime(2));  // no such state
    EXPECT_EQ(m.GetCurrentState(), PossibleStates::STATE_A);
    // Goes straight to B without a transition object, as none was set in this test.
    m.ResetIntoState(PossibleStates::STATE_B, cTime(2));
    EXPECT_EQ(m.GetCurrentState(), PossibleStates::STATE_B);
    EXPECT_TRUE(m.IsProdQueueEmpty());
}

// One emitter that plays until stopped, handed out and taken back by a pool that counts.
class LoopEmitter final : public audio::IEmitter {
public:
    void SetPos(const cVector& p) override { mPosition = p; }
    void PlayEvent(std::uint32_t) override {
        // Counts starts separately from the playing flag, so a sound started again while it still
        // plays would show up as a second play.
        ++mPlays;
        mPlaying = true;
    }
    void Stop() override { mPlaying = false; }
    [[nodiscard]] bool IsPlaying() const override { return mPlaying; }
    void AttachResource(const audio::ResourceId&) override {}
    int mPlays = 0;
    bool mPlaying = false;
    cVector mPosition{0.0f, 0.0f, 0.0f, 0.0f};
};
// Acts both as the audio main object and as the handler it returns, so one object sees each
// emitter request and return.
class LoopEmitterPool final : public audio::SFXHandler, public KRELL::Framework::AudioMain {
public:
    audio::SFXHandler* GetSFXHandler() override { return this; }
    audio::IEmitter* CreateSFXEmitter(int&) override {
        ++mCreated;
        // Hands out the same member each time, so two requests would share one emitter; the
        // counter is what shows that only one was made.
        return &mEmitter;
    }
    // Only counts, because the emitter is a member and there is nothing to free.
    void RemoveEmitter(audio::IEmitter*) override { ++mRemoved; }
    LoopEmitter mEmitter;
    int mCreated = 0;
    int mRemoved = 0;
};

TEST_F(StatePluginsTest, ARunningTransitionPlaysItsLoopSoundOnceAndStopsItAtTheEnd) {
    LoopEmitterPool pool;
    KRELL::Framework::gAudioMain = &pool;
    cHybridTestStates* h = MakeTwoStates();
    ASSERT_NE(h, nullptr);
    // An x other than zero, so the position check below can't pass on the emitter's starting
    // value.
    h->mPosition.wa = cVector(3.0f, 0.0f, 0.0f, 1.0f);
    PluginStateManager& m = h->mManager;
    CountedTransition animation;
    // Updates on ticks 1, 2 and 3 reach this number, and tick 4 sees that it has finished. That
    // leaves three ticks in which the sound could wrongly be started again.
    animation.mNeeded = 3;
    m.SetTransition(&animation, StateTransitions::ANIMATION);
    m.SimUpdate(cTime(0));
    EXPECT_TRUE(m.ProdInteraction());
    m.SimUpdate(cTime(1));
    m.SimUpdate(cTime(2));
    m.SimUpdate(cTime(3));
    EXPECT_EQ(pool.mCreated, 1);
    EXPECT_EQ(pool.mEmitter.mPlays, 1) << "not again while it plays";
    EXPECT_EQ(pool.mEmitter.mPosition.x, 3.0f);
    m.SimUpdate(cTime(4));  // finished
    EXPECT_EQ(m.GetCurrentState(), PossibleStates::STATE_B);
    EXPECT_FALSE(pool.mEmitter.mPlaying);
    EXPECT_EQ(pool.mRemoved, 1);
    // The pointer is cleared once the emitter has been stopped and handed back, so the next
    // transition has to ask the pool for a new one.
    EXPECT_EQ(m.m_pAudioEmitter, nullptr);
    // The pool is a local, so the global must let go of it before the test returns and the
    // fixture's clean-up runs.
    KRELL::Framework::gAudioMain = nullptr;
}

}  // namespace
