// Graphics-library stand-in, the calls of the renderer's draw loop: vertex descriptors and attribute
// formats, arrays in memory, display lists, matrices and lights loaded by index from an array, colour
// channels, culling, texture-coordinate generation and the caches. Recorded like the drawing calls;
// the host rasteriser plays display lists back through the descriptors.
#pragma once
#include <cstdint>

#include "platform/gx/gx.h"

enum GXAttr : std::uint32_t {
    GX_VA_PNMTXIDX = 0,
    GX_VA_POS = 9,
    GX_VA_NRM = 10,
    GX_VA_CLR0 = 11,
    GX_VA_CLR1 = 12,
    GX_VA_TEX0 = 13,  // to GX_VA_TEX7 = 20
    GX_POS_MTX_ARRAY = 21,
    GX_NRM_MTX_ARRAY = 22,
    GX_TEX_MTX_ARRAY = 23,
    GX_LIGHT_ARRAY = 24,
    GX_VA_NBT = 25,
};
enum GXAttrType : std::uint32_t { GX_NONE = 0, GX_DIRECT = 1, GX_INDEX8 = 2, GX_INDEX16 = 3 };
enum GXCompCnt : std::uint32_t {
    GX_POS_XY = 0,
    GX_POS_XYZ = 1,
    GX_NRM_XYZ = 0,
    GX_NRM_NBT = 1,
    GX_CLR_RGB = 0,
    GX_CLR_RGBA = 1,
    GX_TEX_S = 0,
    GX_TEX_ST = 1
};
// Component types: numbers for positions, normals and texture coordinates, colours for colours.
enum GXCompType : std::uint32_t {
    GX_U8 = 0,
    GX_S8 = 1,
    GX_U16 = 2,
    GX_S16 = 3,
    GX_F32 = 4,
    GX_RGB565 = 0,
    GX_RGB8 = 1,
    GX_RGBX8 = 2,
    GX_RGBA4 = 3,
    GX_RGBA6 = 4,
    GX_RGBA8 = 5,
};
enum GXCullMode : std::uint32_t { GX_CULL_NONE = 0, GX_CULL_FRONT = 1, GX_CULL_BACK = 2, GX_CULL_ALL = 3 };
enum GXClipMode : std::uint32_t { GX_CLIP_ENABLE = 0, GX_CLIP_DISABLE = 1 };
enum GXColorSrc : std::uint32_t { GX_SRC_REG = 0, GX_SRC_VTX = 1 };
enum GXChannel : std::uint32_t { GX_COLOR0 = 0, GX_COLOR1 = 1, GX_ALPHA0 = 2, GX_ALPHA1 = 3 };
enum GXDiffuseFn : std::uint32_t { GX_DF_NONE = 0, GX_DF_SIGN = 1, GX_DF_CLAMP = 2 };
enum GXAttnFn : std::uint32_t { GX_AF_SPEC = 0, GX_AF_SPOT = 1, GX_AF_NONE = 2 };
enum GXTexGenType : std::uint32_t { GX_TG_MTX3x4 = 0, GX_TG_MTX2x4 = 1 };
enum GXTexGenSrc : std::uint32_t { GX_TG_POS = 0, GX_TG_NRM = 1, GX_TG_TEX0 = 4 };
inline constexpr std::uint32_t GX_PNMTX0 = 0;
inline constexpr std::uint32_t GX_TEXMTX0 = 30;  // matrix n is 30 + 3n
inline constexpr std::uint32_t GX_TEXMTX4 = 42;
inline constexpr std::uint32_t GX_TEXMTX6 = 48;
inline constexpr std::uint32_t GX_IDENTITY = 60;

void GXClearVtxDesc();
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
void GXSetVtxAttrFmt(std::uint32_t format, GXAttr attr, GXCompCnt count, GXCompType type, std::uint8_t frac);
// An array stays where the caller keeps it until the frame is drawn.
void GXSetArray(GXAttr attr, const void* base, std::uint8_t stride);
// The list stays where the caller keeps it until the frame is drawn.
void GXCallDisplayList(const void* list, std::uint32_t size);

void GXLoadPosMtxIndx(std::uint16_t index, std::uint32_t id);
void GXLoadNrmMtxIndx3x3(std::uint16_t index, std::uint32_t id);
void GXLoadTexMtxIndx(std::uint16_t index, std::uint32_t id, GXTexGenType type);
void GXLoadLightObjIndx(std::uint32_t index, std::uint32_t light);

void GXSetChanCtrl(GXChannel channel, bool enable, GXColorSrc ambient, GXColorSrc material, std::uint32_t lights,
                   GXDiffuseFn diffuse, GXAttnFn attenuation);
void GXSetChanAmbColor(GXChannel channel, GXColor colour);
void GXSetChanMatColor(GXChannel channel, GXColor colour);

void GXSetCullMode(GXCullMode mode);
void GXSetClipMode(GXClipMode mode);
void GXSetNumTexGens(std::uint8_t count);
void GXSetTexCoordGen(std::uint32_t coord, GXTexGenType type, GXTexGenSrc source, std::uint32_t matrix);
void GXSetDither(bool enable);
void GXSetZCompLoc(bool beforeTexturing);
void GXInvalidateVtxCache();
void GXInvalidateTexAll();
