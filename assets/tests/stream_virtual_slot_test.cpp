#include "assets/stream/virtual_slot_group.h"

#include <gtest/gtest.h>

#include "assets/tests/stream_test_fixture.h"

namespace stream_virtual_slot_test {

using namespace SOV;

class VirtualSlotTest : public stream_test::StreamFixture {};

// Group 1 holds the global slot: a virtual slot's file is placed on it, kept when wanted again, and
// replaced when another file is wanted.
TEST_F(VirtualSlotTest, VirtualSlotsArePlacedOnTheGroupsSlots) {
    for (const char* name : {"one.rpk", "two.rpk"}) {
        Tools::StreamImageWriter writer;
        writer.AddAsset(writer.AddGroup("TX"), "x.tx", {'x'});
        Write(name, Pack(writer));
    }
    VirtualSlotGroupManager manager(1);
    ASSERT_TRUE(manager.Init());
    ASSERT_EQ(manager.GetSlotNum(), 1);
    EXPECT_FALSE(manager.IsSlotBusy(0));
    (void)manager.SetSlot(0, "one.str", -8, nullptr);
    EXPECT_TRUE(manager.HasVSlotChanged(0));
    EXPECT_TRUE(manager.IsSlotBusy(0));
    (void)GetSOVModule().LoadUpdate(cTime{});  // the group's update places it
    EXPECT_FALSE(manager.HasVSlotChanged(0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(manager.GetVirtualSlot(0).mSlotRef, GlobalSlotManager::It().GetSlot(SOV_SLOT_GLOBAL));
    EXPECT_TRUE(manager.IsFileReady(FileName("one.str").mHashCode));
    EXPECT_FALSE(manager.IsBusy());

    (void)manager.SetSlot(0, "two.str", -8, nullptr);
    manager.Update();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(manager.IsFileReady(FileName("two.str").mHashCode));
    EXPECT_EQ(manager.FindSlotIndx(FileName("one.str").mHashCode), -1);

    (void)manager.SetSlot(0, "", 0, nullptr);
    manager.Update();
    EXPECT_EQ(manager.GetVirtualSlot(0).mSlotRef, nullptr);
    manager.UnInit();
}

}  // namespace stream_virtual_slot_test
