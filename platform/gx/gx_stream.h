// The encoding of the recorded command stream: each command is a little-endian word holding its
// opcode (high half) and the count of argument words that follow (low half).
#pragma once
#include <cstdint>
#include <vector>

namespace Host {

enum class GXOp : std::uint16_t {
    DrawSync = 1,  // token
    DrawDone = 2,  //
    ClearGPMetric = 3,
    SetGPMetric = 4,  // perf0, perf1

    // Drawing (gx_draw.h). Floats travel as their bits, host pointers as two words (low, high).
    Viewport = 0x100,    // x, y, width, height, near, far
    Scissor = 0x101,     // x, y, width, height
    Projection = 0x102,  // 16 matrix elements by rows, type
    PosMtx = 0x103,      // 12 matrix elements by rows, id
    CurrentMtx = 0x104,  // id
    Begin = 0x105,       // primitive, format, vertices
    Position = 0x106,    // x, y, z
    Colour = 0x107,      // r | g << 8 | b << 16 | a << 24
    TexCoord = 0x108,    // s, t
    End = 0x109,         //
    // map, image (2), width, height, format, wrap s, wrap t, palette slot, then min and mag filter, min
    // and max level of detail, bias, anisotropy | bias clamp << 8 | edge level of detail << 9
    LoadTexObj = 0x10A,
    LoadTlut = 0x10B,          // slot, palette (2), format, entries
    NumChans = 0x10C,          // count
    NumTevStages = 0x10D,      // count
    TevOrder = 0x10E,          // stage, coordinate, map, channel
    TevColorIn = 0x10F,        // stage, a, b, c, d
    TevAlphaIn = 0x110,        // stage, a, b, c, d
    TevColorOp = 0x111,        // stage, op, bias, scale, clamp, register
    TevAlphaOp = 0x112,        // stage, op, bias, scale, clamp, register
    TevColor = 0x113,          // register, colour
    TevKColor = 0x114,         // id, colour
    TevKColorSel = 0x115,      // stage, selection
    TevKAlphaSel = 0x116,      // stage, selection
    TevSwapMode = 0x117,       // stage, rasterised table, texture table
    TevSwapTable = 0x118,      // table, red, green, blue, alpha
    BlendMode = 0x119,         // type, source, destination, logic op
    ZMode = 0x11A,             // compare, function, update
    AlphaCompare = 0x11B,      // comparison 0, reference 0, op, comparison 1, reference 1
    ColorUpdate = 0x11C,       // enable
    AlphaUpdate = 0x11D,       // enable
    CopyClear = 0x11E,         // colour, z
    TexCopySrc = 0x11F,        // x, y, width, height
    TexCopyDst = 0x120,        // width, height, format, mipmap
    CopyTex = 0x121,           // destination (2), clear
    DispCopySrc = 0x122,       // x, y, width, height
    CopyDisp = 0x123,          // destination (2), clear
    TevColorS10 = 0x124,       // register, r, g, b, a (signed)
    NumIndStages = 0x125,      // count
    TevDirect = 0x126,         // stage
    TevIndRepeat = 0x127,      // stage
    ZTexture = 0x128,          // op, format, bias
    Fog = 0x129,               // type, start, end, near, far, colour
    DstAlpha = 0x12A,          // enable, alpha
    ScissorBoxOffset = 0x12B,  // x, y
    CopyFilter = 0x12C,        // anti-aliased, vertical filter on, 7 vertical taps
    DispCopyGamma = 0x12D,     // gamma
    DispCopyYScale = 0x12E,    // scale (float bits)
    NrmMtx = 0x12F,            // 9 matrix elements by rows, id

    // The draw loop's calls (gx_vertex.h).
    ClearVtxDesc = 0x140,     //
    VtxDesc = 0x141,          // attribute, type
    VtxAttrFmt = 0x142,       // format, attribute, count, type, fraction bits
    Array = 0x143,            // attribute, base (2), stride
    CallDisplayList = 0x144,  // list (2), size
    PosMtxIndx = 0x145,       // index, id
    NrmMtxIndx = 0x146,       // index, id
    TexMtxIndx = 0x147,       // index, id, type
    LightObjIndx = 0x148,     // index, light
    ChanCtrl = 0x149,         // channel, enable, ambient source, material source, lights, diffuse, attenuation
    ChanAmbColor = 0x14A,     // channel, colour
    ChanMatColor = 0x14B,     // channel, colour
    CullMode = 0x14C,         // mode
    ClipMode = 0x14D,         // mode
    NumTexGens = 0x14E,       // count
    TexCoordGen = 0x14F,      // coordinate, type, source, matrix
    Dither = 0x150,           // enable
    ZCompLoc = 0x151,         // before texturing
    InvalidateVtxCache = 0x152,
    InvalidateTexAll = 0x153,
};

struct GXCall {
    GXOp op;
    std::vector<std::uint32_t> args;
    bool operator==(const GXCall&) const = default;
};

// The host pointer a call's two words (low, high) carry.
[[nodiscard]] constexpr std::uintptr_t GXArgAddress(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::uintptr_t>(static_cast<std::uint64_t>(high) << 32 | low);
}

// Appends a command to the CPU FIFO, or counts an overflow when it does not fit.
void GXWrite(GXOp op, const std::uint32_t* args, std::uint16_t count);

// Decodes [begin, end). False (with calls holding what came before) when the stream is truncated.
[[nodiscard]] bool GXDecode(const std::uint8_t* begin, const std::uint8_t* end, std::vector<GXCall>& calls);

}  // namespace Host
