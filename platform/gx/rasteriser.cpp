#include "platform/gx/rasteriser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"

namespace Host {

namespace {

[[nodiscard]] float F(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}
[[nodiscard]] const std::uint8_t* Pointer(std::uint32_t low, std::uint32_t high) {
    return reinterpret_cast<const std::uint8_t*>(
        static_cast<std::uintptr_t>(static_cast<std::uint64_t>(high) << 32 | low));
}
[[nodiscard]] GXRgba Unpack(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}
[[nodiscard]] std::uint8_t Clamp8(std::int32_t v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Arguments each drawing call needs.
[[nodiscard]] std::size_t ArgsOf(GXOp op) {
    switch (op) {
        case GXOp::Viewport:
            return 6;
        case GXOp::Scissor:
        case GXOp::TevOrder:
        case GXOp::BlendMode:
        case GXOp::TexCopySrc:
        case GXOp::TexCopyDst:
        case GXOp::DispCopySrc:
            return 4;
        case GXOp::Projection:
            return 17;
        case GXOp::ChanCtrl:
            return 7;
        case GXOp::VtxAttrFmt:
            return 5;
        case GXOp::Array:
        case GXOp::TexCoordGen:
            return 4;
        case GXOp::CallDisplayList:
        case GXOp::TexMtxIndx:
            return 3;
        case GXOp::VtxDesc:
        case GXOp::PosMtxIndx:
        case GXOp::LightObjIndx:
        case GXOp::ChanAmbColor:
        case GXOp::ChanMatColor:
            return 2;
        case GXOp::PosMtx:
            return 13;
        case GXOp::CurrentMtx:
        case GXOp::NumChans:
        case GXOp::NumTevStages:
        case GXOp::Colour:
        case GXOp::ColorUpdate:
        case GXOp::AlphaUpdate:
            return 1;
        case GXOp::Begin:
        case GXOp::Position:
        case GXOp::ZMode:
        case GXOp::TevSwapMode:
        case GXOp::CopyTex:
        case GXOp::CopyDisp:
            return 3;
        case GXOp::TevColorS10:
            return 5;
        case GXOp::TevDirect:
        case GXOp::TevIndRepeat:
            return 1;
        case GXOp::DstAlpha:
            return 2;
        case GXOp::TexCoord:
        case GXOp::TevColor:
        case GXOp::TevKColor:
        case GXOp::TevKColorSel:
        case GXOp::TevKAlphaSel:
        case GXOp::CopyClear:
            return 2;
        case GXOp::LoadTexObj:
            return 9;
        case GXOp::CopyFilter:
            return 9;
        case GXOp::DispCopyGamma:
        case GXOp::DispCopyYScale:
            return 1;
        case GXOp::Fog:
        case GXOp::ZTexture:
            return 1;
        case GXOp::LoadTlut:
        case GXOp::TevColorIn:
        case GXOp::TevAlphaIn:
        case GXOp::TevSwapTable:
        case GXOp::AlphaCompare:
            return 5;
        case GXOp::TevColorOp:
        case GXOp::TevAlphaOp:
            return 6;
        default:
            return 0;
    }
}

[[nodiscard]] bool IsDrawing(GXOp op) {
    return static_cast<std::uint16_t>(op) >= 0x100;
}

[[nodiscard]] bool Compare(std::uint32_t func, std::uint32_t value, std::uint32_t ref) {
    switch (func) {
        case GX_NEVER:
            return false;
        case GX_LESS:
            return value < ref;
        case GX_EQUAL:
            return value == ref;
        case GX_LEQUAL:
            return value <= ref;
        case GX_GREATER:
            return value > ref;
        case GX_NEQUAL:
            return value != ref;
        case GX_GEQUAL:
            return value >= ref;
        default:
            return true;
    }
}

// A constant colour or fraction for a stage's selection; component c (0 to 3) of the result.
[[nodiscard]] std::int32_t Konst(const std::array<GXRgba, 4>& k, std::uint32_t sel, int c) {
    if (sel < 8) {
        return static_cast<std::int32_t>((8 - sel) * 255 / 8);
    }
    const auto channel = [](GXRgba colour, std::uint32_t i) -> std::int32_t {
        return i == 0 ? colour.r : i == 1 ? colour.g : i == 2 ? colour.b : colour.a;
    };
    if (sel >= 0x0C && sel <= 0x0F) {
        return channel(k[sel - 0x0C], static_cast<std::uint32_t>(c));
    }
    if (sel >= 0x10 && sel <= 0x1F) {
        return channel(k[sel & 3u], (sel - 0x10) / 4);
    }
    return 255;
}

[[nodiscard]] std::array<std::int32_t, 4> Swap(GXRgba c, const std::array<std::uint32_t, 4>& table) {
    const std::int32_t v[4] = {c.r, c.g, c.b, c.a};
    return {v[table[0] & 3u], v[table[1] & 3u], v[table[2] & 3u], v[table[3] & 3u]};
}

[[nodiscard]] std::int32_t Combine(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                   const std::array<std::uint32_t, 5>& op) {
    a = std::clamp(a, 0, 255);
    b = std::clamp(b, 0, 255);
    c = std::clamp(c, 0, 255);
    const std::int32_t lerp = (a * (255 - c) + b * c + 127) / 255;
    std::int32_t v = d + (op[0] == GX_TEV_SUB ? -lerp : lerp);
    v += op[1] == GX_TB_ADDHALF ? 128 : op[1] == GX_TB_SUBHALF ? -128 : 0;
    switch (op[2]) {
        case GX_CS_SCALE_2:
            v *= 2;
            break;
        case GX_CS_SCALE_4:
            v *= 4;
            break;
        case GX_CS_DIVIDE_2:
            v /= 2;
            break;
        default:
            break;
    }
    return op[3] != 0 ? std::clamp(v, 0, 255) : std::clamp(v, -1024, 1023);
}

// The sixteen logic operations of the blender, bit by bit of source s and destination d.
[[nodiscard]] std::uint8_t LogicOp(std::uint32_t op, std::uint8_t s, std::uint8_t d) {
    const auto v = [](std::uint32_t x) { return static_cast<std::uint8_t>(x); };
    switch (op & 15u) {
        case 0:
            return 0;
        case 1:
            return v(s & d);
        case 2:
            return v(s & ~d);
        case 3:
            return s;
        case 4:
            return v(~s & d);
        case 5:
            return d;
        case 6:
            return v(s ^ d);
        case 7:
            return v(s | d);
        case 8:
            return v(~(s | d));
        case 9:
            return v(~(s ^ d));
        case 10:
            return v(~d);
        case 11:
            return v(s | ~d);
        case 12:
            return v(~s);
        case 13:
            return v(~s | d);
        case 14:
            return v(~(s & d));
        default:
            return 255;
    }
}

[[nodiscard]] float Factor(std::uint32_t factor, bool source, const std::array<std::int32_t, 4>& src, GXRgba dst,
                           int c) {
    const std::int32_t dv[4] = {dst.r, dst.g, dst.b, dst.a};
    switch (factor) {
        case GX_BL_ZERO:
            return 0.0f;
        case GX_BL_ONE:
            return 1.0f;
        case GX_BL_SRCCLR:  // the other side's colour
            return static_cast<float>(source ? dv[c] : src[c]) / 255.0f;
        case GX_BL_INVSRCCLR:
            return 1.0f - static_cast<float>(source ? dv[c] : src[c]) / 255.0f;
        case GX_BL_SRCALPHA:
            return static_cast<float>(src[3]) / 255.0f;
        case GX_BL_INVSRCALPHA:
            return 1.0f - static_cast<float>(src[3]) / 255.0f;
        case GX_BL_DSTALPHA:
            return static_cast<float>(dst.a) / 255.0f;
        default:
            return 1.0f - static_cast<float>(dst.a) / 255.0f;
    }
}

}  // namespace

GXRgba GXPicture::At(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

GXRasteriser::GXRasteriser(std::uint32_t width, std::uint32_t height)
    : mViewport{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1},
      mScissor{0, 0, width, height},
      mProjection{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {
    mColour.width = width;
    mColour.height = height;
    mColour.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    mDepth.assign(static_cast<std::size_t>(width) * height, kMaxDepth);
    for (auto& m : mPosMtx) {
        m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    }
    for (auto& table : mSwapTables) {
        table = {0, 1, 2, 3};
    }
}

bool GXRasteriser::Run(const std::vector<GXCall>& calls) {
    bool ok = true;
    for (const GXCall& call : calls) {
        ok = Execute(call) && ok;
    }
    return ok;
}

bool GXRasteriser::Execute(const GXCall& call) {
    if (!IsDrawing(call.op)) {
        return true;
    }
    const std::vector<std::uint32_t>& a = call.args;
    if (a.size() < ArgsOf(call.op)) {
        return false;
    }
    switch (call.op) {
        case GXOp::Viewport:
            for (int i = 0; i < 6; ++i) {
                mViewport[i] = F(a[i]);
            }
            break;
        case GXOp::Scissor:
            mScissor = {a[0], a[1], a[2], a[3]};
            break;
        case GXOp::Projection:
            for (int i = 0; i < 16; ++i) {
                mProjection[i / 4][i % 4] = F(a[i]);
            }
            mPerspective = a[16] == GX_PERSPECTIVE;
            break;
        case GXOp::PosMtx:
            for (int i = 0; i < 12; ++i) {
                mPosMtx[a[12] & 0xFFu][i] = F(a[i]);
            }
            break;
        case GXOp::CurrentMtx:
            mCurrentMtx = a[0] & 0xFFu;
            break;
        case GXOp::Begin:
            if (a[0] == GX_LINES || a[0] == GX_LINESTRIP || a[0] == GX_POINTS) {
                Unmodelled("GXBegin primitive", a[0]);
            }
            mPrimitive = a[0];
            mInPrimitive = true;
            mVertices.clear();
            break;
        case GXOp::Position:
            if (mInPrimitive) {
                mVertices.push_back(Vertex{{F(a[0]), F(a[1]), F(a[2])}, {255, 255, 255, 255}, {}, {0, 0, 0}});
            }
            break;
        case GXOp::Colour:
            if (!mVertices.empty()) {
                mVertices.back().colour = Unpack(a[0]);
            }
            break;
        case GXOp::TexCoord:
            if (!mVertices.empty()) {
                mVertices.back().st[0][0] = F(a[0]);
                mVertices.back().st[0][1] = F(a[1]);
            }
            break;
        case GXOp::End:
            Flush();
            break;
        case GXOp::ClearVtxDesc:
            for (Attribute& attribute : mAttributes) {
                attribute.type = 0;
            }
            break;
        case GXOp::VtxDesc:
            if (a[0] < mAttributes.size()) {
                mAttributes[a[0]].type = a[1];
            }
            break;
        case GXOp::VtxAttrFmt:
            if (a[1] < mAttributes.size()) {
                mAttributes[a[1]].count = a[2];
                mAttributes[a[1]].comp = a[3];
                mAttributes[a[1]].frac = a[4] & 31u;
            }
            break;
        case GXOp::Array:
            if (a[0] < mArrays.size()) {
                mArrays[a[0]] = Array{Pointer(a[1], a[2]), a[3]};
            }
            break;
        case GXOp::CallDisplayList:
            if (Pointer(a[0], a[1]) != nullptr && !InMemory(Pointer(a[0], a[1]), a[2])) {
                Refuse("GXCallDisplayList", "list outside memory");
                break;
            }
            CallDisplayList(Pointer(a[0], a[1]), a[2]);
            break;
        case GXOp::PosMtxIndx:
            LoadPosMtxIndx(a[0], a[1]);
            break;
        case GXOp::ChanCtrl:
            if (a[0] == 0 || a[0] == 2) {  // colour 0 and alpha 0 are set together by the renderer
                Channel& channel = mChannels[a[0] / 2];
                channel.enable = a[1] != 0;
                channel.ambSrc = a[2];
                channel.matSrc = a[3];
                channel.lights = a[4] & 0xFFu;
                channel.diffuse = a[5];
            }
            break;
        case GXOp::LightObjIndx:
            LoadLight(a[0], a[1]);
            break;
        case GXOp::ChanAmbColor:
            if (a[0] == 0 || a[0] == 2) {
                mChannels[0].amb = mChannels[1].amb = Unpack(a[1]);
            }
            break;
        case GXOp::ChanMatColor:
            if (a[0] == 0 || a[0] == 2) {
                mChannels[0].mat = mChannels[1].mat = Unpack(a[1]);
            }
            break;
        case GXOp::LoadTexObj:
            LoadTexture(a);
            break;
        case GXOp::LoadTlut:
            LoadTlut(a);
            break;
        case GXOp::NumChans:
            mNumChans = a[0];
            break;
        case GXOp::NumTevStages:
            mNumStages = std::clamp<std::uint32_t>(a[0], 1, 16);
            break;
        case GXOp::TevOrder: {
            Stage& s = mStages[a[0] & 15u];
            s.coord = a[1];
            s.map = a[2];
            s.channel = a[3];
            break;
        }
        case GXOp::TevColorIn:
            mStages[a[0] & 15u].colourIn = {a[1] & 15u, a[2] & 15u, a[3] & 15u, a[4] & 15u};
            break;
        case GXOp::TevAlphaIn:
            mStages[a[0] & 15u].alphaIn = {a[1] & 7u, a[2] & 7u, a[3] & 7u, a[4] & 7u};
            break;
        case GXOp::TevColorOp:
            mStages[a[0] & 15u].colourOp = {a[1], a[2], a[3], a[4], a[5] & 3u};
            break;
        case GXOp::TevAlphaOp:
            mStages[a[0] & 15u].alphaOp = {a[1], a[2], a[3], a[4], a[5] & 3u};
            break;
        case GXOp::TevColor: {
            const GXRgba c = Unpack(a[1]);
            mRegisters[a[0] & 3u] = {c.r, c.g, c.b, c.a};
            break;
        }
        case GXOp::TevColorS10: {
            const auto s10 = [](std::uint32_t v) { return std::clamp(static_cast<std::int32_t>(v), -1024, 1023); };
            mRegisters[a[0] & 3u] = {s10(a[1]), s10(a[2]), s10(a[3]), s10(a[4])};
            break;
        }
        case GXOp::DstAlpha:
            mDstAlpha = a[0] != 0 ? static_cast<std::int32_t>(a[1] & 0xFFu) : -1;
            break;
        case GXOp::TevDirect:
            mStages[a[0] & 15u].repeatCoord = false;
            break;
        case GXOp::TevIndRepeat:
            mStages[a[0] & 15u].repeatCoord = true;
            break;
        case GXOp::TexCoordGen:
            if (a[0] < kTexCoords) {
                mTexGenSrc[a[0]] = a[2];
            }
            break;
        case GXOp::TevKColor:
            mKColours[a[0] & 3u] = Unpack(a[1]);
            break;
        case GXOp::TevKColorSel:
            mStages[a[0] & 15u].kcsel = a[1];
            break;
        case GXOp::TevKAlphaSel:
            mStages[a[0] & 15u].kasel = a[1];
            break;
        case GXOp::TevSwapMode:
            mStages[a[0] & 15u].rasSwap = a[1] & 3u;
            mStages[a[0] & 15u].texSwap = a[2] & 3u;
            break;
        case GXOp::TevSwapTable:
            mSwapTables[a[0] & 3u] = {a[1], a[2], a[3], a[4]};
            break;
        case GXOp::BlendMode:
            mBlend = {a[0], a[1], a[2], a[3]};
            if (a[0] > GX_BM_SUBTRACT) {
                Unmodelled("GXSetBlendMode", a[0]);
            }
            break;
        case GXOp::ZMode:
            mZMode = {a[0], a[1], a[2]};
            break;
        case GXOp::AlphaCompare:
            mAlphaCompare = {a[0], a[1], a[2], a[3], a[4]};
            break;
        case GXOp::ColorUpdate:
            mColourUpdate = a[0] != 0;
            break;
        case GXOp::AlphaUpdate:
            mAlphaUpdate = a[0] != 0;
            break;
        case GXOp::CopyClear:
            mClearColour = Unpack(a[0]);
            mClearZ = a[1] & kMaxDepth;
            break;
        case GXOp::TexCopySrc:
            mTexCopySrc = {a[0], a[1], a[2], a[3]};
            break;
        case GXOp::TexCopyDst:
            mTexCopyDst = {a[0], a[1], a[2], a[3]};
            break;
        case GXOp::CopyTex:
            CopyTex(const_cast<std::uint8_t*>(Pointer(a[0], a[1])), a[2] != 0);
            break;
        case GXOp::DispCopySrc:
            mDispCopySrc = {a[0], a[1], a[2], a[3]};
            break;
        case GXOp::CopyDisp:
            CopyDisp(a[2] != 0);
            break;
        case GXOp::CopyFilter:
            if (a[0] != 0) {
                Unmodelled("GXSetCopyFilter anti-aliased samples", a[0]);
            }
            mVFilter = {0, 0, 21, 22, 21, 0, 0};
            if (a[1] != 0) {
                std::array<std::uint32_t, 7> taps{};
                for (std::size_t i = 0; i < 7; ++i) {
                    taps[i] = a[2 + i] & 0x3Fu;
                }
                // Taps that weigh nothing come from a render mode nobody filled in: they would blank every
                // copy, so the lines are kept as they are.
                if (taps[0] + taps[1] + taps[2] + taps[3] + taps[4] + taps[5] + taps[6] != 0) {
                    mVFilter = taps;
                } else {
                    Unmodelled("GXSetCopyFilter vertical taps summing to", 0);
                }
            }
            break;
        case GXOp::DispCopyGamma:
            mGamma = a[0];
            break;
        case GXOp::DispCopyYScale:
            mYScale = std::bit_cast<float>(a[0]);
            break;
        case GXOp::Fog:
            if (a[0] != GX_FOG_NONE) {
                Unmodelled("GXSetFog", a[0]);
            }
            break;
        case GXOp::ZTexture:
            if (a[0] != GX_ZT_DISABLE) {
                Unmodelled("GXSetZTexture", a[0]);
            }
            break;
        default:
            break;
    }
    return true;
}

void GXRasteriser::Flush() {
    mInPrimitive = false;
    for (Vertex& vertex : mVertices) {
        vertex.colour = ChannelColour(vertex);
    }
    const std::vector<Vertex>& v = mVertices;
    switch (mPrimitive) {
        case GX_QUADS:
            for (std::size_t i = 0; i + 4 <= v.size(); i += 4) {
                DrawTriangle(v[i], v[i + 1], v[i + 2]);
                DrawTriangle(v[i], v[i + 2], v[i + 3]);
            }
            break;
        case GX_TRIANGLES:
            for (std::size_t i = 0; i + 3 <= v.size(); i += 3) {
                DrawTriangle(v[i], v[i + 1], v[i + 2]);
            }
            break;
        case GX_TRIANGLESTRIP:
            for (std::size_t i = 0; i + 3 <= v.size(); ++i) {
                DrawTriangle(v[i], v[i + 1], v[i + 2]);
            }
            break;
        case GX_TRIANGLEFAN:
            for (std::size_t i = 1; i + 2 <= v.size(); ++i) {
                DrawTriangle(v[0], v[i], v[i + 1]);
            }
            break;
        default:
            break;
    }
    mVertices.clear();
}

float GXRasteriser::NearDistance(const Vertex& v) const {
    const auto& m = mPosMtx[mCurrentMtx];
    float world[4];
    for (int r = 0; r < 3; ++r) {
        world[r] = m[r * 4] * v.pos[0] + m[r * 4 + 1] * v.pos[1] + m[r * 4 + 2] * v.pos[2] + m[r * 4 + 3];
    }
    world[3] = 1.0f;
    float z = 0.0f;
    float w = 0.0f;
    for (int c = 0; c < 4; ++c) {
        z += mProjection[2][c] * world[c];
        w += mProjection[3][c] * world[c];
    }
    return z + w;
}

void GXRasteriser::DrawTriangle(const Vertex& va, const Vertex& vb, const Vertex& vc) {
    if (!mPerspective) {
        DrawInFront(va, vb, vc);
        return;
    }
    const Vertex* in[3] = {&va, &vb, &vc};
    const float d[3] = {NearDistance(va), NearDistance(vb), NearDistance(vc)};
    if (d[0] >= 0.0f && d[1] >= 0.0f && d[2] >= 0.0f) {
        DrawInFront(va, vb, vc);
        return;
    }
    // Every attribute is affine along an edge, as the clip-space distance is: cut each edge where it is 0.
    const auto lerp = [](const Vertex& a, const Vertex& b, float t) {
        Vertex v = a;
        const auto mix = [t](float x, float y) { return x + (y - x) * t; };
        for (int i = 0; i < 3; ++i) {
            v.pos[i] = mix(a.pos[i], b.pos[i]);
            v.nrm[i] = mix(a.nrm[i], b.nrm[i]);
        }
        for (std::uint32_t s = 0; s < kTexSets; ++s) {
            v.st[s][0] = mix(a.st[s][0], b.st[s][0]);
            v.st[s][1] = mix(a.st[s][1], b.st[s][1]);
        }
        const auto byte = [&mix](std::uint8_t x, std::uint8_t y) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(mix(x, y), 0.0f, 255.0f)));
        };
        v.colour = GXRgba{byte(a.colour.r, b.colour.r), byte(a.colour.g, b.colour.g), byte(a.colour.b, b.colour.b),
                          byte(a.colour.a, b.colour.a)};
        return v;
    };
    Vertex kept[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if (d[i] >= 0.0f) {
            kept[n++] = *in[i];
        }
        if ((d[i] >= 0.0f) != (d[j] >= 0.0f)) {
            kept[n++] = lerp(*in[i], *in[j], d[i] / (d[i] - d[j]));
        }
    }
    for (int k = 1; k + 1 < n; ++k) {
        DrawInFront(kept[0], kept[k], kept[k + 1]);
    }
}

void GXRasteriser::DrawInFront(const Vertex& va, const Vertex& vb, const Vertex& vc) {
    struct Screen {
        float x, y, depth, invW;
    };
    Screen p[3];
    const Vertex* src[3] = {&va, &vb, &vc};
    const auto& m = mPosMtx[mCurrentMtx];
    for (int i = 0; i < 3; ++i) {
        const float* in = src[i]->pos;
        float world[4];
        for (int r = 0; r < 3; ++r) {
            world[r] = m[r * 4] * in[0] + m[r * 4 + 1] * in[1] + m[r * 4 + 2] * in[2] + m[r * 4 + 3];
        }
        world[3] = 1.0f;
        float clip[4];
        for (int r = 0; r < 4; ++r) {
            clip[r] = mProjection[r][0] * world[0] + mProjection[r][1] * world[1] + mProjection[r][2] * world[2] +
                      mProjection[r][3] * world[3];
        }
        const float w = mPerspective ? clip[3] : 1.0f;
        if (!(w > 0.0f)) {
            return;  // behind the eye: not clipped, dropped
        }
        const float nx = clip[0] / w, ny = clip[1] / w, nz = clip[2] / w;
        p[i].x = mViewport[0] + mViewport[2] * (nx + 1.0f) * 0.5f;
        p[i].y = mViewport[1] + mViewport[3] * (1.0f - ny) * 0.5f;
        // Clip-space depth runs from -w (near) to 0 (far).
        p[i].depth = mViewport[4] + (mViewport[5] - mViewport[4]) * (nz + 1.0f);
        p[i].invW = 1.0f / w;
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].depth) ||
            !std::isfinite(p[i].invW)) {
            return;
        }
    }
    float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    int order[3] = {0, 1, 2};
    if (area < 0) {
        std::swap(order[1], order[2]);
        area = -area;
    }
    if (!(area > 0)) {
        return;
    }
    ++mTriangles;
    const Screen& a = p[order[0]];
    const Screen& b = p[order[1]];
    const Screen& c = p[order[2]];
    const Coords generated[3] = {Generate(*src[order[0]]), Generate(*src[order[1]]), Generate(*src[order[2]])};
    // Only the coordinates a stage samples with are interpolated.
    std::uint32_t used = 0;
    for (std::uint32_t n = 0; n < mNumStages; ++n) {
        if (mStages[n].map != GX_TEXMAP_NULL) {
            used |= 1u << (mStages[n].coord < kTexCoords ? mStages[n].coord : 0);
        }
    }
    const Vertex* attr[3] = {src[order[0]], src[order[1]], src[order[2]]};
    if (used != 0) {
        TriangleLod({a.x, b.x, c.x}, {a.y, b.y, c.y}, generated);
    }

    const float minX = std::max({std::min({a.x, b.x, c.x}), static_cast<float>(mScissor[0]), 0.0f});
    const float minY = std::max({std::min({a.y, b.y, c.y}), static_cast<float>(mScissor[1]), 0.0f});
    const float maxX = std::min(
        {std::max({a.x, b.x, c.x}), static_cast<float>(mScissor[0] + mScissor[2]), static_cast<float>(mColour.width)});
    const float maxY = std::min(
        {std::max({a.y, b.y, c.y}), static_cast<float>(mScissor[1] + mScissor[3]), static_cast<float>(mColour.height)});
    if (minX >= maxX || minY >= maxY) {
        return;
    }
    // Edge e runs from one corner to the next; a pixel centre exactly on an edge belongs to one of the
    // two triangles that share it, by the edge's direction, so shared edges are drawn once.
    const Screen* corner[3] = {&a, &b, &c};
    const auto edge = [&corner](int e, float x, float y) {
        const Screen& from = *corner[(e + 1) % 3];
        const Screen& to = *corner[(e + 2) % 3];
        return (to.x - from.x) * (y - from.y) - (to.y - from.y) * (x - from.x);
    };
    const auto owns = [&corner](int e) {
        const Screen& from = *corner[(e + 1) % 3];
        const Screen& to = *corner[(e + 2) % 3];
        return to.y < from.y || (to.y == from.y && to.x > from.x);
    };
    for (auto y = static_cast<std::uint32_t>(minY); static_cast<float>(y) < maxY; ++y) {
        for (auto x = static_cast<std::uint32_t>(minX); static_cast<float>(x) < maxX; ++x) {
            const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            float w[3];
            bool inside = true;
            for (int e = 0; e < 3 && inside; ++e) {
                w[e] = edge(e, cx, cy);
                inside = w[e] > 0 || (w[e] == 0 && owns(e));
            }
            if (!inside) {
                continue;
            }
            float l[3];
            float invW = 0;
            for (int i = 0; i < 3; ++i) {
                l[i] = w[i] / area;
                invW += l[i] * corner[i]->invW;
            }
            float depth = 0, colour[4] = {0, 0, 0, 0};
            Coords st{};
            for (int i = 0; i < 3; ++i) {
                depth += l[i] * corner[i]->depth;
                const float k = l[i] * corner[i]->invW / invW;  // perspective-correct weight
                const GXRgba& vc = attr[i]->colour;
                colour[0] += k * vc.r;
                colour[1] += k * vc.g;
                colour[2] += k * vc.b;
                colour[3] += k * vc.a;
                for (std::uint32_t n = 0; n < kTexCoords; ++n) {
                    if ((used >> n & 1u) == 0) {
                        continue;
                    }
                    st[n][0] += k * generated[i][n][0];
                    st[n][1] += k * generated[i][n][1];
                }
            }
            const GXRgba ras{Clamp8(static_cast<std::int32_t>(std::lround(colour[0]))),
                             Clamp8(static_cast<std::int32_t>(std::lround(colour[1]))),
                             Clamp8(static_cast<std::int32_t>(std::lround(colour[2]))),
                             Clamp8(static_cast<std::int32_t>(std::lround(colour[3])))};
            ShadePixel(x, y, depth, ras, st);
        }
    }
}

GXRasteriser::Coords GXRasteriser::Generate(const Vertex& v) const {
    Coords out{};
    for (std::uint32_t n = 0; n < kTexCoords; ++n) {
        const std::uint32_t src = mTexGenSrc[n];
        if (src == GX_TG_POS) {
            out[n] = {v.pos[0], v.pos[1]};
        } else if (src >= GX_TG_TEX0 && src < GX_TG_TEX0 + kTexSets) {
            out[n] = {v.st[src - GX_TG_TEX0][0], v.st[src - GX_TG_TEX0][1]};
        }
    }
    return out;
}

void GXRasteriser::ShadePixel(std::uint32_t x, std::uint32_t y, float depth, GXRgba ras, const Coords& coords) {
    std::array<std::array<std::int32_t, 4>, 4> reg = mRegisters;
    std::array<float, 2> coord = coords[0];
    for (std::uint32_t n = 0; n < mNumStages; ++n) {
        const Stage& st = mStages[n];
        if (!st.repeatCoord) {
            coord = st.coord < kTexCoords ? coords[st.coord] : coords[0];
        }
        const GXRgba texel = st.map == GX_TEXMAP_NULL ? GXRgba{255, 255, 255, 255}
                                                      : Sample(st.map, coord[0], coord[1], mLod[st.map & 7u]);
        const bool lit = mNumChans > 0 && st.channel != GX_COLOR_NULL;
        const auto tex = Swap(texel, mSwapTables[st.texSwap]);
        const auto rasc = Swap(lit ? ras : GXRgba{0, 0, 0, 0}, mSwapTables[st.rasSwap]);
        const auto colourInput = [&](std::uint32_t arg, int c) -> std::int32_t {
            switch (arg) {
                case GX_CC_CPREV:
                case GX_CC_C0:
                case GX_CC_C1:
                case GX_CC_C2:
                    return reg[arg / 2][c];
                case GX_CC_APREV:
                case GX_CC_A0:
                case GX_CC_A1:
                case GX_CC_A2:
                    return reg[arg / 2][3];
                case GX_CC_TEXC:
                    return tex[c];
                case GX_CC_TEXA:
                    return tex[3];
                case GX_CC_RASC:
                    return rasc[c];
                case GX_CC_RASA:
                    return rasc[3];
                case GX_CC_ONE:
                    return 255;
                case GX_CC_HALF:
                    return 128;
                case GX_CC_KONST:
                    return Konst(mKColours, st.kcsel, c);
                default:
                    return 0;
            }
        };
        const auto alphaInput = [&](std::uint32_t arg) -> std::int32_t {
            switch (arg) {
                case GX_CA_APREV:
                case GX_CA_A0:
                case GX_CA_A1:
                case GX_CA_A2:
                    return reg[arg][3];
                case GX_CA_TEXA:
                    return tex[3];
                case GX_CA_RASA:
                    return rasc[3];
                case GX_CA_KONST:
                    return Konst(mKColours, st.kasel, 3);
                default:
                    return 0;
            }
        };
        std::int32_t out[4];
        for (int c = 0; c < 3; ++c) {
            out[c] = Combine(colourInput(st.colourIn[0], c), colourInput(st.colourIn[1], c),
                             colourInput(st.colourIn[2], c), colourInput(st.colourIn[3], c), st.colourOp);
        }
        out[3] = Combine(alphaInput(st.alphaIn[0]), alphaInput(st.alphaIn[1]), alphaInput(st.alphaIn[2]),
                         alphaInput(st.alphaIn[3]), st.alphaOp);
        for (int c = 0; c < 3; ++c) {
            reg[st.colourOp[4]][c] = out[c];
        }
        reg[st.alphaOp[4]][3] = out[3];
    }
    const std::array<std::int32_t, 4> src{Clamp8(reg[0][0]), Clamp8(reg[0][1]), Clamp8(reg[0][2]), Clamp8(reg[0][3])};

    const auto alpha = static_cast<std::uint32_t>(src[3]);
    const bool pass0 = Compare(mAlphaCompare[0], alpha, mAlphaCompare[1]);
    const bool pass1 = Compare(mAlphaCompare[3], alpha, mAlphaCompare[4]);
    bool pass = true;
    switch (mAlphaCompare[2]) {
        case GX_AOP_AND:
            pass = pass0 && pass1;
            break;
        case GX_AOP_OR:
            pass = pass0 || pass1;
            break;
        case GX_AOP_XOR:
            pass = pass0 != pass1;
            break;
        default:
            pass = pass0 == pass1;
            break;
    }
    if (!pass) {
        return;
    }
    const std::size_t at = static_cast<std::size_t>(y) * mColour.width + x;
    const auto z = static_cast<std::uint32_t>(std::lround(std::clamp(depth, 0.0f, 1.0f) * kMaxDepth));
    if (mZMode[0] != 0) {
        if (!Compare(mZMode[1], z, mDepth[at])) {
            return;
        }
        if (mZMode[2] != 0) {
            mDepth[at] = z;
        }
    }
    std::uint8_t* pixel = &mColour.rgba[at * 4];
    const GXRgba dst{pixel[0], pixel[1], pixel[2], pixel[3]};
    std::uint8_t result[4];
    for (int c = 0; c < 4; ++c) {
        const std::int32_t dv = c == 0 ? dst.r : c == 1 ? dst.g : c == 2 ? dst.b : dst.a;
        switch (mBlend[0]) {
            case GX_BM_BLEND: {
                const float v = static_cast<float>(src[c]) * Factor(mBlend[1], true, src, dst, c) +
                                static_cast<float>(dv) * Factor(mBlend[2], false, src, dst, c);
                result[c] = Clamp8(static_cast<std::int32_t>(std::lround(v)));
                break;
            }
            case GX_BM_SUBTRACT:
                result[c] = Clamp8(dv - src[c]);
                break;
            case GX_BM_LOGIC:
                result[c] = LogicOp(mBlend[3], static_cast<std::uint8_t>(src[c]), static_cast<std::uint8_t>(dv));
                break;
            default:
                result[c] = static_cast<std::uint8_t>(src[c]);
                break;
        }
    }
    if (mColourUpdate) {
        pixel[0] = result[0];
        pixel[1] = result[1];
        pixel[2] = result[2];
    }
    if (mAlphaUpdate) {
        pixel[3] = mDstAlpha >= 0 ? static_cast<std::uint8_t>(mDstAlpha) : result[3];
    }
}

bool GXRasterise(const std::uint8_t* begin, const std::uint8_t* end, GXRasteriser& rasteriser) {
    std::vector<GXCall> calls;
    const bool decoded = GXDecode(begin, end, calls);
    const bool ran = rasteriser.Run(calls);
    return decoded && ran;
}

}  // namespace Host
