// A movie of our own decoded by the real VP6 decoder (libavcodec's) from the disc to the texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "framework/clocks/clocks.h"
#include "framework/movie/av_player.h"
#include "framework/movie/tests/fake_movie_render.h"
#include "framework/movie/tests/movie_memory.h"
#include "framework/movie/video_driver.h"
#include "platform/vp6/vp6.h"
#include "tools/formats/movie_writer.h"
#include "tools/formats/vp6_encoder.h"

namespace movie_libav_test {

// No test backend is among the members, so the library's real decoder does the work; the texture
// side alone is faked. A player made in a test body is destroyed before the heap member, which it
// needs for giving back its memory.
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
    Tools::YuvPicture grey;
    grey.width = 64;
    grey.height = 32;
    // Colour is kept at half the width and half the height, so 64 by 32 brightness samples go with
    // 32 by 16 in each of U and V.
    grey.y.assign(64 * 32, 128);
    grey.u.assign(32 * 16, 128);
    grey.v.assign(32 * 16, 128);
    const std::vector<std::uint8_t> key = Tools::Vp6KeyFrame(grey);
    Write("flat.vp6", Tools::MovieWriter()
                          .Header(64, 32, 25, 1)
                          .KeyFrame(key)
                          .Frame({0x80, 0x01})  // an inter frame cut short: refused
                          .KeyFrame(key)
                          .Bytes());
    MOVRA::AV_PLAYER player("flat.vp6", 0x10000, MOVRA::STREAM, MOVRA::SOUND_OFF, nullptr);
    MOVRA::FRAME* frame = player.GetFirstFrame(1, 33);
    ASSERT_NE(frame, nullptr);
    const MOVRA::MovieFrameTexture* picture = MOVRA::FRAME::m_Shp;
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->data, nullptr) << "the decoder took the frame";
    // A border of 48 on each side makes 64 by 32 into 160 by 128. That is 20480 bytes of Y and
    // 5120 each of U and V, 30720 in all.
    EXPECT_EQ(picture->size, 160u * 128u * 3u / 2u);

    // The image inside its border: Y flat grey, U and V flat; the border keeps the decoder's black.
    const std::uint8_t* y = picture->data;
    // The planes lie one after the other: U begins at byte 20480, and V 80 * 64 = 5120 bytes
    // later.
    const std::uint8_t* u = y + 160 * 128;
    const std::uint8_t* v = u + 80 * 64;
    // Sets collect the distinct values, so a flat plane leaves exactly one entry, and a single
    // stray sample adds a second.
    std::set<int> yImage, uImage, vImage;
    for (int row = 0; row < 32; ++row) {
        for (int col = 0; col < 64; ++col) {
            // The image starts 48 rows down and 48 columns in, at byte 48 * 160 + 48 = 7728. In
            // the colour planes the border is 24 and the start is 24 * 80 + 24 = 1944.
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
    // U and V need only be flat; the value the decoder gave is read from the sets for the texture
    // checks further down.
    EXPECT_EQ(uImage.size(), 1u);
    EXPECT_EQ(vImage.size(), 1u);
    // These samples touch the image from above and from the left. A copy placed one row or column
    // off would overwrite them with grey; 16 is black in video-range Y and 128 is colourless.
    EXPECT_EQ(y[47 * 160 + 48], 16);
    EXPECT_EQ(y[48 * 160 + 47], 16);
    EXPECT_EQ(u[23 * 80 + 24], 128);

    // Uploaded as the tiled Y plane followed by U and V.
    MOVRA::VIDEO_DRIVER* driver = MOVRA::SHADERCORE_VD_create(player.Decoder(), frame, "FE", MOVRA::VD_ARGB_8888);
    ASSERT_NE(driver, nullptr);
    driver->Draw(frame);
    // The order of the tiles cannot be seen here, as all 2048 samples are equal; this checks the
    // amount and the value.
    EXPECT_TRUE(std::all_of(render.texels, render.texels + 64 * 32, [](std::uint8_t b) { return b == 128; }));
    // U begins right after the 2048 Y bytes, and V after another 512, at 2560.
    EXPECT_EQ(render.texels[64 * 32], *uImage.begin());
    EXPECT_EQ(render.texels[64 * 32 + 32 * 16], *vImage.begin());

    // The refused inter frame leaves the picture; the next key frame decodes again.
    MOVRA::FRAME* next = player.GetFrame(0.0f);
    ASSERT_NE(next, nullptr);
    // The address was taken from the first frame and still reads grey: a frame is handed out
    // although its data was refused, and the picture memory was left alone.
    EXPECT_EQ(y[(48 + 5) * 160 + 48 + 5], 128);
    // A frame goes back to the decoder before the next one is asked for, the order the playback
    // tests keep as well.
    player.Decoder()->ReleaseFrame(next);
    next = player.GetFrame(0.0f);
    ASSERT_NE(next, nullptr);
    player.Decoder()->ReleaseFrame(next);
    // The movie had three video chunks: one went to GetFirstFrame and two to the calls above, so
    // the null marks its end.
    EXPECT_EQ(player.GetFrame(0.0f), nullptr);
    // The test owns the driver it created and gives it back through the library while the player
    // and the heap are still there.
    MOVRA::MovraDelete(driver);
}

}  // namespace movie_libav_test

namespace movie_libav_test {

// Every movie the disc step writes, in every language's folder: each key frame decodes, and none is one flat
// colour (a picture of ours, not an empty one). The folders share their files: each distinct file is decoded
// once.
TEST(DiscMovies, EveryFrameOfEveryMovieDecodesIntoAPicture) {
    const std::filesystem::path movies = std::filesystem::path(VANTOR_DEMO_DISC_DIR) / "Movies";
    const std::set<std::string> expected = {"DunmoorLogo",    "VantorLogo",          "BG",
                                            "BG_loop",        "PassportExplanation", "PassportFuture",
                                            "PassportSweets", "PassportCheese",      "PassportJungle",
                                            "PassportIce",    "PassportDeco",        "PassportCardboard"};
    ASSERT_EQ(VP6_VPInitLibrary(), 0);
    // The key is the whole content of a file, not its name, so two files count as one only if they
    // agree in every byte.
    std::set<std::string> decoded;
    int languages = 0;
    for (const auto& language : std::filesystem::directory_iterator(movies)) {
        if (!language.is_directory() || language.path().filename() == "Audio") {
            continue;
        }
        ++languages;
        std::set<std::string> names;
        for (const auto& file : std::filesystem::directory_iterator(language.path())) {
            if (file.path().extension() != ".vp6") {
                continue;
            }
            SCOPED_TRACE(file.path().string());
            // The name is noted before the check for duplicates skips the file; otherwise a later
            // folder would seem to lack the movies it shares.
            names.insert(file.path().stem().string());
            // Read in one go: a byte at a time, the test's unoptimised code spent most of its time reading.
            std::vector<std::uint8_t> bytes(std::filesystem::file_size(file.path()));
            std::ifstream(file.path(), std::ios::binary)
                .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!decoded.insert(std::string(bytes.begin(), bytes.end())).second) {
                continue;  // the same movie as another folder's
            }
            // Reads four bytes, lowest first: 20 00 00 00 in hex gives 32. The top byte is made
            // unsigned before its shift, as a value of 128 or more would not fit a signed int.
            const auto word = [&](std::size_t at) {
                return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                                  static_cast<std::uint32_t>(bytes[at + 3]) << 24);
            };
            ASSERT_GE(bytes.size(), 32u);
            ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MVhd");
            // Width and height are 16-bit values, lowest byte first, just behind the header
            // chunk's tag, its size and four further bytes.
            const int width = bytes[12] | bytes[13] << 8;
            const int height = bytes[14] | bytes[15] << 8;
            VP6_INSTANCE decoder = nullptr;
            ASSERT_EQ(VP6_StartDecoder(&decoder, width, height), 0);
            int frames = 0;
            for (std::size_t at = 0; at + 8 <= bytes.size();) {
                const std::uint32_t size = word(at + 4);
                // A chunk's size includes its own 8 bytes of tag and size. A smaller value is
                // refused, since a size of 0 would keep the walk on the same chunk for ever.
                ASSERT_GE(size, 8u);
                ASSERT_LE(at + size, bytes.size());
                if (std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4) == "MV0K") {
                    ASSERT_EQ(VP6_DecodeFrameToYUV(decoder, bytes.data() + at + 8, size - 8, width, height), 0)
                        << "frame " << frames;
                    YUV_BUFFER_CONFIG c;
                    ASSERT_EQ(VP6_GetYUVConfig(decoder, &c), 0);
                    // The limits start crossed over, so the first sample sets both. Taking every
                    // fourth row and column looks at a sixteenth of the picture.
                    std::uint8_t low = 255, high = 0;
                    for (int row = 0; row < height; row += 4) {
                        for (int col = 0; col < width; col += 4) {
                            // Rows are YStride bytes apart, which can be more than the width when
                            // the decoder keeps a border.
                            const std::uint8_t y = c.YBuffer[row * c.YStride + col];
                            low = std::min(low, y);
                            high = std::max(high, y);
                        }
                    }
                    EXPECT_GT(high - low, 12) << "frame " << frames << " is flat";
                    ++frames;
                }
                at += size;
            }
            VP6_StopDecoder(&decoder);
            EXPECT_GT(frames, 0);
        }
        EXPECT_EQ(names, expected) << language.path();
    }
    // Without this count an empty folder would pass, as the loops would check nothing.
    EXPECT_GT(languages, 1);
    // Each folder holds all the expected names, so fewer distinct contents than names would mean
    // that two movies are the same picture data.
    EXPECT_GE(decoded.size(), expected.size());
}

}  // namespace movie_libav_test
