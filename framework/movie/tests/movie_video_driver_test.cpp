// The picture upload into the GPU's tiled layout and the driver's texture, material and quad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/movie/tests/fake_movie_render.h"
#include "framework/movie/tests/movie_memory.h"
#include "framework/movie/tests/test_vp6_backend.h"
#include "framework/movie/video_driver.h"
#include "framework/movie/vp6_codec.h"
#include "tools/formats/movie_writer.h"

namespace movie_video_driver_test {

using Bytes = std::vector<std::uint8_t>;

// Where texel (x, y) of a width-wide plane lies in the tiled layout: bands of 4 rows, tiles of 8 x 4
// texels side by side, each tile's rows one after the other.
std::size_t Tiled(int width, int x, int y) {
    // A band holds whole tiles of 32 bytes, with the width rounded up: 30 columns need 4 tiles,
    // which makes 128 bytes.
    const std::size_t band = static_cast<std::size_t>((width + 7) / 8) * 32;
    return static_cast<std::size_t>(y / 4) * band + static_cast<std::size_t>(x / 8) * 32 + (y % 4) * 8 + x % 8;
}

// Source planes for the upload, with rows wider than the picture and four spare rows. Each plane
// steps by a different odd number, so a texel taken from the wrong place or the wrong plane shows
// up as a wrong value.
struct Planes {
    int width, height, pitch;
    Bytes y, u, v;
    // v takes its size from u, which works because u is declared, and so built, before v.
    Planes(int w, int h, int p) : width(w), height(h), pitch(p), y(p * (h + 4)), u(p / 2 * (h / 2 + 4)), v(u.size()) {
        for (std::size_t i = 0; i < y.size(); ++i) {
            y[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        for (std::size_t i = 0; i < u.size(); ++i) {
            u[i] = static_cast<std::uint8_t>(i * 5 + 2);
            v[i] = static_cast<std::uint8_t>(i * 3 + 3);
        }
    }
};

// 8-byte aligned scratch with room to spare.
struct Target {
    // The strong alignment fixes where each offset falls: bytes + 2 is off a 4-byte boundary, and
    // bytes + 4 is on a 4-byte but not an 8-byte one.
    alignas(128) std::uint8_t bytes[16384];
    // The fill value marks bytes that the upload has not touched.
    Target() { std::fill(std::begin(bytes), std::end(bytes), 0xAB); }
};

TEST(MovieUpload, WritesEachPlaneInTilesOneAfterTheOther) {
    // The sizes cover whole tiles, chroma rows of 20 that end in a part-filled tile, and a picture
    // of two rows that leaves its band incomplete.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{64, 8}, {40, 12}, {16, 2}}) {
        const Planes p(w, h, w + 16);
        Target t;
        ASSERT_EQ(MOVRA::YUV_convert(p.y.data(), p.u.data(), p.v.data(), p.pitch, w, h, t.bytes, w * 4, 1), 0);
        const std::size_t yBytes = MOVRA::TiledPlaneBytes(w, h);
        const std::size_t uvBytes = MOVRA::TiledPlaneBytes(w / 2, h / 2);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(t.bytes[Tiled(w, x, y)], p.y[y * p.pitch + x]) << w << "x" << h << " Y " << x << "," << y;
            }
        }
        for (int y = 0; y < h / 2; ++y) {
            for (int x = 0; x < w / 2; ++x) {
                // The product is halved after the multiplication. The pitch is even here, so this
                // equals y times the chroma pitch of half the luma pitch.
                ASSERT_EQ(t.bytes[yBytes + Tiled(w / 2, x, y)], p.u[y * p.pitch / 2 + x])
                    << w << " U " << x << "," << y;
                ASSERT_EQ(t.bytes[yBytes + uvBytes + Tiled(w / 2, x, y)], p.v[y * p.pitch / 2 + x]) << w << " V";
            }
        }
        EXPECT_EQ(t.bytes[yBytes + 2 * uvBytes], 0xAB) << w << ": nothing past the planes";
    }
    // 640 x 480 is 80 tiles of 32 bytes in each of 120 bands, which gives 307200. Half the size
    // each way gives 40 tiles in 60 bands, or 76800.
    EXPECT_EQ(MOVRA::TiledPlaneBytes(640, 480), 307200u);
    EXPECT_EQ(MOVRA::TiledPlaneBytes(320, 240), 76800u);
}

TEST(MovieUpload, RefusesWhatItCannotWriteAndWritesNothing) {
    const Planes p(32, 8, 48);
    struct Case {
        const char* what;
        int pitch, width, height, targetPitch, offset, expected;
    };
    // Each case starts from valid arguments and spoils one of them, except the last. There a width
    // of 2 and an offset of 4 would each pass alone, but the move to the next boundary costs
    // columns and leaves too few. The pitch of 737 would read far beyond the 48-wide planes, so
    // the check has to come before any copying.
    const std::vector<Case> cases = {
        {"odd source pitch", 737, 32, 8, 128, 0, 2},
        {"target pitch not a multiple of 8", 48, 32, 8, 127, 0, 3},
        {"target off a 4-byte boundary", 48, 32, 8, 128, 2, 4},
        {"width below 2", 48, 1, 8, 128, 0, 1},
        {"height 0", 48, 32, 0, 128, 0, 1},
        {"width 2 less one column at a 4-byte boundary", 48, 2, 8, 128, 4, 1},
    };
    for (const Case& c : cases) {
        Target t;
        EXPECT_EQ(MOVRA::YUV_convert(p.y.data(), p.u.data(), p.v.data(), c.pitch, c.width, c.height, t.bytes + c.offset,
                                     c.targetPitch, 1),
                  c.expected)
            << c.what;
        // Compares the whole scratch area, so even a partial write before the refusal is noticed.
        EXPECT_TRUE(std::all_of(std::begin(t.bytes), std::end(t.bytes), [](std::uint8_t b) { return b == 0xAB; }))
            << c.what;
    }
}

// On a 4- but not 8-byte boundary the target moves up by 4 and an even width loses two columns.
TEST(MovieUpload, AHalfAlignedTargetMovesUpAndNarrows) {
    const Planes p(32, 4, 48);
    Target t;
    // Writing starts at byte 8 with 30 columns. The last Y texel, (29, 3), is in the fourth tile
    // at 3 * 32 + 3 * 8 + 5 = 125, so it lands at byte 133.
    ASSERT_EQ(MOVRA::YUV_convert(p.y.data(), p.u.data(), p.v.data(), 48, 32, 4, t.bytes + 4, 128, 1), 0);
    EXPECT_EQ(t.bytes[4], 0xAB);
    EXPECT_EQ(t.bytes[8], p.y[0]);
    // 30 columns: the fourth tile holds 6 of them, and U follows the 30-wide plane's tiles.
    EXPECT_EQ(t.bytes[8 + Tiled(30, 29, 3)], p.y[3 * 48 + 29]);
    EXPECT_EQ(t.bytes[8 + MOVRA::TiledPlaneBytes(30, 4)], p.u[0]);
}

// The heap comes first because members are destroyed in reverse order: the backend and the render
// go before it, and a test's own decoder and driver go before all three.
class MovieDriver : public ::testing::Test {
protected:
    movie_test::ScopedMovieHeap heap;
    movie_test::TestVp6Backend backend;
    movie_test::FakeMovieRender render;
};

// Decoded picture to texture, byte for byte, through the codec and the driver.
TEST_F(MovieDriver, UploadsTheDecodedPictureIntoItsTexture) {
    // One key frame whose three seeds give the Y, U and V patterns checked below. The chunks point
    // into these bytes, so movie has to outlive the decoder.
    const Bytes movie = Tools::MovieWriter().Header(640, 480, 25, 1).KeyFrame({11, 22, 33}).Bytes();
    MOVRA::CHUNK chunks[2] = {{nullptr, movie.data(), 32}, {nullptr, movie.data() + 32, 11}};
    struct Source {
        MOVRA::CHUNK* chunks;
        int next = 0;
    } source{chunks};
    MOVRA::CODEC_IDATA idata;
    idata.m_Streamer = &source;
    // The lambda captures nothing and finds its position through the streamer pointer. After the
    // second chunk it returns null, which ends the stream.
    idata.m_GetDataFunc = [](MOVRA::DECODER* d, void* s) -> MOVRA::CHUNK* {
        auto* src = static_cast<Source*>(s);
        if (src->next == 2) {
            return nullptr;
        }
        MOVRA::CHUNK* c = &src->chunks[src->next++];
        // True only for the first chunk, the 32-byte header, which is handed to the new codec
        // before the decoder gets it back.
        if (d->Codec() == nullptr) {
            (void)d->ChooseCodec(MOVRA::VP6_CODEC_create(), c);
        }
        return c;
    };
    // Nothing to free: the chunks are locals of this test.
    idata.m_ReleaseDataFunc = [](MOVRA::DECODER*, void*, MOVRA::CHUNK*) {};
    idata.m_MaxFramesOutstanding = 1;
    MOVRA::DECODER decoder(idata);
    MOVRA::FRAME* frame = decoder.GetFrame(0);
    ASSERT_NE(frame, nullptr);

    MOVRA::VIDEO_DRIVER* driver = MOVRA::SHADERCORE_VD_create(&decoder, frame, "FE", MOVRA::VD_ARGB_8888);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(render.log, (std::vector<std::string>{"texture movietexture0_0 640x480 format 15 flags 262144 count 1",
                                                    "material 5 FE 2", "alpha 2", "zcompare 1", "zwrite 0", "wrap 0 0",
                                                    "texmode 1", "component 0"}));
    const auto* renderer = static_cast<MOVRA::SHADERCORE_VD_ONE_TEXTURE*>(driver)->Renderer();
    // The block is sized at four bytes a pixel, 1228800 in all, although the three planes fill
    // only 307200 + 2 * 76800 = 460800 of it.
    EXPECT_EQ(renderer->Slice().m_TextureBytes, 640u * 480u * 4u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(render.texels) % 128, 0u);
    EXPECT_EQ(render.texelBytes, renderer->Slice().m_TextureBytes);  // the whole block, held in place
    render.log.clear();
    driver->Draw(frame);
    EXPECT_EQ(render.log, std::vector<std::string>{"wait"});  // the GPU is done with the texture first
    EXPECT_EQ(static_cast<MOVRA::VP6_CODEC_INTERNAL*>(decoder.Codec())->FramesInUse(), 0u);  // released at once
    const std::uint8_t* t = render.texels;
    // For (33, 5) the offset is one band of 2560, four tiles of 32, then 8 + 1, which makes 2697.
    // The value there is 11 + 33 + 15 = 59.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {639, 0}, {33, 5}, {0, 479}, {639, 479}}) {
        EXPECT_EQ(t[Tiled(640, x, y)], movie_test::PatternY(11, x, y)) << x << "," << y;
    }
    // U begins right after Y, and V another 76800 bytes on. Pattern values wrap at 256: U at (17,
    // 100) is 22 + 34 + 500 = 556, stored as 44.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {319, 239}, {17, 100}}) {
        EXPECT_EQ(t[307200 + Tiled(320, x, y)], movie_test::PatternU(22, x, y)) << x << "," << y;
        EXPECT_EQ(t[307200 + 76800 + Tiled(320, x, y)], movie_test::PatternV(33, x, y)) << x << "," << y;
    }
    EXPECT_EQ(t[307200 + 2 * 76800], 0);  // the rest of the block stays clear

    // The quad: corners in order, texture coordinates around the picture, the colour bytes.
    render.log.clear();
    driver->Render(cVector(0, 448, 0, 0), cVector(0, 0, 0, 0), cVector(640, 0, 0, 0), cVector(640, 448, 0, 0));
    ASSERT_EQ(render.quads.size(), 1u);
    const std::vector<MovieVertex>& q = render.quads[0];
    EXPECT_EQ(render.log, std::vector<std::string>{"quad 9 26"});
    // The corners at y 448 take v 0 and those at y 0 take v 0x1000, so v runs opposite to y.
    const std::int16_t uv[4][2] = {{0, 0}, {0, 0x1000}, {0x1000, 0x1000}, {0x1000, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[i].u, uv[i][0]) << i;
        EXPECT_EQ(q[i].v, uv[i][1]) << i;
        EXPECT_EQ(std::vector<int>(q[i].colour, q[i].colour + 4), (std::vector<int>{128, 128, 128, 255})) << i;
    }
    EXPECT_EQ(q[0].y, 448.0f);
    EXPECT_EQ(q[2].x, 640.0f);

    render.log.clear();
    // Teardown reverses creation: the material goes first, then the texture it was made with.
    MOVRA::MovraDelete(driver);
    EXPECT_EQ(render.log, (std::vector<std::string>{"unmaterial 9", "untexture 5"}));
}

TEST_F(MovieDriver, BytesPerPixelAndConversionFollowTheFormat) {
    MOVRA::MovieFrameTexture picture{nullptr, 0, 16, 8};
    // The renderer takes its size from this shared picture, which is why it can be built here
    // without a decoder.
    MOVRA::FRAME::m_Shp = &picture;
    const std::vector<std::tuple<MOVRA::VD_TEXTURE_FORMAT, int, int>> cases = {{MOVRA::VD_ARGB_8888, 4, 1},
                                                                               {MOVRA::VD_ARGB_1555, 2, 2},
                                                                               {MOVRA::VD_RGB_565, 3 - 1, 3},
                                                                               {MOVRA::VD_YUY2, 2, 0}};
    for (const auto& [format, pitch, kind] : cases) {
        MOVRA::SHADERCORE_SINGLEDRAW_YUV_RENDERER r(nullptr, "FE", format);
        EXPECT_EQ(r.PitchMult(), pitch) << format;
        EXPECT_EQ(r.ConvertType(), kind) << format;
        EXPECT_EQ(r.Width(), 16);
    }
    // m_Shp is static and picture is a local, so the pointer is cleared before it can dangle into
    // later tests.
    MOVRA::FRAME::m_Shp = nullptr;
    EXPECT_EQ(movie_test::MovieHeap::outstanding, 0);
}

}  // namespace movie_video_driver_test
