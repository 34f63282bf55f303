/*
 * Takes decoded GX calls one at a time, keeps the graphics state they set, and turns vertices into
 * screen triangles that wait to be drawn. Execute stores state and collects vertices between Begin
 * and End; End leads to Flush, which places and lights them and splits the primitive into
 * triangles. DrawTriangle cuts these at the near plane, DrawInFront projects and culls them, and
 * SetPlanes prepares their interpolation. Triangles go into the newest entry of mPending, which
 * holds a shared snapshot of the pixel state, so later state calls do not alter draws already
 * queued. DrawPending turns the queue into pixels.
 */
#include "platform/gx/rasteriser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "platform/gx/rasteriser_bands.h"

namespace Host {

namespace {

// Call arguments travel as 32-bit words, so a float argument is the same bits read as a float, not
// a converted integer.
[[nodiscard]] float F(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}
// An address takes two words, the low one first. The high word is widened before the shift, since
// shifting a 32-bit value by 32 is undefined.
[[nodiscard]] const std::uint8_t* Pointer(std::uint32_t low, std::uint32_t high) {
    return reinterpret_cast<const std::uint8_t*>(
        static_cast<std::uintptr_t>(static_cast<std::uint64_t>(high) << 32 | low));
}
// Red sits in the lowest byte: 0x80FF4020 gives r 0x20, g 0x40, b 0xFF, a 0x80.
[[nodiscard]] GXRgba Unpack(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Arguments each drawing call needs.
[[nodiscard]] std::size_t ArgsOf(GXOp op) {
    // These are minimum counts, and Execute indexes the arguments relying on them. A case there
    // that starts to read a further argument needs its count raised here, or it reads past the end
    // of the vector. Operations not listed need none.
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
        case GXOp::ScissorBoxOffset:
        case GXOp::PosMtxIndx:
        case GXOp::NrmMtxIndx:
        case GXOp::LightObjIndx:
        case GXOp::ChanAmbColor:
        case GXOp::ChanMatColor:
            return 2;
        case GXOp::PosMtx:
            return 13;
        case GXOp::NrmMtx:
            return 10;
        case GXOp::CurrentMtx:
        case GXOp::CullMode:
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

// Operations numbered from 0x100 up are the drawing calls; Execute passes over the rest and
// reports success for them.
[[nodiscard]] bool IsDrawing(GXOp op) {
    return static_cast<std::uint16_t>(op) >= 0x100;
}

// Calls that leave what a draw call reads at each pixel (GXDrawState) as it was: vertices, matrices, lights,
// the set-up of triangles on the screen and the copies' settings.
[[nodiscard]] bool KeepsDrawState(GXOp op) {
    // An operation missing from this list only costs a fresh decode of the state at the next draw.
    // One listed wrongly would let later draws share a snapshot that no longer matches the
    // registers, so add a call only when nothing in GXDrawState depends on it.
    switch (op) {
        case GXOp::Viewport:
        case GXOp::Scissor:
        case GXOp::ScissorBoxOffset:
        case GXOp::Projection:
        case GXOp::PosMtx:
        case GXOp::NrmMtx:
        case GXOp::CurrentMtx:
        case GXOp::Begin:
        case GXOp::Position:
        case GXOp::Colour:
        case GXOp::TexCoord:
        case GXOp::End:
        case GXOp::ClearVtxDesc:
        case GXOp::VtxDesc:
        case GXOp::VtxAttrFmt:
        case GXOp::Array:
        case GXOp::CallDisplayList:
        case GXOp::PosMtxIndx:
        case GXOp::NrmMtxIndx:
        case GXOp::TexMtxIndx:
        case GXOp::LightObjIndx:
        case GXOp::ChanCtrl:
        case GXOp::ChanAmbColor:
        case GXOp::ChanMatColor:
        case GXOp::CullMode:
        case GXOp::TexCoordGen:
        case GXOp::CopyClear:
        case GXOp::TexCopySrc:
        case GXOp::TexCopyDst:
        case GXOp::DispCopySrc:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Starts with an orthographic identity projection, and with viewport and scissor covering the
// whole frame buffer.
GXRasteriser::GXRasteriser(std::uint32_t width, std::uint32_t height)
    : mViewport{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1},
      mScissor{0, 0, width, height},
      mProjection{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {
    mThreadCount = DefaultThreads();
#if defined(__SANITIZE_ADDRESS__)
    // The eight-lane walk's wide accesses cost AddressSanitizer a slow call each: the tests that ask for
    // that path check them.
    mPortable = true;
#endif
    mColour.width = width;
    mColour.height = height;
    // The cast makes the whole product a size_t, so large dimensions do not wrap in 32 bits.
    mColour.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    // Depth starts at its farthest value, the same as the default clear depth.
    mDepth.assign(static_cast<std::size_t>(width) * height, kMaxDepth);
    for (auto& m : mPosMtx) {
        m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    }
    for (auto& m : mNrmMtx) {
        m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    }
    for (auto& m : mTexMtx) {
        m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    }
    // Generation n reads coordinate set n by default. Only the first kTexSets sets exist, so
    // generations 4 to 7 give (0, 0) in Generate until the stream names another source.
    for (std::uint32_t n = 0; n < kTexCoords; ++n) {
        mTexGens[n].source = GX_TG_TEX0 + n;
    }
    // The identity swap: each channel reads itself.
    for (auto& table : mSwapTables) {
        table = {0, 1, 2, 3};
    }
}

bool GXRasteriser::Run(const std::vector<GXCall>& calls) {
    bool ok = true;
    for (const GXCall& call : calls) {
        // Execute stands first in the expression so that it still runs after an earlier call has
        // failed; with ok first, short-circuiting would skip the rest of the stream.
        ok = Execute(call) && ok;
    }
    // Triangles may still be waiting, and this overload promises that all drawing is done on
    // return.
    DrawPending();
    return ok;
}

bool GXRasteriser::Execute(const GXCall& call) {
    if (!IsDrawing(call.op)) {
        return true;
    }
    const std::vector<std::uint32_t>& a = call.args;
    // Checked before anything is changed, so a call that is too short leaves the state as it was.
    // This is the one way Execute returns false; a refused or unmodelled command still returns
    // true.
    if (a.size() < ArgsOf(call.op)) {
        return false;
    }
    // Drops only this object's reference to the snapshot. Draws already queued hold their own, and
    // the next Flush decodes a new one.
    if (!KeepsDrawState(call.op)) {
        mDrawState.reset();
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
        case GXOp::ScissorBoxOffset:
            mScissorOffset = {static_cast<std::int32_t>(a[0]), static_cast<std::int32_t>(a[1])};
            break;
        case GXOp::Projection:
            for (int i = 0; i < 16; ++i) {
                mProjection[i / 4][i % 4] = F(a[i]);
            }
            // The word after the sixteen matrix entries tells the projection's type, which decides
            // whether DrawTriangle cuts at the near plane and DrawInFront divides by w.
            mPerspective = a[16] == GX_PERSPECTIVE;
            break;
        case GXOp::PosMtx:
            for (int i = 0; i < 12; ++i) {
                // The id comes last, after the twelve entries, and the mask keeps it inside the
                // 256 matrices.
                mPosMtx[a[12] & 0xFFu][i] = F(a[i]);
            }
            break;
        case GXOp::NrmMtx:
            for (int i = 0; i < 9; ++i) {
                mNrmMtx[a[9] & 0xFFu][i] = F(a[i]);
            }
            break;
        case GXOp::CurrentMtx:
            mCurrentMtx = a[0] & 0xFFu;
            break;
        case GXOp::CullMode:
            mCullMode = a[0] & 3u;
            break;
        case GXOp::Begin:
            // Lines and points are named but their vertices are still collected; Flush then makes
            // no triangles of them.
            if (a[0] == GX_LINES || a[0] == GX_LINESTRIP || a[0] == GX_POINTS) {
                Unmodelled("GXBegin primitive", a[0]);
            }
            mPrimitive = a[0];
            mInPrimitive = true;
            mVertices.clear();
            break;
        case GXOp::Position:
            // A position outside Begin and End is ignored.
            if (mInPrimitive) {
                // The vertex takes the matrix current at this moment, so a change of matrix within
                // a primitive affects only the vertices after it. White and zero coordinates stand
                // until a later call sets them.
                mVertices.push_back(
                    Vertex{{F(a[0]), F(a[1]), F(a[2])}, {255, 255, 255, 255}, {}, {0, 0, 0}, mCurrentMtx});
            }
            break;
        case GXOp::Colour:
            // Colour and texture coordinates belong to the position before them; with no vertex
            // yet there is nothing to set and they are dropped.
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
            // Only the types are cleared: the formats set by VtxAttrFmt remain for when an
            // attribute is turned on again.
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
                // Five bits keep the fraction count between 0 and 31.
                mAttributes[a[1]].frac = a[4] & 31u;
            }
            break;
        case GXOp::Array:
            if (a[0] < mArrays.size()) {
                mArrays[a[0]] = Array{Pointer(a[1], a[2]), a[3]};
            }
            break;
        case GXOp::CallDisplayList:
            // A non-null list must lie inside memory over its full length before any of it is
            // read; otherwise the command is dropped whole.
            if (Pointer(a[0], a[1]) != nullptr && !InMemory(Pointer(a[0], a[1]), a[2])) {
                Refuse("GXCallDisplayList", "list outside memory");
                break;
            }
            CallDisplayList(Pointer(a[0], a[1]), a[2]);
            break;
        case GXOp::PosMtxIndx:
            LoadPosMtxIndx(a[0], a[1]);
            break;
        case GXOp::NrmMtxIndx:
            LoadNrmMtxIndx(a[0], a[1]);
            break;
        case GXOp::TexMtxIndx:
            LoadTexMtxIndx(a[0], a[1], a[2]);
            break;
        case GXOp::ChanCtrl:
            if (a[0] == 0 || a[0] == 2) {  // colour 0 and alpha 0 are set together by the renderer
                // Id 0 selects entry 0 (colour) and id 2 entry 1 (alpha). Other ids are ignored,
                // as the second channel pair is not kept.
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
                // Either id sets the register colour of both entries, so the last call wins for
                // colour and alpha alike.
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
            // A count of 0 becomes 1, and the upper bound matches the size of mStages.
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
            // Colour inputs keep four bits and alpha inputs three, so colour choices run from 0 to
            // 15 and alpha choices from 0 to 7.
            mStages[a[0] & 15u].colourIn = {a[1] & 15u, a[2] & 15u, a[3] & 15u, a[4] & 15u};
            break;
        case GXOp::TevAlphaIn:
            mStages[a[0] & 15u].alphaIn = {a[1] & 7u, a[2] & 7u, a[3] & 7u, a[4] & 7u};
            break;
        case GXOp::TevColorOp:
            // The last word is the register the stage writes; two bits keep it within the four in
            // mRegisters.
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
            // Registers can hold values beyond 0 to 255. The words are read as signed and limited:
            // 0xFFFFFFF6 becomes -10 and 2000 becomes 1023.
            const auto s10 = [](std::uint32_t v) { return std::clamp(static_cast<std::int32_t>(v), -1024, 1023); };
            mRegisters[a[0] & 3u] = {s10(a[1]), s10(a[2]), s10(a[3]), s10(a[4])};
            break;
        }
        case GXOp::DstAlpha:
            // -1 means no constant alpha, which leaves 0 usable as a real one.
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
                mTexGens[a[0]] = {a[1], a[2], a[3]};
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
            // Keeps the clear depth within the buffer's 24 bits.
            mClearZ = a[1] & kMaxDepth;
            break;
        case GXOp::TexCopySrc:
            mTexCopySrc = {a[0], a[1], a[2], a[3]};
            break;
        case GXOp::TexCopyDst:
            mTexCopyDst = {a[0], a[1], a[2], a[3]};
            break;
        case GXOp::CopyTex:
            // Pointer returns a const address, but a texture copy writes there. The last argument
            // asks for a clear after the copy's source is read.
            CopyTex(const_cast<std::uint8_t*>(Pointer(a[0], a[1])), a[2] != 0);
            break;
        case GXOp::DispCopySrc:
            mDispCopySrc = {a[0], a[1], a[2], a[3]};
            break;
        case GXOp::CopyDisp:
            // The two address words are not used: the picture goes to mDisplay, not to the
            // stream's memory.
            CopyDisp(a[2] != 0);
            break;
        case GXOp::CopyFilter:
            if (a[0] != 0) {
                Unmodelled("GXSetCopyFilter anti-aliased samples", a[0]);
            }
            // The default taps put all their weight, 21 + 22 + 21 = 64, on one line. They are set
            // first, so they hold both when filtering is off and when the given taps sum to 0.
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
        case GXOp::InvalidateTexAll:
            // This call is not in KeepsDrawState, so mDrawState is gone already and the next draw
            // asks for its textures again under the new epoch.
            ++mEpoch;  // texture memory may have been written: compare decoded textures with it again
            break;
        default:
            break;
    }
    return true;
}

void GXRasteriser::Flush() {
    mInPrimitive = false;
    for (Vertex& vertex : mVertices) {
        // The position must be placed first: ChannelColour lights the vertex from its eye
        // position.
        PlaceInEye(vertex);
        vertex.colour = ChannelColour(vertex);
    }
    const std::vector<Vertex>& v = mVertices;
    // No primitive handled here makes a triangle from fewer than three vertices, so the state is
    // not decoded for it.
    if (v.size() < 3) {
        mVertices.clear();
        return;
    }
    // Draws with no state change between them share one snapshot, and with it the decoded
    // textures.
    if (mDrawState == nullptr) {
        mDrawState = DecodeDrawState();
    }
    // Pushed before any triangle is made, because DrawInFront appends to the last entry of
    // mPending.
    mPending.push_back(PendingDraw{mDrawState, {}});
    switch (mPrimitive) {
        case GX_QUADS:
            // Each quad is split along the diagonal from its first to its third corner. Left-over
            // vertices are dropped: ten give two quads, four triangles, and the last two are
            // unused.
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
            // Each vertex after the second adds a triangle, and the odd ones turn the other way.
            // Five vertices give three triangles, of which the middle one is marked reversed so
            // that culling treats it like its neighbours.
            for (std::size_t i = 0; i + 3 <= v.size(); ++i) {
                DrawTriangle(v[i], v[i + 1], v[i + 2], i % 2 != 0);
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
    // Happens when everything was culled, dropped or off the drawable area, or the primitive is
    // not modelled.
    if (mPending.back().triangles.empty()) {
        mPending.pop_back();
    }
    // Tested after the whole primitive, so the queue can pass the limit by one primitive's
    // triangles but a draw is not split.
    if (mPendingTriangles >= kMaxPendingTriangles) {
        DrawPending();
    }
}

bool GXRasteriser::Culled(const float area, const bool reversed) const {
    if (mCullMode == GX_CULL_NONE) {
        return false;
    }
    // Rows run down the picture, so a clockwise turn there has a positive area.
    const bool front = (area > 0) != reversed;
    // With GX_CULL_FRONT, an area of 12 is a front face and is dropped; the same area with
    // reversed set is a back face and is kept. GX_CULL_BACK gives the opposite answers.
    return mCullMode == GX_CULL_ALL || (mCullMode == GX_CULL_FRONT) == front;
}

void GXRasteriser::PlaceInEye(Vertex& v) const {
    // The matrix is stored as three rows of four, with the translation in the fourth column.
    const auto& m = mPosMtx[v.mtx & 0xFFu];
    for (int r = 0; r < 3; ++r) {
        v.eye[r] = m[r * 4] * v.pos[0] + m[r * 4 + 1] * v.pos[1] + m[r * 4 + 2] * v.pos[2] + m[r * 4 + 3];
    }
}

float GXRasteriser::NearDistance(const Vertex& v) const {
    const float world[4] = {v.eye[0], v.eye[1], v.eye[2], 1.0f};
    float z = 0.0f;
    float w = 0.0f;
    // Only the projection's third and fourth rows matter here. Clip depth is -w at the near plane,
    // so z + w is 0 there and positive in front of it.
    for (int c = 0; c < 4; ++c) {
        z += mProjection[2][c] * world[c];
        w += mProjection[3][c] * world[c];
    }
    return z + w;
}

void GXRasteriser::DrawTriangle(const Vertex& va, const Vertex& vb, const Vertex& vc, const bool reversed) {
    // An orthographic projection uses w = 1 for each corner, so no corner can be behind the eye
    // and no cut is made.
    if (!mPerspective) {
        DrawInFront(va, vb, vc, reversed);
        return;
    }
    const Vertex* in[3] = {&va, &vb, &vc};
    const float d[3] = {NearDistance(va), NearDistance(vb), NearDistance(vc)};
    if (d[0] >= 0.0f && d[1] >= 0.0f && d[2] >= 0.0f) {
        DrawInFront(va, vb, vc, reversed);
        return;
    }
    // Every attribute is affine along an edge, as the clip-space distance is: cut each edge where it is 0.
    const auto lerp = [](const Vertex& a, const Vertex& b, float t) {
        // The copy also brings the first corner's matrix index. That has no effect later, since
        // DrawInFront works from the mixed eye position.
        Vertex v = a;
        const auto mix = [t](float x, float y) { return x + (y - x) * t; };
        for (int i = 0; i < 3; ++i) {
            v.pos[i] = mix(a.pos[i], b.pos[i]);
            v.nrm[i] = mix(a.nrm[i], b.nrm[i]);
            v.eye[i] = mix(a.eye[i], b.eye[i]);  // the corners' matrices may differ: cut where they put them
        }
        for (std::uint32_t s = 0; s < kTexSets; ++s) {
            v.st[s][0] = mix(a.st[s][0], b.st[s][0]);
            v.st[s][1] = mix(a.st[s][1], b.st[s][1]);
        }
        const auto byte = [&mix](std::uint8_t x, std::uint8_t y) {
            // Rounded to the nearest step, and limited first so that the conversion to a byte
            // stays in range.
            return static_cast<std::uint8_t>(std::lround(std::clamp(mix(x, y), 0.0f, 255.0f)));
        };
        v.colour = GXRgba{byte(a.colour.r, b.colour.r), byte(a.colour.g, b.colour.g), byte(a.colour.b, b.colour.b),
                          byte(a.colour.a, b.colour.a)};
        return v;
    };
    // One plane cuts a triangle into at most four corners. Distances 2, -2, 2 keep the first
    // corner, add the midpoints of the two edges meeting at the second, and keep the third: four
    // corners, two triangles. With all three behind, none are kept and nothing is drawn.
    Vertex kept[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if (d[i] >= 0.0f) {
            kept[n++] = *in[i];
        }
        if ((d[i] >= 0.0f) != (d[j] >= 0.0f)) {
            // One distance is negative and the other is not, so the divisor cannot be 0 and the
            // fraction lies between 0 and 1.
            kept[n++] = lerp(*in[i], *in[j], d[i] / (d[i] - d[j]));
        }
    }
    // The corners were gathered in their original order, so the fan turns the same way as the
    // triangle and reversed still applies.
    for (int k = 1; k + 1 < n; ++k) {
        DrawInFront(kept[0], kept[k], kept[k + 1], reversed);
    }
}

void GXRasteriser::DrawInFront(const Vertex& va, const Vertex& vb, const Vertex& vc, const bool reversed) {
    struct Screen {
        float x, y, depth, invW;
    };
    Screen p[3];
    const Vertex* src[3] = {&va, &vb, &vc};
    for (int i = 0; i < 3; ++i) {
        const float world[4] = {src[i]->eye[0], src[i]->eye[1], src[i]->eye[2], 1.0f};
        float clip[4];
        for (int r = 0; r < 4; ++r) {
            clip[r] = mProjection[r][0] * world[0] + mProjection[r][1] * world[1] + mProjection[r][2] * world[2] +
                      mProjection[r][3] * world[3];
        }
        const float w = mPerspective ? clip[3] : 1.0f;
        // Written as a negation so that a NaN is dropped as well.
        if (!(w > 0.0f)) {
            return;  // behind the eye: not clipped, dropped
        }
        const float nx = clip[0] / w, ny = clip[1] / w, nz = clip[2] / w;
        // Frame-buffer positions: the screen's less the scissor box offset.
        p[i].x = mViewport[0] + mViewport[2] * (nx + 1.0f) * 0.5f - static_cast<float>(mScissorOffset[0]);
        // Clip y points up while rows run down, hence 1 - ny: in a viewport at 0 of height 480, ny
        // = 1 lands on row 0 and ny = -1 on row 480, before the offset.
        p[i].y = mViewport[1] + mViewport[3] * (1.0f - ny) * 0.5f - static_cast<float>(mScissorOffset[1]);
        // Clip-space depth runs from -w (near) to 0 (far).
        p[i].depth = mViewport[4] + (mViewport[5] - mViewport[4]) * (nz + 1.0f);
        p[i].invW = 1.0f / w;
        // A NaN or infinity would upset the bounds and planes below, so one such corner drops the
        // triangle.
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].depth) ||
            !std::isfinite(p[i].invW)) {
            return;
        }
    }
    // Twice the signed area. Corners (0, 0), (4, 0), (0, 3) give 4 * 3 - 0 * 0 = 12, a clockwise
    // turn on the picture.
    float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (Culled(area, reversed)) {
        return;
    }
    int order[3] = {0, 1, 2};
    // Comes after culling, which needs the original sign. Swapping two corners makes the area
    // positive, so inside weights are positive too; order keeps each corner's colour and
    // coordinates with it.
    if (area < 0) {
        std::swap(order[1], order[2]);
        area = -area;
    }
    // A triangle seen edge on covers no pixels, and SetPlanes would divide by its area.
    if (!(area > 0)) {
        return;
    }
    // Counted before the bounds are tested, so a triangle wholly outside the drawable area counts
    // too.
    ++mTriangles;
    const Screen& a = p[order[0]];
    const Screen& b = p[order[1]];
    const Screen& c = p[order[2]];
    const Coords generated[3] = {Generate(*src[order[0]]), Generate(*src[order[1]]), Generate(*src[order[2]])};

    const GXArea drawable = DrawableArea();
    // The bounds are cut to the drawable area. Its edges are unsigned, so the lower bounds cannot
    // be negative when they are turned into integers below.
    const float minX = std::max(std::min({a.x, b.x, c.x}), static_cast<float>(drawable.x0));
    const float minY = std::max(std::min({a.y, b.y, c.y}), static_cast<float>(drawable.y0));
    const float maxX = std::min(std::max({a.x, b.x, c.x}), static_cast<float>(drawable.x1));
    const float maxY = std::min(std::max({a.y, b.y, c.y}), static_cast<float>(drawable.y1));
    if (minX >= maxX || minY >= maxY) {
        return;
    }
    GXTriangle& t = mPending.back().triangles.emplace_back();
    for (int i = 0; i < 3; ++i) {
        const Screen& corner = p[order[i]];
        t.corner[i] = {corner.x, corner.y, corner.depth, corner.invW};
        t.colour[i] = src[order[i]]->colour;
        for (std::uint32_t n = 0; n < kTexCoords; ++n) {
            t.coords[i][n] = generated[i][n];
        }
    }
    // With the same 1/w at the three corners, attributes vary linearly across the screen.
    // Orthographic triangles qualify, their w being 1.
    t.affine = a.invW == b.invW && b.invW == c.invW;
    t.area = area;
    // The pixels from the first whose centre may lie inside to the first past the bounds; maxX and maxY
    // are at most the frame buffer's size, where floats hold integers exactly.
    t.x0 = static_cast<std::uint32_t>(minX);
    // Rounding down here and up for the end makes a half-open range: bounds of 10.7 to 14.2 give
    // rows 10 to 14, with y1 = 15.
    t.y0 = static_cast<std::uint32_t>(minY);
    t.x1 = static_cast<std::uint32_t>(std::ceil(maxX));
    t.y1 = static_cast<std::uint32_t>(std::ceil(maxY));
    // Must follow the corners and bounds, since the planes are measured from (x0, y0).
    SetPlanes(t);
    ++mPendingTriangles;
}

void GXRasteriser::SetPlanes(GXTriangle& t) {
    // A corner's barycentric weight is the edge value of the side facing it over the area. Worked out from
    // the bounds' corner, the values on the picture keep their precision however far off the corners lie:
    // evaluated from a far corner in float, the rounding of the pixel's distance to it showed as columns
    // of pixels sharing one value, streaks where a ground seen at a grazing angle reaches behind the eye.
    const double x0 = t.x0, y0 = t.y0;
    const auto& c = t.corner;
    const double area = (static_cast<double>(c[1].x) - c[0].x) * (static_cast<double>(c[2].y) - c[0].y) -
                        (static_cast<double>(c[1].y) - c[0].y) * (static_cast<double>(c[2].x) - c[0].x);
    double depth[3] = {0.0, 0.0, 0.0};
    for (int e = 0; e < 3; ++e) {
        // The side facing corner e runs between the other two: for corner 0, from corner 1 to
        // corner 2.
        const GXTriangle::Corner& from = c[(e + 1) % 3];
        const GXTriangle::Corner& to = c[(e + 2) % 3];
        const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
        // For corners (0, 0), (4, 0), (0, 3) with the bounds at (0, 0), corner 0 gets at = 12 / 12
        // = 1 and perX = -3 / 12 = -0.25: full weight at the corner itself, none at x = 4.
        const double at = (dx * (y0 - from.y) - dy * (x0 - from.x)) / area;
        const double perX = -dy / area, perY = dx / area;
        // Weights carry their corner's 1/w. Dividing by the sum of the three at a pixel then gives
        // the perspective-correct share of each corner.
        t.weight[e] = {static_cast<float>(at * c[e].invW), static_cast<float>(perX * c[e].invW),
                       static_cast<float>(perY * c[e].invW)};
        // Depth uses the plain weights without 1/w: after the division by w it is already linear
        // on the screen.
        depth[0] += at * c[e].depth;
        depth[1] += perX * c[e].depth;
        depth[2] += perY * c[e].depth;
    }
    t.depth = {static_cast<float>(depth[0]), static_cast<float>(depth[1]), static_cast<float>(depth[2])};
}

void GXRasteriser::LoadTexMtxIndx(std::uint32_t index, std::uint32_t id, std::uint32_t type) {
    const Array& array = mArrays[GX_TEX_MTX_ARRAY];
    if (array.base == nullptr) {
        return;
    }
    // Matrix ids step by three, one for each row: 30, 33, up to 57. An id between two of these,
    // such as 31, is named and not loaded.
    if (id < GX_TEXMTX0 || id >= GX_TEXMTX0 + 3 * kTexMatrices || (id - GX_TEXMTX0) % 3 != 0) {
        Unmodelled("GXLoadTexMtxIndx matrix", id);
        return;
    }
    float m[12];
    // A 3 x 4 load reads 48 bytes, any other type 32.
    const std::size_t bytes = (type == GX_TG_MTX3x4 ? 12 : 8) * sizeof(float);
    const std::uint8_t* at = array.base + static_cast<std::size_t>(index) * array.stride;
    if (!InMemory(at, bytes)) {
        Refuse("GXLoadTexMtxIndx", "matrix outside memory");
        return;
    }
    // Copied as bytes because the address need not be aligned for floats. The range was tested
    // first, so a refused load leaves the matrix unchanged.
    std::memcpy(m, at, bytes);  // host floats
    auto& target = mTexMtx[(id - GX_TEXMTX0) / 3];
    for (std::size_t i = 0; i < bytes / sizeof(float); ++i) {
        target[i] = m[i];  // a 2 x 4 load leaves the third row as it was
    }
}

GXRasteriser::Coords GXRasteriser::Generate(const Vertex& v) const {
    // Starts at zero, so a generation whose source is not handled below yields (0, 0).
    Coords out{};
    for (std::uint32_t n = 0; n < kTexCoords; ++n) {
        const TexGen& gen = mTexGens[n];
        // Positions and normals enter as (x, y, z, 1), coordinate sets as (s, t, 1, 1).
        float in[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        if (gen.source == GX_TG_POS) {
            in[0] = v.pos[0], in[1] = v.pos[1], in[2] = v.pos[2];
        } else if (gen.source == GX_TG_NRM) {
            in[0] = v.nrm[0], in[1] = v.nrm[1], in[2] = v.nrm[2];
        } else if (gen.source >= GX_TG_TEX0 && gen.source < GX_TG_TEX0 + kTexSets) {
            in[0] = v.st[gen.source - GX_TG_TEX0][0], in[1] = v.st[gen.source - GX_TG_TEX0][1];
        } else {
            continue;
        }
        // The identity, or an id outside the texture matrices, passes the input's first two values
        // through unchanged.
        if (gen.matrix == GX_IDENTITY || gen.matrix < GX_TEXMTX0 || gen.matrix >= GX_TEXMTX0 + 3 * kTexMatrices) {
            out[n] = {in[0], in[1]};
            continue;
        }
        // Id 36 selects matrix (36 - 30) / 3 = 2.
        const auto& m = mTexMtx[(gen.matrix - GX_TEXMTX0) / 3];
        const auto row = [&m, &in](int r) {
            return m[r * 4] * in[0] + m[r * 4 + 1] * in[1] + m[r * 4 + 2] * in[2] + m[r * 4 + 3] * in[3];
        };
        out[n] = {row(0), row(1)};
        if (gen.type == GX_TG_MTX3x4) {
            const float q = row(2);
            // A zero divisor leaves the coordinates undivided rather than infinite. Otherwise rows
            // of 2, 4 and 2 give (1, 2).
            if (q != 0.0f) {
                out[n] = {out[n][0] / q, out[n][1] / q};
            }
        }
    }
    return out;
}

bool GXRasterise(const std::uint8_t* begin, const std::uint8_t* end, GXRasteriser& rasteriser) {
    std::vector<GXCall> calls;
    const bool decoded = GXDecode(begin, end, calls);
    // Runs even when decoding stopped early, so the calls decoded up to that point are drawn; the
    // result is false all the same.
    const bool ran = rasteriser.Run(calls);
    return decoded && ran;
}

}  // namespace Host
