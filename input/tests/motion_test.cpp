#include <gtest/gtest.h>

#include "input/motion/motion.h"
#include "input/motion/wii_motion.h"
#include "input/tests/input_test_support.h"

namespace {

using Host::Wpad::Sample;

class MotionTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Wii::gMotion.Init();
        gWiiMotion.Init();
    }
    // One frame of samples with the remote at the given acceleration, then a simulation step.
    static void Frame(int chan, int samples, float x, float y, float z) {
        for (int i = 0; i < samples; ++i) {
            Sample s;
            s.acc[0] = x;
            s.acc[1] = y;
            s.acc[2] = z;
            s.fsAcc[0] = x / 2.0f;
            s.fsAcc[1] = y / 2.0f;
            s.fsAcc[2] = z / 2.0f;
            Host::Wpad::PushSample(chan, s);
        }
        PlatformPadManager::Update();
        Wii::gMotion.SimUpdate(cTime{0});
        gWiiMotion.UpdateControllers();
    }
};

TEST_F(MotionTest, AShakeOfMoreThanTwoGPassesTheDiceThreshold) {
    Plug(1, WPAD_DEV_FREESTYLE);
    const Wii::Motion::Data& d = Wii::gMotion.mData[1];
    Frame(1, 4, 0.0f, 0.0f, 1.0f);  // at rest
    EXPECT_EQ(d.newDataCount, 4u);
    EXPECT_FLOAT_EQ(d.currentMagnitude, 1.0f);
    EXPECT_LE(d.currentMagnitude, 4.0f);

    Frame(1, 3, 2.0f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(d.currentMagnitude, 5.25f);
    EXPECT_GT(d.currentMagnitude, 4.0f);
    EXPECT_FLOAT_EQ(d.currentNunchuckMagnitude, 5.25f / 4.0f);
    EXPECT_FLOAT_EQ(d.remote.x, 2.0f);
    EXPECT_FLOAT_EQ(d.remoteHistory[3].z, 1.0f);  // the resting samples moved back by three

    // A frame without samples shifts nothing and keeps measuring the same 50 entries.
    Frame(1, 0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(d.newDataCount, 0u);
    EXPECT_FLOAT_EQ(d.remoteHistory[0].x, 2.0f);
    EXPECT_FLOAT_EQ(d.currentMagnitude, 5.25f);

    // The shake leaves the window after 50 newer samples.
    for (int i = 0; i < 3; ++i) {
        Frame(1, 16, 0.0f, 0.0f, 1.0f);
    }
    EXPECT_GT(d.currentMagnitude, 4.0f);
    Frame(1, 16, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(d.currentMagnitude, 1.0f);

    // A remote that goes away: histories zeroed, the last magnitude kept.
    Frame(1, 2, 3.0f, 0.0f, 0.0f);
    Host::Wpad::Disconnect(1);
    Frame(1, 0, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(d.remoteHistory[0].x, 0.0f);
    EXPECT_FLOAT_EQ(d.currentMagnitude, 9.0f);
}

TEST_F(MotionTest, RawMotionOfControllerZeroNeedsANunchukAndSwapsYAndZ) {
    Plug(0, WPAD_DEV_CORE);
    Frame(0, 2, 0.0f, 2.0f, 1.0f);
    EXPECT_EQ(gWiiMotion.mWandHistory[0].y, 0.0f);  // a bare remote keeps empty histories
    EXPECT_EQ(gWiiMotion.mNewDataCount, 0u);

    Host::Wpad::Disconnect(0);
    Plug(0, WPAD_DEV_FREESTYLE);
    gWiiMotion.Init();
    // One sample: raw counts of 128 per g, read at 1/512 each.
    Sample s;
    s.acc[0] = 1.0f;
    s.acc[1] = 2.0f;
    s.acc[2] = 3.0f;
    Host::Wpad::PushSample(0, s);
    PlatformPadManager::Update();
    gWiiMotion.UpdateControllers();
    EXPECT_EQ(gWiiMotion.mNewDataCount, 1u);
    EXPECT_FLOAT_EQ(gWiiMotion.mWandHistoryUndamped.x, 0.25f);
    EXPECT_FLOAT_EQ(gWiiMotion.mWandHistoryUndamped.y, 0.75f);  // z
    EXPECT_FLOAT_EQ(gWiiMotion.mWandHistoryUndamped.z, 0.5f);   // y
    // Magnitude 0.875 is above the threshold: gravity follows slowly (0.005) and is removed in place.
    EXPECT_FLOAT_EQ(gWiiMotion.mCurrentMagnitude, 0.875f);
    EXPECT_FLOAT_EQ(gWiiMotion.mDampedValue.x, 0.25f * 0.005f);
    EXPECT_FLOAT_EQ(gWiiMotion.mWandHistory[0].x, 0.25f - 0.25f * 0.005f);
    EXPECT_FLOAT_EQ(gWiiMotion.mWiimoteVelocity.x, (0.25f - 0.25f * 0.005f) * 0.5f);
    EXPECT_FLOAT_EQ(gWiiMotion.mWiimotePad.x, -gWiiMotion.mWiimoteVelocity.x);
}

}  // namespace
