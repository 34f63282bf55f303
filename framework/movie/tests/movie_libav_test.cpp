// A movie of our own decoded by the real VP6 decoder (libavcodec's) from the disc to the texture.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "framework/clocks/clocks.h"
#include "framework/movie/av_player.h"
#include "framework/movie/tests/fake_movie_render.h"
#include "framework/movie/tests/movie_memory.h"
#include "framework/movie/video_driver.h"
#include "tools/formats/movie_writer.h"

namespace movie_libav_test {

class MovieLibav : public file_test::StartedDiscFixture {
protected:
    void SetUp() override {
        StartedDiscFixture::SetUp();
        KRELL::Clocks::Time::Reset();
    }
    movie_test::ScopedMovieHeap heap;
    movie_test::FakeMovieRender render;
};

TEST_F(MovieLibav, OurFlatKeyFramesDecodeIntoTheBorderedPictureAndTheTexture) {
    Write("flat.vp6", Tools::MovieWriter()
                          .Header(64, 32, 25, 1)
                          .KeyFrame(Tools::Vp6FlatKeyFrame(4, 2))
                          .Frame({0x80, 0x01})  // an inter frame cut short: refused
                          .KeyFrame(Tools::Vp6FlatKeyFrame(4, 2))
                          .Bytes());
    MOVRA::AV_PLAYER player("flat.vp6", 0x10000, MOVRA::STREAM, MOVRA::SOUND_OFF, nullptr);
    MOVRA::FRAME* frame = player.GetFirstFrame(1, 33);
    ASSERT_NE(frame, nullptr);
    const MOVRA::MovieFrameTexture* picture = MOVRA::FRAME::m_Shp;
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->data, nullptr) << "the decoder took the frame";
    EXPECT_EQ(picture->size, 160u * 128u * 3u / 2u);

    // The image inside its border: Y flat grey, U and V flat; the border keeps the decoder's black.
    const std::uint8_t* y = picture->data;
    const std::uint8_t* u = y + 160 * 128;
    const std::uint8_t* v = u + 80 * 64;
    std::set<int> yImage, uImage, vImage;
    for (int row = 0; row < 32; ++row) {
        for (int col = 0; col < 64; ++col) {
            yImage.insert(y[(48 + row) * 160 + 48 + col]);
        }
    }
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 32; ++col) {
            uImage.insert(u[(24 + row) * 80 + 24 + col]);
            vImage.insert(v[(24 + row) * 80 + 24 + col]);
        }
    }
    EXPECT_EQ(yImage, std::set<int>{128});
    EXPECT_EQ(uImage.size(), 1u);
    EXPECT_EQ(vImage.size(), 1u);
    EXPECT_EQ(y[47 * 160 + 48], 16);
    EXPECT_EQ(y[48 * 160 + 47], 16);
    EXPECT_EQ(u[23 * 80 + 24], 128);

    // Uploaded as the tiled Y plane followed by U and V.
    MOVRA::VIDEO_DRIVER* driver = MOVRA::SHADERCORE_VD_create(player.Decoder(), frame, "FE", MOVRA::VD_ARGB_8888);
    ASSERT_NE(driver, nullptr);
    driver->Draw(frame);
    EXPECT_TRUE(std::all_of(render.texels, render.texels + 64 * 32, [](std::uint8_t b) { return b == 128; }));
    EXPECT_EQ(render.texels[64 * 32], *uImage.begin());
    EXPECT_EQ(render.texels[64 * 32 + 32 * 16], *vImage.begin());

    // The refused inter frame leaves the picture; the next key frame decodes again.
    MOVRA::FRAME* next = player.GetFrame(0.0f);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(y[(48 + 5) * 160 + 48 + 5], 128);
    player.Decoder()->ReleaseFrame(next);
    next = player.GetFrame(0.0f);
    ASSERT_NE(next, nullptr);
    player.Decoder()->ReleaseFrame(next);
    EXPECT_EQ(player.GetFrame(0.0f), nullptr);
    MOVRA::MovraDelete(driver);
}

}  // namespace movie_libav_test
