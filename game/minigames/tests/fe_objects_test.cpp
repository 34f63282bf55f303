/*
 * Exercises the wrappers that the minigames put around front-end objects: plain, animated,
 * frame-by-frame and selectable ones. The tests build bare images, hand them to a wrapper, set the
 * time and read the result back from the image itself. Two times are in play: the one passed to
 * Update and held in gNow, and the global game clock, which the teleport test drives. Both are
 * shared state, so the fixture resets the first and restores the second, together with the display
 * aspect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/maths/rand_table.h"
#include "framework/clocks/clocks.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_script.h"
#include "game/minigames/fe/feng_animated_image.h"
#include "game/minigames/fe/feng_dynamic_object.h"
#include "game/minigames/fe/feng_object.h"
#include "game/minigames/fe/minigame_fe_link.h"
#include "game/minigames/fe/selectable_object.h"
#include "game/minigames/tests/fe_test_objects.h"
#include "render/framework/render_framework.h"

namespace {

// References to the helper's own statics, so setting the time here changes what the helper holds
// as well.
cTime& gNow = FETestObjects::sNow;
bool& gInvalidRequested = FETestObjects::sInvalidRequested;
int gCallbacks = 0;

class FEObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gNow = cTime(0);
        gInvalidRequested = false;
        gCallbacks = 0;
        // Some tests overwrite the game clock and the display aspect, which belong to the whole
        // program, so both are saved here and put back in TearDown.
        mSavedClock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        mSavedAspect = cRenderFrameWork::GetMe()->GetDisplayAspect();
    }
    void TearDown() override {
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = mSavedClock;
        cRenderFrameWork::GetMe()->SetDisplayAspect(mSavedAspect);
    }

    FEImage* NewImage() { return mObjects.NewImage(); }
    // Sets the time counted from zero and does not add to it: Step(1.5f) after Step(1.0f) means
    // 1.5 s, 4500 ticks. Rounding to the nearest tick keeps values such as 0.2543 s (763 ticks)
    // from falling one short.
    static void Step(const float seconds) { gNow = cTime(static_cast<std::int32_t>(std::lround(seconds * 3000.0f))); }
    // Hidden only when all the bits of the mask are set, not just one of them.
    static bool Hidden(const FEObject* object) { return (object->Flags & kFEngHiddenFlags) == kFEngHiddenFlags; }

    FETestObjects mObjects;
    cTime mSavedClock{0};
    float mSavedAspect = 0.0f;
};

// The callback is a plain function without arguments, so it can only count in a global, which
// SetUp clears.
void CountCallback() {
    ++gCallbacks;
}

TEST_F(FEObjectsTest, MissingObjectBecomesThePlaceholderAndIsReported) {
    cFEngObject wrapper;
    wrapper.Init(nullptr);
    ASSERT_NE(wrapper.GetObject(), nullptr);
    // A wrapper given null holds a placeholder, not null, so callers may use GetObject() without a
    // check after Init.
    EXPECT_EQ(wrapper.GetObject()->GUID, 0xDEADBEEFu);
    EXPECT_EQ(wrapper.GetObject()->NameHash, 0xDEADBEEFu);
    EXPECT_TRUE(gInvalidRequested);
    // Calls on the placeholder do no harm.
    wrapper.GetObject()->SetPosition(FEVector3{1.0f, 2.0f, 3.0f}, false);
    wrapper.SetRotation(1.0f, false);
    wrapper.Hide();

    gInvalidRequested = false;
    cFEngObject found;
    found.Init(NewImage());
    EXPECT_FALSE(gInvalidRequested);
    found.Deinit();
    found.SetRotation(1.0f, false);  // a cleared wrapper ignores it
    // Deinit is different from Init(nullptr): it leaves a real null, so the wrapper has to guard
    // its own calls.
    EXPECT_EQ(found.GetObject(), nullptr);
}

TEST_F(FEObjectsTest, RotationIsAQuarternionAboutZ) {
    cFEngObject wrapper;
    FEImage* image = NewImage();
    wrapper.Init(image);
    // A quaternion holds half the angle: for a quarter turn z and w are the sine and cosine of 45
    // degrees, both the root of one half.
    wrapper.SetRotation(static_cast<float>(M_PI) / 2.0f, false);
    const FEQuaternion q = image->GetRotation();
    EXPECT_FLOAT_EQ(q.x, 0.0f);
    EXPECT_FLOAT_EQ(q.y, 0.0f);
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    // With true the turn is added to the present one. Two quarter turns make 180 degrees, and half
    // of that gives z = 1 and w = 0.
    wrapper.SetRotation(static_cast<float>(M_PI) / 2.0f, true);  // composed: half a turn
    EXPECT_NEAR(image->GetRotation().z, 1.0f, 1e-6f);
    EXPECT_NEAR(image->GetRotation().w, 0.0f, 1e-6f);
}

TEST_F(FEObjectsTest, ColoursPackAlphaRedGreenBlue) {
    struct Case {
        cVector colour;
        std::uint32_t packed;
    };
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFFFF7F00u},
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0x00000000u},
        {{0.2f, 1.0f, 0.6f, 0.5f}, 0x7F33FF99u},
        {{-0.5f, 1.5f, 0.0f, 1.0f}, 0xFF00FF00u},  // out of range held at the ends
    };
    for (const Case& c : cases) {
        // Channels are truncated, not rounded: 0.5 × 255 = 127.5 becomes 0x7F. 0.2 gives 51, 0x33,
        // and 0.6 gives 153, 0x99.
        EXPECT_EQ(PackFEngColour(c.colour), c.packed) << c.colour.x << " " << c.colour.y;
    }
    cFEngDynamicObject object;
    FEImage* image = NewImage();
    object.Init(image);
    object.mEndColour = cVector(1.0f, 0.5f, 0.0f, 1.0f);
    object.mx8Flags = cFEngDynamicObject::kColour;
    // A zero duration is already over at the next Update, so the end colour is reached in a single
    // step.
    object.Animate(0.0f, nullptr);
    object.Update(&gNow);
    // FEColor takes blue, green, red, alpha, so the orange set above reads backwards here.
    EXPECT_EQ(image->GetColor(), FEColor(0, 127, 255, 255));
}

TEST_F(FEObjectsTest, AnimationInterpolatesEachFlaggedChannel) {
    cFEngDynamicImage object;
    FEImage* image = NewImage();
    image->SetPosition(FEVector3{7.0f, 7.0f, 7.0f}, false);
    object.Init(image);
    object.mEndPosition = {100.0f, -40.0f, 8.0f};
    object.mStartSize = {10.0f, 10.0f};
    object.mEndSize = {20.0f, 30.0f};
    object.mrEndRotation = static_cast<float>(M_PI);
    object.mEndLowerRightUV = {1.0f, 0.5f};
    object.mStartColour = cVector(1.0f, 1.0f, 1.0f, 1.0f);
    object.mEndColour = cVector(1.0f, 1.0f, 1.0f, 1.0f);
    // Position and colour are left out on purpose although their values are set, to show that only
    // flagged channels are written.
    object.mx8Flags = cFEngDynamicObject::kSize | cFEngDynamicObject::kRotation | cFEngDynamicImage::kLowerRightUV;
    Step(1.0f);
    object.Animate(2.0f, &CountCallback);
    // 0.5 s into an animation of 2 s, so every flagged channel is a quarter of the way from start
    // to end.
    Step(1.5f);
    object.Update(&gNow);
    EXPECT_TRUE(object.IsAnimating());
    EXPECT_FLOAT_EQ(image->GetPosition().x, 7.0f);  // position not flagged
    // 10 + 0.25 × 10 = 12.5, and for y 10 + 0.25 × 20 = 15.
    EXPECT_FLOAT_EQ(image->GetSize().x, 12.5f);
    EXPECT_FLOAT_EQ(image->GetSize().y, 15.0f);
    EXPECT_FLOAT_EQ(image->GetSize().z, 0.0f);
    // A quarter of half a turn is 45 degrees, and the quaternion holds the sine of half that
    // angle.
    EXPECT_NEAR(image->GetRotation().z, std::sin(static_cast<float>(M_PI) / 8.0f), 1e-6f);
    FEVector2 lowerRight;
    // The corner is read from the image's raw track data at its offset. The copy avoids assuming
    // anything about alignment or type there.
    std::memcpy(&lowerRight, image->DataAt(FEGetDataOffset(FETrack_LowerRight), sizeof(lowerRight)),
                sizeof(lowerRight));
    EXPECT_FLOAT_EQ(lowerRight.x, 0.25f);
    EXPECT_FLOAT_EQ(lowerRight.y, 0.125f);
    EXPECT_EQ(image->GetColor(), FEColor());  // colour not flagged
    EXPECT_EQ(gCallbacks, 0);
}

TEST_F(FEObjectsTest, PassedDurationEndsAtOnceWithOneCallback) {
    // At 1.0 s both durations have passed, so an animation of no length and one overrun by half a
    // second must end alike, exactly on the end value.
    for (const float duration : {0.0f, 0.5f}) {
        SCOPED_TRACE(duration);
        gCallbacks = 0;
        cFEngDynamicObject object;
        FEImage* image = NewImage();
        object.Init(image);
        object.mStartPosition = {0.0f, 0.0f, 0.0f};
        object.mEndPosition = {-100.0f, 3.0f, 0.0f};
        object.mx8Flags = cFEngDynamicObject::kPosition;
        // The first round leaves the time at 1.25 s, so it is set back before the second one
        // starts.
        Step(0.0f);
        object.Animate(duration, &CountCallback);
        Step(1.0f);
        object.Update(&gNow);
        EXPECT_FALSE(object.IsAnimating());
        EXPECT_FLOAT_EQ(image->GetPosition().x, -100.0f);
        EXPECT_FLOAT_EQ(image->GetPosition().y, 3.0f);
        // The flags are used up when the animation ends. They have to be set again before the next
        // Animate, or nothing will move.
        EXPECT_EQ(object.mx8Flags, 0);
        EXPECT_EQ(gCallbacks, 1);
        object.Update(&gNow);
        // The callback belongs to the end of the animation and is not repeated by later updates.
        EXPECT_EQ(gCallbacks, 1);

        // Without new flags a second animation moves nothing but still calls back at its end.
        image->SetPosition(FEVector3{5.0f, 5.0f, 5.0f}, false);
        object.Animate(0.25f, &CountCallback);
        Step(1.1f);
        object.Update(&gNow);
        EXPECT_EQ(gCallbacks, 1);
        // Begun at 1.0 s with 0.25 s to run, it is still going at 1.1 s and is over at exactly
        // 1.25 s, the end itself included.
        Step(1.25f);
        object.Update(&gNow);
        EXPECT_EQ(gCallbacks, 2);
        EXPECT_FLOAT_EQ(image->GetPosition().x, 5.0f);
    }
}

TEST_F(FEObjectsTest, CurrentStateBecomesTheNewStart) {
    cFEngDynamicObject object;
    object.Init(NewImage());
    object.mEndPosition = {100.0f, 0.0f, 0.0f};
    object.mx8Flags = cFEngDynamicObject::kPosition;
    object.UseCurrentStateAsInitialState();  // idle: nothing changes
    EXPECT_FLOAT_EQ(object.mStartPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(object.mEndPosition.x, 100.0f);

    object.Animate(1.0f, &CountCallback);
    Step(0.25f);
    // A quarter of the way to 100 the object is at 25, and both start and end become 25. The
    // animation goes on with its flags kept, so the caller has to set a new end afterwards or the
    // object stands still.
    object.UseCurrentStateAsInitialState();
    EXPECT_FLOAT_EQ(object.mStartPosition.x, 25.0f);
    EXPECT_FLOAT_EQ(object.mEndPosition.x, 25.0f);
    EXPECT_TRUE(object.IsAnimating());
    EXPECT_EQ(object.mx8Flags, cFEngDynamicObject::kPosition);
}

class AnimatedImageTest : public FEObjectsTest {
protected:
    // The base runs first because it resets the time to zero before the frames and the animated
    // image are set up.
    void SetUp() override {
        FEObjectsTest::SetUp();
        for (FEObject*& frame : mFrames) {
            frame = NewImage();
        }
        mImage.Init(mFrames, 4);
    }
    // The one frame shown, or -1 when none or several are.
    [[nodiscard]] int Shown() const {
        // -1 doubles as "none seen yet", so a second visible frame returns at once and cannot be
        // mistaken for the only one.
        int shown = -1;
        for (int i = 0; i < 4; ++i) {
            if (!Hidden(mFrames[i])) {
                if (shown != -1) {
                    return -1;
                }
                shown = i;
            }
        }
        return shown;
    }
    // Sets the time and updates in one go. Tests that need the time moved without an update call
    // Step instead.
    void At(const float seconds) {
        Step(seconds);
        mImage.Update(&gNow);
    }

    FEObject* mFrames[4] = {};
    cFEngAnimatedImage mImage;
};

TEST_F(AnimatedImageTest, FourFramesOverOneSecond) {
    EXPECT_EQ(Shown(), 0);
    mImage.SetAnimationDuration(1.0f, false);
    // Frames change slightly after each quarter: frame 3 comes between 0.761 and 0.762 s, not at
    // 0.75. That leaves frame 3 still in range at exactly 1.0 s, where an even division would ask
    // for a fifth frame.
    const struct {
        float seconds;
        int frame;
    } cases[] = {{0.0f, 0}, {0.25f, 0}, {0.2543f, 1}, {0.507f, 1}, {0.5083f, 2}, {0.761f, 2}, {0.762f, 3}, {1.0f, 3}};
    for (const auto& c : cases) {
        At(c.seconds);
        EXPECT_EQ(Shown(), c.frame) << c.seconds;
    }
    At(1.01f);  // past the pass: stops where it was
    EXPECT_FALSE(mImage.IsRunning());
    EXPECT_EQ(Shown(), 3);
    // Time after the stop has no effect, and the last frame stays up.
    At(1.3f);
    EXPECT_EQ(Shown(), 3);
}

TEST_F(AnimatedImageTest, LoopingStartsAgainAndHiddenKeepsCounting) {
    mImage.SetAnimationDuration(1.0f, true);
    At(1.1f);
    EXPECT_EQ(Shown(), 0);
    // The start moves on by one whole duration, to 1.0 s, and not to the time of the update. The
    // 0.1 s already overrun is kept, so loops do not drift.
    EXPECT_EQ(mImage.mAnimationStartTime.mTicks, 3000);
    mImage.SetVisible(false);
    At(1.6f);
    EXPECT_EQ(Shown(), -1);
    // Shown() gives -1 for several frames as well as for none, so each frame is checked to be
    // hidden.
    for (const FEObject* frame : mFrames) {
        EXPECT_TRUE(Hidden(frame));
    }
    // 1.6 s is 0.6 s into the second pass, which is frame 2. The count went on while nothing was
    // drawn.
    EXPECT_EQ(mImage.GetFrame(), 2u);
    mImage.SetVisible(true);
    // Shown straight away, without waiting for an Update.
    EXPECT_EQ(Shown(), 2);
}

TEST_F(AnimatedImageTest, NewDurationKeepsTheProgress) {
    mImage.SetAnimationDuration(1.0f, true);
    Step(0.5f);
    mImage.SetAnimationDuration(2.0f, true);
    // Half of the 1 s pass was done, and half of 2 s is 3000 ticks, so the start is put 3000 ticks
    // before the present 1500, a negative time.
    EXPECT_EQ(mImage.mAnimationStartTime.mTicks, 1500 - 3000);  // halfway through the longer pass
    At(0.5f);
    // Still halfway through the pass, just short of the change to frame 2.
    EXPECT_EQ(Shown(), 1);
    mImage.SetPositionX(40.0f);
    EXPECT_FLOAT_EQ(mImage.GetPosition().x, 40.0f);
    // The move reaches the hidden frames too, or the picture would jump at the next frame change.
    EXPECT_FLOAT_EQ(mFrames[3]->GetPosition().x, 40.0f);
}

// Binds the image in the constructor, so a test only has to call Init with the selection flags
// afterwards.
class TestSelectable final : public cFEngSelectableImage {
public:
    explicit TestSelectable(FEObject* object) { cFEngImage::Init(object); }
};

TEST_F(FEObjectsTest, SelectionFollowsTheFlags) {
    using A = ePointerSelectionAction;
    constexpr A kDown = ePointerSelectionAction_ButtonDown;
    constexpr A kUp = ePointerSelectionAction_ButtonUp;
    struct Event {
        std::uint8_t player;
        A action;
        bool accepted;
        // One bit for each player: 0x1 is player 0 and 0x2 is player 1, so 0x3 means that both
        // hold it.
        std::uint8_t holders;
    };
    struct Case {
        const char* name;
        std::uint8_t flags;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {"one holder", 0x00, {{0, kDown, true, 0x1}, {1, kDown, false, 0x1}, {1, kUp, false, 0x1}, {0, kUp, true, 0}}},
        {"several holders", 0x01, {{0, kDown, true, 0x1}, {1, kDown, true, 0x3}, {0, kUp, true, 0x2}}},
        {"locked", 0x04, {{0, kDown, false, 0}, {2, kUp, false, 0}}},
        {"anyone releases", 0x08, {{0, kDown, true, 0x1}, {3, kUp, true, 0x1}}},
        {"locked, anyone releases", 0x0C, {{3, kUp, false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that no holder is carried over from the one before.
        TestSelectable object(NewImage());
        object.Init(c.flags);
        for (const Event& e : c.events) {
            EXPECT_EQ(object.UpdateSelectedInfo(e.player, e.action, FEVector3{}), e.accepted);
            // Checked after refused events as well, which must leave the holders alone. With flag
            // 0x08 player 3's release is accepted, yet player 0's bit stays set.
            EXPECT_EQ(object.mu8PlayerSelectionBitField, e.holders);
        }
    }

    // A locked object keeps its holder until the holder lets go.
    TestSelectable locked(NewImage());
    locked.Init(std::uint8_t{0});
    ASSERT_TRUE(locked.UpdateSelectedInfo(1, kDown, FEVector3{}));
    // Locked only after player 1 has taken it. The lock turns away new presses, but the holder's
    // release must still get through, or he would hold it for ever.
    locked.mx8Flags = cSelectableObject::kLocked;
    EXPECT_FALSE(locked.UpdateSelectedInfo(2, kDown, FEVector3{}));
    EXPECT_TRUE(locked.UpdateSelectedInfo(1, kUp, FEVector3{}));
    EXPECT_EQ(locked.mu8PlayerSelectionBitField, 0);
}

TEST_F(FEObjectsTest, DraggedObjectFollowsItsHolderAndIgnoresHover) {
    FEImage* image = NewImage();
    image->SetPosition(FEVector3{10.0f, 20.0f, 5.0f}, false);
    TestSelectable object(image);
    object.Init(cSelectableObject::kDraggable);
    EXPECT_TRUE(object.UpdateSelectedInfo(0, ePointerSelectionAction_Over, FEVector3{}));
    // Grabbed at (13, 24) with the image at (10, 20). The gap of 3 and 4 is kept for the whole
    // drag, so the image does not jump to the pointer.
    ASSERT_TRUE(object.UpdateSelectedInfo(0, ePointerSelectionAction_ButtonDown, FEVector3{13.0f, 24.0f, 0.0f}));
    EXPECT_TRUE(object.mbIsBeingDragged);
    EXPECT_FALSE(object.UpdateSelectedInfo(1, ePointerSelectionAction_Over, FEVector3{}));
    // Hover changes are refused during a drag, even those of the player who is dragging.
    EXPECT_FALSE(object.UpdateSelectedInfo(0, ePointerSelectionAction_Out, FEVector3{}));

    object.UpdateFromPointer(1, FEVector3{100.0f, 100.0f, 0.0f});  // not the holder
    EXPECT_FLOAT_EQ(image->GetPosition().x, 10.0f);
    object.UpdateFromPointer(0, FEVector3{103.0f, -6.0f, 9.0f});
    // 103 - 3 = 100, and for y -6 - 4 = -10. The pointer's z of 9 is ignored, so the image keeps
    // its own layer.
    EXPECT_FLOAT_EQ(image->GetPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(image->GetPosition().y, -10.0f);
    EXPECT_FLOAT_EQ(image->GetPosition().z, 5.0f);
    EXPECT_TRUE(object.UpdateSelectedInfo(0, ePointerSelectionAction_ButtonUp, FEVector3{}));
    EXPECT_FALSE(object.mbIsBeingDragged);
    EXPECT_TRUE(object.UpdateSelectedInfo(1, ePointerSelectionAction_Over, FEVector3{}));
}

TEST_F(FEObjectsTest, HitAreas) {
    TestSelectable object(NewImage());
    object.Init(std::uint8_t{0});
    object.mrRadius = 10.0f;
    // 6 and 8 lie exactly 10 from the centre, so the rim counts as a hit. Depth is left out of the
    // distance.
    EXPECT_TRUE(object.IsPointerOverObject(FEVector3{6.0f, 8.0f, 50.0f}));
    EXPECT_FALSE(object.IsPointerOverObject(FEVector3{6.0f, 8.1f, 0.0f}));
    float squared = 0.0f;
    EXPECT_TRUE(object.IsPointerOverObject(FEVector3{6.0f, 8.1f, 0.0f}, 2.0f, &squared));
    // The squared distance is handed back: 36 + 65.61 = 101.61.
    EXPECT_NEAR(squared, 101.61f, 1e-4f);
    // The tolerance is not simply added to the radius. That would allow up to 144, yet 36 + 72.25
    // = 108.25 is refused.
    EXPECT_FALSE(object.IsPointerOverObject(FEVector3{6.0f, 8.5f, 0.0f}, 2.0f, &squared));

    object.m_Type = eST_RECTANGLE;
    object.mrHalfWidth = 20.0f;
    object.mrHalfHeight = 5.0f;
    const struct {
        float x, y;
        bool hit;
        bool hitWithTolerance;
    } cases[] = {{20.0f, 5.0f, true, true},
                 {-20.0f, -5.0f, true, true},
                 {21.0f, 0.0f, false, true},
                 {0.0f, -6.5f, false, true},
                 {22.5f, 0.0f, false, false}};
    // The edges belong to the rectangle. Here the tolerance does widen each half size, to 22 and
    // 7, so 21 and 6.5 are hits with it and 22.5 is not.
    for (const auto& c : cases) {
        EXPECT_EQ(object.IsPointerOverObject(FEVector3{c.x, c.y, 0.0f}), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(object.IsPointerOverObject(FEVector3{c.x, c.y, 0.0f}, 2.0f, &squared), c.hitWithTolerance)
            << c.x << "," << c.y;
    }
    object.m_Type = static_cast<SelectionType>(7);
    // A shape of unknown type is never hit, not even at its centre.
    EXPECT_FALSE(object.IsPointerOverObject(FEVector3{}));
}

TEST_F(FEObjectsTest, LandingOutsideTheSafeWidthTeleports) {
    const struct {
        float aspect;
        float x;
        std::uint8_t flags;
        bool teleports;
    } cases[] = {{16.0f / 9.0f, 545.0f, 0x10, true},  {16.0f / 9.0f, -545.0f, 0x10, true},
                 {16.0f / 9.0f, 544.0f, 0x10, false}, {1.7f, 409.0f, 0x10, true},
                 {4.0f / 3.0f, 408.0f, 0x10, false},  {16.0f / 9.0f, 900.0f, 0x00, false}};
    // The limit is 544 to either side on a wide screen and 408 otherwise, and only a position
    // beyond it teleports. An aspect of 1.7 still counts as narrow, since 409 is already too far
    // there. Without the flag even 900 is left alone.
    for (const auto& c : cases) {
        cRenderFrameWork::GetMe()->SetDisplayAspect(c.aspect);
        FEImage* image = NewImage();
        image->SetPosition(FEVector3{c.x, 0.0f, 0.0f}, false);
        TestSelectable object(image);
        object.Init(c.flags);
        object.OnLandedOnGround();
        EXPECT_EQ(object.meSafeZoneTeleportState,
                  c.teleports ? eSafeZoneTeleportState_FadeOut : eSafeZoneTeleportState_None)
            << c.aspect << " " << c.x;
    }
}

TEST_F(FEObjectsTest, TeleportFadesOutMovesAndFadesIn) {
    cRenderFrameWork::GetMe()->SetDisplayAspect(16.0f / 9.0f);
    auto& clock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    // Set before the landing, so that the fade is timed from 9000.
    clock = cTime(9000);
    FEImage* image = NewImage();
    image->SetColor(FEColor(10, 20, 30, 255), false);
    image->SetPosition(FEVector3{-600.0f, 40.0f, 3.0f}, false);
    TestSelectable object(image);
    object.Init(cSelectableObject::kTeleportOutsideSafeZone);
    object.OnLandedOnGround();
    // Set after the landing, because the random number is drawn by a later update, when the object
    // moves.
    RandTablePos = 17;
    const float r = Rand01Table[17];

    const struct {
        std::int32_t ticks;
        eSafeZoneTeleportState state;
        std::int32_t alpha;
    } steps[] = {{9000, eSafeZoneTeleportState_FadeOut, 255}, {9750, eSafeZoneTeleportState_FadeOut, 127},
                 {10500, eSafeZoneTeleportState_FadeIn, 0},   {11250, eSafeZoneTeleportState_FadeIn, 127},
                 {12000, eSafeZoneTeleportState_None, 255},   {13000, eSafeZoneTeleportState_None, 255}};
    // Fading out takes 1500 ticks, half a second, and so does fading in. Halfway alpha is 127.5,
    // cut to 127. At 10500 the object is invisible, and that is the update in which it moves.
    for (const auto& s : steps) {
        clock = cTime(s.ticks);
        object.Update(&clock);
        EXPECT_EQ(object.meSafeZoneTeleportState, s.state) << s.ticks;
        EXPECT_EQ(image->GetColor().a, s.alpha) << s.ticks;
        // Only alpha takes part in the fade. The other channels keep their values.
        EXPECT_EQ(image->GetColor().b, 10);
    }
    // Exactly one number was drawn for the whole teleport. More draws would shift every later use
    // of the shared table.
    EXPECT_EQ(RandTablePos, 18u);
    // The new x is spread over the full permitted width, from -544 to 544, while y is kept.
    EXPECT_FLOAT_EQ(image->GetPosition().x, -544.0f + 1088.0f * r);
    EXPECT_FLOAT_EQ(image->GetPosition().y, 40.0f);
}

TEST_F(FEObjectsTest, ButtonHighlightsUnderThePointer) {
    FEImage* image = NewImage();
    auto* highlight = new FEScript;
    highlight->ID = FEHashUpper("Highlight");
    auto* unhighlight = new FEScript;
    unhighlight->ID = FEHashUpper("unhighlight");
    image->Scripts.AddTail(highlight);
    image->Scripts.AddTail(unhighlight);
    cFEngButton button;
    button.cFEngImage::Init(image);
    button.OnMouseOver();
    EXPECT_EQ(image->pCurrentScript, highlight);
    button.OnMouseOut();
    EXPECT_EQ(image->pCurrentScript, unhighlight);
    // Taken off the image's list before they are deleted, or the list would be left pointing at
    // freed scripts.
    image->Scripts.RemNode(highlight);
    image->Scripts.RemNode(unhighlight);
    delete highlight;
    delete unhighlight;
}

TEST_F(FEObjectsTest, SelectableDynamicImageMovesItsAnimationStart) {
    cFEngSelectableDynamicImage object;
    FEImage* image = NewImage();
    object.cFEngDynamicImage::Init(image);
    object.SetPosition(FEVector3{3.0f, 4.0f, 5.0f});
    // Placing the image also sets the animation's start, so an animation begun afterwards leaves
    // from here and does not jump back to an old start.
    EXPECT_FLOAT_EQ(object.mStartPosition.y, 4.0f);
    EXPECT_FLOAT_EQ(image->GetPosition().z, 5.0f);
    EXPECT_EQ(object.GetFEngObject()->GetObject(), image);
}

}  // namespace
