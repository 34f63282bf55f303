// The host GPU's drawing: a software rasteriser for the part of the GX state the renderer uses. It runs
// a decoded command stream (gx_stream.h) over an embedded frame buffer of colour and 24-bit depth:
// triangles, strips, fans and quads with vertex colour and up to four texture coordinate sets, the
// texture coordinates generated from them or from the position, the TEV stages, alpha and depth tests,
// blending, and the copies to textures and to the display picture.
//
// Display lists are played back through the vertex descriptors: positions, colour 0, texture coordinate
// sets 0 to 3 and each vertex's position matrix index (a skinned model's bones) are used, colour 1 and
// other sets are read past. Normals light as the vertex gives them: no normal matrix is applied.
//
// Textures are sampled as their objects ask: nearest or bilinear, clamped, repeated or mirrored, the mip-map
// level chosen for each 2 x 2 group of pixels from the texture coordinates' differences across it (the larger
// of the two directions, in texels, whatever the edge flag says; no anisotropy) plus the bias, between the
// object's least and greatest levels. A copy to a texture box-filters
// when it halves and writes the copy format's tiles with rows as wide as the destination width; a display
// copy applies the copy filter's vertical taps and the gamma.
//
// Texture coordinates are generated from a vertex's position, normal or coordinate set through the texture
// matrix the generation names (2 x 4, or 3 x 4 divided by its third row). The scissor box offset moves
// what is drawn: a pixel at screen position p, inside the scissor box there, lands at p minus the offset.
//
// Faces are culled as the cull mode asks: a front face turns clockwise on the picture, rows running
// down, as the console takes it (every second triangle of a strip turns the other way and counts as its
// strip's).
//
// Simplifications, all deterministic: a lit channel sums its ambient colour and each of its lights by how
// squarely the vertex faces the light's position (no spot or distance attenuation),
// projected coordinates are divided at the corners, not at each pixel, indirect stages only repeat the
// previous stage's coordinate, the frame buffer keeps 8 bits a channel whatever its pixel format. A mode
// that is not modelled is named once on standard error (see Unmodelled).
//
// Triangles are set up as they come and drawn later, all at once, when something reads the frame buffer
// (a copy, FrameBuffer, DepthAt): on up to four threads, each taking groups of rows as they come and
// drawing every triangle in order there, so the pixels do not depend on the number of threads. Textures are
// decoded once and kept while the bytes they came from stay the same.
//
// Bad input: a copy or texture whose size or format cannot be read, or, once LimitMemory is given,
// whose bytes fall outside that memory, is refused whole: the command is dropped, counted and named once.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gx/gx_stream.h"
#include "platform/gx/rasteriser_draw.h"
#include "platform/gx/texel_decode.h"

namespace Host {

class GXBandThreads;
struct GXBandTimes;  // rasteriser_bands.h

// Rows top to bottom, four bytes a pixel (R, G, B, A).
struct GXPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    [[nodiscard]] GXRgba At(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Pixels [x0, x1) by [y0, y1) of the frame buffer.
struct GXArea {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    [[nodiscard]] bool Empty() const { return x0 >= x1 || y0 >= y1; }
    [[nodiscard]] bool Holds(const GXArea& other) const {
        return other.Empty() || (x0 <= other.x0 && y0 <= other.y0 && other.x1 <= x1 && other.y1 <= y1);
    }
    // The smallest area holding both.
    [[nodiscard]] GXArea Joined(const GXArea& other) const;
};

class GXRasteriser {
public:
    static constexpr std::uint32_t kEfbWidth = 640;
    static constexpr std::uint32_t kEfbHeight = 528;
    static constexpr std::uint32_t kMaxDepth = 0xFFFFFF;

    explicit GXRasteriser(std::uint32_t width = kEfbWidth, std::uint32_t height = kEfbHeight);
    ~GXRasteriser();
    GXRasteriser(const GXRasteriser&) = delete;
    GXRasteriser& operator=(const GXRasteriser&) = delete;
    GXRasteriser(GXRasteriser&&) noexcept;
    GXRasteriser& operator=(GXRasteriser&&) noexcept;

    // Threads drawing the frame buffer, 1 to 4. The default is VANTOR_GX_THREADS from the environment,
    // else as many as the machine has cores, at most 4.
    void SetThreads(std::uint32_t count);
    [[nodiscard]] std::uint32_t Threads() const { return mThreadCount; }
    [[nodiscard]] static std::uint32_t DefaultThreads();
    // CPU time of the work shared among the drawing threads since they started; nothing on one thread.
    [[nodiscard]] GXBandTimes BandTimes() const;
    // Shades with the code built for any processor even where this one has a faster path (the pixels are
    // the same either way: tests compare them). Off by default, except under AddressSanitizer, which checks
    // each wide load and store of the faster path through a slow call: there the tests that ask for that
    // path keep its accesses checked, and everything else draws a third faster.
    void SetPortableShading(bool portable) {
        DrawPending();
        mPortable = portable;
    }

    // Whether copies to textures and to the display write their pixels. Off, they still check what they are
    // given and clear the frame buffer as asked: for a frame whose draws are left out, whose copies nobody
    // reads (the texture is copied to anew before it is sampled, the display is not looked at).
    void SetCopyPixels(bool copy) { mCopyPixels = copy; }

    // Runs the calls in order and draws all they ask before returning. Calls of other kinds are passed
    // over; false when a drawing call has too few arguments (it is passed over too).
    bool Run(const std::vector<GXCall>& calls);
    // Runs one call; its triangles may wait until the frame buffer is read through this object (a
    // reference to FrameBuffer taken earlier does not draw them).
    bool Run(const GXCall& call) { return Execute(call); }

    [[nodiscard]] const GXPicture& FrameBuffer() const {
        DrawPending();
        return mColour;
    }
    // The picture of the last display copy; empty before the first.
    [[nodiscard]] const GXPicture& Display() const { return mDisplay; }
    [[nodiscard]] std::uint32_t DepthAt(std::uint32_t x, std::uint32_t y) const {
        DrawPending();
        return mDepth[y * mColour.width + x];
    }
    [[nodiscard]] std::uint32_t TrianglesDrawn() const { return mTriangles; }
    // Where a draw with the state as it stands can write: the scissor inside the frame buffer.
    [[nodiscard]] GXArea DrawableArea() const;
    // The pixels a primitive drawn now with these positions (GXBegin's type, one position a vertex) writes
    // whole, colour, alpha and depth, whatever they held before: an orthographic quad over an upright
    // rectangle that every pixel passes with what it writes replacing what was there. Empty otherwise.
    [[nodiscard]] GXArea OverwrittenBy(std::uint32_t primitive,
                                       const std::vector<std::array<float, 3>>& positions) const;
    // The images the TEV stages sample as they stand: where each starts and its bytes with its mip-maps.
    struct SampledImage {
        const std::uint8_t* image;
        std::size_t bytes;
    };
    [[nodiscard]] std::vector<SampledImage> SampledImages() const;
    // The bytes the next texture copy writes at its destination, as the copy state stands.
    [[nodiscard]] std::size_t TexCopyBytes() const;
    // Commands dropped because what they read or write falls outside its memory or cannot be read.
    [[nodiscard]] std::uint32_t Refused() const { return mRefused; }

    struct MemoryRange {
        const std::uint8_t* base = nullptr;
        std::size_t size = 0;
    };
    // From now on every address a command reads or writes must lie inside one of the ranges. Without it
    // the addresses of a recorded stream are the caller's to vouch for.
    void LimitMemory(std::vector<MemoryRange> ranges) {
        mMemory = std::move(ranges);
        mLimited = true;
    }
    // The engine's own address space, what the program's streams point into.
    [[nodiscard]] static std::vector<MemoryRange> ConsoleMemory();
    // True when [p, p + size) lies inside one of the ranges.
    [[nodiscard]] static bool InRanges(const std::vector<MemoryRange>& ranges, const void* p, std::size_t size);
    // The bytes of a light object a load by index reads: as GXInitLightColor and GXInitLightPos leave it, the
    // colour word at 0x0C and the position at 0x28 as three host floats.
    static constexpr std::size_t kLightObjectBytes = 0x28 + 3 * sizeof(float);

    static constexpr std::uint32_t kTexSets = 4;
    static constexpr std::uint32_t kTexCoords = 8;

    struct Vertex {
        float pos[3];
        GXRgba colour;
        float st[kTexSets][2];
        float nrm[3];           // as the vertex gives it (texture coordinates generated from it read it so)
        std::uint32_t mtx = 0;  // the position and normal matrix: the vertex's own index where it has one, else
                                // the current
        float eye[3] = {};      // pos through that matrix, set when its primitive is drawn
    };
    struct Stage {
        std::uint32_t coord = 0xFF, map = 0xFF, channel = 4;    // untextured, vertex colour
        std::array<std::uint32_t, 4> colourIn{15, 15, 15, 10};  // zero, zero, zero, rasterised colour
        std::array<std::uint32_t, 4> alphaIn{7, 7, 7, 5};
        std::array<std::uint32_t, 5> colourOp{0, 0, 0, 1, 0};  // op, bias, scale, clamp, register
        std::array<std::uint32_t, 5> alphaOp{0, 0, 0, 1, 0};
        std::uint32_t kcsel = 0, kasel = 0, rasSwap = 0, texSwap = 0;
        bool repeatCoord = false;  // indirect: the previous stage's coordinate
    };
    struct Texture {
        const std::uint8_t* image = nullptr;
        std::uint32_t width = 0, height = 0, format = 0, wrapS = 0, wrapT = 0, tlut = 0xFFFFFFFFu;
        std::uint32_t minFilter = 1, magFilter = 1;  // GX_LINEAR
        float minLod = 0.0f, maxLod = 0.0f, lodBias = 0.0f;
        std::uint32_t levels = 1;  // mip-map levels present after the base image
    };
    struct Tlut {
        const std::uint8_t* entries = nullptr;
        std::uint32_t format = 0, count = 0;
    };

private:
    struct PendingClear {  // a rectangle of the frame buffer and what it is cleared to
        std::uint32_t x0, y0, x1, y1;
        GXRgba colour;
        std::uint32_t z;
    };

    bool Execute(const GXCall& call);
    [[nodiscard]] bool AlphaPasses(std::uint32_t alpha) const;
    // The bytes of a texture's image with its mip-map levels.
    [[nodiscard]] static std::size_t ImageBytes(const Texture& tex);
    void Flush();
    // A triangle crossing the near plane is cut there first, so a large face reaching behind the eye keeps
    // its part in front.
    // reversed: the corners run against the primitive's own turn (every second triangle of a strip).
    void DrawTriangle(const Vertex& a, const Vertex& b, const Vertex& c, bool reversed = false);
    void DrawInFront(const Vertex& a, const Vertex& b, const Vertex& c, bool reversed);
    // The triangle's weight and depth planes, from its corners and bounds.
    static void SetPlanes(GXTriangle& t);
    // Whether the cull mode drops a face of this signed area on the picture (positive: clockwise).
    [[nodiscard]] bool Culled(float area, bool reversed) const;
    // A vertex's position through its own position matrix.
    void PlaceInEye(Vertex& v) const;
    // How far a vertex is inside the near plane: clip z + w (negative behind it).
    [[nodiscard]] float NearDistance(const Vertex& v) const;
    using Coords = std::array<std::array<float, 2>, kTexCoords>;
    [[nodiscard]] Coords Generate(const Vertex& v) const;
    // The state the draw call starting now reads at each pixel, its textures decoded.
    [[nodiscard]] std::shared_ptr<const GXDrawState> DecodeDrawState();
    // A map's texels, from the cache while the bytes they came from are unchanged; null for an empty map.
    [[nodiscard]] std::shared_ptr<const GXDecodedTexture> Decoded(const Texture& tex);
    // Draws the triangles set up so far (the frame buffer is not logically changed by waiting for them), then
    // calls then(top, bottom) for the rows [top, bottom) drawn: for each group of rows on the thread that drew
    // it, as soon as it is drawn, or once for all of them on one thread.
    void DrawPending(const std::function<void(std::uint32_t top, std::uint32_t bottom)>& then = {}) const;
    // Runs work(band) for each band of rows on the drawing threads; work touches only its band's rows, or,
    // shared, the parts of the work the bands take as they come (GXBandThreads::Run).
    void ForEachBand(const std::function<void(GXBand band)>& work, bool shared = false) const;
    void LoadTexture(const std::vector<std::uint32_t>& a);
    void LoadTlut(const std::vector<std::uint32_t>& a);
    void CopyTex(std::uint8_t* dest, bool clear);
    // A decoded texture a copy writes into, at texel (x, y), its image's bytes from offset on.
    struct CopyPatch {
        GXDecodedTexture* texture;
        std::uint32_t x, y;
        std::size_t offset;
    };
    // The decoded textures a copy of w x h texels to dest, in rows dw texels wide, changes: those it can write
    // its texels into are returned, the others are compared with their bytes again before their next use.
    [[nodiscard]] std::vector<CopyPatch> PatchesOf(const std::uint8_t* dest, std::uint32_t format, std::uint32_t dw,
                                                   std::uint32_t w, std::uint32_t h);
    void CopyDisp(bool clear);
    void ClearRect(const std::array<std::uint32_t, 4>& rect);
    // Clears the band's rows of the rectangle.
    void Fill(const PendingClear& clear, GXBand band) const;
    // True when [p, p + size) lies in the memory the rasteriser may touch.
    [[nodiscard]] bool InMemory(const void* p, std::size_t size) const;
    // Drops a command: counted, and named on standard error the first time for its call.
    void Refuse(const char* call, const char* why) const;
    // Names a mode the host does not draw, once per call and mode.
    void Unmodelled(const char* call, std::uint32_t mode) const;
    void CallDisplayList(const std::uint8_t* list, std::uint32_t size);
    // One vertex of a display list at p (advanced); false when it does not fit before end.
    bool ReadVertex(const std::uint8_t*& p, const std::uint8_t* end, Vertex& v) const;
    void LoadPosMtxIndx(std::uint32_t index, std::uint32_t id);
    void LoadNrmMtxIndx(std::uint32_t index, std::uint32_t id);
    void LoadTexMtxIndx(std::uint32_t index, std::uint32_t id, std::uint32_t type);
    // Lights the vertex where its matrices put it: eye set, the normal turned by its normal matrix.
    [[nodiscard]] GXRgba ChannelColour(const Vertex& vertex) const;
    void LoadLight(std::uint32_t index, std::uint32_t lightBit);

    struct Attribute {
        std::uint32_t type = 0;  // GXAttrType
        std::uint32_t count = 0, comp = 0, frac = 0;
    };
    struct Array {
        const std::uint8_t* base = nullptr;
        std::uint32_t stride = 0;
    };
    struct Channel {
        bool enable = false;
        std::uint32_t ambSrc = 0;  // register
        std::uint32_t matSrc = 1;  // vertex
        std::uint32_t lights = 0;  // mask of the lights summed into the ambient
        std::uint32_t diffuse = 0;
        GXRgba amb{0, 0, 0, 0};
        GXRgba mat{255, 255, 255, 255};
    };
    // A loaded light object: its colour and its position in the vertices' space.
    struct Light {
        GXRgba colour{0, 0, 0, 0};
        float pos[3] = {0.0f, 0.0f, 0.0f};
    };
    std::array<Attribute, 26> mAttributes{};
    std::array<Array, 26> mArrays{};
    std::array<Channel, 2> mChannels{};  // colour 0, alpha 0
    std::array<Light, 8> mLights{};

    // The frame buffer is drawn into when it is read: see DrawPending.
    mutable GXPicture mColour;
    GXPicture mDisplay;
    mutable GXLargeVector<std::uint32_t> mDepth;
    std::uint32_t mTriangles = 0;

    struct PendingDraw {
        std::shared_ptr<const GXDrawState> state;
        std::vector<GXTriangle> triangles;
    };
    static constexpr std::size_t kMaxPendingTriangles = 1 << 16;  // drawn then, to bound the memory held
    mutable std::vector<PendingDraw> mPending;
    // The state the last draw call read, for the next ones until a call that may change it.
    std::shared_ptr<const GXDrawState> mDrawState;
    mutable std::size_t mPendingTriangles = 0;
    // For each group of rows the drawing threads share out, its pending triangles: draw and triangle.
    struct GroupTriangle {
        std::uint32_t draw, triangle;
    };
    mutable std::vector<std::vector<GroupTriangle>> mGroupTriangles;
    // The drawing thread that last drew each group of rows (before the first draw, a quarter of them each).
    mutable std::vector<std::uint8_t> mGroupOwner;
    // Clears of copies, made when something next draws or reads the frame buffer, in the drawing threads' run
    // of the triangles after them: one that covers those before it replaces them, so frames left undrawn
    // cost one clear, not one each.
    mutable std::vector<PendingClear> mPendingClears;
    std::uint32_t mThreadCount = 1;
    bool mPortable = false;
    bool mCopyPixels = true;
    mutable std::unique_ptr<GXBandThreads> mBands;  // started at the first draw with more than one
    // Decoded textures, most recently used last; an entry is compared with its bytes again once an epoch.
    std::vector<std::shared_ptr<GXDecodedTexture>> mDecoded;
    std::uint64_t mEpoch = 1;

    float mViewport[6];
    std::array<std::uint32_t, 4> mScissor;
    std::array<std::int32_t, 2> mScissorOffset{0, 0};
    float mProjection[4][4];
    bool mPerspective = false;
    std::array<std::array<float, 12>, 256> mPosMtx{};
    std::array<std::array<float, 9>, 256> mNrmMtx{};  // 3 x 3 by rows, under the position matrix's id
    std::uint32_t mCurrentMtx = 0;

    std::uint32_t mPrimitive = 0;
    bool mInPrimitive = false;
    std::uint32_t mCullMode = 0;  // GX_CULL_NONE
    std::vector<Vertex> mVertices;

    std::array<Texture, 8> mTextures{};
    struct TexGen {
        std::uint32_t type = 1;     // GX_TG_MTX2x4
        std::uint32_t source = 4;   // GX_TG_TEX0
        std::uint32_t matrix = 60;  // GX_IDENTITY
    };
    std::array<TexGen, kTexCoords> mTexGens{};
    // Texture matrices 0 to 9 (ids 30, 33, ... 57), three rows of four; the identity until loaded.
    static constexpr std::uint32_t kTexMatrices = 10;
    std::array<std::array<float, 12>, kTexMatrices> mTexMtx{};
    std::array<Tlut, 16> mTluts{};
    std::uint32_t mNumChans = 1;
    std::uint32_t mNumStages = 1;
    std::array<Stage, 16> mStages{};
    std::array<std::array<std::int32_t, 4>, 4> mRegisters{};
    std::array<GXRgba, 4> mKColours{};
    std::array<std::array<std::uint32_t, 4>, 4> mSwapTables{};
    std::array<std::uint32_t, 4> mBlend{0, 1, 0, 3};
    std::array<std::uint32_t, 3> mZMode{1, 3, 1};
    std::array<std::uint32_t, 5> mAlphaCompare{7, 0, 0, 7, 0};
    // The alpha test's answer for every alpha, kept for the compare it was worked out for.
    struct AlphaTable {
        std::array<std::uint32_t, 5> compare{};
        bool set = false;
        std::array<bool, 256> passes{};
        bool always = false;
    };
    AlphaTable mAlphaTable;
    bool mColourUpdate = true;
    bool mAlphaUpdate = true;
    std::int32_t mDstAlpha = -1;  // the constant destination alpha, or -1
    GXRgba mClearColour{0, 0, 0, 0};
    std::uint32_t mClearZ = kMaxDepth;
    std::array<std::uint32_t, 4> mTexCopySrc{};
    std::array<std::uint32_t, 4> mTexCopyDst{};
    std::array<std::uint32_t, 4> mDispCopySrc{};
    float mYScale = 1.0f;                                           // display lines per frame-buffer line
    std::array<std::uint32_t, 7> mVFilter{0, 0, 21, 22, 21, 0, 0};  // the taps of one line: no filtering
    std::uint32_t mGamma = 0;                                       // GX_GM_1_0

    std::vector<MemoryRange> mMemory;
    bool mLimited = false;
    mutable std::uint32_t mRefused = 0;
    mutable std::vector<std::string> mNamed;  // calls and modes already named on standard error
};

// Draws what a FIFO's bytes record onto a fresh rasteriser's frame buffer; false when the bytes do not
// decode or a call is malformed (what came before is drawn).
bool GXRasterise(const std::uint8_t* begin, const std::uint8_t* end, GXRasteriser& rasteriser);

}  // namespace Host
