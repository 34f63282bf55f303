/*
 * Copies the decoder's latest picture into a tiled texture and draws that texture as a quad. The
 * driver owns one renderer, which takes its size from the shared FRAME::m_Shp when it is built, so
 * the codec must have read the movie header by then. Draw goes through Convert and YUV_convert to
 * the tiled writer, which fills the memory registered as the texture, and Render shows what that
 * memory holds. The pixels come from FRAME::m_Shp, not from the frame passed in, so a frame is
 * drawn before the next is decoded.
 */
#include "framework/movie/video_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/movie/movie_render_services.h"
#include "framework/movie/movie_system.h"

namespace MOVRA {

namespace {

constexpr int kTileWidth = 8;
constexpr int kTileRows = 4;
constexpr int kBlockTiles = 4;  // a 128-byte block: four tiles side by side
constexpr int kBorderY = 48;
constexpr int kBorderUV = 24;

// One plane. Tiles past the width are not written: they would land on the next band, or past the
// plane at the last one.
void TilePlane(const std::uint8_t* source, int pitch, int width, int height, std::uint8_t* target) {
    // Widths round up to whole tiles: 20 texels take 3 tiles, so a band is 3 x 32 = 96 bytes. The
    // copy may then read up to 7 bytes past the width and 3 rows past the height, which must be
    // readable; in Convert's pictures the border lies there.
    const int tilesPerBand = (width + kTileWidth - 1) / kTileWidth;
    const std::size_t bandBytes = static_cast<std::size_t>(tilesPerBand) * kTileWidth * kTileRows;
    const int blocks = (width + kTileWidth * kBlockTiles - 1) / (kTileWidth * kBlockTiles);
    std::uint8_t* band = target;
    for (int row = 0; row < height; row += kTileRows, band += bandBytes) {
        std::uint8_t* out = band;
        for (int block = 0; block < blocks; ++block) {
            for (int tile = 0; tile < kBlockTiles; ++tile) {
                const int column = (block * kBlockTiles + tile) * kTileWidth;
                if (column >= tilesPerBand * kTileWidth) {
                    break;
                }
                for (int r = 0; r < kTileRows; ++r) {
                    std::memcpy(out, source + static_cast<std::ptrdiff_t>(row + r) * pitch + column, kTileWidth);
                    out += kTileWidth;
                }
            }
        }
    }
}

}  // namespace

// A 20 x 10 plane takes 3 bands of 96 bytes, 288 in all. The rounding has to match TilePlane's,
// because yuvtorgb32 finds the U and V planes by this size.
std::size_t TiledPlaneBytes(int width, int height) {
    if (width < 1 || height < 1) {
        return 0;
    }
    const auto bands = static_cast<std::size_t>((height + kTileRows - 1) / kTileRows);
    return bands * static_cast<std::size_t>((width + kTileWidth - 1) / kTileWidth) * kTileWidth * kTileRows;
}

void yuvtorgb32(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* target, int width,
                int height, int sourcePitch) {
    TilePlane(y, sourcePitch, width, height, target);
    // For 640 x 480, U starts after 307200 bytes of Y, and V starts 76800 bytes later at 384000.
    std::uint8_t* uTarget = target + TiledPlaneBytes(width, height);
    TilePlane(u, sourcePitch / 2, width / 2, height / 2, uTarget);
    TilePlane(v, sourcePitch / 2, width / 2, height / 2, uTarget + TiledPlaneBytes(width / 2, height / 2));
    // The data cache is flushed over each plane here on the console; host memory needs nothing.
}

int YUV_convert(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int sourcePitch, int width,
                int height, std::uint8_t* target, int targetPitch, int) {
    if (sourcePitch % 2 != 0) {
        return 2;
    }
    if (targetPitch % 8 != 0) {
        return 3;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(target);
    if (at % 8 != 0) {
        if (at % 4 != 0) {
            return 4;
        }
        target += 4;
        // With the rounding below, an even width loses two columns: 640 becomes 639, then 638.
        width -= 1;
    }
    width &= ~1;
    if (width < 2 || height < 1) {
        return 1;
    }
    yuvtorgb32(y, u, v, target, width, height, sourcePitch);
    return 0;
}

// ---- the renderer

SHADERCORE_SINGLEDRAW_YUV_RENDERER::SHADERCORE_SINGLEDRAW_YUV_RENDERER(const FRAME* frame, const char* renderGroup,
                                                                       VD_TEXTURE_FORMAT format)
    : m_ConvertMode(format) {
    // A VP6 frame, or none, gets v from 0 to 0x1000; another frame type gets the two ends swapped,
    // which turns the picture over.
    m_flipVertical = frame != nullptr && frame->m_FrameType != FRAME_VP6;
    if (FRAME::m_Shp != nullptr) {
        m_Width = FRAME::m_Shp->width;
        m_Height = FRAME::m_Shp->height;
    }
    m_U0 = 0;
    m_U1 = 0x1000;
    m_V0 = m_flipVertical ? 0x1000 : 0;
    m_V1 = m_flipVertical ? 0 : 0x1000;

    sFrame& slice = m_Frame[0];
    // Room for the three tiled planes even where a small picture's tiles exceed width x height x 4.
    const std::size_t planes = TiledPlaneBytes(m_Width, m_Height) + 2 * TiledPlaneBytes(m_Width / 2, m_Height / 2);
    // At 2 x 2 each plane still needs a whole 32-byte tile, 96 bytes in all, while 2 x 2 x 4 is
    // only 16.
    slice.m_TextureBytes = std::max(static_cast<std::size_t>(m_Width) * m_Height * 4, planes);
    slice.m_TextureDataUnaligned = MovraAlloc(
        "MOVRA::SHADERCORE_SINGLEDRAW_YUV_RENDERER::SHADERCORE_SINGLEDRAW_YUV_RENDERER", slice.m_TextureBytes + 128, 4);
    if (slice.m_TextureDataUnaligned != nullptr) {
        const auto at = reinterpret_cast<std::uintptr_t>(slice.m_TextureDataUnaligned);
        // Rounds up to a 128-byte boundary, so 0x1004 becomes 0x1080. The step is at most 127
        // bytes, which the 128 extra bytes cover; the unrounded pointer is kept for freeing.
        slice.m_TextureData = reinterpret_cast<std::uint8_t*>((at + 127) & ~std::uintptr_t{127});
        std::memset(slice.m_TextureData, 0, slice.m_TextureBytes);
        if (iMovieRenderServices* render = MovieRender()) {
            char name[32];
            std::snprintf(name, sizeof name, "movietexture%d_%d", 0, 0);
            slice.m_Texture =
                render->RegisterTexture(name, static_cast<std::uint16_t>(m_Width), static_cast<std::uint16_t>(m_Height),
                                        slice.m_TextureData, slice.m_TextureBytes, kMovieTextureFormat, 0,
                                        kMovieTextureFlags, 1);
            // Without a texture the material keeps its invalid handle, and Render draws nothing.
            if (slice.m_Texture != iMovieRenderServices::kInvalidTexture) {
                slice.m_Material = render->RegisterMaterial(slice.m_Texture, renderGroup, kMovieLayerType);
            }
            if (slice.m_Material != iMovieRenderServices::kInvalidMaterial) {
                render->MaterialSetAlphaMode(slice.m_Material, 2);
                render->MaterialSetZCompareEnable(slice.m_Material, true);
                render->MaterialSetZWriteEnable(slice.m_Material, false);
                render->MaterialSetIsWrapping(slice.m_Material, 0, 0);
                render->MaterialSetTextureMode(slice.m_Material, 1);
                render->MaterialSetTextureColourComponent(slice.m_Material, 0);
            }
        }
    }
    // In this renderer the two values only go to YUV_convert, which tests the pitch and ignores
    // the kind, so what it writes is tiled YUV for each format.
    switch (format) {
        case VD_ARGB_8888:
            m_PitchMult = 4, m_ConvertType = 1;
            break;
        case VD_ARGB_1555:
            m_PitchMult = 2, m_ConvertType = 2;
            break;
        case VD_RGB_565:
            m_PitchMult = 2, m_ConvertType = 3;
            break;
        default:
            m_PitchMult = 2, m_ConvertType = 0;
            break;
    }
}

// Undoes the constructor backwards: the material that uses the texture, the texture over the
// memory, then the memory. The memory is freed even when there are no render services to
// unregister with.
SHADERCORE_SINGLEDRAW_YUV_RENDERER::~SHADERCORE_SINGLEDRAW_YUV_RENDERER() {
    for (sFrame& slice : m_Frame) {
        if (iMovieRenderServices* render = MovieRender()) {
            if (slice.m_Material != iMovieRenderServices::kInvalidMaterial) {
                render->UnRegisterMaterial(slice.m_Material);
            }
            if (slice.m_Texture != iMovieRenderServices::kInvalidTexture) {
                render->UnRegisterTexture(slice.m_Texture);
            }
        }
        MovraFree(slice.m_TextureDataUnaligned);
        slice = sFrame{};
    }
}

void SHADERCORE_SINGLEDRAW_YUV_RENDERER::Convert(const FRAME* frame) {
    if (iMovieRenderServices* render = MovieRender()) {
        // The wait comes before any write, since the texture memory is overwritten in place and a
        // scene may still be reading it.
        render->SceneWaitRender(false);
    }
    const MovieFrameTexture* picture = FRAME::m_Shp;
    sFrame& slice = m_Frame[m_BufferToUse];
    // A refused picture leaves the texture as it was, so the previous one stays visible. The size
    // must match because the texture memory was sized once, in the constructor.
    if (frame == nullptr || frame->m_FrameType != FRAME_VP6 || picture == nullptr || picture->data == nullptr ||
        slice.m_TextureData == nullptr || picture->width != m_Width || picture->height != m_Height) {
        return;
    }
    // Y has a border of 48 texels on each side, U and V one of 24. At 640 x 480 the pitch is 736
    // and the Y plane 736 x 576 = 423936 bytes; the picture's Y starts at 48 x 736 + 48 = 35376,
    // its U at 423936 + 24 x 368 + 24 = 432792.
    const std::size_t pitch = static_cast<std::size_t>(m_Width) + 2 * kBorderY;
    const std::size_t uvPitch = pitch / 2;
    const std::size_t yPlane = pitch * (static_cast<std::size_t>(m_Height) + 2 * kBorderY);
    const std::size_t uvPlane = uvPitch * ((static_cast<std::size_t>(m_Height) + 2 * kBorderY) / 2);
    const std::uint8_t* y = picture->data + kBorderY * pitch + kBorderY;
    const std::uint8_t* u = picture->data + yPlane + kBorderUV * uvPitch + kBorderUV;
    const std::uint8_t* v = picture->data + yPlane + uvPlane + kBorderUV * uvPitch + kBorderUV;
    (void)YUV_convert(y, u, v, static_cast<int>(pitch), m_Width, m_Height, slice.m_TextureData, m_Width * m_PitchMult,
                      m_ConvertType);
}

void SHADERCORE_SINGLEDRAW_YUV_RENDERER::Render(const cVector& c0, const cVector& c1, const cVector& c2,
                                                const cVector& c3, std::uint32_t colour) const {
    iMovieRenderServices* render = MovieRender();
    const sFrame& slice = m_Frame[0];
    if (render == nullptr || slice.m_Material == iMovieRenderServices::kInvalidMaterial) {
        return;
    }
    const auto byte = [colour](int i) { return static_cast<std::uint8_t>(colour >> (8 * i)); };
    // The colour is unpacked lowest byte first. The top byte is doubled and capped, so the default
    // 0x80 gives 255.
    const std::uint8_t rgba[4] = {byte(0), byte(1), byte(2), static_cast<std::uint8_t>(std::min(2 * byte(3), 255))};
    const cVector* corners[4] = {&c0, &c1, &c2, &c3};
    // The corners map to (u0, v0), (u0, v1), (u1, v1) and (u1, v0), so callers must pass them in
    // order around the quad.
    const std::int16_t us[4] = {m_U0, m_U0, m_U1, m_U1};
    const std::int16_t vs[4] = {m_V0, m_V1, m_V1, m_V0};
    MovieVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i].x = corners[i]->x;
        quad[i].y = corners[i]->y;
        quad[i].z = corners[i]->z;
        quad[i].w = corners[i]->w;
        quad[i].u = us[i];
        quad[i].v = vs[i];
        std::memcpy(quad[i].colour, rgba, sizeof rgba);
    }
    (void)render->AddQuad2D(slice.m_Material, kMovieQuadFlags, quad);
}

// ---- the driver

VIDEO_DRIVER* SHADERCORE_VD_create(DECODER* decoder, const FRAME* frame, const char* renderGroup,
                                   VD_TEXTURE_FORMAT format) {
    return MovraNew<SHADERCORE_VD_ONE_TEXTURE>("MOVRA::VIDEO_DRIVER::SHADERCORE_VD_ONE_TEXTURE", decoder, frame,
                                               renderGroup, format);
}

SHADERCORE_VD_ONE_TEXTURE::SHADERCORE_VD_ONE_TEXTURE(DECODER* decoder, const FRAME* frame, const char* renderGroup,
                                                     VD_TEXTURE_FORMAT format) {
    m_pdecoder = decoder;
    m_Colour = kDefaultDriverColour;
    // This is null without memory; the methods test for it, and Draw still releases its frames.
    m_YUV_Rend = MovraNew<SHADERCORE_SINGLEDRAW_YUV_RENDERER>(
        "MOVRA::SHADERCORE_VD_ONE_TEXTURE::SHADERCORE_SINGLEDRAW_YUV_RENDERER", frame, renderGroup, format);
}

SHADERCORE_VD_ONE_TEXTURE::~SHADERCORE_VD_ONE_TEXTURE() {
    MovraDelete(m_YUV_Rend);
}

void SHADERCORE_VD_ONE_TEXTURE::SetPosition(float x, float y, float z) {
    if (m_YUV_Rend != nullptr) {
        m_YUV_Rend->SetPosition(x, y, z);
    }
}

void SHADERCORE_VD_ONE_TEXTURE::SetScale(float sx, float sy) {
    if (m_YUV_Rend != nullptr) {
        m_YUV_Rend->SetScale(sx, sy);
    }
}

void SHADERCORE_VD_ONE_TEXTURE::Draw(FRAME* frame) {
    if (m_YUV_Rend != nullptr) {
        m_YUV_Rend->Convert(frame);
    }
    // The planes are already copied, so the codec can reuse the frame. It is released even when
    // nothing was uploaded: frames held back would use up the codec's list, and Decode aborts when
    // none is free.
    if (m_pdecoder != nullptr) {
        m_pdecoder->ReleaseFrame(frame);
    }
}

void SHADERCORE_VD_ONE_TEXTURE::Render(const cVector& c0, const cVector& c1, const cVector& c2, const cVector& c3) {
    if (m_YUV_Rend != nullptr) {
        m_YUV_Rend->Render(c0, c1, c2, c3, m_Colour);
    }
}

}  // namespace MOVRA
