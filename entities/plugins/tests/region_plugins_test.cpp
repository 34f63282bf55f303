// Region volumes from the hybrid's matrix, and the trigger's reports into its hybrid's mailbox.
#include <gtest/gtest.h>

#include "entities/plugins/behaviour/plugin_region.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "framework/clocks/clocks.h"
#include "framework/mail/mailbox.h"
#include "framework/mail/post_office.h"
#include "platform/os/os_report.h"

#include <string>
#include <vector>

namespace {

// Puts a region and a trigger in one hybrid that also owns the mailbox the trigger reports to.
// Clearing mHasMailbox makes GetMailBox answer null while mMail itself stays readable, so a test
// can prove that nothing was posted.
class cHybridTestRegion final : public Hybrid {
public:
    PluginRegion mRegion;
    PluginTrigger mTrigger;
    cPrivateMailbox mMail;
    bool mHasMailbox = true;
    cPrivateMailbox* GetMailBox() override { return mHasMailbox ? &mMail : nullptr; }
    static inline std::uint32_t mBaseID = 0;
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The region and the trigger are separate plug-ins with their own seeds, and Make tells them apart
// by these enums.
HybridPluginOffset gTestRegionOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestRegion, mRegion), PluginRegion::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestRegion, mTrigger), PluginTrigger::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gTestRegionAttributes(nullptr);
HybridInfo gTestRegionInfo("HybridTestRegion", &ConstructHybrid<cHybridTestRegion>, gTestRegionOffsets,
                           &cHybridTestRegion::mBaseID, sizeof(cHybridTestRegion), sizeof(HybridSeed),
                           &gTestRegionAttributes, nullptr);

// Writes what each handler of a chain hears.
class LogHandler final : public ITriggerHandler {
public:
    // Keeps a reference to the log and the bare name pointer, so both must outlive the handler.
    LogHandler(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    void OnEnter(Hybrid* h) override { Note("enter", h); }
    void OnExit(Hybrid* h) override { Note("exit", h); }
    void OnInside(Hybrid* h) override { Note("inside", h); }

private:
    void Note(const char* what, Hybrid* h) {
        // One line for each call, such as "a enter r" for handler a and hybrid r; a null hybrid is
        // written as "none".
        mLog.push_back(std::string(mName) + " " + what + " " + (h != nullptr ? h->mpEntityName : "none"));
    }
    std::vector<std::string>& mLog;
    const char* mName;
};

class RegionPluginsTest : public PluginFixture {
protected:
    void TearDown() override {
        // The game clock is a static shared by all tests, so it is put back to zero for whichever
        // test runs next.
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        PluginFixture::TearDown();
    }
    static void SetGameMilliseconds(std::int32_t ms) {
        // Three ticks to the millisecond: 500 ms is tick 1500.
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(ms * 3);
    }
    // Creates the hybrid, stretches and moves its matrix, then has the region derive its volume
    // from it. The optional callback changes the trigger's seed after the region type is set. Null
    // is passed on to the caller, so the tests check the result before using it.
    cHybridTestRegion* Make(std::uint32_t type, const std::function<void(PluginSeedTrigger&)>& trigger = {}) {
        auto* hybrid = static_cast<cHybridTestRegion*>(Create("HybridTestRegion", "r", [&](HybridPluginSeed& seed) {
            // The trigger's seed can be cast to the region's as well, so both plug-ins get the
            // type.
            static_cast<PluginSeedRegion&>(seed).mRegionType = type;
            // Calling an empty std::function throws, so the default argument has to be tested
            // first.
            if (seed.mID == PluginTrigger::kEnum && trigger) {
                trigger(static_cast<PluginSeedTrigger&>(seed));
            }
        }));
        if (hybrid != nullptr) {
            // Extents 2, 4, 6 about (10, 0, 0).
            hybrid->mPosition.BuildIdentity();
            // The axis lengths are full extents, not halves. Lengths 2, 4 and 6 about x = 10 give
            // x from 9 to 11, y from -2 to 2 and z from -3 to 3.
            hybrid->mPosition.xa = cVector(2.0f, 0.0f, 0.0f, 0.0f);
            hybrid->mPosition.ya = cVector(0.0f, 4.0f, 0.0f, 0.0f);
            hybrid->mPosition.za = cVector(0.0f, 0.0f, 6.0f, 0.0f);
            hybrid->mPosition.wa = cVector(10.0f, 0.0f, 0.0f, 1.0f);
            // The matrix was changed after creation and the region works from a derived copy, so
            // without this update Contains would still answer for the old matrix.
            hybrid->mRegion.SimUpdate(cTime(0));
        }
        return hybrid;
    }
};

TEST_F(RegionPluginsTest, BoxesCylindersAndSpheresHoldTheirPointsBoundsIncluded) {
    // Points are judged in units of the half extents 1, 2 and 3. The cylinder stands along y:
    // (10.8, 0, 2.4) gives 0.8² + 0.8² = 1.28, more than 1, so it is outside. For the sphere, (10,
    // 1.5, 2.5) gives 0.75² + 0.83² = 1.26, also outside. A sum of exactly 1 counts as inside.
    // Type 3 is no volume at all, so even the centre is refused.
    const struct {
        std::uint32_t type;
        cVector point;
        bool inside;
    } cases[] = {
        {PluginRegion::Box, cVector(11.0f, 2.0f, 3.0f), true},  // a corner
        {PluginRegion::Box, cVector(11.01f, 0.0f, 0.0f), false},
        {PluginRegion::Cylinder, cVector(10.0f, 2.0f, 3.0f), true},
        {PluginRegion::Cylinder, cVector(10.8f, 0.0f, 2.4f), false},  // outside the ellipse, inside the box
        {PluginRegion::Sphere, cVector(10.0f, 0.0f, 3.0f), true},
        {PluginRegion::Sphere, cVector(10.0f, 1.5f, 2.5f), false},
        {3, cVector(10.0f, 0.0f, 0.0f), false},
    };
    Host::ReportCapture report;  // the refused type 3
    for (const auto& c : cases) {
        cHybridTestRegion* hybrid = Make(c.type);
        ASSERT_NE(hybrid, nullptr);
        EXPECT_EQ(hybrid->mRegion.Contains(c.point), c.inside) << c.type << " " << c.point.x << "," << c.point.z;
    }
}

TEST_F(RegionPluginsTest, AMovedRegionIsRederivedAndAFlatOneHoldsNothing) {
    cHybridTestRegion* hybrid = Make(PluginRegion::Box);
    ASSERT_NE(hybrid, nullptr);
    EXPECT_TRUE(hybrid->HasState(HybridState::kDontSleep));
    // A reference to the hybrid itself stands at the region's own centre and is therefore inside;
    // an empty reference is answered with false.
    HybridRef self;
    self.Register(hybrid);
    EXPECT_TRUE(hybrid->mRegion.Contains(self));
    EXPECT_FALSE(hybrid->mRegion.Contains(HybridRef()));
    hybrid->mPosition.wa.x = 20.0f;
    EXPECT_TRUE(hybrid->mRegion.Contains(cVector(10.0f, 0.0f, 0.0f)));  // not re-derived before its update
    hybrid->mRegion.SimUpdate(cTime(1));
    EXPECT_FALSE(hybrid->mRegion.Contains(cVector(10.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(hybrid->mRegion.Contains(cVector(20.0f, 0.0f, 0.0f)));
    // A zero y axis leaves the box without a thickness and its matrix without an inverse. The
    // region must then refuse every point, even its centre at x = 20.
    hybrid->mPosition.ya = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    hybrid->mRegion.SimUpdate(cTime(2));
    EXPECT_FALSE(hybrid->mRegion.Contains(cVector(20.0f, 0.0f, 0.0f)));
}

TEST_F(RegionPluginsTest, TriggerReportsArriveInTheHybridsMailboxInOrder) {
    // The post office has to be up, PreInit before Init, before the mailbox is initialised and the
    // trigger sends its first report.
    cPostOffice office;
    ASSERT_EQ(office.PreInit(&mHeap), eCALL_SUCCESS);
    ASSERT_EQ(office.Init(), eCALL_SUCCESS);
    cHybridTestRegion* hybrid = Make(PluginRegion::Box);
    ASSERT_NE(hybrid, nullptr);
    hybrid->mMail.Init();
    EXPECT_TRUE(hybrid->mTrigger.m_Active);
    EXPECT_EQ(hybrid->mTrigger.m_CharacterId, 1u);
    HybridRef thing;
    thing.Register(hybrid);
    hybrid->mTrigger.OnThingEnter(thing);
    hybrid->mTrigger.OnThingInside(thing);
    // The exit is reported with an empty reference on purpose: the message must still arrive,
    // carrying a null hybrid.
    hybrid->mTrigger.OnThingExit(HybridRef());
    // Messages are read in the order they were sent. Each has to be marked as read and deleted
    // before GetMail moves on to the next, and one more GetMail at the end must find nothing.
    for (const std::uint32_t type : {ENTER, INSIDE, EXIT}) {
        const auto* message = static_cast<const cTriggerMessage*>(hybrid->mMail.GetMail());
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->muID, cTriggerMessage::suMailMessageClassID);
        EXPECT_EQ(message->muSize, sizeof(cTriggerMessage));
        EXPECT_EQ(message->m_MessageType, type);
        EXPECT_EQ(message->m_HybridRef, type == EXIT ? nullptr : hybrid);
        hybrid->mMail.SetMailAsReadAndDelete();
    }
    EXPECT_EQ(hybrid->mMail.GetMail(), nullptr);
    // Without a mailbox the report is dropped. The office must then hold no references, neither
    // from this report nor from the three messages read above.
    hybrid->mHasMailbox = false;
    hybrid->mTrigger.OnThingEnter(thing);
    EXPECT_EQ(office.ReferencesInUse(), 0u);
    office.PostDeInit();
}

TEST_F(RegionPluginsTest, RegionTypesBeyondTheEllipsoidAreRefusedWithAReport) {
    // Captures the report text so the refusal can be read back; the number in it is the seed's
    // value, 7, not the one stored.
    Host::ReportCapture report;
    cHybridTestRegion* hybrid = Make(7);
    ASSERT_NE(hybrid, nullptr);
    EXPECT_NE(report.Text().find("region type 7"), std::string::npos) << report.Text();
    // The refused value is replaced by the limit, which matches no shape, so Contains answers
    // false even at the centre of the volume.
    EXPECT_EQ(hybrid->mRegion.m_RegionType, PluginRegion::eRegionType_LIMIT);
    EXPECT_FALSE(hybrid->mRegion.Contains(cVector(10.0f, 0.0f, 0.0f)));
}

TEST_F(RegionPluginsTest, ATriggerAlternatesTwoSecondsOnAndThreeOff) {
    // The clock is set before the hybrid exists so that the first period counts from zero.
    SetGameMilliseconds(0);
    cHybridTestRegion* hybrid = Make(PluginRegion::Box, [](PluginSeedTrigger& seed) {
        // Each time names the switch that ends the period: the trigger stays on for mDisableTime
        // and then off for mEnableTime. Starting on, it goes off at 2000, on at 5000, off at 7000,
        // on at 10000 and off at 12000.
        seed.mDisableTime = 2.0f;
        seed.mEnableTime = 3.0f;
    });
    ASSERT_NE(hybrid, nullptr);
    std::vector<int> switches;  // milliseconds at which the state changed
    bool was = hybrid->mTrigger.m_Active;
    EXPECT_TRUE(was);
    // Steps of 500 ms land exactly on each expected switch, so the recorded times are not rounded
    // up to a later step.
    for (int ms = 500; ms <= 12000; ms += 500) {
        SetGameMilliseconds(ms);
        hybrid->mTrigger.SimUpdate(cTime(ms * 3));
        if (hybrid->mTrigger.m_Active != was) {
            was = hybrid->mTrigger.m_Active;
            switches.push_back(ms);
        }
    }
    EXPECT_EQ(switches, (std::vector<int>{2000, 5000, 7000, 10000, 12000}));
}

TEST_F(RegionPluginsTest, TheListTracksOneThingForACharacterAndIsHeldToItsCap) {
    // A character id of 1 tracks one thing whatever the list size. With id 0 the list size is the
    // limit: 3 gives 3, 0 gives none, and 100000 is brought down to kMaxItems with a report.
    const struct {
        std::uint32_t characterId;
        std::uint32_t listSize;
        int tracked;
        bool reported;
    } cases[] = {{1, 16, 1, false}, {0, 3, 3, false}, {0, 100000, PluginTrigger::kMaxItems, true}, {0, 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listSize);
        Host::ReportCapture report;
        cHybridTestRegion* hybrid = Make(PluginRegion::Box, [&](PluginSeedTrigger& seed) {
            seed.mCharacterId = c.characterId;
            seed.mListSize = c.listSize;
        });
        ASSERT_NE(hybrid, nullptr);
        EXPECT_EQ(hybrid->mTrigger.NumInside(), 0);
        int tracked = 0;
        // The same hybrid is tracked over and over, so a duplicate takes an entry of its own. The
        // bound of 1000 keeps the loop finite if Track never refuses; kMaxItems has to stay at or
        // below it for this count to hold.
        while (tracked < 1000 && hybrid->mTrigger.Track(hybrid)) {
            ++tracked;
        }
        EXPECT_EQ(tracked, c.tracked);
        EXPECT_EQ(hybrid->mTrigger.NumInside(), c.tracked);
        EXPECT_EQ(report.Text().find("held to") != std::string::npos, c.reported);
    }
}

// Each report goes to the mailbox, when the hybrid has one, and then down the handler chain.
TEST_F(RegionPluginsTest, ThingsLeaveEachActiveTickUnlessMarkedAgainAndOneShotsSwitchOff) {
    cPostOffice office;
    ASSERT_EQ(office.PreInit(&mHeap), eCALL_SUCCESS);
    ASSERT_EQ(office.Init(), eCALL_SUCCESS);
    cHybridTestRegion* hybrid = Make(PluginRegion::Box, [](PluginSeedTrigger& seed) {
        // Id 0 makes the trigger use its list, and the one-shot flag makes it switch off once that
        // list has emptied again.
        seed.mCharacterId = 0;
        seed.mOneShot = 1;
    });
    ASSERT_NE(hybrid, nullptr);
    hybrid->mMail.Init();
    std::vector<std::string> log;
    // The chain is linked by hand, a before b, and that is the order the expected log lines rely
    // on. The trigger holds only a pointer to the first handler.
    LogHandler first(log, "a");
    LogHandler second(log, "b");
    first.mpNext = &second;
    hybrid->mTrigger.m_pTriggerHandlers = &first;
    // Empties the mailbox and answers the message types in order of arrival, so that each step is
    // compared with its own mail and not with leftovers.
    const auto mail = [hybrid] {
        std::vector<std::uint32_t> types;
        while (const auto* message = static_cast<const cTriggerMessage*>(hybrid->mMail.GetMail())) {
            types.push_back(message->m_MessageType);
            hybrid->mMail.SetMailAsReadAndDelete();
        }
        return types;
    };
    HybridRef self;
    self.Register(hybrid);
    // The steps build on one another and must stay in this order: the tick has something to report
    // only because the step before it tracked the hybrid, and the inactive tick needs the
    // switch-off that went before.
    const struct {
        const char* step;
        std::function<void()> act;
        std::vector<std::uint32_t> mail;
        std::vector<std::string> handlers;
        bool active;
    } steps[] = {
        {"enter", [&] { hybrid->mTrigger.OnThingEnter(self); }, {ENTER}, {"a enter r", "b enter r"}, true},
        {"inside", [&] { hybrid->mTrigger.OnThingInside(self); }, {INSIDE}, {"a inside r", "b inside r"}, true},
        {"tracked, still inside", [&] { ASSERT_TRUE(hybrid->mTrigger.Track(hybrid)); }, {}, {}, true},
        // Not marked inside again: it leaves on the tick, and the one-shot trigger, now empty, switches off.
        {"tick", [&] { hybrid->mTrigger.SimUpdate(cTime(0)); }, {EXIT}, {"a exit r", "b exit r"}, false},
        {"inactive tick", [&] { hybrid->mTrigger.SimUpdate(cTime(0)); }, {}, {}, false},
        {"no mailbox",
         [&] {
             hybrid->mHasMailbox = false;
             // The trigger is switched off by now, yet a direct OnThingEnter still reaches the
             // handlers: neither the active flag nor a missing mailbox stops the chain.
             hybrid->mTrigger.OnThingEnter(self);
         },
         {},
         {"a enter r", "b enter r"},
         false},
    };
    for (const auto& s : steps) {
        // Names the step in a failure message, since the checks are shared by all steps.
        SCOPED_TRACE(s.step);
        log.clear();
        s.act();
        EXPECT_EQ(mail(), s.mail);
        EXPECT_EQ(log, s.handlers);
        EXPECT_EQ(hybrid->mTrigger.m_Active, s.active);
    }
    EXPECT_EQ(hybrid->mTrigger.NumInside(), 0);
    self.UnRegister();
    office.PostDeInit();
}

}  // namespace
