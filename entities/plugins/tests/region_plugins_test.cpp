// Region volumes from the hybrid's matrix, and the trigger's reports into its hybrid's mailbox.
#include <gtest/gtest.h>

#include "entities/plugins/behaviour/plugin_region.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "framework/mail/mailbox.h"
#include "framework/mail/post_office.h"

namespace {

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

class RegionPluginsTest : public PluginFixture {
protected:
    cHybridTestRegion* Make(std::uint32_t type) {
        auto* hybrid = static_cast<cHybridTestRegion*>(Create("HybridTestRegion", "r", [&](HybridPluginSeed& seed) {
            static_cast<PluginSeedRegion&>(seed).mRegionType = type;
        }));
        if (hybrid != nullptr) {
            // Extents 2, 4, 6 about (10, 0, 0).
            hybrid->mPosition.BuildIdentity();
            hybrid->mPosition.xa = cVector(2.0f, 0.0f, 0.0f, 0.0f);
            hybrid->mPosition.ya = cVector(0.0f, 4.0f, 0.0f, 0.0f);
            hybrid->mPosition.za = cVector(0.0f, 0.0f, 6.0f, 0.0f);
            hybrid->mPosition.wa = cVector(10.0f, 0.0f, 0.0f, 1.0f);
            hybrid->mRegion.SimUpdate(cTime(0));
        }
        return hybrid;
    }
};

TEST_F(RegionPluginsTest, BoxesCylindersAndSpheresHoldTheirPointsBoundsIncluded) {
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
    HybridRef self;
    self.Register(hybrid);
    EXPECT_TRUE(hybrid->mRegion.Contains(self));
    EXPECT_FALSE(hybrid->mRegion.Contains(HybridRef()));
    hybrid->mPosition.wa.x = 20.0f;
    EXPECT_TRUE(hybrid->mRegion.Contains(cVector(10.0f, 0.0f, 0.0f)));  // not re-derived before its update
    hybrid->mRegion.SimUpdate(cTime(1));
    EXPECT_FALSE(hybrid->mRegion.Contains(cVector(10.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(hybrid->mRegion.Contains(cVector(20.0f, 0.0f, 0.0f)));
    hybrid->mPosition.ya = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    hybrid->mRegion.SimUpdate(cTime(2));
    EXPECT_FALSE(hybrid->mRegion.Contains(cVector(20.0f, 0.0f, 0.0f)));
}

TEST_F(RegionPluginsTest, TriggerReportsArriveInTheHybridsMailboxInOrder) {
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
    hybrid->mTrigger.OnThingExit(HybridRef());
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
    hybrid->mHasMailbox = false;
    hybrid->mTrigger.OnThingEnter(thing);
    EXPECT_EQ(office.ReferencesInUse(), 0u);
    office.PostDeInit();
}

}  // namespace
