// The movie video driver: copies each decoded picture's Y, U and V planes into one texture in the
// GPU's tiled 8-bit layout (tiles of 8 x 4 texels, one layer per plane), registers it with a material
// on the movie's layer group, and draws it as one textured quad. Turning YUV into colour is the shader
// core's (texture format 15).
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/maths/vector.h"
#include "framework/movie/movie_decoder.h"

namespace MOVRA {

enum VD_TEXTURE_FORMAT : std::int32_t {
    VD_ARGB_8888 = 1,
    VD_ARGB_1555 = 2,
    VD_RGB_565 = 3,
    VD_YUY2 = 4,
    VD_TEX_DEFAULT = 2,
};

inline constexpr std::uint32_t kMovieTextureFormat = 15;
inline constexpr std::uint32_t kMovieTextureFlags = 0x40000;
inline constexpr int kMovieLayerType = 2;
inline constexpr std::uint32_t kMovieQuadFlags = 26;
inline constexpr std::uint32_t kDefaultDriverColour = 0x80808080;

// Bytes of one plane in the tiled layout: bands of 4 rows, each of (width + 7) / 8 tiles of 32 bytes.
[[nodiscard]] std::size_t TiledPlaneBytes(int width, int height);

// Uploads the three planes (Y at width x height, U and V at half of each) into the tiled layout, the
// planes one after the other. 0 when done; otherwise nothing is written and: 2 an odd source pitch,
// 3 a target pitch that is not a multiple of 8, 4 a target not on a 4-byte boundary, 1 a width below 2
// (after rounding down to even; a target on a 4- but not an 8-byte boundary first moves up by 4 and
// loses a column) or a height below 1.
[[nodiscard]] int YUV_convert(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int sourcePitch,
                              int width, int height, std::uint8_t* target, int targetPitch, int conversionKind);
// The tiled writer itself (it writes YUV, whatever its name says).
void yuvtorgb32(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* target, int width,
                int height, int sourcePitch);

class VIDEO_DRIVER {
public:
    virtual ~VIDEO_DRIVER() = default;
    virtual void ConstructInplace(DECODER* decoder) { m_pdecoder = decoder; }
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void SetScale(float sx, float sy) = 0;
    virtual void Draw(FRAME* frame) = 0;
    virtual void ReDraw() = 0;
    virtual void CompleteDraw() {}
    virtual void Render(const cVector& c0, const cVector& c1, const cVector& c2, const cVector& c3) {
        (void)c0, (void)c1, (void)c2, (void)c3;
    }

    DECODER* m_pdecoder = nullptr;
    std::uint32_t m_Colour = kDefaultDriverColour;
};

struct sFrame {
    void* m_TextureDataUnaligned = nullptr;
    std::uint8_t* m_TextureData = nullptr;
    std::size_t m_TextureBytes = 0;
    std::int32_t m_Texture = -1;
    std::int16_t m_Material = 0;  // the shader core's invalid handle
};

class SHADERCORE_SINGLEDRAW_YUV_RENDERER {
public:
    static constexpr int kSlices = 40;

    SHADERCORE_SINGLEDRAW_YUV_RENDERER(const FRAME* frame, const char* renderGroup, VD_TEXTURE_FORMAT format);
    ~SHADERCORE_SINGLEDRAW_YUV_RENDERER();
    SHADERCORE_SINGLEDRAW_YUV_RENDERER(const SHADERCORE_SINGLEDRAW_YUV_RENDERER&) = delete;
    SHADERCORE_SINGLEDRAW_YUV_RENDERER& operator=(const SHADERCORE_SINGLEDRAW_YUV_RENDERER&) = delete;

    // Uploads a frame's picture into the texture.
    void Convert(const FRAME* frame);
    void Render(const cVector& c0, const cVector& c1, const cVector& c2, const cVector& c3, std::uint32_t colour) const;
    void SetPosition(float x, float y, float z) { m_x = x, m_y = y, m_z = z; }
    void SetScale(float sx, float sy) { m_sx = sx, m_sy = sy; }

    [[nodiscard]] const sFrame& Slice() const { return m_Frame[0]; }
    [[nodiscard]] int Width() const { return m_Width; }
    [[nodiscard]] int Height() const { return m_Height; }
    [[nodiscard]] int PitchMult() const { return m_PitchMult; }
    [[nodiscard]] int ConvertType() const { return m_ConvertType; }

private:
    bool m_flipVertical = false;
    float m_x = 0.0f, m_y = 0.0f, m_z = 0.0f, m_sx = 1.0f, m_sy = 1.0f;
    int m_Width = 0;
    int m_Height = 0;
    std::int16_t m_V0 = 0, m_V1 = 0x1000, m_U0 = 0, m_U1 = 0x1000;
    VD_TEXTURE_FORMAT m_ConvertMode = VD_ARGB_8888;
    int m_PitchMult = 4;
    int m_ConvertType = 1;
    unsigned m_BufferToUse = 0;
    sFrame m_Frame[kSlices];
};

class SHADERCORE_VD_ONE_TEXTURE final : public VIDEO_DRIVER {
public:
    SHADERCORE_VD_ONE_TEXTURE(DECODER* decoder, const FRAME* frame, const char* renderGroup, VD_TEXTURE_FORMAT format);
    ~SHADERCORE_VD_ONE_TEXTURE() override;
    SHADERCORE_VD_ONE_TEXTURE(const SHADERCORE_VD_ONE_TEXTURE&) = delete;
    SHADERCORE_VD_ONE_TEXTURE& operator=(const SHADERCORE_VD_ONE_TEXTURE&) = delete;

    void SetPosition(float x, float y, float z) override;
    void SetScale(float sx, float sy) override;
    // Uploads the frame and hands it back to the codec at once.
    void Draw(FRAME* frame) override;
    void ReDraw() override {}
    void Render(const cVector& c0, const cVector& c1, const cVector& c2, const cVector& c3) override;

    [[nodiscard]] const SHADERCORE_SINGLEDRAW_YUV_RENDERER* Renderer() const { return m_YUV_Rend; }

private:
    int m_CurRend = 0;
    int m_FirstTime = 0;
    SHADERCORE_SINGLEDRAW_YUV_RENDERER* m_YUV_Rend = nullptr;
};

// A driver in the library's memory for the decoder and its first frame; null without memory.
[[nodiscard]] VIDEO_DRIVER* SHADERCORE_VD_create(DECODER* decoder, const FRAME* frame, const char* renderGroup,
                                                 VD_TEXTURE_FORMAT format);

}  // namespace MOVRA
