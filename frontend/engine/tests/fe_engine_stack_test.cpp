/*
 * Drives the package stack of a front-end engine through direct pushes, queued commands, dialogs,
 * library sharing, idle reuse and the small marker and button memories. Most tests push or queue
 * packages by name, run the command queue by hand and compare the stack, listed from lowest to
 * highest priority, with the expected names. A queued command changes the stack only in
 * ProcessPackageCommands, yet a queued push can take the controllers from the package below
 * straight away. State is therefore checked between queueing and processing as well as afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/engine/tests/fe_engine_fixture.h"
#include "platform/os/os_report.h"

namespace {

using Names = std::vector<std::string>;

class FEEngineStackTest : public FEEngineTest {
protected:
    void SetUp() override {
        FEEngineTest::SetUp();
        // Each served package holds a single object with GUID 1, the one the reuse test looks up
        // later.
        for (const char* name : {"A", "B", "C", "D", "Err"}) {
            iface.Serve(name, FEPackageText(name, FEObjectText(1, 1, 0x10, 0)));
        }
    }
    // Goes round the command queue: the package is loaded and placed at exactly the given level
    // before the call returns, or null comes back. The mask has one bit per controller, so the
    // default gives the package the first one.
    FEPackage* Push(const char* name, std::int32_t level, std::uint32_t mask = 1) {
        return engine->PushPackage(name, level, mask, false, nullptr, nullptr);
    }
};

// Equal levels keep their push order, so A and B at 5 stay in that order above C at 3. B is
// topmost and has control, although all three were pushed with the same mask.
TEST_F(FEEngineStackTest, TheStackAscendsByPriorityWithLaterPackagesAboveEqualOnes) {
    FEPackage* a = Push("A", 5);
    FEPackage* b = Push("B", 5);
    FEPackage* c = Push("C", 3);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Stack(), (Names{"C", "A", "B"}));
    EXPECT_EQ(engine->FindPackageWithControl(), b);
    // Strictly below: C at 3 counts, the two packages at 5 do not.
    EXPECT_EQ(engine->GetNumPackagesBelowPriority(5), 1);
    EXPECT_EQ(FEPackage::NumAllocated, 3);
    {
        const Host::ReportCapture capture;  // a package no stream holds is named
        EXPECT_EQ(engine->PushPackage("Nowhere", 1, 1, false, nullptr, nullptr), nullptr);
        EXPECT_NE(capture.Text().find("could not open the package Nowhere"), std::string::npos) << capture.Text();
    }
    EXPECT_EQ(Stack().size(), 3u);
}

// One engine goes through a push, a second push, a switch, a repeated push and a pop. Each step
// starts from the stack the one before it left, so the steps cannot be reordered.
TEST_F(FEEngineStackTest, QueuedPushesSwitchesAndPopsRunInTheUpdate) {
    engine->QueuePackagePush("A", 1, nullptr, nullptr);
    EXPECT_EQ(engine->HandOffPackageControlMask(nullptr, 0), 1u);  // the queued push's mask
    engine->ProcessPackageCommands();
    ASSERT_EQ(Stack(), (Names{"A"}));
    EXPECT_EQ(Running("A")->Priority, 0);
    EXPECT_EQ(Running("A")->Controllers, 1u);

    // A push lands one level above the package that had control, which hands its controllers over.
    engine->QueuePackagePush("B", 0, nullptr, nullptr);
    // Control moves when the push is queued, not when it runs. A is still the only package on the
    // stack here, but its mask is already 0 and the old value is kept in OldControllers.
    EXPECT_EQ(Running("A")->Controllers, 0u);
    EXPECT_EQ(Running("A")->OldControllers, 1u);
    engine->ProcessPackageCommands();
    ASSERT_EQ(Stack(), (Names{"A", "B"}));
    EXPECT_EQ(Running("B")->Priority, 1);
    EXPECT_EQ(Running("B")->Controllers, 1u);

    // A switch replaces the controlling package at its own level.
    engine->QueuePackageSwitch("C", 0, nullptr, nullptr, nullptr);
    // B is still on the stack at this point; both queries already take the waiting switch into
    // account.
    EXPECT_TRUE(engine->IsPackageBeingPopped("B"));
    EXPECT_TRUE(engine->PackageHasCommands("B"));
    engine->ProcessPackageCommands();
    ASSERT_EQ(Stack(), (Names{"A", "C"}));
    EXPECT_EQ(Running("C")->Priority, 1);

    // Pushing the package that already has control does nothing, and it keeps its controllers.
    engine->QueuePackagePush("C", 0, nullptr, nullptr);
    engine->ProcessPackageCommands();
    EXPECT_EQ(Stack(), (Names{"A", "C"}));
    EXPECT_EQ(Running("C")->Controllers, 1u);

    // A null package stands for the one that has control, here C.
    engine->QueuePackagePop(nullptr);
    engine->ProcessPackageCommands();
    EXPECT_EQ(Stack(), (Names{"A"}));
    // Unload order: B went with the switch, C with the pop.
    EXPECT_EQ(iface.unloaded, (Names{"B", "C"}));
    // With no push left in the queue the same call answers 0xFF instead of a push's own mask.
    EXPECT_EQ(engine->HandOffPackageControlMask(nullptr, 0), 0xFFu);
    EXPECT_EQ(engine->PackageCommands.GetNumElements(), 0u);
}

TEST_F(FEEngineStackTest, CopiesOfOnePackageQueuedTogetherAreEachPushed) {
    // As a mini-game queues its four end states: no package has control as they are queued, and each copy
    // takes control from the one before it as it is pushed; every copy reports to its own requester, so each
    // is pushed and told so. A repeat for the same requester is still dropped.
    int called[4] = {};
    // The data pointer tells requesters apart: each push passes the address of its own counter. A
    // null package adds nothing, so a count of 1 means that one copy really was loaded.
    const auto count = [](FEPackage* package, void* calls) { *static_cast<int*>(calls) += package != nullptr; };
    for (int& copy : called) {
        engine->QueuePackagePush("D", 0, count, &copy);
    }
    // Same name, callback and counter as the fourth push, so this is the repeat that gets dropped.
    // If it were kept, the stack would show five copies and called[3] would reach 2.
    engine->QueuePackagePush("D", 0, count, &called[3]);
    // Five passes are enough for the four pushes even if one pass ran only one of them.
    for (int pass = 0; pass < 5; ++pass) {
        engine->ProcessPackageCommands();
    }
    EXPECT_EQ(Stack(), (Names{"D", "D", "D", "D"}));
    for (const int calls : called) {
        EXPECT_EQ(calls, 1);
    }
}

// The switch does not become a second command. It turns the waiting push of A into a push of B and
// brings its own callback along, so A never reaches the stack and the callback runs once.
TEST_F(FEEngineStackTest, ASwitchQueuedBehindAPushRenamesThePush) {
    int called = 0;
    const auto count = [](FEPackage*, void* data) { ++*static_cast<int*>(data); };
    engine->QueuePackagePush("A", 1, nullptr, nullptr);
    engine->QueuePackageSwitch("B", 0, count, &called, nullptr);
    EXPECT_EQ(engine->PackageCommands.GetNumElements(), 1u);
    engine->ProcessPackageCommands();
    EXPECT_EQ(Stack(), (Names{"B"}));
    EXPECT_EQ(called, 1);
}

// The queue runs strictly in order: a push whose package is not there yet blocks everything behind
// it, and is tried again in each update rather than dropped.
TEST_F(FEEngineStackTest, APushWaitsAtTheHeadUntilItsPackageStreamsIn) {
    // B's file stays served; only its streamed mark goes. The push therefore has to wait instead
    // of failing.
    iface.streamed.erase("B");
    ASSERT_NE(Push("A", 0), nullptr);
    engine->QueuePackagePush("B", 0, nullptr, nullptr);
    engine->QueuePackagePop(Running("A"));
    for (int update = 0; update < 3; ++update) {
        engine->ProcessPackageCommands();
    }
    EXPECT_EQ(Stack(), (Names{"A"}));  // the pop behind the push waits too
    EXPECT_EQ(engine->PackageCommands.GetNumElements(), 2u);

    iface.streamed.insert("B");
    // One call is now enough for both commands: B is pushed, then A is popped.
    engine->ProcessPackageCommands();
    EXPECT_EQ(Stack(), (Names{"B"}));

    // A package the data source gives but the reader refuses is not pushed; its command goes.
    iface.files["C"] = {1, 2, 3};
    iface.streamed.insert("C");
    engine->QueuePackagePush("C", 0, nullptr, nullptr);
    engine->ProcessPackageCommands();
    EXPECT_EQ(Stack(), (Names{"B"}));
    // An empty queue tells a refused package from one that is still awaited. Were the command
    // kept, it would hold up all later ones, as the push of B did above.
    EXPECT_EQ(engine->PackageCommands.GetNumElements(), 0u);
}

// The fourth argument of PushPackage marks Err as an error screen. While it is up, commands for
// other packages stay queued in their order.
TEST_F(FEEngineStackTest, ErrorScreensHoldOtherCommandsBack) {
    ASSERT_NE(Push("A", 0), nullptr);
    FEPackage* err = engine->PushPackage("Err", 50, 1, true, nullptr, nullptr);
    ASSERT_NE(err, nullptr);
    engine->QueuePackagePush("B", 1, nullptr, nullptr);  // from the error screen: keeps no package
    engine->QueuePackagePop(Running("A"));
    engine->ProcessPackageCommands();
    EXPECT_EQ(Stack(), (Names{"A", "Err"}));
    EXPECT_EQ(engine->PackageCommands.GetNumElements(), 2u);

    // Queued third but run first, past the two held commands. Those stay put for the rest of this
    // call, even though the error screen has gone by its end.
    engine->QueuePackagePop(err);
    engine->ProcessPackageCommands();  // only the error screen's own pop ran
    EXPECT_EQ(Stack(), (Names{"A"}));
    // Both held commands run in this one call: B is pushed and A popped.
    engine->ProcessPackageCommands();
    EXPECT_EQ(Stack(), (Names{"B"}));
}

// A dialog's level is the larger of 100 and one above the package below it: over 7 it gets 100,
// over 120 it gets 121.
TEST_F(FEEngineStackTest, DialogsStackAtLeastAtOneHundredAndGiveControlBackWhenPopped) {
    struct Case {
        std::int32_t below;
        std::int32_t dialog;
    };
    for (const Case c : {Case{7, 100}, Case{120, 121}}) {
        FEPackage* base = Push("A", c.below, 0b11);
        // A mask of 0 asks for all the controllers of the package below, so 0b11 moves up as a
        // whole.
        FEPackage* dialog = engine->PushDialogPackage("D", 0, false);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Priority, c.dialog);
        EXPECT_EQ(dialog->pParentPackage, base);
        EXPECT_EQ(dialog->Controllers, 0b11u);
        EXPECT_EQ(base->Controllers, 0u);
        // This pop acts at once; the base has its controllers back without a run of the command
        // queue.
        engine->PopDialogPackage(dialog);
        EXPECT_EQ(base->Controllers, 0b11u);
        // Empties the stack, so that the next case's dialog is measured against its own base
        // alone.
        EXPECT_TRUE(engine->UnloadPackage(base));
        EXPECT_FALSE(engine->UnloadPackage(base == nullptr ? nullptr : dialog));
    }
    EXPECT_TRUE(Stack().empty());
}

// A dialog over a dialog over a menu, the top two closed in one update, top first: the top's pop gives the
// middle its controllers back just before the middle goes too, and they must reach the menu beneath.
TEST_F(FEEngineStackTest, DialogsPoppedTogetherGiveControlBackToThePackageBeneathThem) {
    // Both dialogs are pushed with mask 0, so 0b11 climbs from A to B to C, and A holds none when
    // the pops are queued.
    FEPackage* menu = Push("A", 7, 0b11);
    FEPackage* middle = engine->PushDialogPackage("B", 0, false);
    FEPackage* top = engine->PushDialogPackage("C", 0, false);
    ASSERT_TRUE(menu && middle && top);
    engine->QueuePackagePop(top);
    engine->QueuePackagePop(middle);
    engine->ProcessPackageCommands();
    EXPECT_EQ(Stack(), (Names{"A"}));
    EXPECT_EQ(menu->Controllers, 0b11u);
    EXPECT_EQ(engine->FindPackageWithControl(), menu);
}

TEST_F(FEEngineStackTest, ControllersMoveBetweenParentAndChild) {
    FEPackage* parent = Push("A", 0, 0b111);
    FEPackage* child = engine->PushDialogPackage("B", 0b001, false);
    ASSERT_TRUE(parent && child);
    // Set by hand so that parent and child start with separate bits, 0b110 and 0b001, and the sums
    // below can be followed.
    parent->Controllers = 0b110;
    // True moves controllers from parent to child: 0b010 leaves 0b110, giving 0b100, and joins
    // 0b001, giving 0b011.
    engine->QueuePackageUserTransfer(parent, true, 0b010);
    engine->ProcessPackageCommands();
    EXPECT_EQ(parent->Controllers, 0b100u);
    EXPECT_EQ(child->Controllers, 0b011u);
    ASSERT_EQ(engine->MsgQ.GetNumElements(), 1);
    const FEMessageNode& note = *engine->MsgQ.Get(engine->MsgQ.mLastFree);
    EXPECT_EQ(note.MsgID, 0x334C5493u);
    EXPECT_EQ(note.pFromPackage, child);
    // The message names only the controllers that moved, not the child's new mask of 0b011.
    EXPECT_EQ(note.ControlMask, 0b010u);

    // False moves them back to the parent. The request covers eight controllers but only the
    // child's 0b011 can go, so the parent ends with 0b111 and not 0xFF.
    engine->QueuePackageUserTransfer(child, false, 0xFF);
    engine->ProcessPackageCommands();
    EXPECT_EQ(parent->Controllers, 0b111u);
    EXPECT_EQ(child->Controllers, 0u);
}

TEST_F(FEEngineStackTest, UnloadedPackagesMarkedForReuseWaitIdleAndComeBackReset) {
    FEPackage* a = Push("A", 0);
    // Has to be set before the unload, which then keeps the package in the idle list instead of
    // freeing it.
    a->bUseIdleList = true;
    FEObject* o = a->FindObjectByGUID(1);
    // Cleared so that the change bits seen after the second push can only come from the reset.
    o->Flags = 0;
    EXPECT_TRUE(engine->UnloadPackage(a));
    // Idle packages are found without regard to letter case.
    EXPECT_EQ(engine->FindIdlePackage("a"), a);
    // The same address shows that the idle package was used again, which is also why o is still
    // valid below.
    EXPECT_EQ(Push("A", 3), a);
    EXPECT_EQ(o->Flags & FEObjFlags::kChangeBits, FEObjFlags::kChangeBits);
    EXPECT_EQ(engine->GetFirstIdle(), nullptr);
    EXPECT_EQ(a->Priority, 3);
}

TEST_F(FEEngineStackTest, ALibraryStaysLoadedWhileAnyPackageUsesIt) {
    const std::string lib = FEPackageText("Lib", FEObjectText(1, 5, 0x77, 0));
    iface.files["ui/lib.fng"] = FEWrite(lib);
    // LibR ties the user's object 40 to object 5 of the package whose name hashes like Lib; both
    // numbers have to match the GUIDs given to FEObjectText.
    const std::string refs = " chunk LibL { u32 1 u32 8 str \"ui/lib.fng\" }\n chunk LibR { u32 40 u32 " +
                             std::to_string(FEHashUpper("Lib")) + " u32 5 }\n";
    iface.Serve("U1", FEPackageText("U1", FEObjectText(1, 40, 0x1, 0), refs));
    iface.Serve("U2", FEPackageText("U2", FEObjectText(1, 40, 0x2, 0), refs));
    FEPackage* u1 = Push("U1", 0);
    FEPackage* u2 = Push("U2", 0);
    ASSERT_TRUE(u1 && u2);
    // Found in spite of the different letter case and the drive in front of the path.
    FEPackage* library = engine->FindLibraryPackage("X:ui/LIB.fng");
    ASSERT_NE(library, nullptr);
    // For a library this is the number of packages using it, not a level: both users were pushed
    // at 0.
    EXPECT_EQ(library->Priority, 2);
    // The second user shares the loaded library, so its file is requested once.
    EXPECT_EQ(iface.requested, (Names{"U1", "ui/lib.fng", "U2"}));

    engine->UnloadPackage(u1);
    EXPECT_TRUE(engine->FindLibraryPackage(library));
    engine->UnloadPackage(u2);
    EXPECT_EQ(engine->GetFirstLibrary(), nullptr);
    // The count covers libraries too, so 0 means the library was freed together with its last
    // user.
    EXPECT_EQ(FEPackage::NumAllocated, 0);
}

TEST_F(FEEngineStackTest, MarkersAndButtonMemoryKeepTheirLimits) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(engine->RecordPackageMarker(("M" + std::to_string(i)).c_str()));
    }
    EXPECT_FALSE(engine->RecordPackageMarker("M16"));
    // The refused seventeenth marker changes nothing; the last one accepted is still recalled.
    EXPECT_STREQ(engine->RecallPackageMarker(), "M15");
    EXPECT_FALSE(engine->RecordPackageMarker(std::string(300, 'x').c_str()));
    engine->ClearPackageMarkers();
    EXPECT_EQ(engine->RecallPackageMarker(), nullptr);

    // A second record for the same package takes a slot of its own, and recall answers with the
    // newer one.
    engine->RecordLastPackageButton(7, 70);
    engine->RecordLastPackageButton(7, 71);
    EXPECT_EQ(engine->RecallLastPackageButton(7), 71u);
    // Packages 100 to 129 fill slots 2 to 31 of the 32, and package 130 wraps round to slot 0.
    for (std::uint32_t i = 0; i < 31; ++i) {
        engine->RecordLastPackageButton(100 + i, i);
    }
    // The 33rd record overwrote slot 0 (package 7's stale one); slot 1 still holds its newer record.
    EXPECT_EQ(engine->RecordedPackageButtons[0].PackageHash, 130u);
    EXPECT_EQ(engine->RecallLastPackageButton(7), 71u);
    // This goes into slot 1, over the last record of package 7. Recall then answers 0, as nothing
    // is stored for it.
    engine->RecordLastPackageButton(200, 1);
    EXPECT_EQ(engine->RecallLastPackageButton(7), 0u);
}

}  // namespace
