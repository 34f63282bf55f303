/*
 * Checks a package's input handling without an engine: choosing the next button in a direction,
 * announcing the current button, timing pad and mouse holds, and placing pointer objects inside
 * groups. Packages are filled by hand, and the button map or pointer list must be built after the
 * objects are added, because the lookups read what was built.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/tests/fe_test_heap.h"

namespace {

struct Sent {
    std::uint32_t msg;
    const FEObject* from;
    std::uint32_t target;
};

// Keeps messages in sending order so that tests can check them by index; the last argument is
// dropped.
class RecordingSink : public FEMessageSink {
public:
    void QueueMessage(std::uint32_t msgID, FEObject* from, std::uint32_t target, FEObject*) override {
        sent.push_back({msgID, from, target});
    }
    std::vector<Sent> sent;
};

class FEInputTest : public FEHeapTest {
protected:
    FEObject* AddButton(FEPackage& p, float x, float y, std::uint32_t flags = FEObjFlags::kButton) {
        FEObject* o = FECreateObjectOfType(FE_Image, "test");
        // The data must be sized and cleared before the position is set, so that no field is left
        // undefined.
        o->SetDataSize(kFEImageDataSize);
        std::memset(o->pData, 0, o->DataSize);
        o->SetPosition({x, y, 0}, false);
        o->Flags = flags;
        p.Objects.AddTail(o);
        return o;
    }
};

// Directions count clockwise in eighths of a turn from 0 for up, so 2 is right and 6 is left. Y
// grows downwards.
TEST_F(FEInputTest, NavigationPicksTheNearestButtonWithinSixtyDegrees) {
    FEPackage p;
    FEObject* centre = AddButton(p, 320, 240);
    FEObject* right = AddButton(p, 400, 240);
    FEObject* farRight = AddButton(p, 600, 250);
    FEObject* diagonal = AddButton(p, 380, 180);
    FEObject* left = AddButton(p, 20, 240);
    FEObject* off = AddButton(p, 330, 100, FEObjFlags::kButton | FEObjFlags::kDisabled);
    ASSERT_TRUE(p.BuildButtonMap());
    // The disabled button is in the map as well; it is passed over only during a lookup.
    EXPECT_EQ(p.ButtonMap.Count, 6u);
    // 80 units away, against about 85 for the diagonal button, which is also within sixty degrees
    // of right.
    EXPECT_EQ(p.ButtonMap.GetButtonFrom(centre, 2, nullptr, Wrap_None), right);
    EXPECT_EQ(p.ButtonMap.GetButtonFrom(centre, 1, nullptr, Wrap_None), diagonal);
    // From (320, 240) to (380, 180) is 45 degrees off straight up, so the diagonal button
    // qualifies.
    EXPECT_EQ(p.ButtonMap.GetButtonFrom(centre, 0, nullptr, Wrap_None), diagonal);  // the disabled one is skipped
    EXPECT_EQ(p.ButtonMap.GetButtonFrom(left, 6, nullptr, Wrap_None), nullptr);
    // Wrapping: leaving the right edge finds the left button through the shifted origin.
    EXPECT_EQ(p.ButtonMap.GetButtonFrom(farRight, 2, nullptr, Wrap_None), nullptr);
    EXPECT_EQ(p.ButtonMap.GetButtonFrom(farRight, 2, nullptr, Wrap_Horizontal), left);
    // Only 0 to 7 are directions; anything else finds nothing.
    EXPECT_EQ(p.ButtonMap.GetButtonFrom(centre, 9, nullptr, Wrap_None), nullptr);
    (void)off;
}

TEST_F(FEInputTest, CurrentButtonSendsFocusMessages) {
    FEPackage p;
    FEObject* a = AddButton(p, 0, 0);
    FEObject* b = AddButton(p, 10, 0);
    RecordingSink sink;
    // One message goes to the button itself and one to the sound target.
    p.SetCurrentButton(a, true, false, &sink);
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0].target, a->GUID);
    EXPECT_EQ(sink.sent[1].from, a);
    EXPECT_EQ(sink.sent[1].target, kFETargetSound);
    sink.sent.clear();
    p.SetCurrentButton(a, true, false, &sink);  // already current
    EXPECT_TRUE(sink.sent.empty());
    // The third argument asks for a select too, which follows the focus message.
    p.SetCurrentButton(b, true, true, &sink);
    ASSERT_EQ(sink.sent.size(), 4u);
    EXPECT_EQ(sink.sent[0].msg, kFEMsgButtonFocus);
    EXPECT_EQ(sink.sent[2].msg, kFEMsgButtonSelect);
    sink.sent.clear();
    b->Flags |= FEObjFlags::kDisabled;
    p.SetCurrentButton(a, true, false, &sink);  // a disabled old button hears nothing
    EXPECT_EQ(sink.sent.size(), 2u);
    sink.sent.clear();
    // With the second argument false the change is silent, and it works even though b is still
    // disabled.
    p.SetCurrentButton(b, false, false, &sink);
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(p.GetCurrentButton(), b);
}

TEST(FEJoyPadTest, PressHoldReleaseAndCounters) {
    FEJoyPad pad;
    pad.Update(0x1, 5);
    EXPECT_FALSE(pad.WasPressed(0x3));
    pad.Update(0x3, 5);
    // The mask is a combination: it counts as pressed in the update that completes it, although
    // bit 0 was down already.
    EXPECT_TRUE(pad.WasPressed(0x3));
    pad.Update(0x3, 5);
    EXPECT_FALSE(pad.WasPressed(0x3));
    EXPECT_TRUE(pad.WasHeld(0x3));
    // A combination has been held as long as its latest button: 5 for bit 1, against 10 for bit 0.
    EXPECT_EQ(pad.HeldFor(0x3), 5u);
    // The update that brings the press adds nothing, so three updates of 5 make 10.
    EXPECT_EQ(pad.HeldFor(0x1), 10u);
    // No buttons means no limit, so the largest value comes back.
    EXPECT_EQ(pad.HeldFor(0), 0xFFFFFFFFu);
    pad.Update(0x1, 5);
    EXPECT_TRUE(pad.WasReleased(0x2));
    pad.Update(0x3, 5);
    EXPECT_EQ(pad.HeldCount[1], 0u);  // pressed again: from zero
    // Taking off more than was counted stops at 0 and does not wrap round.
    pad.DecrementHold(0x1, 100);
    EXPECT_EQ(pad.HeldCount[0], 0u);

    FEMouse mouse;
    mouse.Update({10, 20, 0, 0x1}, 3);
    EXPECT_TRUE(mouse.bMoved);
    mouse.Update({10, 20, 0, 0x1}, 3);
    EXPECT_FALSE(mouse.bMoved);
    EXPECT_EQ(mouse.HeldCount[0], 3u);
}

TEST_F(FEInputTest, PointerStatesCarryScreenOffsetsThroughGroups) {
    FEPackage p;
    // Having no pointer objects is a success, with no list allocated.
    EXPECT_TRUE(p.BuildMouseObjectStateList());
    EXPECT_EQ(p.MouseObjectStates, nullptr);
    auto* group = static_cast<FEGroup*>(FECreateObjectOfType(FE_Group, "test"));
    group->SetDataSize(kFEObjDataSize);
    std::memset(group->pData, 0, group->DataSize);
    group->SetPosition({100, 50, 0}, false);
    group->SetSize({2, 2, 1}, false);
    p.Objects.AddTail(group);
    FEObject* child = FECreateObjectOfType(FE_Image, "test");
    child->SetDataSize(kFEImageDataSize);
    std::memset(child->pData, 0, child->DataSize);
    child->SetPosition({10, 10, 0}, false);
    child->SetName("Hot");
    child->Flags = FEObjFlags::kTakesPointer;
    group->Children.AddTail(child);
    ASSERT_TRUE(p.BuildMouseObjectStateList());
    const FEObjectMouseState* state = p.GetMouseObjectState(child);
    ASSERT_NE(state, nullptr);
    // The child's place is scaled by the group's size and then moved: 100 + 10 * 2 = 120, and 50 +
    // 10 * 2 = 70 below.
    EXPECT_FLOAT_EQ(state->Offset.h, 120.0f);
    EXPECT_FLOAT_EQ(state->Offset.v, 70.0f);
    EXPECT_EQ(p.GetMouseObjectState(group), nullptr);
    FEObjectMouseState s;
    // The last argument picks one of several separate sets of bits; an index out of range reads as
    // false.
    s.SetBit(0x4, true, 2);
    EXPECT_TRUE(s.GetBit(0x4, 2));
    EXPECT_FALSE(s.GetBit(0x4, 1));
    EXPECT_FALSE(s.GetBit(0x4, 9));
}

}  // namespace
