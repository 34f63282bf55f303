// Graphics-library stand-in, drawing calls: vertex transforms, immediate-mode primitives, textures and
// palettes, the colour combiner (TEV), blending, depth and alpha tests, and the frame buffer copies.
// Each call is recorded into the CPU FIFO (gx_stream.h); the host rasteriser draws a recorded frame.
#pragma once
#include <cstdint>

#include "platform/gx/gx.h"

enum GXPrimitive : std::uint8_t {
    GX_QUADS = 0x80,
    GX_TRIANGLES = 0x90,
    GX_TRIANGLESTRIP = 0x98,
    GX_TRIANGLEFAN = 0xA0,
    GX_LINES = 0xA8,
    GX_LINESTRIP = 0xB0,
    GX_POINTS = 0xB8,
};
enum GXVtxFmt : std::uint8_t { GX_VTXFMT0 = 0 };
enum GXProjectionType : std::uint32_t { GX_PERSPECTIVE = 0, GX_ORTHOGRAPHIC = 1 };

// Texel formats (GX_TF_RGBA8 is in gx.h) and palette formats.
inline constexpr std::uint32_t GX_TF_I4 = 0;
inline constexpr std::uint32_t GX_TF_I8 = 1;
inline constexpr std::uint32_t GX_TF_IA4 = 2;
inline constexpr std::uint32_t GX_TF_IA8 = 3;
inline constexpr std::uint32_t GX_TF_RGB565 = 4;
inline constexpr std::uint32_t GX_TF_RGB5A3 = 5;
inline constexpr std::uint32_t GX_TF_C4 = 8;
inline constexpr std::uint32_t GX_TF_C8 = 9;
inline constexpr std::uint32_t GX_TF_C14X2 = 10;
inline constexpr std::uint32_t GX_TF_CMPR = 14;
enum GXTlutFmt : std::uint32_t { GX_TL_IA8 = 0, GX_TL_RGB565 = 1, GX_TL_RGB5A3 = 2 };
enum GXTexWrapMode : std::uint32_t { GX_CLAMP = 0, GX_REPEAT = 1, GX_MIRROR = 2 };
enum GXTexFilter : std::uint32_t {
    GX_NEAR = 0,
    GX_LINEAR = 1,
    GX_NEAR_MIP_NEAR = 2,
    GX_LIN_MIP_NEAR = 3,
    GX_NEAR_MIP_LIN = 4,
    GX_LIN_MIP_LIN = 5,
};
enum GXAnisotropy : std::uint32_t { GX_ANISO_1 = 0, GX_ANISO_2 = 1, GX_ANISO_4 = 2 };
// Maps and coordinates are numbered from 0 (GX_TEXMAP0 + n, GX_TEXCOORD0 + n).
enum GXTexMapID : std::uint32_t { GX_TEXMAP0 = 0, GX_TEXMAP_NULL = 0xFF };
enum GXTexCoordID : std::uint32_t { GX_TEXCOORD0 = 0, GX_TEXCOORD_NULL = 0xFF };
enum GXChannelID : std::uint32_t { GX_COLOR0A0 = 4, GX_COLOR_NULL = 0xFF };

// TEV inputs, operations and registers.
enum GXTevColorArg : std::uint32_t {
    GX_CC_CPREV = 0,
    GX_CC_APREV = 1,
    GX_CC_C0 = 2,
    GX_CC_A0 = 3,
    GX_CC_C1 = 4,
    GX_CC_A1 = 5,
    GX_CC_C2 = 6,
    GX_CC_A2 = 7,
    GX_CC_TEXC = 8,
    GX_CC_TEXA = 9,
    GX_CC_RASC = 10,
    GX_CC_RASA = 11,
    GX_CC_ONE = 12,
    GX_CC_HALF = 13,
    GX_CC_KONST = 14,
    GX_CC_ZERO = 15,
};
enum GXTevAlphaArg : std::uint32_t {
    GX_CA_APREV = 0,
    GX_CA_A0 = 1,
    GX_CA_A1 = 2,
    GX_CA_A2 = 3,
    GX_CA_TEXA = 4,
    GX_CA_RASA = 5,
    GX_CA_KONST = 6,
    GX_CA_ZERO = 7,
};
enum GXTevOp : std::uint32_t { GX_TEV_ADD = 0, GX_TEV_SUB = 1 };
enum GXTevBias : std::uint32_t { GX_TB_ZERO = 0, GX_TB_ADDHALF = 1, GX_TB_SUBHALF = 2 };
enum GXTevScale : std::uint32_t { GX_CS_SCALE_1 = 0, GX_CS_SCALE_2 = 1, GX_CS_SCALE_4 = 2, GX_CS_DIVIDE_2 = 3 };
enum GXTevRegID : std::uint32_t { GX_TEVPREV = 0, GX_TEVREG0 = 1, GX_TEVREG1 = 2, GX_TEVREG2 = 3 };
enum GXTevMode : std::uint32_t { GX_MODULATE = 0, GX_DECAL = 1, GX_BLEND = 2, GX_REPLACE = 3, GX_PASSCLR = 4 };
// Constant selections: 0 to 7 are fractions (8 = 1, 7/8, ... 1/8); 0x0C to 0x0F constant colours 0 to 3.
// 0x10 to 0x1F one component of a constant colour, spread: K n's red is 0x10 + n, green 0x14 + n, blue 0x18 + n,
// alpha 0x1C + n.
enum GXTevKColorSel : std::uint32_t {
    GX_TEV_KCSEL_1 = 0,
    GX_TEV_KCSEL_1_4 = 6,
    GX_TEV_KCSEL_K0 = 0x0C,
    GX_TEV_KCSEL_K1 = 0x0D,
    GX_TEV_KCSEL_K2 = 0x0E,
    GX_TEV_KCSEL_K3 = 0x0F,
};
enum GXTevKAlphaSel : std::uint32_t {
    GX_TEV_KASEL_1 = 0,
    GX_TEV_KASEL_K0_A = 0x1C,
    GX_TEV_KASEL_K1_A = 0x1D,
    GX_TEV_KASEL_K2_A = 0x1E,
    GX_TEV_KASEL_K3_A = 0x1F,
};
enum GXTevColorChan : std::uint32_t { GX_CH_RED = 0, GX_CH_GREEN = 1, GX_CH_BLUE = 2, GX_CH_ALPHA = 3 };

enum GXBlendMode : std::uint32_t { GX_BM_NONE = 0, GX_BM_BLEND = 1, GX_BM_LOGIC = 2, GX_BM_SUBTRACT = 3 };
// Factor 2 and 3 are the other side's colour: the destination's for a source factor and back.
enum GXBlendFactor : std::uint32_t {
    GX_BL_ZERO = 0,
    GX_BL_ONE = 1,
    GX_BL_SRCCLR = 2,
    GX_BL_INVSRCCLR = 3,
    GX_BL_SRCALPHA = 4,
    GX_BL_INVSRCALPHA = 5,
    GX_BL_DSTALPHA = 6,
    GX_BL_INVDSTALPHA = 7,
};
enum GXCompare : std::uint32_t {
    GX_NEVER = 0,
    GX_LESS = 1,
    GX_EQUAL = 2,
    GX_LEQUAL = 3,
    GX_GREATER = 4,
    GX_NEQUAL = 5,
    GX_GEQUAL = 6,
    GX_ALWAYS = 7,
};
enum GXAlphaOp : std::uint32_t { GX_AOP_AND = 0, GX_AOP_OR = 1, GX_AOP_XOR = 2, GX_AOP_XNOR = 3 };
enum GXFogType : std::uint32_t { GX_FOG_NONE = 0 };
enum GXZTexOp : std::uint32_t { GX_ZT_DISABLE = 0, GX_ZT_ADD = 1, GX_ZT_REPLACE = 2 };
// Depth formats of copies and depth textures.
inline constexpr std::uint32_t GX_TF_Z8 = 0x11;
inline constexpr std::uint32_t GX_TF_Z16 = 0x13;
inline constexpr std::uint32_t GX_TF_Z24X8 = 0x16;

// A colour register's value, each component a signed 10-bit number.
struct GXColorS10 {
    std::int16_t r, g, b, a;
};

// A texture as the GPU reads it; the image stays where the caller keeps it until the frame is drawn.
struct GXTexObj {
    const void* image = nullptr;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t format = 0;
    std::uint32_t wrapS = GX_CLAMP;
    std::uint32_t wrapT = GX_CLAMP;
    std::uint32_t tlut = 0xFFFFFFFFu;  // palette slot of a colour-index format
    std::uint32_t minFilter = GX_LINEAR;
    std::uint32_t magFilter = GX_LINEAR;
    float minLod = 0.0f;
    float maxLod = 0.0f;
    float lodBias = 0.0f;
    bool biasClamp = false;
    bool edgeLod = false;
    std::uint32_t anisotropy = GX_ANISO_1;
};
struct GXTlutObj {
    const void* lut = nullptr;
    std::uint32_t format = GX_TL_RGB5A3;
    std::uint16_t entries = 0;
};

void GXSetViewport(float x, float y, float width, float height, float nearZ, float farZ);
void GXSetScissor(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
void GXSetScissorBoxOffset(std::int32_t x, std::int32_t y);
// Rows of the matrix; clip = m x (x, y, z, 1).
void GXSetProjection(const float m[4][4], GXProjectionType type);
void GXLoadPosMtxImm(const float m[3][4], std::uint32_t id);
// The normal matrix under position matrix id: the upper-left 3 x 3 of m.
void GXLoadNrmMtxImm(const float m[3][4], std::uint32_t id);
void GXSetCurrentMtx(std::uint32_t id);

void GXBegin(GXPrimitive type, std::uint8_t format, std::uint16_t vertices);
// A vertex starts with its position; colour and texture coordinate follow it.
void GXPosition3f32(float x, float y, float z);
void GXColor4u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
void GXTexCoord2f32(float s, float t);
void GXEnd();

void GXInitTexObj(GXTexObj* obj, const void* image, std::uint16_t width, std::uint16_t height, std::uint32_t format,
                  GXTexWrapMode wrapS, GXTexWrapMode wrapT, bool mipmap);
void GXInitTexObjCI(GXTexObj* obj, const void* image, std::uint16_t width, std::uint16_t height, std::uint32_t format,
                    GXTexWrapMode wrapS, GXTexWrapMode wrapT, bool mipmap, std::uint32_t tlut);
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilter, GXTexFilter magFilter, float minLod, float maxLod,
                     float lodBias, bool biasClamp, bool edgeLod, GXAnisotropy anisotropy);
void GXLoadTexObj(const GXTexObj* obj, std::uint32_t map);
void GXInitTlutObj(GXTlutObj* obj, const void* lut, GXTlutFmt format, std::uint16_t entries);
void GXLoadTlut(const GXTlutObj* obj, std::uint32_t tlut);

void GXSetNumChans(std::uint8_t count);
void GXSetNumTevStages(std::uint8_t count);
void GXSetTevOrder(std::uint32_t stage, std::uint32_t coord, std::uint32_t map, std::uint32_t channel);
void GXSetTevColorIn(std::uint32_t stage, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
void GXSetTevAlphaIn(std::uint32_t stage, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
void GXSetTevColorOp(std::uint32_t stage, GXTevOp op, GXTevBias bias, GXTevScale scale, bool clamp, GXTevRegID out);
void GXSetTevAlphaOp(std::uint32_t stage, GXTevOp op, GXTevBias bias, GXTevScale scale, bool clamp, GXTevRegID out);
// The usual combinations, set through the four calls above.
void GXSetTevOp(std::uint32_t stage, GXTevMode mode);
void GXSetTevColor(GXTevRegID reg, GXColor colour);
void GXSetTevColorS10(GXTevRegID reg, GXColorS10 colour);
void GXSetTevKColor(std::uint32_t id, GXColor colour);
void GXSetTevKColorSel(std::uint32_t stage, std::uint32_t sel);
void GXSetTevKAlphaSel(std::uint32_t stage, std::uint32_t sel);
void GXSetTevSwapMode(std::uint32_t stage, std::uint32_t rasTable, std::uint32_t texTable);
void GXSetTevSwapModeTable(std::uint32_t table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha);

// Indirect texturing: the count of indirect stages, a stage without indirect offset, and a stage that
// repeats the previous stage's texture coordinate.
void GXSetNumIndStages(std::uint8_t count);
void GXSetTevDirect(std::uint32_t stage);
void GXSetTevIndRepeat(std::uint32_t stage);

void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, std::uint32_t logicOp);
void GXSetZMode(bool compare, GXCompare func, bool update);
void GXSetAlphaCompare(GXCompare comp0, std::uint8_t ref0, GXAlphaOp op, GXCompare comp1, std::uint8_t ref1);
void GXSetZTexture(GXZTexOp op, std::uint32_t format, std::uint32_t bias);
void GXSetFog(GXFogType type, float startZ, float endZ, float nearZ, float farZ, GXColor colour);
// A constant alpha written in place of the computed one.
void GXSetDstAlpha(bool enable, std::uint8_t alpha);
void GXSetColorUpdate(bool enable);
void GXSetAlphaUpdate(bool enable);

// Frame buffer copies: the clear values of a clearing copy, a rectangle into a texture in memory
// (RGBA8, RGB565 or I8, tiled), and a rectangle to the display.
void GXSetCopyClear(GXColor colour, std::uint32_t z);
void GXSetTexCopySrc(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height);
void GXSetTexCopyDst(std::uint16_t width, std::uint16_t height, std::uint32_t format, bool mipmap);
void GXCopyTex(void* dest, bool clear);
void GXSetDispCopySrc(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height);
void GXCopyDisp(void* dest, bool clear);
