// The movie player's picture through the real renderer: the video driver uploads a small known picture,
// registers its texture and material through the render framework, and its quad is drawn by the shader
// core's YUV program into the frame, under what the front end draws after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/maths/vector.h"
#include "framework/movie/movie_decoder.h"
#include "framework/movie/movie_system.h"
#include "framework/movie/tests/movie_memory.h"
#include "framework/movie/video_driver.h"
#include "platform/gx/rasteriser.h"
#include "render/framework/layer_manager.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/tests/draw_loop_fixture.h"
#include "render/shader/tests/scene_test_setup.h"

namespace {

constexpr int kMovieWidth = 32;
constexpr int kMovieHeight = 16;
constexpr int kBorder = 48;  // the decoder's border around the Y plane, half of it around U and V

struct Yuv {
    std::uint8_t y, u, v;
};
struct Quadrant {
    Yuv yuv;
    std::array<int, 3> rgb;  // what the shader core's program makes of it (near the usual studio-range sums)
};
// Top left red, top right green, bottom left blue, bottom right a light grey.
constexpr Quadrant kQuadrants[4] = {
    {{81, 90, 240}, {238, 14, 13}},
    {{145, 54, 34}, {14, 238, 14}},
    {{41, 240, 110}, {16, 14, 240}},
    {{180, 128, 128}, {180, 180, 178}},
};

const Quadrant& At(int column, int row) {
    return kQuadrants[(row < kMovieHeight / 2 ? 0 : 2) + (column < kMovieWidth / 2 ? 0 : 1)];
}

// The decoder's picture buffer: a Y plane of (w + 96) x (h + 96), then U and V of half of each, the
// picture's bottom row first.
std::vector<std::uint8_t> Picture() {
    const int pitch = kMovieWidth + 2 * kBorder;
    const int rows = kMovieHeight + 2 * kBorder;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(pitch * rows + 2 * (pitch / 2) * (rows / 2)), 0);
    std::uint8_t* const u = data.data() + pitch * rows;
    std::uint8_t* const v = u + (pitch / 2) * (rows / 2);
    for (int row = 0; row < kMovieHeight; ++row) {
        for (int column = 0; column < kMovieWidth; ++column) {
            const Yuv& c = At(column, kMovieHeight - 1 - row).yuv;
            data[static_cast<std::size_t>((row + kBorder) * pitch + column + kBorder)] = c.y;
            if (row % 2 == 0 && column % 2 == 0) {
                const int at = (row / 2 + kBorder / 2) * (pitch / 2) + column / 2 + kBorder / 2;
                u[at] = c.u;
                v[at] = c.v;
            }
        }
    }
    return data;
}

class MovieDrawTest : public draw_loop_fixture::DrawLoopTest {
protected:
    void SetUp() override {
        DrawLoopTest::SetUp();
        LayerManager::Init();
        mTexture.data = mPicture.data();
        mTexture.size = static_cast<std::uint32_t>(mPicture.size());
        mTexture.width = kMovieWidth;
        mTexture.height = kMovieHeight;
        MOVRA::FRAME::m_Shp = &mTexture;
    }
    void TearDown() override {
        MOVRA::FRAME::m_Shp = nullptr;
        DrawLoopTest::TearDown();
    }
    // Ends the frame and rasterises it without anti-aliasing.
    const Host::GXPicture& Rasterise() {
        LayerManager::UpdateLayerMapping();
        Scene::End(false);
        EXPECT_TRUE(Host::GXRasterise(Scene::DisplayListBegin[0], Scene::DisplayListEnd[0], mRasteriser));
        return mRasteriser.FrameBuffer();
    }

    movie_test::ScopedMovieHeap mHeap;
    std::vector<std::uint8_t> mPicture = Picture();
    MOVRA::MovieFrameTexture mTexture;
    MOVRA::FRAME mFrame;
    Host::GXRasteriser mRasteriser{draw_loop_fixture::kWidth, draw_loop_fixture::kHeight};
};

TEST_F(MovieDrawTest, ThePictureFillsTheRegionInItsOwnColoursUnderWhatIsDrawnAfterIt) {
    MOVRA::VIDEO_DRIVER* driver = MOVRA::SHADERCORE_VD_create(nullptr, &mFrame, "FE", MOVRA::VD_ARGB_8888);
    ASSERT_NE(driver, nullptr);
    driver->Draw(&mFrame);
    const float w = draw_loop_fixture::kWidth, h = draw_loop_fixture::kHeight;
    // The playback loop's corners: bottom left, top left, top right, bottom right.
    driver->Render(cVector{0, h, 0, 0}, cVector{0, 0, 0, 0}, cVector{w, 0, 0, 0}, cVector{w, h, 0, 0});

    // A front-end panel on the same group, queued after the movie, covers the middle of the picture.
    const std::int16_t panel =
        LayerManager::_Register_Material(0, "FE", 0, 0, 1, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    ASSERT_NE(panel, LayerManager::kInvalidMaterial);
    EngineMaterialManager::SetZCompareEnable(panel, false);
    EngineMaterialManager::SetTexturingEnable(panel, false);
    Scene::Add2DPrimitive(panel, draw_loop_fixture::Quad(28, 20, 36, 28, 1, 0x202080FF), 0);

    const Host::GXPicture& picture = Rasterise();
    // The quad's 64 x 48 over the 32 x 16 picture: each quadrant of the picture fills one of the frame's.
    for (const auto& [x, y] : {std::pair{4, 2}, {60, 2}, {4, 45}, {60, 45}, {20, 20}, {44, 20}, {20, 28}, {44, 28}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        const Host::GXRgba got = picture.At(x, y);
        const std::array<int, 3>& want = At(x / 2, y / 3).rgb;
        EXPECT_NEAR(got.r, want[0], 2);
        EXPECT_NEAR(got.g, want[1], 2);
        EXPECT_NEAR(got.b, want[2], 2);
        EXPECT_EQ(got.a, 255);
    }
    const Host::GXRgba covered = picture.At(32, 24);
    EXPECT_NEAR(covered.r, 0x40, 4);
    EXPECT_NEAR(covered.b, 0xFF, 4);
    MOVRA::MovraDelete(driver);
    EXPECT_EQ(movie_test::MovieHeap::outstanding, 0);
}

}  // namespace
