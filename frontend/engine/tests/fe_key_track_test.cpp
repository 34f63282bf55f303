#include <gtest/gtest.h>

#include <cmath>

#include "frontend/engine/feng/fe_key_track.h"
#include "frontend/engine/tests/fe_test_heap.h"
#include "frontend/engine/tests/fe_track_builder.h"

namespace {

using FEKeyTrackTest = FEHeapTest;

std::int32_t EvalLong(FEKeyTrack& t, std::int32_t time) {
    std::int32_t v = -999;
    FEKeyInterp(&t, time, &v);
    return v;
}

TEST_F(FEKeyTrackTest, LinearIntegerByPlayAction) {
    struct Case {
        std::uint8_t action;
        std::int32_t time;
        std::int32_t expected;
    };
    // Base 100; keys 10 at time 10, 20 at 30, 40 at 50; length 100.
    const Case cases[] = {
        {FEAction_Hold, 0, 110},
        {FEAction_Hold, 10, 110},
        {FEAction_Hold, 20, 115},
        {FEAction_Hold, 30, 120},
        {FEAction_Hold, 40, 130},
        {FEAction_Hold, 99, 140},
        {FEAction_Loop, 30, 120},
        {FEAction_Loop, 40, 130},
        // After the last key the value runs from 40 at 50 towards 10 at 110 (the first key past the loop
        // point): f = 30 / 60 gives 140 - 14.5, truncated toward zero.
        {FEAction_Loop, 80, 126},
        {FEAction_Loop, 100, 116},
        // Before the first key: from the last key, found at the length, towards the first.
        {FEAction_Loop, 0, 116},
        // Past the length, ping-pong reads the reflected time.
        {FEAction_PingPong, 150, 140},
        {FEAction_PingPong, 180, 115},
    };
    for (const Case& c : cases) {
        FEKeyTrack t;
        FEBuildTrack<std::int32_t>(t, FEParam_Long, 1, c.action, 100, 100, {{10, 110}, {30, 120}, {50, 140}});
        EXPECT_EQ(EvalLong(t, c.time), c.expected) << int(c.action) << " at " << c.time;
    }
}

TEST_F(FEKeyTrackTest, BlendsRoundAsTheEngineDoes) {
    std::int32_t out = 0;
    const std::int32_t zero = 0;
    FELerpInteger(0, 3, 0.5f, &zero, &out);
    EXPECT_EQ(out, 2);
    FELerpInteger(0, -3, 0.5f, &zero, &out);
    EXPECT_EQ(out, -1);
    FEColor c;
    const FEColor black;
    FELerpColor(FEColor{0, 0, 0, 0}, FEColor{0, 0, 255, 0}, 0.5f, &black, &c);
    EXPECT_EQ(c.r, 128);
}

TEST_F(FEKeyTrackTest, KeysCloserThanTheSpanLimitGiveTheEarlierKey) {
    FEKeyTrack t;
    FEBuildTrack<std::int32_t>(t, FEParam_Long, 1, FEAction_Hold, 100, 0, {{10, 1}});
    auto* twin = new FEKeyNode;
    twin->tTime = 10;
    FEStoreValue(twin->Val, 5);
    t.InsertKey(twin);
    EXPECT_EQ(EvalLong(t, 10), 1);
    EXPECT_EQ(EvalLong(t, 9), 1);  // from the first key, which has no predecessor
}

TEST_F(FEKeyTrackTest, QuaternionsTakeTheShorterArc) {
    const float s = std::sqrt(0.5f);
    const FEQuaternion id;
    const FEQuaternion quarter{0.0f, 0.0f, s, s};
    const FEQuaternion negQuarter{0.0f, 0.0f, -s, -s};  // the same rotation
    FEQuaternion out;
    FELerpQuaternion(id, negQuarter, 0.5f, &id, &out);
    // Half of a quarter turn about z: an eighth of a turn, not the long way round.
    EXPECT_NEAR(std::fabs(out.z), std::sin(3.14159265f / 8.0f), 2e-4f);
    EXPECT_NEAR(std::fabs(out.w), std::cos(3.14159265f / 8.0f), 2e-4f);
    EXPECT_GT(out.z * out.w, 0.0f);
    // Nearly parallel: the normalised linear blend.
    const FEQuaternion near{0.0f, 0.0f, 0.01f, 0.99995f};
    FELerpQuaternion(id, near, 0.5f, &id, &out);
    EXPECT_NEAR(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w, 1.0f, 1e-5f);
    EXPECT_NEAR(out.z, 0.005f, 1e-4f);
    (void)quarter;
}

TEST_F(FEKeyTrackTest, StepAndEmptyTracks) {
    FEKeyTrack step;
    FEBuildTrack<std::int32_t>(step, FEParam_Long, 0, FEAction_Hold, 100, 0, {});
    EXPECT_EQ(EvalLong(step, 50), 0);  // no keys: the base
    FEStoreValue(step.CreateKeyAt(10)->Val, 7);
    FEStoreValue(step.CreateKeyAt(30)->Val, 9);
    EXPECT_EQ(EvalLong(step, 20), 7);  // stored values, no base added
    EXPECT_EQ(EvalLong(step, 30), 9);
    EXPECT_EQ(EvalLong(step, 5), 7);

    FEKeyTrack none;
    FEBuildTrack<std::int32_t>(none, FEParam_Long, 2, FEAction_Hold, 100, 5, {{10, 6}});
    EXPECT_EQ(EvalLong(none, 10), -999);  // interpolation 2 is never evaluated
}

TEST_F(FEKeyTrackTest, FastEvaluationSkipsConstantTracksUntilChanged) {
    FEKeyTrack t;
    FEBuildTrack<std::int32_t>(t, FEParam_Long, 1, FEAction_Hold, 100, 4, {});
    std::int32_t v = 0;
    FEKeyInterpFast(&t, 0, &v);
    EXPECT_EQ(v, 4);
    v = 0;
    FEKeyInterpFast(&t, 0, &v);
    EXPECT_EQ(v, 0);
    std::int32_t base = 8;
    t.SetKeyValueAt(-1, base);
    FEKeyInterpFast(&t, 0, &v);
    EXPECT_EQ(v, 8);
}

TEST_F(FEKeyTrackTest, KeyEditing) {
    FEKeyTrack t;
    FEBuildTrack<std::int32_t>(t, FEParam_Long, 3, FEAction_Hold, 100, 10, {});
    EXPECT_FALSE(t.SetKeyValueAt(-1, std::int32_t{20}));  // base only
    EXPECT_EQ(t.GetFirstDeltaKey(), nullptr);
    EXPECT_TRUE(t.SetKeyValueAt(40, std::int32_t{25}));
    EXPECT_FALSE(t.SetKeyValueAt(40, std::int32_t{30}));  // reused
    EXPECT_EQ(EvalLong(t, 40), 30);
    auto* same = new FEKeyNode;
    same->tTime = 40;
    t.InsertKey(same);
    EXPECT_EQ(t.GetFirstDeltaKey()->GetNext(), same);  // after the keys of equal time
    EXPECT_FALSE(t.CanDeleteKeyAt(0));
    EXPECT_FALSE(t.CanDeleteKeyAt(-1));
    t.InterpType = 1;
    EXPECT_TRUE(t.CanDeleteKeyAt(0));

    std::int32_t target = 50;
    EXPECT_EQ(t.SetBaseValueAt(40, target), 20);  // the curve is shifted to pass through 50
    EXPECT_EQ(EvalLong(t, 40), 50);
    EXPECT_TRUE(t.GenerateNewKeyAt(20));
    EXPECT_FALSE(t.GenerateNewKeyAt(20));
}

TEST_F(FEKeyTrackTest, AssignmentCopiesOrSharesKeys) {
    FEKeyTrack source;
    FEBuildTrack<std::int32_t>(source, FEParam_Long, 1, FEAction_Hold, 100, 0, {{10, 1}, {20, 2}});
    {
        FEKeyTrack copy;
        copy = source;
        EXPECT_EQ(copy.DeltaKeys.GetNumElements(), 2u);
        EXPECT_NE(copy.GetFirstDeltaKey(), source.GetFirstDeltaKey());
        FEKeyTrack shared;
        shared.DeltaKeys.ReferenceList(&source.DeltaKeys);
        FEKeyTrack second;
        second = shared;
        EXPECT_EQ(second.GetFirstDeltaKey(), source.GetFirstDeltaKey());
        second.BreakReference();
        EXPECT_NE(second.GetFirstDeltaKey(), source.GetFirstDeltaKey());
        EXPECT_EQ(second.DeltaKeys.GetNumElements(), 2u);
    }
    EXPECT_EQ(source.DeltaKeys.GetNumElements(), 2u);
    EXPECT_EQ(EvalLong(source, 20), 2);
}

}  // namespace
