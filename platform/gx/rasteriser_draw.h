// The rasteriser's work after set-up: a draw call's state decoded once, its triangles placed on the
// screen, and the walk over their pixels in a band of rows. Everything here is a pure function of its
// inputs and writes only the rows it is given, so bands of the frame buffer can be drawn on different
// threads, each drawing every triangle in order, with the same pixels whatever the number of bands.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gx/gx_draw.h"
#include "platform/gx/large_pages.h"
#include "platform/gx/texel_decode.h"
#include "platform/os/host_allocator.h"

namespace Host {

// A texture's texels decoded once from its tiled image, level by level, with what they were decoded from
// so the cache can tell when the memory under them changed.
struct GXDecodedTexture {
    struct Level {
        std::uint32_t width = 0, height = 0;
        GXLargeVector<GXRgba> texels;  // rows top to bottom
    };
    HostVector<Level> levels;

    const std::uint8_t* image = nullptr;
    std::uint32_t format = 0, width = 0, height = 0;
    const std::uint8_t* palette = nullptr;
    std::uint32_t paletteFormat = 0, paletteCount = 0;
    HostVector<std::uint8_t> imageBytes;    // the tiled image with its levels, as decoded
    HostVector<std::uint8_t> paletteBytes;  // the palette entries, for the colour-index formats
    std::uint64_t checked = 0;              // the epoch in which the bytes were last compared
    std::size_t footprint = 0;              // bytes held
    // Every texel of every level is the same: any filter, wrap, level or coordinate samples it.
    bool uniform = false;
};

// Whether every texel of every level is the same.
[[nodiscard]] bool GXUniform(const GXDecodedTexture& texture);

// Whether a filter reads the level it samples bilinearly.
[[nodiscard]] inline bool LinearBase(std::uint32_t filter) {
    return filter == GX_LINEAR || filter == GX_LIN_MIP_NEAR || filter == GX_LIN_MIP_LIN;
}

// One texture map as a draw call samples it.
struct GXMapState {
    std::shared_ptr<const GXDecodedTexture> texture;  // null: the map reads as transparent black
    std::uint32_t wrapS = 0, wrapT = 0, minFilter = 1, magFilter = 1;
    float minLod = 0.0f, maxLod = 0.0f, lodBias = 0.0f;
    // The level of detail changes what is sampled: there are mip-map levels, or minifying filters unlike
    // magnifying.
    bool lodMatters = false;
};

// One TEV stage with its inputs turned into places in the per-pixel table of values (GXDrawState::kSlots).
struct GXStageState {
    std::uint32_t coord = 0;  // the coordinate set it samples with, the indirect repeat resolved
    std::uint32_t map = 0;    // as the order gives it: GX_TEXMAP_NULL when untextured
    bool lit = true;
    std::array<std::uint32_t, 4> texSwap{}, rasSwap{};
    std::array<std::uint32_t, 4> colourIn{}, alphaIn{};  // slots; alpha reads component 3
    std::array<std::int32_t, 4> konst{};                 // the constant colour's r, g, b and constant alpha
    struct Op {
        bool subtract = false;
        std::int32_t bias = 0;
        std::uint32_t scale = 0;  // GXTevScale
        bool clamp = true;
        std::uint32_t dest = 0;  // register
    };
    Op colourOp, alphaOp;
    bool clampInputs = true;  // some input a, b or c may lie outside 0 to 255: a register left unclamped
};

struct GXDrawState {
    // The values a stage's inputs read, indexed as the colour inputs are numbered: previous and registers
    // (colour, alpha broadcast), texture, rasterised colour, one, half, constant and zero.
    static constexpr std::uint32_t kSlots = 16;
    using Slots = std::array<std::array<std::int32_t, 4>, kSlots>;

    std::uint32_t numStages = 1;
    std::array<GXStageState, 16> stages{};
    Slots initial{};  // registers, one, half and zero as the draw starts
    std::array<GXMapState, 8> maps{};
    bool usesRasterised = false;  // some stage reads the rasterised colour
    std::uint32_t usedCoords = 0;
    std::uint32_t lodStages = 0;  // the stages whose map's level of detail matters
    std::uint32_t lodCoords = 0;  // the coordinate sets they sample with

    std::array<bool, 256> alphaPasses{};
    bool alphaAlways = false;  // every alpha passes: the depth test may come before the shading
    bool zEnable = true, zUpdate = true;
    std::uint32_t zFunc = 3;
    std::uint32_t blendMode = 0, blendSrc = 1, blendDst = 0, logicOp = 3;
    bool colourUpdate = true, alphaUpdate = true;
    std::int32_t dstAlpha = -1;
};

// A triangle on the screen, corners counter-clockwise, clipped to the scissor and the frame buffer.
struct GXTriangle {
    struct Corner {
        float x, y, depth, invW;
    };
    // A value affine on the screen: at + dx * (x - x0) + dy * (y - y0) at the point (x, y), (x0, y0) being
    // the corner of the bounds below. Worked out in double from the corners, so that it stays exact on the
    // picture when corners lie millions of pixels off it (a face cut at the near plane close to the eye).
    struct Plane {
        float at, dx, dy;
    };
    std::array<Corner, 3> corner;
    // Each corner's weight over its w, whose sum is 1/w: the perspective-correct weights are their shares.
    std::array<Plane, 3> weight;
    Plane depth;
    std::array<GXRgba, 3> colour;
    std::array<std::array<std::array<float, 2>, 8>, 3> coords;  // generated coordinate sets, per corner
    // One 1/w at every corner: the coordinates are affine on the screen, so every group of pixels has the
    // same level of detail.
    bool affine;
    float area;
    std::uint32_t x0, y0, x1, y1;  // the pixels whose centres may be inside: [x0, x1) by [y0, y1)
};

// Where a draw goes: the frame buffer's colour (four bytes a pixel) and depth.
struct GXTarget {
    std::uint8_t* colour;
    std::uint32_t* depth;
    std::uint32_t width;
    bool portable = false;  // the code for any x86-64 even where the processor has a faster path
};

// Rows of one band: band b of n holds the rows whose group of kBandRows is b modulo n. Groups of 16 rows
// rather than 4: fewer texture lines are read by two threads where groups meet (the board's replay on four
// threads takes about a tenth less CPU time), and a frame's 448 rows still make 28 groups to share out.
struct GXBand {
    std::uint32_t index = 0, count = 1;
    static constexpr std::uint32_t kBandRows = 16;

    [[nodiscard]] bool Holds(std::uint32_t row) const { return (row / kBandRows) % count == index; }
    // The first row from row on that the band holds.
    [[nodiscard]] std::uint32_t From(std::uint32_t row) const {
        const std::uint32_t group = row / kBandRows;
        const std::uint32_t ahead = (index + count - group % count) % count;  // groups to the band's next
        return ahead == 0 ? row : (group + ahead) * kBandRows;
    }
    // The band's next row after row, one it holds.
    [[nodiscard]] std::uint32_t After(std::uint32_t row) const {
        return (row + 1) % kBandRows != 0 ? row + 1 : row + 1 + (count - 1) * kBandRows;
    }
};

// The depth and alpha tests' comparison of value with ref.
[[nodiscard]] bool GXCompare(std::uint32_t func, std::uint32_t value, std::uint32_t ref);

// Draws the pixels of the triangle that lie in the band's rows.
void GXDrawTriangle(const GXDrawState& state, const GXTriangle& triangle, const GXTarget& target, GXBand band);

}  // namespace Host
