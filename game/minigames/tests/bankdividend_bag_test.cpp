// The bank game's money bag in flight and the throwing pointer that grabs and launches it.
#include <gtest/gtest.h>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_hash.h"
#include "game/minigames/bankdividend/bankdividend_bag.h"
#include "game/minigames/bankdividend/bankdividend_pointer.h"
#include "game/minigames/bankdividend/bankdividend_sounds.h"
#include "game/minigames/tests/demo_packages.h"
#include "render/framework/render_framework.h"

namespace {

namespace Sfx = Sounds::SFX::Minigame::BankDividend;

// Gives a test two resting bags, a test clock set to 0, an empty sound recording and a fixed
// display shape. The display aspect belongs to a shared object, so it is saved and put back. The
// check in TearDown makes any test fail in which an object was asked for and not found.
class BankDividendBagTest : public ::testing::Test {
protected:
    void SetUp() override {
        cMiniGameComponent::_mpGameBase = nullptr;  // no game: every pointer is a computer's
        FETestObjects::sInvalidRequested = false;
        FETestObjects::SetNow(0);
        mSavedAspect = cRenderFrameWork::GetMe()->GetDisplayAspect();
        // The side limits depend on the display: at 16:9 half the width is 640, which puts them at
        // 576 in the tests below.
        cRenderFrameWork::GetMe()->SetDisplayAspect(16.0f / 9.0f);
        gSoundRecording.Reset();
        for (cFEngObjectBag& bag : mBags) {
            FEImage* image = mObjects.NewImage();
            image->SetPosition(FEVector3{0.0f, 200.0f, 0.0f}, false);
            image->SetSize(FEVector3{30.0f, 40.0f, 1.0f}, false);
            image->SetColor(FEColor(255, 255, 255, 255), false);
            bag.Init(image);
            bag.m_Type = eST_CIRCLE;
            bag.mrRadius = 16.0f;
        }
        // The second bag stands 300 to the side, far beyond the radius of 16, so a pointer over
        // the first one cannot pick it.
        mBags[1].SetPosition(FEVector3{300.0f, 200.0f, 0.0f});
    }
    void TearDown() override {
        cRenderFrameWork::GetMe()->SetDisplayAspect(mSavedAspect);
        EXPECT_FALSE(FETestObjects::sInvalidRequested);
    }
    // A bag at position flying with velocity, updated once a twentieth of a second after its last update.
    static void Fly(cFEngObjectBag& bag, const FEVector3& position, const FEVector3& velocity, const cTime& at) {
        bag.SetPosition(position);
        bag.Launch(velocity, 0);
        // Set after the launch, so that exactly 150 ticks pass before the update and gravity adds
        // one step's worth, 2.25, whatever the bag did earlier.
        bag.mLastUpdateTime = at;
        const cTime next = at + cTime(150);
        bag.Update(&next);
    }

    FETestObjects mObjects;
    DemoPackages mPackages;
    cFEngObjectBag mBags[2];
    float mSavedAspect = 0.0f;
};

TEST_F(BankDividendBagTest, AFastBagBouncesOffTheFloorAndASlowOneStopsOnIt) {
    cFEngObjectBag& bag = mBags[0];
    // 20 down and 4 right in one update, crossing the floor at y 200 halfway; gravity adds 2.25 first.
    Fly(bag, FEVector3{0.0f, 190.0f, 0.0f}, FEVector3{-4.0f, -20.0f, 0.0f}, cTime(0));
    EXPECT_EQ(bag.meState, eBagState_Thrown);
    // Velocity is subtracted from position, so positive means up and left. The bag moves by its
    // launch speed: 190 + 20 is 210, 10 past the floor, which is mirrored to 190. The bounce then
    // works on the speed with gravity added, 22.25, and returns a quarter of it, about 5.56,
    // upward.
    EXPECT_NEAR(bag.GetPosition().y, 190.0f, 1e-3f) << "the overshoot is mirrored";
    EXPECT_NEAR(bag.GetPosition().x, 4.0f, 1e-3f);
    EXPECT_NEAR(bag.mvVelocity.y, 0.25f * 22.25f, 1e-3f) << "a quarter of the speed, upward";
    EXPECT_NEAR(bag.mvVelocity.x, -2.0f, 1e-4f) << "half the sideways speed";
    EXPECT_TRUE(gSoundRecording.Played(Sfx::g_BagHitFloor));

    // The lock is set by hand to show that landing clears it. This bag reaches 202 at a falling
    // speed of 7.25, too slow to bounce, so it is placed on the floor and stopped.
    bag.cSelectableObject::mx8Flags = cSelectableObject::kLocked;
    Fly(bag, FEVector3{10.0f, 197.0f, 0.0f}, FEVector3{-1.0f, -5.0f, 0.0f}, cTime(0));
    EXPECT_EQ(bag.meState, eBagState_Idle);
    EXPECT_NEAR(bag.GetPosition().y, 200.0f, 1e-4f);
    EXPECT_FLOAT_EQ(bag.mvVelocity.y, 0.0f);
    EXPECT_EQ(bag.cSelectableObject::mx8Flags & cSelectableObject::kLocked, 0) << "it can be grabbed again";
}

TEST_F(BankDividendBagTest, TheSidesBounceHalfTheSidewaysSpeedAndKeepTheRest) {
    const struct {
        float x;
        float vx;
        float expectedX;
    } cases[] = {{570.0f, -10.0f, 572.0f}, {-570.0f, 10.0f, -572.0f}};  // limits at 0.9 × 640
    for (const auto& c : cases) {
        cFEngObjectBag& bag = mBags[0];
        // 570 plus 10 is 580, 4 beyond the limit of 576, so the bag ends at 572. Height goes on as
        // in free flight: up by the launch speed of 3, with gravity slowing only what follows.
        Fly(bag, FEVector3{c.x, 100.0f, 0.0f}, FEVector3{c.vx, 3.0f, 0.0f}, cTime(0));
        EXPECT_NEAR(bag.GetPosition().x, c.expectedX, 1e-3f);
        EXPECT_NEAR(bag.mvVelocity.x, -0.5f * c.vx, 1e-4f);
        EXPECT_NEAR(bag.mvVelocity.y, 3.0f - 2.25f, 1e-4f);
        EXPECT_NEAR(bag.GetPosition().y, 97.0f, 1e-4f);
    }
}

TEST_F(BankDividendBagTest, ARestingBagGathersNoGravity) {
    cFEngObjectBag& bag = mBags[0];
    // Updates at rest must still move the bag's last update time forward. Otherwise the first
    // update after the launch would count the 6000 idle ticks too, 40 steps of gravity or 90,
    // instead of 2.25.
    for (const std::int32_t t : {0, 3000, 6000}) {
        const cTime now(t);
        bag.Update(&now);
    }
    bag.Launch(FEVector3{0.0f, 20.0f, 0.0f}, 1);
    const cTime next(6150);
    bag.Update(&next);
    EXPECT_NEAR(bag.mvVelocity.y, 20.0f - 2.25f, 1e-4f);
    EXPECT_NEAR(bag.GetPosition().y, 180.0f, 1e-4f);
    EXPECT_EQ(bag.muPlayerIndex, 1u);
}

TEST_F(BankDividendBagTest, ABagInASafeDarkensShrinksAndSettlesWithoutBouncing) {
    cFEngObjectBag& bag = mBags[0];
    cFEngObjectBag::mgrInSafeZ = 120.0f;
    bag.SetPosition(FEVector3{0.0f, 100.0f, 0.0f});
    bag.Launch(FEVector3{-30.0f, 0.0f, 0.0f}, 0);
    // The two numbers are the safe's left and right walls. Entering also moves the bag to the
    // depth in mgrInSafeZ, while its colour has not changed yet.
    bag.SetIsInSafe(-50.0f, 50.0f);
    EXPECT_EQ(bag.meState, eBagState_InSafe);
    EXPECT_FLOAT_EQ(bag.GetPosition().z, 120.0f);
    const FEObject* image = bag.GetObject();
    EXPECT_EQ(image->GetColor().r, 255);
    // Its walls turn it back: 30 a step sideways never leaves them.
    cTime now(0);
    // The bag has up to 40 updates, two seconds, to settle, and the loop ends early once it leaves
    // the in-safe state.
    for (int i = 0; i < 40 && bag.meState == eBagState_InSafe; ++i) {
        now = now + cTime(150);
        bag.Update(&now);
        EXPECT_GE(bag.GetPosition().x, -50.0f);
        EXPECT_LE(bag.GetPosition().x, 50.0f);
    }
    EXPECT_EQ(bag.meState, eBagState_Collected);
    EXPECT_NEAR(bag.GetPosition().y, 200.0f, 1e-4f);
    EXPECT_TRUE(gSoundRecording.Played(Sfx::g_BagCollected));
    EXPECT_FALSE(gSoundRecording.Played(Sfx::g_BagHitFloor));
    // The darkening and shrinking ran over 0.3 s of the mini-game clock.
    FETestObjects::SetNow(0);
    const cTime end(900);
    bag.Update(&end);
    // At the end the bag has three quarters of its size, 30 to 22.5, and half its brightness, 255
    // to 127.
    EXPECT_NEAR(image->GetSize().x, 22.5f, 1e-3f);
    EXPECT_NEAR(image->GetColor().r, 127, 1);
}

TEST_F(BankDividendBagTest, ShadingKeepsTheBagsOwnColour) {
    cFEngObjectBag bag;
    FEImage* image = mObjects.NewImage();
    image->SetColor(FEColor(200, 100, 40, 255), false);  // blue, green, red, alpha
    bag.Init(image);
    // Pointing at the bag halves its channels, 200 to 100 and 40 to 20. Leaving has to restore the
    // stored colour, as doubling or using white would not give back a tinted bag exactly.
    bag.OnMouseOver();
    EXPECT_NEAR(image->GetColor().b, 100, 1);
    EXPECT_NEAR(image->GetColor().r, 20, 1);
    bag.OnMouseOut();
    EXPECT_EQ(image->GetColor().b, 200) << "back to its own colour, not white";
    EXPECT_EQ(image->GetColor().g, 100);
    EXPECT_EQ(image->GetColor().r, 40);
    bag.SetIsInSafe(-50.0f, 50.0f);
    const cTime end(900);
    FETestObjects::SetNow(0);
    bag.Update(&end);
    EXPECT_NEAR(image->GetColor().b, 100, 1) << "a banked bag darkens from its own colour";
}

class BankDividendPointerTest : public BankDividendBagTest {
protected:
    // Hands the package over by calling the loaded callback directly, before Init. The bags go in
    // as a base address, an element size and a count, so the pointer can walk them without knowing
    // their full type.
    void Start(cMGComponentBankDividendPointer& pointer, const std::uint32_t player) {
        pointer.Create(cMGComponentBankDividendPerPlayerPointerPackage);
        FEPackage* package = mPackages.Load("bankdividend", cMGComponentBankDividendPerPlayerPointerPackage);
        ASSERT_NE(package, nullptr);
        cMiniGameComponentFEPackage::PackageLoadedCallback(package, &pointer);
        pointer.Init(player, &mBags[0], sizeof(cFEngObjectBag), 2, cMGComponentPointer::EST_NearestZ, nullptr);
    }
    static void MoveTo(cMGComponentBankDividendPointer& pointer, const float x, const float y) {
        pointer.SetTargetFEngPos(FEVector2{x, y});
        // The pointer travels to its target over several frames, and 60 rounds give it time to
        // arrive.
        for (int i = 0; i < 60; ++i) {
            pointer.Render();
            pointer.Update(nullptr);
        }
    }
    static void Press(cMGComponentBankDividendPointer& pointer, const bool down) {
        down ? pointer.SetButtonDown(cMGComponentPointer::EPB_Accept)
             : pointer.SetButtonUp(cMGComponentPointer::EPB_Accept);
        // The update acts on the button, and the second Render brings the images up to date before
        // a test looks at them.
        pointer.Render();
        pointer.Update(nullptr);
        pointer.Render();
    }
    static bool Hidden(const cFEngObject& object) { return (object.GetObject()->Flags & kFEngHiddenFlags) != 0; }

    static constexpr const char* cMGComponentBankDividendPerPlayerPointerPackage = "BankDividendPointer_KPW_169.fng";
};

TEST_F(BankDividendPointerTest, AThrowNeedsALongUpwardDragAndIsPreviewed) {
    cMGComponentBankDividendPointer pointer;
    Start(pointer, 2);
    EXPECT_FALSE(Hidden(pointer.mOpenHand));
    EXPECT_TRUE(Hidden(pointer.mTarget));
    MoveTo(pointer, 0.0f, 200.0f);
    Press(pointer, true);
    ASSERT_EQ(pointer.mpGrabbedBag, &mBags[0]);
    EXPECT_EQ(mBags[0].meState, eBagState_Grabbed);
    EXPECT_TRUE(Hidden(pointer.mOpenHand));
    EXPECT_FALSE(Hidden(pointer.mTarget));
    EXPECT_TRUE(gSoundRecording.Played(Sfx::g_GrabBag));

    // Pulled 80 up: too short, no arrow, and the release puts the bag back at once.
    MoveTo(pointer, 0.0f, 120.0f);
    EXPECT_TRUE(Hidden(pointer.mArrows[2]));
    Press(pointer, false);
    EXPECT_EQ(mBags[0].meState, eBagState_Idle);
    EXPECT_EQ(mBags[0].cSelectableObject::mx8Flags & cSelectableObject::kLocked, 0);
    EXPECT_FALSE(gSoundRecording.Played(Sfx::g_Throw));

    // Grabbed again and pulled 500 up: the arrow shows at its longest and the bag leaves at 40 a step.
    MoveTo(pointer, 0.0f, 200.0f);
    Press(pointer, true);
    MoveTo(pointer, 0.0f, -300.0f);
    EXPECT_FALSE(Hidden(pointer.mArrows[2]));
    EXPECT_TRUE(Hidden(pointer.mArrows[0]));
    EXPECT_NEAR(pointer.maArrowSections[2][0].GetObject()->GetPosition().y, -(135.0f + 40.0f), 1e-3f);
    EXPECT_NEAR(pointer.maArrowSections[2][1].GetObject()->GetSize().y, 135.0f, 1e-3f);
    // The arrow's place is relative to the pointer: 500 below the pointer's -300 is 200, where the
    // bag was grabbed.
    EXPECT_NEAR(pointer.mArrows[2].GetObject()->GetPosition().y, 500.0f, 0.5f) << "drawn from the grab point";
    Press(pointer, false);
    EXPECT_EQ(mBags[0].meState, eBagState_Thrown);
    EXPECT_EQ(mBags[0].muPlayerIndex, 2u);
    // Upward is positive for velocity although y shrinks towards the top of the screen. The speed
    // stops at 40 however long the drag, just as the arrow stops growing.
    EXPECT_NEAR(mBags[0].mvVelocity.y, 40.0f, 1e-3f);
    EXPECT_NEAR(mBags[0].mvVelocity.x, 0.0f, 1e-2f);
    EXPECT_TRUE(gSoundRecording.Played(Sfx::g_Throw));
    EXPECT_TRUE(Hidden(pointer.mArrows[2]));
    EXPECT_EQ(pointer.mpGrabbedBag, nullptr);
    pointer.Deinit();
}

TEST_F(BankDividendPointerTest, TwoPointersNeverHoldOneBag) {
    cMGComponentBankDividendPointer first;
    cMGComponentBankDividendPointer second;
    Start(first, 0);
    Start(second, 1);
    MoveTo(first, 0.0f, 200.0f);
    MoveTo(second, 0.0f, 200.0f);
    Press(first, true);
    ASSERT_EQ(first.mpGrabbedBag, &mBags[0]);
    Press(second, true);
    EXPECT_EQ(second.mpGrabbedBag, nullptr) << "the bag is locked while the other aims";
    // The failed press is released first, so that the later one counts as a new press. The first
    // pointer has not moved since its grab, so its release cancels the throw and unlocks the bag.
    Press(second, false);
    // A cancelled throw frees it for the other at once.
    Press(first, false);
    Press(second, true);
    EXPECT_EQ(second.mpGrabbedBag, &mBags[0]);

    first.Deinit();
    second.Deinit();
}

}  // namespace
