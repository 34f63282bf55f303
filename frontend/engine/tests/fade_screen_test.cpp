/*
 * Tests the fade screen's timing, its reset request and the quads it draws. The fade tests set the
 * global clock 0 by hand and call Render to bring the alpha up to that time, while the quad tests
 * call static builders and need no clock. The fixture restores the clock and the reset flag, since
 * both outlive a test.
 */
#include <gtest/gtest.h>

#include "framework/clocks/clocks.h"
#include "frontend/engine/overlays/fade_screen.h"

namespace {

class FadeScreenTest : public ::testing::Test {
protected:
    void SetUp() override { saved = KRELL::Clocks::m_Clocks[0]; }
    void TearDown() override {
        KRELL::Clocks::m_Clocks[0] = saved;
        FE::FadeScreenReset = false;
    }
    // The clock value is three units to the millisecond, so At(500) stores 1500.
    static void At(const std::int32_t ms) { KRELL::Clocks::m_Clocks[0] = cTime(ms * 3); }

    cTime saved{0};
    FE::FadeScreen fade;
};

TEST_F(FadeScreenTest, FullFadeTakesItsTimeAndAPartFadeOnlyTheRest) {
    At(0);
    fade.Fade(1.0f, 1000);
    EXPECT_EQ(fade.TargetTime(), 1000u);
    // One millisecond before its end the fade must still be running.
    At(999);
    EXPECT_TRUE(fade.IsFading());
    At(500);
    fade.Render(nullptr, 0);
    EXPECT_FLOAT_EQ(fade.CurrentAlpha(), 0.5f);
    // At 500 ms the alpha is 0.5, so only half of the 1000 ms is still needed: 500 + 500 ends at
    // 1000, not 1500.
    fade.Fade(1.0f, 1000);
    EXPECT_EQ(fade.TargetTime(), 1000u);
    At(1000);
    EXPECT_FALSE(fade.IsFading());
    fade.Render(nullptr, 0);
    EXPECT_FLOAT_EQ(fade.CurrentAlpha(), 1.0f);
    fade.Fade(1.0f, 1000);  // already there: ends at once
    EXPECT_FALSE(fade.IsFading());
}

TEST_F(FadeScreenTest, ResetRequestClearsThePictureAtTheNextStep) {
    At(0);
    // A duration of 0 reaches the full alpha at the next render.
    fade.Fade(1.0f, 0);
    fade.Render(nullptr, 0);
    ASSERT_FLOAT_EQ(fade.CurrentAlpha(), 1.0f);
    FE::FadeScreenReset = true;
    // Process consumes the request by clearing the flag; the emptied picture shows in the alpha
    // after the next Render.
    EXPECT_EQ(fade.Process(nullptr, 0), 1);
    EXPECT_FALSE(FE::FadeScreenReset);
    fade.Render(nullptr, 0);
    EXPECT_FLOAT_EQ(fade.CurrentAlpha(), 0.0f);
}

TEST(FadeQuad, AlphaFollowsTheEaseOutCurveAndCoversTheRegion) {
    EXPECT_EQ(FE::FadeScreen::QuadAlpha(0.0f), 0u);
    // Halfway gives about three quarters of 255, where a straight line would give about 128.
    EXPECT_EQ(FE::FadeScreen::QuadAlpha(0.5f), 192u);
    EXPECT_EQ(FE::FadeScreen::QuadAlpha(1.0f), 255u);
    const FE::FadeScreen::Quad quad = FE::FadeScreen::BuildFadeQuad(0.5f, 640.0f, 448.0f);
    EXPECT_EQ(quad[0].colour.rgba32, 192u);  // black
    EXPECT_FLOAT_EQ(quad[2].pos.xyz32[0], 640.0f);
    EXPECT_FLOAT_EQ(quad[2].pos.xyz32[1], 448.0f);
    EXPECT_FLOAT_EQ(quad[3].pos.xyz32[2], -1.0f);
}

TEST(FadeQuad, CoinStepsThroughTheSheetEvery64Ms) {
    struct Case {
        std::uint32_t ms;
        std::int16_t u0, v0;
    };
    // A frame lasts 64 ms and is 512 units wide, eight to a row: 448 / 64 = 7 gives u = 7 * 512 =
    // 3584. At 512 ms the second row starts with v = 0, and at 1024 ms the cycle begins again.
    const Case cases[] = {{0, 0, 2048}, {63, 0, 2048},   {64, 512, 2048}, {448, 3584, 2048},
                          {512, 0, 0},  {1023, 3584, 0}, {1024, 0, 2048}};
    for (const Case& c : cases) {
        const FE::FadeScreen::Quad quad = FE::FadeScreen::BuildCoinQuad(c.ms, 640.0f, 448.0f, 1.0f);
        EXPECT_EQ(quad[0].uv[0].uv16s.u, c.u0) << c.ms;
        EXPECT_EQ(quad[0].uv[0].uv16s.v, c.v0) << c.ms;
        EXPECT_EQ(quad[2].uv[0].uv16s.u, c.u0 + 512) << c.ms;
        EXPECT_EQ(quad[2].uv[0].uv16s.v, c.v0 + 2048) << c.ms;
    }
    // The left edge is 0.8 * 640 = 512 and the width 0.05 * 640 = 32. The height is 0.05 * 448 *
    // 16 / 9, about 39.8, so the aspect ratio stretches only the height.
    const FE::FadeScreen::Quad wide = FE::FadeScreen::BuildCoinQuad(0, 640.0f, 448.0f, 16.0f / 9.0f);
    EXPECT_FLOAT_EQ(wide[0].pos.xyz32[0], 512.0f);
    EXPECT_FLOAT_EQ(wide[2].pos.xyz32[0], 544.0f);
    EXPECT_FLOAT_EQ(wide[2].pos.xyz32[1], 448.0f * (0.8f + 0.05f * 16.0f / 9.0f));
}

}  // namespace
