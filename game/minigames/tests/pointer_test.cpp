// The mini-game pointer: where it starts, how a code-driven one homes in, which object it selects and
// what it tells that object, and where a human's and a recorded pointer's input comes from.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/maths/rand_table.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_package_reader.h"
#include "frontend/engine/tests/fe_package_fixture.h"
#include "game/minigames/base/minigame_base.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/pointer/minigame_pointer.h"
#include "game/minigames/tests/fe_test_objects.h"
#include "game/minigames/tracker/variable_tracker.h"
#include "input/tests/input_test_support.h"
#include "render/framework/render_framework.h"
#include "tools/formats/vts_writer.h"

namespace {

// The root group and the four players' pointer images.
std::string PointerPackage() {
    // The text ends with the Obj chunk and the outer chunk still open, so the loop below can
    // append images inside Obj. In this raw string `\xE7` stays four characters for FEWrite to
    // read; the ordinary literals in the loop need a doubled backslash for the same result.
    std::string text = R"(
chunk FEn\xE7 {
  chunk PkHd {
    u32 0x00020000 u32 0 u32 3 u32 0 u32 0 u32 16 u32 0
    bytes "506F696E7465722E666E670000000000" str "Pointer.fng"
  }
  chunk TypS { u32 1 u32 84 u32 2 u32 84 u32 5 u32 68 u32 0 u32 68 }
  chunk Res\xCC {
    chunk RsNm { str "FeWhite.tga" }
    chunk RsRq { u32 1 u32 1 u32 0 u32 1 u32 0 u32 0 u32 0 }
  }
  chunk Obj\xCC {
    chunk Butn { u32 0 }
    chunk FOb\xEA {
      chunk ObjD {
        tag Ot u32 5
        tag On str "RootGroup"
        tag OP u32 1 u32 0xBE7F8530 u32 0x00000000 u32 0xFFFF
        tag SA u32 255 u32 255 u32 255 u32 255 f32 0 f32 0 f32 0 f32 0 f32 0 f32 0 f32 0 f32 0 f32 0 f32 1 f32 1 f32 1 f32 1
      }
    }
)";
    // Adds one image per player. p = 3 gives the name P3 and the OP values 4 and 1602, written in
    // decimal by to_string. The root group already has OP number 1, so the images take 2 to 5.
    for (int p = 1; p <= 4; ++p) {
        text += "    chunk FOb\\xEA {\n      chunk ObjD {\n        tag Ot u32 1\n        tag On str \"P" +
                std::to_string(p) + "\"\n        tag OP u32 " + std::to_string(p + 1) + " u32 " +
                std::to_string(0x63F + p) +
                " u32 0 u32 0\n        tag PA u32 1\n        tag SA u32 255 u32 255 u32 255 u32 255 f32 0 f32 0 f32 0 "
                "f32 0 f32 0 f32 0 f32 0 f32 0 f32 0 f32 1 f32 32 f32 32 f32 1\n      }\n    }\n";
    }
    // Closes Obj, then the outer chunk.
    return text + "  }\n}\n";
}

// A game whose Update does nothing. The fixture sets its player count and human flags, and each
// test steps the pointer by hand.
class PointerGame final : public cMiniGameBase {
public:
    void Update(const cTime*) override {}
};

// Counts what the pointer tells it; refuses the leave event while told to.
class CountingObject final : public cFEngSelectableImage {
public:
    // The overrides count without calling the base handlers, so nothing the base does in them
    // takes place in these tests.
    void OnMouseOver() override { ++overs; }
    void OnMouseOut() override { ++outs; }
    void OnButtonDown(bool) override { ++downs; }
    void OnButtonUp(bool) override { ++ups; }
    int overs = 0;
    int outs = 0;
    int downs = 0;
    int ups = 0;
};

// Records the pointer's own handlers.
class CountingPointer final : public cMGComponentPointer {
public:
    // Accept and Decline add to the same count, so a test that presses both in turn ends with
    // downs at 2.
    void OnPointerBtnDown(cSelectableObject*, EPointerButton, bool) override { ++downs; }
    void OnPointerBtnUp(cSelectableObject*, EPointerButton, bool) override { ++ups; }
    int downs = 0;
    int ups = 0;
};

// Surrounds each test with a known screen, clock, tracker and game. Much of this is global state,
// so TearDown has to undo what SetUp changes or later tests would inherit it.
class PointerTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The start position and the clamping of a human's pointer are both checked against this
        // size.
        mRegion.width = 608;
        mRegion.height = 456;
        // Cleared first because it is static: a request left over from an earlier test would fail
        // the check in TearDown.
        FETestObjects::sInvalidRequested = false;
        FETestObjects::SetNow(0);
        mSavedAspect = cRenderFrameWork::GetMe()->GetDisplayAspect();
        cRenderFrameWork::GetMe()->SetDisplayAspect(16.0f / 9.0f);
        gVariableTracker.Create();
        // The game keeps a pointer to the fixture's array, so a test makes a player human by
        // setting its entry. It must do so before Start, which settles the pointer's input type.
        mGame.mpabIsPlayerHuman = mHumans;
        mGame.mu8NumPlayers = 4;
        cMiniGameComponent::_mpGameBase = &mGame;
        for (std::uint32_t i = 0; i < mObjects.size(); ++i) {
            mObjects[i].Init(mTestObjects.NewImage());
            // Named by its class so that the call with 0 goes to the base's Init and not to the
            // one above, which takes an image.
            mObjects[i].cSelectableObject::Init(0);
            mObjects[i].mrRadius = 20.0f;
            // Centres at x = 0, 100 and 200 with radius 20 leave gaps of 60, so a pointer at one
            // centre is over that object alone.
            mObjects[i].SetPosition(FEVector3{100.0f * static_cast<float>(i), 0.0f, 5.0f});
        }
    }
    void TearDown() override {
        cMiniGameComponent::_mpGameBase = nullptr;
        gVariableTracker.Create();
        cRenderFrameWork::GetMe()->SetDisplayAspect(mSavedAspect);
        EXPECT_FALSE(FETestObjects::sInvalidRequested);
        InputTest::TearDown();
    }

    // A pointer over the three test objects, its package loaded.
    void Start(cMGComponentPointer& pointer, const std::uint32_t player,
               const cMGComponentPointer::ESelectionType selection = cMGComponentPointer::EST_First,
               const char* stream = nullptr, const std::uint8_t flags = 0) {
        // The order matters: Create names the package, the callback hands over the loaded one, and
        // Init then sets the pointer up for its player. The callback is called by hand because the
        // test loads the package itself.
        pointer.Create("Pointer.fng", flags);
        const std::vector<std::uint8_t> file = FEWrite(PointerPackage());
        FEPackageReader reader;
        mPackage = reader.Load(file.data(), file.size(), &mInterface, &mHost, true, true, false);
        // A failed ASSERT returns from Start alone; the calling test carries on with a pointer
        // that was never initialised.
        ASSERT_NE(mPackage, nullptr) << (reader.GetError() != nullptr ? reader.GetError() : "");
        cMiniGameComponentFEPackage::PackageLoadedCallback(mPackage, &pointer);
        // The object size is passed as the step between entries. CountingObject is larger than its
        // base, so stepping by the base's size would land inside object 0 instead of on object 1.
        pointer.Init(player, &mObjects[0], sizeof(CountingObject), static_cast<std::uint32_t>(mObjects.size()),
                     selection, stream);
    }
    // Render comes first because it takes in position and buttons for human and recorded pointers;
    // Update then reports the button changes to the handlers.
    static void Frame(cMGComponentPointer& pointer) {
        pointer.Render();
        pointer.Update(nullptr);
    }
    // Steps a code-driven pointer until it is at its target.
    static void MoveTo(cMGComponentPointer& pointer, const float x, const float y) {
        // A hundred frames of up to 30 units cover more than the 1280-unit screen width and leave
        // time to settle. The pointer may rest up to 0.2 short, which is little against a radius
        // of 20. A human's pointer would ignore the target.
        pointer.SetTargetFEngPos(FEVector2{x, y});
        for (int i = 0; i < 100; ++i) {
            Frame(pointer);
        }
    }

    // Declared before mObjects, so it is destroyed after the objects that use its images.
    FETestObjects mTestObjects;
    FERecordingInterface mInterface;
    FETestLibraryHost mHost;
    // Owned by the fixture. Start overwrites it, so a test that starts a second pointer must first
    // delete the old package and set this to null.
    FEPackage* mPackage = nullptr;
    std::array<CountingObject, 3> mObjects;
    PointerGame mGame;
    bool mHumans[4] = {false, false, false, false};
    float mSavedAspect = 0.0f;

public:
    // The body runs before the members are destroyed, so the package goes while mInterface and
    // mHost still exist. Deleting null is harmless when a test has already removed it.
    ~PointerTest() override { delete mPackage; }
};

TEST_F(PointerTest, StartsAcrossTheBottomByPlayer) {
    CountingPointer pointer;
    Start(pointer, 2);
    // Player 2 starts at 334.4 by 399 in the region. Doubling the fractions and subtracting 1
    // gives 0.1 and 0.75, hence 64 and 270 in front-end units.
    EXPECT_FLOAT_EQ(pointer.mVirtualPos.x, 0.55f * 608.0f);
    EXPECT_FLOAT_EQ(pointer.mVirtualPos.y, 0.875f * 456.0f);
    // In front-end units about the centre of a 1280 x 720 screen.
    EXPECT_NEAR(pointer.mFEngPos.x, 0.1f * 640.0f, 1e-3f);
    EXPECT_NEAR(pointer.mFEngPos.y, 0.75f * 360.0f, 1e-3f);
    EXPECT_FLOAT_EQ(pointer.mFEngPos.z, 1.0f);
    EXPECT_EQ(pointer.m_InputType, cMGComponentPointer::EPC_Code);
    // Players count from 0 and images from 1, so player 2 owns P3.
    EXPECT_EQ(pointer.mRootGroupWrapper.GetObject(), mPackage->FindObjectByHash(FEHashUpper("P3")));
    EXPECT_FLOAT_EQ(pointer.mSensitivity, 12.0f);
    pointer.Deinit();
}

TEST_F(PointerTest, HidesTheOtherImagesOnlyWhenAsked) {
    // Both entries must have the same type for the braced list to be deduced, hence the explicit
    // std::uint8_t for zero.
    for (const std::uint8_t flags : {std::uint8_t{0}, cMGComponentPointer::kHideOtherPointers}) {
        CountingPointer pointer;
        Start(pointer, 1, cMGComponentPointer::EST_First, nullptr, flags);
        for (const char* name : {"P1", "P3", "P4"}) {
            const FEObject* image = mPackage->FindObjectByHash(FEHashUpper(name));
            EXPECT_EQ((image->Flags & kFEngHiddenFlags) != 0, flags != 0) << name;
        }
        EXPECT_EQ(mPackage->FindObjectByHash(FEHashUpper("P2"))->Flags & kFEngHiddenFlags, 0u);
        pointer.Deinit();
        // Deinit has to come before this, while the image still exists. A fresh package for each
        // pass also keeps hidden flags from carrying over.
        delete mPackage;
        mPackage = nullptr;
    }
}

TEST_F(PointerTest, ACodeDrivenPointerClosesInAndStops) {
    CountingPointer pointer;
    Start(pointer, 0);
    pointer.mFEngPos = FEVector3{0.0f, 0.0f, 1.0f};
    pointer.SetTargetFEngPos(FEVector2{100.0f, 0.0f});
    Frame(pointer);
    EXPECT_FLOAT_EQ(pointer.mFEngPos.x, 30.0f) << "a step of 50 is capped at 30";
    float last = pointer.mFEngPos.x;
    int moving = 1;
    // Stopping is recognised by zero velocity; the bound of 200 keeps a pointer that never settles
    // from hanging the test, and the check on moving then fails.
    for (int i = 0; i < 200 && pointer.mFEngVelocity.x != 0.0f; ++i) {
        Frame(pointer);
        EXPECT_LE(std::fabs(pointer.mFEngPos.x - last), 30.0f + 1e-4f);
        last = pointer.mFEngPos.x;
        ++moving;
    }
    EXPECT_LT(moving, 200);
    // The tolerance matches the cut-off of 0.1: with a step of half the gap, as 50 is of 100,
    // movement ends once the gap is below 0.2.
    EXPECT_NEAR(pointer.mFEngPos.x, 100.0f, 0.2f);
    const FEVector3 rest = pointer.mFEngPos;
    Frame(pointer);
    EXPECT_FLOAT_EQ(pointer.mFEngPos.x, rest.x) << "a step below 0.1 is no step";
    // The image follows at the next render.
    EXPECT_FLOAT_EQ(pointer.ImagePosition().x, rest.x);
    pointer.Deinit();
}

TEST_F(PointerTest, OnlyACodeDrivenPointerTakesTargetsAndButtons) {
    mHumans[0] = true;
    // No controller is assigned, yet the player still counts as human, so the calls below must
    // have no effect.
    InputManager::SetPlayerControllerIndex(0, -1);
    CountingPointer pointer;
    Start(pointer, 0);
    ASSERT_EQ(pointer.m_InputType, cMGComponentPointer::EPC_Human);
    const FEVector3 target = pointer.mTargetFEngPos;
    pointer.SetTargetFEngPos(FEVector2{300.0f, 300.0f});
    pointer.SetButtonDown(cMGComponentPointer::EPB_Accept);
    EXPECT_FLOAT_EQ(pointer.mTargetFEngPos.x, target.x);
    EXPECT_FALSE(pointer.maButtonsDown[0]);
    pointer.Deinit();
}

TEST_F(PointerTest, ButtonEdgesReachTheHandlersAndTheObject) {
    CountingPointer pointer;
    Start(pointer, 0);
    MoveTo(pointer, 100.0f, 0.0f);
    ASSERT_EQ(pointer.mpCurrentlySelectedObject, &mObjects[1]);
    // Many frames have passed over the object, but entering it is reported once.
    EXPECT_EQ(mObjects[1].overs, 1);

    Frame(pointer);  // both up, no change
    EXPECT_EQ(pointer.downs + pointer.ups, 0);
    pointer.SetButtonDown(cMGComponentPointer::EPB_Accept);
    Frame(pointer);
    Frame(pointer);  // still held: no second press
    EXPECT_EQ(pointer.downs, 1);
    EXPECT_EQ(mObjects[1].downs, 1);
    EXPECT_TRUE(mObjects[1].IsHeldBy(0));
    pointer.SetButtonUp(cMGComponentPointer::EPB_Accept);
    Frame(pointer);
    EXPECT_EQ(pointer.ups, 1);
    EXPECT_EQ(mObjects[1].ups, 1);
    EXPECT_FALSE(mObjects[1].IsHeldBy(0));

    // A press over nothing reaches only the pointer's own handler.
    MoveTo(pointer, 50.0f, 200.0f);
    // The nearest centres, at x = 0 and x = 100, are about 206 units away.
    ASSERT_EQ(pointer.mpCurrentlySelectedObject, nullptr);
    EXPECT_EQ(mObjects[1].outs, 1);
    pointer.SetButtonDown(cMGComponentPointer::EPB_Decline);
    Frame(pointer);
    EXPECT_EQ(pointer.downs, 2);
    EXPECT_EQ(mObjects[1].downs, 1);
    pointer.Deinit();
}

TEST_F(PointerTest, AnObjectRefusingToLetGoStaysSelected) {
    CountingPointer pointer;
    Start(pointer, 0);
    // Needed at the moment of the press, which is when the drag begins.
    mObjects[1].mx8Flags = cSelectableObject::kDraggable;
    MoveTo(pointer, 100.0f, 0.0f);
    pointer.SetButtonDown(cMGComponentPointer::EPB_Accept);
    Frame(pointer);
    ASSERT_TRUE(mObjects[1].mbIsBeingDragged);
    // Dragged along, it refuses every leave event; with the pointer over another object it stays put.
    mObjects[1].mx8Flags = 0;
    pointer.SetTargetFEngPos(FEVector2{200.0f, 0.0f});
    for (int i = 0; i < 100; ++i) {
        Frame(pointer);
    }
    EXPECT_EQ(pointer.mpCurrentlySelectedObject, &mObjects[1]);
    // The handler is not called for refused attempts; it runs once, after the release.
    EXPECT_EQ(mObjects[1].outs, 0);
    EXPECT_EQ(mObjects[2].overs, 0);
    pointer.SetButtonUp(cMGComponentPointer::EPB_Accept);
    // Two frames are allowed for the release to be handled and the selection to move on.
    Frame(pointer);
    Frame(pointer);
    EXPECT_EQ(pointer.mpCurrentlySelectedObject, &mObjects[2]);
    EXPECT_EQ(mObjects[1].outs, 1);
    pointer.Deinit();
}

TEST_F(PointerTest, SelectionTakesTheFirstOrTheNearestInDepth) {
    // Three objects under one spot, the middle one nearest the viewer.
    for (std::uint32_t i = 0; i < 3; ++i) {
        mObjects[i].SetPosition(FEVector3{0.0f, 0.0f, i == 1 ? 2.0f : 5.0f});
    }
    const struct {
        cMGComponentPointer::ESelectionType type;
        float radius;
        std::uint32_t expected;
    } cases[] = {{cMGComponentPointer::EST_First, 0.0f, 0},
                 {cMGComponentPointer::EST_First, 10.0f, 0},
                 {cMGComponentPointer::EST_NearestZ, 0.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CountingPointer pointer;
        Start(pointer, 0, c.type);
        pointer.mrSelectionRadius = c.radius;
        // About 7.1 from the shared centre, so within the object radius of 20. Position and
        // selection are set and called directly, without a frame in between.
        pointer.mFEngPos = FEVector3{5.0f, 5.0f, 1.0f};
        EXPECT_EQ(c.type == cMGComponentPointer::EST_First ? pointer.SelectFirst() : pointer.SelectNearestZ(),
                  &mObjects[c.expected]);
        pointer.Deinit();
        delete mPackage;
        mPackage = nullptr;
    }
    // Equal depth: the earlier object stays.
    mObjects[1].SetPosition(FEVector3{0.0f, 0.0f, 5.0f});
    CountingPointer pointer;
    Start(pointer, 0, cMGComponentPointer::EST_NearestZ);
    pointer.mFEngPos = FEVector3{0.0f, 0.0f, 1.0f};
    EXPECT_EQ(pointer.SelectNearestZ(), &mObjects[0]);
    pointer.Deinit();
}

TEST_F(PointerTest, AHumanFollowsTheRemoteAndItsButtons) {
    Plug(0, WPAD_DEV_CORE);
    mHumans[0] = true;
    InputManager::SetPlayerControllerIndex(0, 0);
    CountingPointer pointer;
    Start(pointer, 0);
    ASSERT_EQ(pointer.m_InputType, cMGComponentPointer::EPC_Human);
    sLocalGameInput& input = InputManager::GetControllerGameInput(0);
    input.Accept = true;
    input.AcceptPressed = true;
    // Off the screen's edge the position is clamped.
    pointer.mVirtualPos = cVector(-40.0f, 900.0f, 0.0f, 0.0f);
    pointer.Render();
    EXPECT_FLOAT_EQ(pointer.mVirtualPos.x, 0.0f);
    EXPECT_FLOAT_EQ(pointer.mVirtualPos.y, 456.0f);
    EXPECT_NEAR(pointer.mFEngPos.x, -640.0f, 1e-3f);
    EXPECT_TRUE(pointer.maButtonsDown[0]);
    EXPECT_TRUE(pointer.maButtonsPressed[0]);
    EXPECT_FALSE(pointer.maButtonsDown[1]);
    // The record belongs to InputManager and outlives the test, so the held button must be
    // cleared.
    input = sLocalGameInput{};
    pointer.Deinit();
}

TEST_F(PointerTest, AHumanWithoutAControllerReadsNoInputRecord) {
    mHumans[1] = true;
    InputManager::SetPlayerControllerIndex(1, -1);
    // The record a player without a controller would otherwise be handed.
    sLocalGameInput& stray = InputManager::GetControllerGameInput(3);
    stray.Accept = true;
    stray.AcceptPressed = true;
    CountingPointer pointer;
    Start(pointer, 1);
    ASSERT_EQ(pointer.m_InputType, cMGComponentPointer::EPC_Human);
    Frame(pointer);
    EXPECT_FALSE(pointer.maButtonsDown[0]);
    EXPECT_EQ(pointer.downs, 0);
    stray = sLocalGameInput{};
    pointer.Deinit();
}

TEST_F(PointerTest, ARecordedPointerTakesEverythingFromItsRecording) {
    // Two frames of four columns. The first three are read back below as mVirtualPos, mFEngPos and
    // maButtonsDown; Accept is down in the first frame and up in the second.
    Tools::VtsRecording recording;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseVtsSource("frames 2\n"
                              "column f32 4\n-50 900 0 0\n10 20 0 0\n"
                              "column f32 3\n-700 10 1\n100 2 1\n"
                              "column u8 2\n1 0\n0 0\n"
                              "column u8 2\n1 0\n1 0\n",
                              recording, error))
        << error;
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(Tools::BuildVts(recording, file, error)) << error;
    cVoskFileIdentifier id;
    // The stream is later found as PointerRun, the file name without folder or extension.
    id.SetFileName("Data\\MiniGames\\PointerRun.vts", "VTS");
    ASSERT_TRUE(gVariableTracker.Assets().Init(file.data(), static_cast<std::uint32_t>(file.size()), &id));

    Plug(0, WPAD_DEV_CORE);
    InputManager::SetPlayerControllerIndex(0, 0);
    sLocalGameInput& input = InputManager::GetControllerGameInput(0);
    // A live remote holds Decline throughout, so a pointer that read it would show
    // maButtonsDown[1] as true.
    input.Decline = true;
    input.DeclinePressed = true;
    CountingPointer pointer;
    Start(pointer, 0, cMGComponentPointer::EST_First, "PointerRun");
    ASSERT_EQ(pointer.m_InputType, cMGComponentPointer::EPC_Playback);
    const cVariableTrackerStream* stream = gVariableTracker.FindStream("PointerRun");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->NumTrackedVariables(), 4u);
    pointer.OnMinigameStart();
    ASSERT_EQ(stream->Status(), eVariableTrackerStreamStatus_Playback);

    // Moves the recorded values on by one frame and so must precede Render.
    gVariableTracker.UpdatePlaybackVariables();
    pointer.Render();
    // Neither clamped nor read from the remote.
    EXPECT_FLOAT_EQ(pointer.mVirtualPos.x, -50.0f);
    EXPECT_FLOAT_EQ(pointer.mVirtualPos.y, 900.0f);
    // Converting the virtual x of -50 would give about -745, so -700 shows that this position
    // comes from its own column.
    EXPECT_FLOAT_EQ(pointer.mFEngPos.x, -700.0f);
    EXPECT_FLOAT_EQ(pointer.ImagePosition().x, -700.0f);
    EXPECT_TRUE(pointer.maButtonsDown[0]);
    EXPECT_FALSE(pointer.maButtonsDown[1]);
    pointer.Update(nullptr);
    EXPECT_EQ(pointer.downs, 1);

    gVariableTracker.UpdatePlaybackVariables();
    pointer.Render();
    EXPECT_FLOAT_EQ(pointer.mFEngPos.x, 100.0f);
    pointer.Update(nullptr);
    EXPECT_EQ(pointer.ups, 1);
    pointer.OnMinigameEnd();
    EXPECT_NE(stream->Status(), eVariableTrackerStreamStatus_Playback);
    input = sLocalGameInput{};
    pointer.Deinit();
}

TEST_F(PointerTest, ShakingJittersTheImageForItsDuration) {
    CountingPointer pointer;
    Start(pointer, 0);
    // The table position is global; it is fixed here for known numbers and put back at the end.
    const std::uint32_t saved = RandTablePos;
    RandTablePos = 7;
    const float a = Rand01Table[7];
    const float b = Rand01Table[8];
    pointer.Shake(0.5f);
    pointer.Update(nullptr);
    // Entry 8 drives x and entry 7 drives y, so y is drawn first. Table values from 0 to 1 map to
    // -15 to 15.
    EXPECT_FLOAT_EQ(pointer.mShakeOffset.x, 30.0f * b - 15.0f);
    EXPECT_FLOAT_EQ(pointer.mShakeOffset.y, 30.0f * a - 15.0f);
    FETestObjects::SetNow(1501);  // just past 0.5 s: this update still shakes, then it ends
    pointer.Update(nullptr);
    EXPECT_FALSE(pointer.mIsShaking);
    // The offset is cleared by the update after the one that ends the shake.
    pointer.Update(nullptr);
    EXPECT_FLOAT_EQ(pointer.mShakeOffset.x, 0.0f);
    EXPECT_FLOAT_EQ(pointer.mShakeOffset.y, 0.0f);
    RandTablePos = saved;
    pointer.Deinit();
}

}  // namespace
