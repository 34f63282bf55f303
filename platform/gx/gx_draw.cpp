/*
 * Turns drawing calls into commands for the host GPU. Each call packs its arguments into 32-bit
 * words, floats as their bits and pointers as two halves, and hands them to Host::GXWrite; nothing
 * is drawn here. Texture and palette objects are filled in by the init calls and reach the stream
 * only when loaded. The viewport, scissor, clear and display-copy calls also update the record
 * shared with gx_display.cpp, which therefore shows the latest call even while its command waits
 * in the FIFO.
 */
#include "platform/gx/gx_draw.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <vector>

#include "platform/gx/gx_display.h"
#include "platform/gx/gx_stream.h"

namespace {

using Host::GXOp;

// For short argument lists known at the call; the matrix loads fill an array and call GXWrite
// themselves.
void Put(GXOp op, std::initializer_list<std::uint32_t> args) {
    Host::GXWrite(op, std::data(args), static_cast<std::uint16_t>(args.size()));
}

// Keeps the exact bits instead of converting the value: 1.0f becomes 0x3F800000, and the reader
// casts it back.
std::uint32_t F(float value) {
    return std::bit_cast<std::uint32_t>(value);
}
std::uint32_t Low(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}
// Widened to 64 bits before the shift, because shifting a 32-bit pointer value by 32 would be
// undefined. 0x123456789 splits into low 0x23456789 and high 0x1.
std::uint32_t High(const void* p) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) >> 32);
}
// Red goes in the lowest byte: r 0x11, g 0x22, b 0x33, a 0x44 give 0x44332211.
std::uint32_t Pack(GXColor c) {
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}

}  // namespace

void GXSetViewport(float x, float y, float width, float height, float nearZ, float farZ) {
    Put(GXOp::Viewport, {F(x), F(y), F(width), F(height), F(nearZ), F(farZ)});
    const float v[6] = {x, y, width, height, nearZ, farZ};
    std::copy(v, v + 6, Host::DisplayCopyStateForCalls().viewport);
}

void GXSetScissor(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
    Put(GXOp::Scissor, {x, y, width, height});
    const std::uint32_t r[4] = {x, y, width, height};
    std::copy(r, r + 4, Host::DisplayCopyStateForCalls().scissor);
}

// Negative offsets keep their two's complement bits, so -1 travels as 0xFFFFFFFF.
void GXSetScissorBoxOffset(std::int32_t x, std::int32_t y) {
    Put(GXOp::ScissorBoxOffset, {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
}

void GXSetProjection(const float m[4][4], GXProjectionType type) {
    std::uint32_t args[17];
    for (int i = 0; i < 16; ++i) {
        // Row by row: i = 6 takes m[1][2]. The projection type follows the 16 elements as the last
        // word.
        args[i] = F(m[i / 4][i % 4]);
    }
    args[16] = type;
    Host::GXWrite(GXOp::Projection, args, 17);
}

void GXLoadPosMtxImm(const float m[3][4], std::uint32_t id) {
    std::uint32_t args[13];
    for (int i = 0; i < 12; ++i) {
        args[i] = F(m[i / 4][i % 4]);
    }
    args[12] = id;
    Host::GXWrite(GXOp::PosMtx, args, 13);
}

void GXLoadNrmMtxImm(const float m[3][4], std::uint32_t id) {
    std::uint32_t args[10];
    for (int i = 0; i < 9; ++i) {
        // Takes the left 3 x 3 part of the 3 x 4 matrix and leaves out its fourth column: i = 5 is
        // m[1][2], and i = 6 goes on to m[2][0].
        args[i] = F(m[i / 3][i % 3]);
    }
    args[9] = id;
    Host::GXWrite(GXOp::NrmMtx, args, 10);
}

void GXSetCurrentMtx(std::uint32_t id) {
    Put(GXOp::CurrentMtx, {id});
}

// Opens a primitive whose vertices follow as separate commands until GXEnd. The vertex count is
// sent as given and is not checked against the positions that follow.
void GXBegin(GXPrimitive type, std::uint8_t format, std::uint16_t vertices) {
    Put(GXOp::Begin, {type, format, vertices});
}
void GXPosition3f32(float x, float y, float z) {
    Put(GXOp::Position, {F(x), F(y), F(z)});
}
void GXColor4u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    Put(GXOp::Colour, {Pack(GXColor{r, g, b, a})});
}
void GXTexCoord2f32(float s, float t) {
    Put(GXOp::TexCoord, {F(s), F(t)});
}
void GXEnd() {
    Put(GXOp::End, {});
}

// Resets the whole object first, so palette and level-of-detail settings made earlier are lost.
// GXInitTexObjLOD therefore has to come after this call.
void GXInitTexObj(GXTexObj* obj, const void* image, std::uint16_t width, std::uint16_t height, std::uint32_t format,
                  GXTexWrapMode wrapS, GXTexWrapMode wrapT, bool mipmap) {
    *obj = GXTexObj{};
    obj->image = image;
    obj->width = width;
    obj->height = height;
    obj->format = format;
    obj->wrapS = wrapS;
    obj->wrapT = wrapT;
    obj->minFilter = mipmap ? GX_LIN_MIP_LIN : GX_LINEAR;
}

void GXInitTexObjCI(GXTexObj* obj, const void* image, std::uint16_t width, std::uint16_t height, std::uint32_t format,
                    GXTexWrapMode wrapS, GXTexWrapMode wrapT, bool mipmap, std::uint32_t tlut) {
    GXInitTexObj(obj, image, width, height, format, wrapS, wrapT, mipmap);
    // Set after GXInitTexObj, which would otherwise clear it.
    obj->tlut = tlut;
}

void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilter, GXTexFilter magFilter, float minLod, float maxLod,
                     float lodBias, bool biasClamp, bool edgeLod, GXAnisotropy anisotropy) {
    obj->minFilter = minFilter;
    obj->magFilter = magFilter;
    obj->minLod = minLod;
    obj->maxLod = maxLod;
    obj->lodBias = lodBias;
    obj->biasClamp = biasClamp;
    obj->edgeLod = edgeLod;
    obj->anisotropy = anisotropy;
}

// The object's fields are read now, so later changes to it need another load. Of the image only
// the address is sent, not its texels.
void GXLoadTexObj(const GXTexObj* obj, std::uint32_t map) {
    // One word holds three settings: anisotropy in the low bits, bias clamp in bit 8 and edge
    // level of detail in bit 9. Anisotropy value 2 with both switched on gives 0x302.
    const std::uint32_t flags = obj->anisotropy | (obj->biasClamp ? 1u : 0u) << 8 | (obj->edgeLod ? 1u : 0u) << 9;
    Put(GXOp::LoadTexObj,
        {map, Low(obj->image), High(obj->image), obj->width, obj->height, obj->format, obj->wrapS, obj->wrapT,
         obj->tlut, obj->minFilter, obj->magFilter, F(obj->minLod), F(obj->maxLod), F(obj->lodBias), flags});
}

void GXInitTlutObj(GXTlutObj* obj, const void* lut, GXTlutFmt format, std::uint16_t entries) {
    *obj = GXTlutObj{lut, format, entries};
}

// Sends the palette's address and entry count; the entries themselves stay in the caller's memory.
void GXLoadTlut(const GXTlutObj* obj, std::uint32_t tlut) {
    Put(GXOp::LoadTlut, {tlut, Low(obj->lut), High(obj->lut), obj->format, obj->entries});
}

void GXSetNumChans(std::uint8_t count) {
    Put(GXOp::NumChans, {count});
}
void GXSetNumTevStages(std::uint8_t count) {
    Put(GXOp::NumTevStages, {count});
}
void GXSetTevOrder(std::uint32_t stage, std::uint32_t coord, std::uint32_t map, std::uint32_t channel) {
    Put(GXOp::TevOrder, {stage, coord, map, channel});
}
void GXSetTevColorIn(std::uint32_t stage, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Put(GXOp::TevColorIn, {stage, a, b, c, d});
}
void GXSetTevAlphaIn(std::uint32_t stage, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Put(GXOp::TevAlphaIn, {stage, a, b, c, d});
}
void GXSetTevColorOp(std::uint32_t stage, GXTevOp op, GXTevBias bias, GXTevScale scale, bool clamp, GXTevRegID out) {
    Put(GXOp::TevColorOp, {stage, op, bias, scale, clamp ? 1u : 0u, out});
}
void GXSetTevAlphaOp(std::uint32_t stage, GXTevOp op, GXTevBias bias, GXTevScale scale, bool clamp, GXTevRegID out) {
    Put(GXOp::TevAlphaOp, {stage, op, bias, scale, clamp ? 1u : 0u, out});
}

// Expands a preset into four ordinary stage commands, so a later call for the same stage can
// override a part of it. A stage computes d + (1 - c) * a + c * b, which the input choices below
// rely on.
void GXSetTevOp(std::uint32_t stage, GXTevMode mode) {
    // The previous stage's result, or the rasterised colour for the first stage.
    const std::uint32_t cIn = stage == 0 ? GX_CC_RASC : GX_CC_CPREV;
    const std::uint32_t aIn = stage == 0 ? GX_CA_RASA : GX_CA_APREV;
    switch (mode) {
        case GX_MODULATE:
            // With a and d zero, what remains is texture times input: 0.5 and 0.5 give 0.25.
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_TEXC, cIn, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, aIn, GX_CA_ZERO);
            break;
        case GX_DECAL:
            // The texture's alpha mixes from the input colour to the texture colour, while the
            // input alpha passes through d unchanged.
            GXSetTevColorIn(stage, cIn, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, aIn);
            break;
        case GX_BLEND:
            // The texture colour mixes from the input towards one: input 0.5 and texture 0.5 give
            // 0.25 + 0.5 = 0.75. Alpha is multiplied as in GX_MODULATE.
            GXSetTevColorIn(stage, cIn, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, aIn, GX_CA_ZERO);
            break;
        case GX_REPLACE:
            // With a, b and c zero, d comes through alone, here the texture.
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
            break;
        case GX_PASSCLR:
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, cIn);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, aIn);
            break;
    }
    // Common to the presets: plain addition, no bias, no scaling, clamped. Writing to GX_TEVPREV
    // is what lets the next stage take this result as its GX_CC_CPREV and GX_CA_APREV inputs.
    GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
    GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, true, GX_TEVPREV);
}

void GXSetTevColor(GXTevRegID reg, GXColor colour) {
    Put(GXOp::TevColor, {reg, Pack(colour)});
}
void GXSetTevColorS10(GXTevRegID reg, GXColorS10 colour) {
    // Widened with its sign, so a component of -1 becomes 0xFFFFFFFF and negative register values
    // survive the trip.
    const auto word = [](std::int16_t v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)); };
    Put(GXOp::TevColorS10, {reg, word(colour.r), word(colour.g), word(colour.b), word(colour.a)});
}
void GXSetTevKColor(std::uint32_t id, GXColor colour) {
    Put(GXOp::TevKColor, {id, Pack(colour)});
}
void GXSetTevKColorSel(std::uint32_t stage, std::uint32_t sel) {
    Put(GXOp::TevKColorSel, {stage, sel});
}
void GXSetTevKAlphaSel(std::uint32_t stage, std::uint32_t sel) {
    Put(GXOp::TevKAlphaSel, {stage, sel});
}
void GXSetTevSwapMode(std::uint32_t stage, std::uint32_t rasTable, std::uint32_t texTable) {
    Put(GXOp::TevSwapMode, {stage, rasTable, texTable});
}
void GXSetTevSwapModeTable(std::uint32_t table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha) {
    Put(GXOp::TevSwapTable, {table, red, green, blue, alpha});
}

void GXSetNumIndStages(std::uint8_t count) {
    Put(GXOp::NumIndStages, {count});
}
void GXSetTevDirect(std::uint32_t stage) {
    Put(GXOp::TevDirect, {stage});
}
void GXSetTevIndRepeat(std::uint32_t stage) {
    Put(GXOp::TevIndRepeat, {stage});
}

void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, std::uint32_t logicOp) {
    Put(GXOp::BlendMode, {type, src, dst, logicOp});
}
void GXSetZMode(bool compare, GXCompare func, bool update) {
    Put(GXOp::ZMode, {compare ? 1u : 0u, func, update ? 1u : 0u});
}
void GXSetAlphaCompare(GXCompare comp0, std::uint8_t ref0, GXAlphaOp op, GXCompare comp1, std::uint8_t ref1) {
    Put(GXOp::AlphaCompare, {comp0, ref0, op, comp1, ref1});
}
void GXSetZTexture(GXZTexOp op, std::uint32_t format, std::uint32_t bias) {
    Put(GXOp::ZTexture, {op, format, bias});
}
// The four distances go as float bits, the colour as one packed word.
void GXSetFog(GXFogType type, float startZ, float endZ, float nearZ, float farZ, GXColor colour) {
    Put(GXOp::Fog, {type, F(startZ), F(endZ), F(nearZ), F(farZ), Pack(colour)});
}
void GXSetDstAlpha(bool enable, std::uint8_t alpha) {
    Put(GXOp::DstAlpha, {enable ? 1u : 0u, alpha});
}
void GXSetColorUpdate(bool enable) {
    Put(GXOp::ColorUpdate, {enable ? 1u : 0u});
}
void GXSetAlphaUpdate(bool enable) {
    Put(GXOp::AlphaUpdate, {enable ? 1u : 0u});
}

// Sets the values a later copy clears to; the clear itself is asked for by the flag of GXCopyTex
// or GXCopyDisp.
void GXSetCopyClear(GXColor colour, std::uint32_t z) {
    Put(GXOp::CopyClear, {Pack(colour), z});
    Host::DisplayCopyStateForCalls().clearColour = colour;
    Host::DisplayCopyStateForCalls().clearDepth = z;
}
void GXSetTexCopySrc(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) {
    Put(GXOp::TexCopySrc, {x, y, width, height});
}
void GXSetTexCopyDst(std::uint16_t width, std::uint16_t height, std::uint32_t format, bool mipmap) {
    Put(GXOp::TexCopyDst, {width, height, format, mipmap ? 1u : 0u});
}
// Only queues the copy, so the destination must stay valid until the GPU has run the command.
// GXFrameReach::See joins the first two words to get the range that is overwritten.
void GXCopyTex(void* dest, bool clear) {
    Put(GXOp::CopyTex, {Low(dest), High(dest), clear ? 1u : 0u});
}
void GXSetDispCopySrc(std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) {
    Put(GXOp::DispCopySrc, {x, y, width, height});
    // Element 3, the height, is what GXSetDispCopyYScale multiplies, so the source has to be set
    // before the scale.
    const std::uint16_t r[4] = {x, y, width, height};
    std::copy(r, r + 4, Host::DisplayCopyStateForCalls().copySrc);
}
// The clear flag is the third word, which GXFrameReach::See reads to tell whether the frame
// buffer's contents outlive the frame.
void GXCopyDisp(void* dest, bool clear) {
    Put(GXOp::CopyDisp, {Low(dest), High(dest), clear ? 1u : 0u});
    Host::DisplayCopyStateForCalls().lastCopy = dest;
    // Counts calls, not copies the GPU has carried out.
    ++Host::DisplayCopyStateForCalls().copies;
}
