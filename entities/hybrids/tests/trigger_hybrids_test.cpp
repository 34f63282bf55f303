// Trigger hybrids through the real post office: audio lines to the five audio mailboxes, effects switched
// by state and action, the location list, cut-scene preloads and the effect timer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/zone/zone_manager.h"
#include "entities/hybrids/audio/audio_mail_message.h"
#include "entities/hybrids/cutscene_zone_services.h"
#include "entities/hybrids/triggers/timed_triggers.h"
#include "entities/hybrids/triggers/trigger_hybrids.h"
#include "entities/plugins/audio/plugin_audio.h"
#include "entities/plugins/rfw/plugin_pyra.h"
#include "entities/plugins/tests/plugin_fixture.h"

namespace {

// An effect with a sound, as the triggers find their targets.
class cHybridTriggerTarget final : public Hybrid {
public:
    // The effect trigger test reads the wanted on/off state here and the sound's position pointer
    // in mAudio, the two things a trigger changes on its target.
    PluginPyra mPyra;
    PluginAudio mAudio;
    static inline std::uint32_t mBaseID = 0;
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Each entry pairs a member's offset with its plug-in number, which is how a plug-in is found
// inside the hybrid. A plug-in member added to the class needs its own entry before the end mark.
HybridPluginOffset gTargetOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTriggerTarget, mPyra), PluginPyra::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTriggerTarget, mAudio), PluginAudio::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gTargetAttributes(nullptr);
HybridInfo gTargetInfo("HybridTriggerTarget", &ConstructHybrid<cHybridTriggerTarget>, gTargetOffsets,
                       &cHybridTriggerTarget::mBaseID, sizeof(cHybridTriggerTarget), sizeof(HybridSeed),
                       &gTargetAttributes, nullptr);

// Keeps the ids passed to ExitedTrigger and ignores music events, so the audio test can count the
// calls for each report.
class ExitLog final : public MusicConductor {
public:
    void PlayMusicEvent(std::uint32_t, std::uint32_t) override {}
    void ExitedTrigger(std::uint32_t id) override { ids.push_back(id); }
    std::vector<std::uint32_t> ids;
};

// Adds a working post office and an audio main to the plug-in fixture, because triggers queue
// their reports as mail and act on them in SimUpdate.
class TriggerHybridsTest : public PluginFixture {
protected:
    void SetUp() override {
        // The base comes first, since the post office is then set up on the fixture's heap.
        PluginFixture::SetUp();
        ASSERT_EQ(mOffice.PreInit(&mHeap), eCALL_SUCCESS);
        ASSERT_EQ(mOffice.Init(), eCALL_SUCCESS);
        KRELL::Framework::gAudioMain = &mAudioMain;
    }
    void TearDown() override {
        // The base is torn down while the post office and gAudioMain are still in place, so
        // hybrids that go away here can still reach them. The global is cleared next, as it points
        // into this fixture object.
        PluginFixture::TearDown();
        KRELL::Framework::gAudioMain = nullptr;
        mOffice.PostDeInit();
    }
    template <class Seed>
    Seed* NewSeed(const char* type) {
        // All seeds are built in the one mSeed buffer, so a seed must go through Make before the
        // next NewSeed overwrites it. Seed has to be the type that belongs to the name; the cast
        // does not check. An unknown name gives null.
        auto* seed = reinterpret_cast<Seed*>(mSeed);
        return CreateHybridSeed(ELFHASH::BuildHash(type), seed, sizeof mSeed) != nullptr ? seed : nullptr;
    }
    template <class T>
    T* Make(HybridSeed* seed) {
        // T must match the type the seed was made for, as the cast is unchecked. A failed creation
        // comes back as null, which the callers assert on.
        auto* hybrid = static_cast<T*>(gHybridManager.HybridCreate(seed));
        gHybridManager.LinkDeferredHybrids();
        return hybrid;
    }
    cHybridTriggerTarget* MakeTarget(const char* name) {
        return static_cast<cHybridTriggerTarget*>(Create("HybridTriggerTarget", name));
    }
    static ResourceIdentifier Guid(const char* name) {
        ResourceIdentifier id;
        // Puts the name's hash in the first word, which is how Guid("lamp") refers to the hybrid
        // made as "lamp".
        id.m_Data[0] = ELFHASH::BuildHash(name);
        return id;
    }

    cPostOffice mOffice;
    KRELL::Framework::AudioMain mAudioMain;
};

// Calls the trigger box directly, with no need for anything to move through it. Whatever is
// neither ENTER nor EXIT is reported as inside.
void Report(PluginTrigger& trigger, ETriggerState type, const HybridRef& thing) {
    switch (type) {
        case ENTER:
            trigger.OnThingEnter(thing);
            break;
        case EXIT:
            trigger.OnThingExit(thing);
            break;
        default:
            trigger.OnThingInside(thing);
            break;
    }
}

// Reads every audio message id posted to one mailbox from the handle's binding on.
std::vector<std::uint32_t> ReadIds(cMailboxHandle& handle) {
    std::vector<std::uint32_t> ids;
    // Ends on the null that GetMail returns for an empty mailbox. Each pass must delete its mail,
    // or the same message would come back for good.
    while (const cMailMessage* mail = handle.GetMail()) {
        EXPECT_EQ(mail->muID, cAudioMailMessage::suMailMessageClassID);
        EXPECT_EQ(mail->muSize, 12u);
        // Copied out before the delete below, after which the message is no longer ours to read.
        ids.push_back(static_cast<const cAudioMailMessage*>(mail)->m_MessageId);
        handle.SetMailAsReadAndDelete();
    }
    return ids;
}

TEST_F(TriggerHybridsTest, AudioLinesGoToAllFiveMailboxesOnlyForTheReportsThatNameOne) {
    const char* const names[] = {"AudioSFX", "Music", "AudioReverb", "Ambience", "AudioMixer"};
    ExitLog conductor;
    gAudioManager.mpMusicConductor = &conductor;
    const struct {
        ETriggerState report;
        const char* enter;
        const char* inside;
        const char* expected;  // null: nothing sent
    } cases[] = {
        {ENTER, "bell", nullptr, "bell"},
        {EXIT, "bell", nullptr, nullptr},
        {INSIDE, "bell", nullptr, nullptr},
        {INSIDE, nullptr, "hum", "hum"},
    };
    for (const auto& c : cases) {
        // Bound before the report is made, because a reader sees just the mail posted after its
        // binding. New handles for each case keep one case's mail out of the next.
        std::vector<cMailboxHandle> readers(5);
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(readers[i].Init(cPostOffice::GetMailboxByName(names[i]), true, false)) << names[i];
        }
        auto* seed = NewSeed<HybridSeedAudioTrigger>("HybridAudioTrigger");
        ASSERT_NE(seed, nullptr);
        seed->mLineOnEnter = c.enter;
        seed->mLineOnInside = c.inside;
        auto* trigger = Make<cHybridAudioTrigger>(seed);
        ASSERT_NE(trigger, nullptr);
        HybridRef thing;
        // The trigger stands in as the thing that enters; the test just needs a bound reference.
        thing.Register(trigger);
        conductor.ids.clear();
        Report(trigger->mTriggerBox, c.report, thing);
        // The report has only been queued so far. The audio lines go out when SimUpdate reads it,
        // even if, as for EXIT, nothing results.
        EXPECT_EQ(trigger->m_MailBox.GetMail()->muID, cTriggerMessage::suMailMessageClassID);
        trigger->SimUpdate(cTime(0));
        EXPECT_EQ(trigger->m_MailBox.GetMail(), nullptr);  // drained
        const std::vector<std::uint32_t> expected =
            c.expected != nullptr ? std::vector<std::uint32_t>{audio::helper::MakeHash(c.expected)}
                                  : std::vector<std::uint32_t>{};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(ReadIds(readers[i]), expected) << names[i] << " report " << c.report;
            readers[i].Deinit();
        }
        // Whatever the callback's name suggests, it is the ENTER report that brings one
        // ExitedTrigger call; EXIT and INSIDE bring none.
        EXPECT_EQ(conductor.ids.size(), c.report == ENTER ? 1u : 0u);
        // Let go first, since the reference is bound to the very trigger destroyed next.
        thing.UnRegister();
        gHybridManager.HybridDestroy(trigger);
    }
    // The conductor is a local, so the global pointer must be cleared before the test returns.
    gAudioManager.mpMusicConductor = nullptr;
    // With the readers released and the triggers destroyed, no mailbox reference may be left over.
    EXPECT_EQ(mOffice.ReferencesInUse(), 0u);
}

TEST_F(TriggerHybridsTest, EffectTriggersSwitchTheirTargetByStateAndAction) {
    cHybridTriggerTarget* target = MakeTarget("lamp");
    ASSERT_NE(target, nullptr);
    enum Expect { kOn, kOff, kUnchanged };
    const struct {
        // A trigger set to ENTER or EXIT acts on that one message and applies its action. Set to
        // INSIDE, it applies the action on ENTER and the opposite on EXIT: with OFF, entering
        // switches off and leaving switches on. INSIDE messages change nothing, nor does an
        // unknown state such as 7, and NONE behaves like OFF.
        std::uint32_t state;
        std::uint32_t action;
        ETriggerState message;
        Expect expect;
    } cases[] = {
        {ENTER, OnOff::NONE, ENTER, kOff},  // the default seed
        {ENTER, OnOff::ON, ENTER, kOn},          {ENTER, OnOff::ON, EXIT, kUnchanged},
        {ENTER, OnOff::ON, INSIDE, kUnchanged},  {EXIT, OnOff::ON, EXIT, kOn},
        {EXIT, OnOff::OFF, EXIT, kOff},          {EXIT, OnOff::ON, ENTER, kUnchanged},
        {INSIDE, OnOff::ON, ENTER, kOn},         {INSIDE, OnOff::ON, EXIT, kOff},
        {INSIDE, OnOff::OFF, ENTER, kOff},       {INSIDE, OnOff::OFF, EXIT, kOn},
        {INSIDE, OnOff::ON, INSIDE, kUnchanged}, {7, OnOff::ON, ENTER, kUnchanged},
    };
    for (const auto& c : cases) {
        // Run from both starting states, as one alone proves little: an effect that was off and is
        // still off may have been switched off or left alone.
        for (const bool before : {false, true}) {
            before ? target->mPyra.TurnOn() : target->mPyra.TurnOff();
            // Cleared each round, so a position found later was set by this round's trigger.
            target->mAudio.mpPosition = nullptr;
            auto* seed = NewSeed<HybridSeedPyraEffectTrigger>("HybridPyraEffectTrigger");
            ASSERT_NE(seed, nullptr);
            seed->mTriggerState = c.state;
            seed->mAction = c.action;
            seed->mPyraEffect = Guid("lamp");
            auto* trigger = Make<cHybridPyraEffectTrigger>(seed);
            ASSERT_NE(trigger, nullptr);
            HybridRef thing;
            Report(trigger->mTriggerBox, c.message, thing);
            trigger->SimUpdate(cTime(0));
            const bool expected = c.expect == kUnchanged ? before : c.expect == kOn;
            EXPECT_EQ(target->mPyra.mDesiredActive, expected)
                << c.state << " " << c.action << " " << c.message << " " << before;
            // Switching on points the sound at the trigger's own position, and does so even when
            // the effect was already on. Switching off leaves the pointer alone.
            EXPECT_EQ(target->mAudio.mpPosition, c.expect == kOn ? &trigger->mPosition.wa : nullptr);
            gHybridManager.HybridDestroy(trigger);
        }
    }
}

TEST_F(TriggerHybridsTest, ALocationTriggerReplacesTheListedOneOnlyAsAMapLocationOverAPlainOne) {
    const struct {
        // The flags vary while both triggers carry the same location string. In each case one of
        // the two ends up listed: the second for {0, 1}, the first otherwise.
        std::uint32_t firstMap;
        std::uint32_t secondMap;
        bool secondListed;
    } cases[] = {{0, 1, true}, {1, 1, false}, {0, 0, false}, {1, 0, false}};
    for (const auto& c : cases) {
        cHybridLocationTrigger* made[2] = {};
        for (int i = 0; i < 2; ++i) {
            auto* seed = NewSeed<HybridSeedLocationTrigger>("HybridLocationTrigger");
            ASSERT_NE(seed, nullptr);
            EXPECT_EQ(seed->m_ShowNotifier, 1u);
            seed->m_IsMapLocation = i == 0 ? c.firstMap : c.secondMap;
            seed->m_LocationStringId = "a location name that runs well past the forty characters kept";
            made[i] = Make<cHybridLocationTrigger>(seed);
            ASSERT_NE(made[i], nullptr);
        }
        // Forty characters are kept including the terminating zero, which leaves 39 for the text.
        EXPECT_EQ(std::strlen(made[0]->m_LocationStringId), 39u);
        cHybridLocationTrigger* const listed = c.secondListed ? made[1] : made[0];
        // First and last being the same trigger, with no next one, shows that the other was
        // dropped from the list and not appended.
        EXPECT_EQ(cHybridLocationTrigger::ms_pFirstLocationTrigger, listed);
        EXPECT_EQ(cHybridLocationTrigger::ms_pLastLocationTrigger, listed);
        EXPECT_EQ(listed->m_pNextLocationTrigger, nullptr);
        HybridRef thing;
        listed->mTriggerBox.OnThingEnter(thing);
        listed->SimUpdate(cTime(0));
        EXPECT_EQ(cHybridLocationTrigger::ms_CurrentLocationTrigger.GetHybrid(), listed);
        EXPECT_STREQ(cHybridLocationTrigger::ms_LastLocationStringId, listed->m_LocationStringId);
        listed->mTriggerBox.OnThingExit(thing);
        listed->SimUpdate(cTime(0));
        EXPECT_FALSE(cHybridLocationTrigger::ms_CurrentLocationTrigger.IsBound());
        // Both are destroyed, listed or not. The list is static, so it has to be empty again
        // before the next case.
        gHybridManager.HybridDestroy(made[0]);
        gHybridManager.HybridDestroy(made[1]);
        EXPECT_EQ(cHybridLocationTrigger::ms_pFirstLocationTrigger, nullptr);
    }
}

// Logs the calls as text and keeps the control bits as a real service would: a preload sets its
// bit, a cancel clears it, a take adds the bits asked for. The trigger reads them back on its next
// step and so reacts to its own earlier calls.
class FakeCutscenes final : public iCutsceneZoneServices {
public:
    std::uint32_t ZoneControlBits() const override { return bits; }
    void PreloadCutsceneZone(const char* load, const char* unload) override {
        calls.push_back(std::string("preload ") + load + "/" + unload);
        bits |= kCutscenePreload;
    }
    void CancelPreload() override {
        calls.push_back("cancel");
        bits &= ~kCutscenePreload;
    }
    void TakeControlFromZoneManager(std::uint32_t b) override {
        calls.push_back("take");
        bits |= b;
    }
    void RequestForceLoadZones(std::uint32_t, const char* z1, const char*, const char*, const char* z4, bool) override {
        // Logs the first and last zone, enough to show that the list arrives in order and that the
        // long name was cut.
        calls.push_back(std::string("force ") + z1 + ".." + z4);
    }
    std::uint32_t bits = 0;
    std::vector<std::string> calls;
};

TEST_F(TriggerHybridsTest, APreloadTriggerForceLoadsWhileTheTrackedPositionIsInsideUnlessACutsceneHoldsZones) {
    FakeCutscenes cutscenes;
    ScopedService<iCutsceneZoneServices> install(&cutscenes);
    auto* seed = NewSeed<HybridSeedCutscenePreloadTrigger>("HybridCutscenePreloadTrigger");
    ASSERT_NE(seed, nullptr);
    const std::string longName(130, 'z');
    seed->mLoadZone = {"A", "B", "C", longName.c_str()};
    seed->mPosition.wa = cVector(100.0f, 0.0f, 0.0f, 1.0f);
    auto* trigger = Make<cHybridCutscenePreloadTrigger>(seed);
    ASSERT_NE(trigger, nullptr);
    // 130 characters go in and 63 are kept, a 64-byte buffer with its terminator.
    EXPECT_EQ(std::strlen(trigger->mLoadZone[3]), 63u);
    const std::string force = "force A.." + longName.substr(0, 63);
    SOV::ZoneManager::It().SetTrackedPosition(cVector(100.2f, 0.1f, 0.0f, 1.0f));
    // With all four load zones named, the trigger takes control once and then repeats the force
    // load on each step it is inside: take, force, force.
    trigger->SimUpdate(cTime(0));
    trigger->SimUpdate(cTime(0));
    EXPECT_EQ(cutscenes.calls, (std::vector<std::string>{"take", force, force}));
    cutscenes.calls.clear();
    // The tracked position is still inside, so it is this bit alone that silences the trigger. It
    // stays set for the rest of the test and does not hold back the cancel.
    cutscenes.bits |= iCutsceneZoneServices::kCutsceneControl;
    trigger->SimUpdate(cTime(0));
    EXPECT_TRUE(cutscenes.calls.empty());
    // Leaving: the preload goes back three steps later.
    SOV::ZoneManager::It().SetTrackedPosition(cVector(0.0f, 0.0f, 0.0f, 1.0f));
    trigger->SimUpdate(cTime(0));
    trigger->SimUpdate(cTime(0));
    EXPECT_TRUE(cutscenes.calls.empty());
    trigger->SimUpdate(cTime(0));
    EXPECT_EQ(cutscenes.calls, std::vector<std::string>{"cancel"});
    // The id is static and shared by the preload triggers; back at 0, it shows that none holds
    // control.
    EXPECT_EQ(cHybridCutscenePreloadTrigger::s_TriggerIdInControl, 0u);
    SOV::ZoneManager::It().SetTrackedPosition(cVector(0.0f, 0.0f, 0.01f, 1.0f));
}

TEST_F(TriggerHybridsTest, APreloadTriggerWithAnUnnamedLoadZonePreloadsInPairsAndLetsGoWhenSwitchedOff) {
    FakeCutscenes cutscenes;
    ScopedService<iCutsceneZoneServices> install(&cutscenes);
    auto* seed = NewSeed<HybridSeedCutscenePreloadTrigger>("HybridCutscenePreloadTrigger");
    ASSERT_NE(seed, nullptr);
    // A load zone without a name selects preloading instead of force loading. Load and unload
    // zones pair up by index, A with X, B with nothing, then an empty pair; names left null arrive
    // as empty strings. The second step adds no calls while the preload bit is set.
    seed->mLoadZone = {"A", "B", nullptr, nullptr};
    seed->mUnloadZone = {"X", nullptr, nullptr};
    seed->mPosition.wa = cVector(0.0f, 50.0f, 0.0f, 1.0f);
    auto* trigger = Make<cHybridCutscenePreloadTrigger>(seed);
    ASSERT_NE(trigger, nullptr);
    SOV::ZoneManager::It().SetTrackedPosition(cVector(0.0f, 50.0f, 0.0f, 1.0f));
    trigger->SimUpdate(cTime(0));
    trigger->SimUpdate(cTime(0));  // the preload bit is held now
    EXPECT_EQ(cutscenes.calls, (std::vector<std::string>{"preload A/X", "preload B/", "preload /"}));
    EXPECT_EQ(trigger->mReturnControlSlowly, cHybridCutscenePreloadTrigger::RETURN_CONTROL_SLOWLY_FRAMES);
    // Switching off cancels at once, without the three steps that walking out takes.
    trigger->SetOff(1);
    EXPECT_EQ(cutscenes.calls.back(), "cancel");
    // The zone manager is shared, so the position is moved off this trigger's spot instead of
    // being left there for later tests.
    SOV::ZoneManager::It().SetTrackedPosition(cVector(0.0f, 0.0f, 0.01f, 1.0f));
}

TEST_F(TriggerHybridsTest, ATimerTriggerWithZeroTimesSwitchesItsEffectsOnAndOffOnAlternateSteps) {
    cHybridTriggerTarget* first = MakeTarget("spark1");
    cHybridTriggerTarget* second = MakeTarget("spark2");
    auto* seed = NewSeed<cHybridSeedPyraEffectTimerTrigger>("HybridPyraEffectTimerTrigger");
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->mRepeatBase, 1.0f);
    seed->mRepeatBase = seed->mRepeatVariance = seed->mDurationBase = seed->mDurationVariance = 0.0f;
    // The gaps are deliberate: empty slots and a name that matches no hybrid must not keep the
    // later slot from being switched.
    seed->mEffect[0] = Guid("spark1");
    seed->mEffect[2] = Guid("nothing by this name");
    seed->mEffect[4] = Guid("spark2");
    auto* timer = Make<cHybridPyraEffectTimerTrigger>(seed);
    ASSERT_NE(timer, nullptr);
    for (int step = 0; step < 6; ++step) {
        timer->SimUpdate(cTime(100 * (step + 1)));
        // On at steps 0, 2 and 4, off at 1, 3 and 5: with zero times each step ends one phase and
        // begins the other.
        const bool on = step % 2 == 0;
        EXPECT_EQ(first->mPyra.mDesiredActive, on) << step;
        EXPECT_EQ(second->mPyra.mDesiredActive, on) << step;
    }
}

TEST_F(TriggerHybridsTest, ATimerTriggerBurstsForItsDrawnDurationEveryDrawnInterval) {
    cHybridTriggerTarget* spark = MakeTarget("spark");
    auto* seed = NewSeed<cHybridSeedPyraEffectTimerTrigger>("HybridPyraEffectTimerTrigger");
    ASSERT_NE(seed, nullptr);
    seed->mRepeatBase = 2.0f;
    seed->mRepeatVariance = 0.0f;
    seed->mDurationBase = 0.5f;
    // With both variances at zero the drawn times equal their bases, which makes the switch times
    // exact.
    seed->mDurationVariance = 0.0f;
    seed->mEffect[0] = Guid("spark");
    auto* timer = Make<cHybridPyraEffectTimerTrigger>(seed);
    ASSERT_NE(timer, nullptr);
    std::vector<int> switches;  // tenths of a second at which the effect changed
    bool was = false;
    for (int tenth = 1; tenth <= 50; ++tenth) {
        // 300 time units make a tenth of a second, so 3000 make one second.
        timer->SimUpdate(cTime(300 * tenth));
        if (spark->mPyra.mDesiredActive != was) {
            was = spark->mPyra.mDesiredActive;
            switches.push_back(tenth);
        }
    }
    // Bursts start at 0.1, 2.1 and 4.1 s, so the 2 s interval runs from start to start and not
    // from the end of a burst. At 0.6 s, half a second in, the effect is still on; the step at 0.7
    // s finds it off.
    EXPECT_EQ(switches, (std::vector<int>{1, 7, 21, 27, 41, 47}));
    const float u = timer->NextRandom();
    // The range is half open: 0 may be drawn, 1 may not.
    EXPECT_GE(u, 0.0f);
    EXPECT_LT(u, 1.0f);
}

}  // namespace
