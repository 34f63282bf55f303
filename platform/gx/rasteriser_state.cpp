// What a draw call reads at each pixel, decoded once when it starts; the cache of decoded textures; and
// the drawing of the triangles set up so far, on the band threads.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/gx/gx_draw.h"
#include "platform/gx/rasteriser.h"
#include "platform/gx/rasteriser_bands.h"

namespace Host {

namespace {

// Caps the count taken from the environment, from the hardware and from SetThreads alike, which
// also keeps every band index small enough for the byte that mGroupOwner stores.
constexpr std::uint32_t kMaxThreads = 4;
// This limit and the one in bytes are enforced together at the end of Decoded, where passing
// either one starts evictions.
constexpr std::size_t kDecodedEntries = 256;
constexpr std::size_t kDecodedBytes = std::size_t{64} << 20;
// Images of this many texels or more are decoded on the drawing threads.
constexpr std::size_t kBandedDecodeTexels = 64 * 64;

// A constant colour or fraction for a stage's selection; component c (0 to 3) of the result.
[[nodiscard]] std::int32_t Konst(const std::array<GXRgba, 4>& k, std::uint32_t sel, int c) {
    // Selections 0 to 7 are fractions in eighths, the same for every component: 0 gives 255, 4
    // gives 4 * 255 / 8 = 127 and 7 gives 31.
    if (sel < 8) {
        return static_cast<std::int32_t>((8 - sel) * 255 / 8);
    }
    const auto channel = [](GXRgba colour, std::uint32_t i) -> std::int32_t {
        return i == 0 ? colour.r : i == 1 ? colour.g : i == 2 ? colour.b : colour.a;
    };
    // A whole constant colour: the selection picks the colour and c picks the component.
    if (sel >= 0x0C && sel <= 0x0F) {
        return channel(k[sel - 0x0C], static_cast<std::uint32_t>(c));
    }
    // One component of one colour, whatever c is: the low two bits pick the colour and the
    // distance from 0x10 in fours the component, so 0x16 reads green of k[2].
    if (sel >= 0x10 && sel <= 0x1F) {
        return channel(k[sel & 3u], (sel - 0x10) / 4);
    }
    return 255;
}

// The five words are operation, bias, scale, clamp and destination. The destination is masked to 0
// to 3 because DecodeDrawState indexes its four-register arrays with it.
[[nodiscard]] GXStageState::Op DecodeOp(const std::array<std::uint32_t, 5>& op) {
    return {op[0] == GX_TEV_SUB,
            op[1] == GX_TB_ADDHALF   ? 128
            : op[1] == GX_TB_SUBHALF ? -128
                                     : 0,
            op[2], op[3] != 0, op[4] & 3u};
}

// Only these formats look up a palette, so Decoded leaves the palette out of the cache key for all
// others.
[[nodiscard]] bool IsIndexFormat(std::uint32_t format) {
    return format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2;
}

}  // namespace

// Defaulted here, where GXBandThreads is a complete type, because destroying what mBands owns
// needs its full definition.
GXRasteriser::~GXRasteriser() = default;
GXRasteriser::GXRasteriser(GXRasteriser&&) noexcept = default;
GXRasteriser& GXRasteriser::operator=(GXRasteriser&&) noexcept = default;

std::uint32_t GXRasteriser::DefaultThreads() {
    // Text that is not a number parses as 0 and falls through to the hardware count; a request of
    // 16 is cut to kMaxThreads.
    if (const char* asked = std::getenv("VANTOR_GX_THREADS"); asked != nullptr) {
        const long n = std::strtol(asked, nullptr, 10);
        if (n >= 1) {
            return static_cast<std::uint32_t>(std::min<long>(n, kMaxThreads));
        }
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

void GXRasteriser::SetThreads(std::uint32_t count) {
    // Work already queued is finished with the old count and its threads before either is
    // replaced. The next ForEachBand then builds threads for the new count, and DrawPending shares
    // out the groups of rows afresh.
    DrawPending();
    mThreadCount = std::clamp(count, 1u, kMaxThreads);
    mBands.reset();
    mGroupOwner.clear();
}

// Gives empty times until a run has needed the band threads, and again after SetThreads drops
// them.
GXBandTimes GXRasteriser::BandTimes() const {
    return mBands != nullptr ? mBands->SpentSoFar() : GXBandTimes{};
}

// Calls work once per band. With one thread it runs directly on the caller as the only band and no
// thread is created; otherwise the threads are made on first use and kept. Callers pass lambdas
// that refer to their own locals, so they depend on every band having finished when this returns.
void GXRasteriser::ForEachBand(const std::function<void(GXBand band)>& work, const bool shared) const {
    if (mThreadCount <= 1) {
        work(GXBand{0, 1});
        return;
    }
    if (mBands == nullptr) {
        mBands = std::make_unique<GXBandThreads>(mThreadCount);
    }
    mBands->Run([this, &work](std::uint32_t band) { work(GXBand{band, mThreadCount}); }, shared);
}

// Draws everything queued, then empties the queue. If given, then is called with a top row and an
// exclusive bottom row once those rows are finished. With several threads the calls may run at the
// same time on different rows, and the size of a range depends on the path taken, so a callback
// must not count on one call or on calls in order.
void GXRasteriser::DrawPending(const std::function<void(std::uint32_t top, std::uint32_t bottom)>& then) const {
    if (mPending.empty() && mPendingClears.empty()) {
        // Even with nothing to draw, the callback must still be given every row. Each band steps
        // over the groups that belong to the others.
        if (then) {
            ForEachBand([this, &then](GXBand band) {
                for (std::uint32_t top = band.From(0); top < mColour.height; top += GXBand::kBandRows * band.count) {
                    then(top, std::min(mColour.height, top + GXBand::kBandRows));
                }
            });
        }
        return;
    }
    // All threads share these pointers into the colour and depth buffers; they stay apart only
    // because each draws through a GXBand covering its own rows.
    const GXTarget target{mColour.rgba.data(), mDepth.data(), mColour.width, mPortable};
    if (mThreadCount <= 1) {
        // Rows cleared, then drawn: the clears came before the triangles.
        const GXBand all{0, 1};
        for (const PendingClear& clear : mPendingClears) {
            Fill(clear, all);
        }
        for (const PendingDraw& pending : mPending) {
            for (const GXTriangle& triangle : pending.triangles) {
                GXDrawTriangle(*pending.state, triangle, target, all);
            }
        }
        if (then) {
            then(0, mColour.height);
        }
    } else {
        // The triangles of each group of rows, in order, so that a group reads only its own.
        const std::uint32_t groups = (mColour.height + GXBand::kBandRows - 1) / GXBand::kBandRows;
        mGroupTriangles.resize(groups);
        // The lists are emptied rather than rebuilt, so their storage is reused from run to run.
        for (auto& group : mGroupTriangles) {
            group.clear();
        }
        for (std::uint32_t d = 0; d < mPending.size(); ++d) {
            const std::vector<GXTriangle>& triangles = mPending[d].triangles;
            for (std::uint32_t t = 0; t < triangles.size(); ++t) {
                // y1 is exclusive, so the last row is y1 - 1: a triangle with y1 at 2 * kBandRows
                // ends in group 1 and is not listed in group 2. The minimum keeps the index inside
                // the table.
                const std::uint32_t last = std::min((triangles[t].y1 - 1) / GXBand::kBandRows, groups - 1);
                for (std::uint32_t g = triangles[t].y0 / GXBand::kBandRows; g <= last; ++g) {
                    // Only the indices of draw and triangle are stored, so mPending must not
                    // change until the run is over. Pushing in submission order keeps overlapping
                    // triangles blending and depth testing in the right sequence.
                    mGroupTriangles[g].push_back({d, t});
                }
            }
        }
        // Each thread clears and draws the groups of rows it drew last, then takes those not yet drawn from the
        // bottom up until none is left: a group's rows stay in one thread's cache from one run to the next, and a
        // thread held up by a busier part of the picture takes fewer.
        if (mGroupOwner.size() != groups) {
            mGroupOwner.resize(groups);
            for (std::uint32_t g = 0; g < groups; ++g) {
                // The first share-out gives each thread one contiguous run: 10 groups on 4 threads
                // get owners 0 0 0 1 1 2 2 2 3 3.
                mGroupOwner[g] = static_cast<std::uint8_t>(g * mThreadCount / groups);
            }
        }
        // A copy, because the threads write new owners into mGroupOwner while others are still
        // looking up their groups.
        const std::vector<std::uint8_t> owners = mGroupOwner;
        std::vector<std::atomic<bool>> taken(groups);
        ForEachBand(
            [this, &target, &then, &owners, &taken, groups](GXBand band) {
                const auto draw = [&](std::uint32_t group) {
                    // exchange returns the earlier value, so exactly one thread sees false and
                    // draws the group. Relaxed order is enough because the flag only settles who
                    // draws: the lists are ready before the run, and no group reads another's
                    // rows.
                    if (taken[group].exchange(true, std::memory_order_relaxed)) {
                        return;
                    }
                    // Only the thread that claimed the group writes this element, and it becomes
                    // the first to try the group in the next run.
                    mGroupOwner[group] = static_cast<std::uint8_t>(band.index);
                    // A band numbered by group out of all groups covers just this group's rows,
                    // whichever thread draws it.
                    const GXBand rows{group, groups};
                    for (const PendingClear& clear : mPendingClears) {
                        Fill(clear, rows);
                    }
                    for (const auto [d, t] : mGroupTriangles[group]) {
                        GXDrawTriangle(*mPending[d].state, mPending[d].triangles[t], target, rows);
                    }
                    if (then) {
                        then(group * GXBand::kBandRows, std::min(mColour.height, (group + 1) * GXBand::kBandRows));
                    }
                };
                for (std::uint32_t group = 0; group < groups; ++group) {
                    if (owners[group] == band.index) {
                        draw(group);
                    }
                }
                // The test comes before the decrement, so the unsigned index runs from groups - 1
                // down to 0 without wrapping.
                for (std::uint32_t group = groups; group-- > 0;) {
                    draw(group);
                }
            },
            true);
    }
    // The queues are emptied only now because the band threads read them in place.
    mPendingClears.clear();
    mPending.clear();
    mPendingTriangles = 0;
}

// mAlphaCompare holds the first comparison and its reference, the combining operator, then the
// second comparison and its reference.
bool GXRasteriser::AlphaPasses(std::uint32_t alpha) const {
    const bool pass0 = GXCompare(mAlphaCompare[0], alpha, mAlphaCompare[1]);
    const bool pass1 = GXCompare(mAlphaCompare[3], alpha, mAlphaCompare[4]);
    switch (mAlphaCompare[2]) {
        case GX_AOP_AND:
            return pass0 && pass1;
        case GX_AOP_OR:
            return pass0 || pass1;
        case GX_AOP_XOR:
            return pass0 != pass1;
        // The remaining operator passes when both comparisons agree.
        default:
            return pass0 == pass1;
    }
}

// Takes a snapshot of the current registers, stages, textures and pixel settings. Queued draws
// hold it by shared pointer, so later register changes do not reach triangles set up earlier, and
// the textures it refers to outlive their eviction from the cache.
std::shared_ptr<const GXDrawState> GXRasteriser::DecodeDrawState() {
    auto state = std::make_shared<GXDrawState>();
    GXDrawState& s = *state;
    s.numStages = mNumStages;
    for (std::uint32_t r = 0; r < 4; ++r) {
        const std::int32_t a = mRegisters[r][3];
        // The table is indexed by colour input number: slot 2r holds register r and slot 2r + 1
        // its alpha copied to all four components, so a stage fetches an input without branching
        // on its kind.
        s.initial[2 * r] = mRegisters[r];
        s.initial[2 * r + 1] = {a, a, a, a};
    }
    s.initial[GX_CC_ONE] = {255, 255, 255, 255};
    s.initial[GX_CC_HALF] = {128, 128, 128, 128};
    s.initial[GX_CC_ZERO] = {0, 0, 0, 0};
    // The alpha inputs in the colour inputs' numbering: registers, texture, rasterised, constant, zero.
    constexpr std::array<std::uint32_t, 8> kAlphaSlot{GX_CC_CPREV, GX_CC_C0,   GX_CC_C1,    GX_CC_C2,
                                                      GX_CC_TEXC,  GX_CC_RASC, GX_CC_KONST, GX_CC_ZERO};
    // Registers whose colour or alpha may lie outside 0 to 255 as a stage reads them.
    std::array<bool, 4> wideColour{}, wideAlpha{};
    for (std::uint32_t r = 0; r < 4; ++r) {
        const auto wide = [](std::int32_t c) { return c < 0 || c > 255; };
        // These flags start from the register contents as the first stage finds them and are
        // updated after each stage below.
        wideColour[r] = wide(mRegisters[r][0]) || wide(mRegisters[r][1]) || wide(mRegisters[r][2]);
        wideAlpha[r] = wide(mRegisters[r][3]);
    }
    std::uint32_t coord = 0;
    for (std::uint32_t n = 0; n < mNumStages; ++n) {
        const Stage& st = mStages[n];
        GXStageState& out = s.stages[n];
        // A repeating stage keeps the coordinate of the stage before it, or 0 if it is the first;
        // an index out of range also becomes 0.
        if (!st.repeatCoord) {
            coord = st.coord < kTexCoords ? st.coord : 0;
        }
        out.coord = coord;
        out.map = st.map;
        out.lit = mNumChans > 0 && st.channel != GX_COLOR_NULL;
        for (std::size_t i = 0; i < 4; ++i) {
            out.texSwap[i] = mSwapTables[st.texSwap][i] & 3u;
            out.rasSwap[i] = mSwapTables[st.rasSwap][i] & 3u;
            out.colourIn[i] = st.colourIn[i];
            // An alpha input reuses the slot of the whole register, since that slot's fourth
            // component already is the alpha.
            out.alphaIn[i] = kAlphaSlot[st.alphaIn[i] & 7u];
        }
        out.konst = {Konst(mKColours, st.kcsel, 0), Konst(mKColours, st.kcsel, 1), Konst(mKColours, st.kcsel, 2),
                     Konst(mKColours, st.kasel, 3)};
        out.colourOp = DecodeOp(st.colourOp);
        out.alphaOp = DecodeOp(st.alphaOp);
        out.clampInputs = false;
        for (std::size_t i = 0; i < 3; ++i) {  // d is not clamped
            const std::uint32_t c = out.colourIn[i], a = out.alphaIn[i];
            // Slots below GX_CC_TEXC are registers: an odd slot reads the alpha and an even one
            // the colour of register slot / 2, so slot 3 checks wideAlpha[1]. Inputs from the
            // later slots lie within 0 to 255 and need no check.
            if ((c < GX_CC_TEXC && ((c & 1u) != 0 ? wideAlpha[c / 2] : wideColour[c / 2])) ||
                (a < GX_CC_TEXC && wideAlpha[a / 2])) {
                out.clampInputs = true;
            }
        }
        // Updated after this stage's own inputs were checked, because only later stages read the
        // result. If stage 0 writes register 1 without clamping, a stage 1 that reads slot 2 as a,
        // b or c has clampInputs set.
        wideColour[out.colourOp.dest] = !out.colourOp.clamp;
        wideAlpha[out.alphaOp.dest] = !out.alphaOp.clamp;
        const auto reads = [&out](std::uint32_t slot) {
            return std::find(out.colourIn.begin(), out.colourIn.end(), slot) != out.colourIn.end() ||
                   std::find(out.alphaIn.begin(), out.alphaIn.end(), slot) != out.alphaIn.end();
        };
        if (out.lit && (reads(GX_CC_RASC) || reads(GX_CC_RASA))) {
            s.usesRasterised = true;
        }
        if (st.map != GX_TEXMAP_NULL) {
            s.usedCoords |= 1u << (st.coord < kTexCoords ? st.coord : 0);
        }
        if (st.map < mTextures.size()) {
            const Texture& tex = mTextures[st.map];
            GXMapState& map = s.maps[st.map];
            map = {Decoded(tex),  tex.wrapS,  tex.wrapT,  tex.minFilter,
                   tex.magFilter, tex.minLod, tex.maxLod, tex.lodBias};
            // The level of detail changes the result only when there are several levels to choose
            // from or when minifying and magnifying differ in linear filtering. A uniform texture
            // gives the same colour either way.
            map.lodMatters = map.texture != nullptr && !map.texture->uniform &&
                             (map.texture->levels.size() > 1 || LinearBase(tex.minFilter) != LinearBase(tex.magFilter));
            if (map.lodMatters) {
                s.lodStages |= 1u << n;
                s.lodCoords |= 1u << out.coord;
            }
        }
    }
    // A coordinate set that only stages reading a uniform texture (or none) sample with is not interpolated.
    std::uint32_t sampled = 0;
    for (std::uint32_t n = 0; n < s.numStages; ++n) {
        const GXStageState& out = s.stages[n];
        if (out.map < s.maps.size() && s.maps[out.map].texture != nullptr && !s.maps[out.map].texture->uniform) {
            sampled |= 1u << out.coord;
            // Both the coordinate carried over by a repeat and the stage's own are marked, as
            // usedCoords was filled from the latter.
            sampled |= 1u << (mStages[n].coord < kTexCoords ? mStages[n].coord : 0);
        }
    }
    s.usedCoords &= sampled;
    // The 256 results are worked out again only when the comparison settings differ from those of
    // the last table; set covers the first call, when there is no table yet.
    if (!mAlphaTable.set || mAlphaTable.compare != mAlphaCompare) {
        for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
            mAlphaTable.passes[alpha] = AlphaPasses(alpha);
        }
        const auto& passes = mAlphaTable.passes;
        mAlphaTable.always = std::all_of(passes.begin(), passes.end(), [](bool pass) { return pass; });
        mAlphaTable.compare = mAlphaCompare;
        mAlphaTable.set = true;
    }
    s.alphaPasses = mAlphaTable.passes;
    s.alphaAlways = mAlphaTable.always;
    s.zEnable = mZMode[0] != 0;
    s.zFunc = mZMode[1];
    s.zUpdate = mZMode[2] != 0;
    s.blendMode = mBlend[0];
    s.blendSrc = mBlend[1];
    s.blendDst = mBlend[2];
    s.logicOp = mBlend[3];
    s.colourUpdate = mColourUpdate;
    s.alphaUpdate = mAlphaUpdate;
    s.dstAlpha = mDstAlpha;
    return state;
}

// True when every texel of every level equals the first texel of the first level. A texture
// without levels or with an empty first level is not uniform.
bool GXUniform(const GXDecodedTexture& texture) {
    const auto& levels = texture.levels;
    return !levels.empty() && !levels.front().texels.empty() &&
           std::all_of(levels.begin(), levels.end(), [first = levels.front().texels.front()](const auto& l) {
               return std::all_of(l.texels.begin(), l.texels.end(), [first](GXRgba t) { return t == first; });
           });
}

// Finds or makes the decoded form of a texture; null if it has no image or no area. The key is
// made of addresses, formats and sizes, so a match must still have its bytes compared with the
// copy kept at decoding, as the memory may have been rewritten in place.
std::shared_ptr<const GXDecodedTexture> GXRasteriser::Decoded(const Texture& tex) {
    if (tex.image == nullptr || tex.width == 0 || tex.height == 0) {
        return nullptr;
    }
    GXPaletteView palette;
    if (IsIndexFormat(tex.format) && tex.tlut < mTluts.size()) {
        palette = {mTluts[tex.tlut].entries, mTluts[tex.tlut].format, mTluts[tex.tlut].count};
    }
    // A palette entry takes two bytes.
    const std::size_t paletteBytes = palette.entries != nullptr ? std::size_t{palette.count} * 2 : 0;
    const std::size_t imageBytes = ImageBytes(tex);
    const auto same = [&](const GXDecodedTexture& d) {
        return d.image == tex.image && d.format == tex.format && d.width == tex.width && d.height == tex.height &&
               d.levels.size() == tex.levels && d.palette == palette.entries && d.paletteFormat == palette.format &&
               d.paletteCount == palette.count;
    };
    std::shared_ptr<GXDecodedTexture> entry;
    const auto found = std::find_if(mDecoded.begin(), mDecoded.end(), [&same](const auto& d) { return same(*d); });
    if (found != mDecoded.end()) {
        entry = *found;
        // The entry leaves the list here and returns at the back, which keeps mDecoded in order of
        // use, oldest first, and each key in it once.
        mDecoded.erase(found);
        // On the calling thread: a run of the drawing threads for a comparison costs as much CPU time as it saves.
        const auto sameImage = [&] { return std::memcmp(entry->imageBytes.data(), tex.image, imageBytes) == 0; };
        const bool unchanged =
            entry->checked == mEpoch ||
            (sameImage() &&
             (paletteBytes == 0 || std::memcmp(entry->paletteBytes.data(), palette.entries, paletteBytes) == 0));
        if (unchanged) {
            entry->checked = mEpoch;
            mDecoded.push_back(entry);
            return entry;
        }
        // A texture the frame copies to is decoded again in every frame: where no draw still holds the old
        // decoding, its buffers (of the same sizes) take the new one, without fresh memory to fault in.
        if (entry.use_count() != 1) {
            entry.reset();
        }
    }
    if (entry == nullptr) {
        // Host memory: a movie's picture alone, decoded each frame, would exhaust the game heap.
        entry = std::allocate_shared<GXDecodedTexture>(HostAllocator<GXDecodedTexture>{});
    }
    GXDecodedTexture& d = *entry;
    d.image = tex.image;
    d.format = tex.format;
    d.width = tex.width;
    d.height = tex.height;
    d.palette = palette.entries;
    d.paletteFormat = palette.format;
    d.paletteCount = palette.count;
    d.imageBytes.resize(imageBytes);
    if (paletteBytes != 0) {
        d.paletteBytes.assign(palette.entries, palette.entries + paletteBytes);
        // Decoding reads the kept copy of the palette, so the texels match the bytes compared
        // later. d.palette keeps the original address, which the key needs.
        palette.entries = d.paletteBytes.data();
    }
    d.checked = mEpoch;
    std::uint32_t w = tex.width, h = tex.height;
    // Assigned rather than added to, because a reused entry still carries its old total.
    d.footprint = imageBytes + paletteBytes;
    d.levels.resize(tex.levels);
    std::vector<std::size_t> starts(tex.levels);  // of each level's tiles in the image
    std::size_t start = 0;
    for (std::uint32_t level = 0; level < tex.levels; ++level) {
        GXDecodedTexture::Level& l = d.levels[level];
        l.width = w;
        l.height = h;
        l.texels.resize(static_cast<std::size_t>(w) * h);
        d.footprint += l.texels.size() * sizeof(GXRgba);
        // Levels lie one after another in the image, each taking its tiled size, and each side
        // halves down to 1: 8x2 is followed by 4x1, then 2x1.
        starts[level] = start;
        start += GXTiledSize(tex.format, w, h);
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    // Each band keeps its share of the bytes and decodes its rows of every level.
    const auto decode = [&](GXBand band) {
        // Neighbouring shares meet exactly whatever the division: 10 bytes over 4 bands split at
        // 0, 2, 5, 7 and 10.
        const std::size_t from = imageBytes * band.index / band.count;
        const std::size_t to = imageBytes * (band.index + 1) / band.count;
        std::memcpy(d.imageBytes.data() + from, tex.image + from, to - from);
        for (std::uint32_t level = 0; level < tex.levels; ++level) {
            GXDecodedTexture::Level& l = d.levels[level];
            for (std::uint32_t y = band.From(0); y < l.height; y = band.After(y)) {
                // Reads the source image and not the copy in d, since the tiles of this row may
                // lie in another band's share that has not been copied yet.
                GXReadImageRow(tex.format, tex.image + starts[level], l.width, y, palette,
                               &l.texels[static_cast<std::size_t>(y) * l.width]);
            }
        }
    };
    // A large image (a copy of the frame, decoded again in every frame) on the drawing threads.
    if (static_cast<std::size_t>(tex.width) * tex.height >= kBandedDecodeTexels) {
        ForEachBand(decode);
    } else {
        decode(GXBand{0, 1});
    }
    // Must follow the decoding of all bands, as it looks at the texels of every level.
    d.uniform = GXUniform(d);
    mDecoded.push_back(entry);
    // The least recently used go first once the cache is full.
    std::size_t bytes = 0;
    for (const auto& kept : mDecoded) {
        bytes += kept->footprint;
    }
    // The entry just added is at the back and survives even if it exceeds the byte limit alone.
    // Eviction drops only the cache's reference, so draws that hold the texture keep it.
    while (mDecoded.size() > 1 && (mDecoded.size() > kDecodedEntries || bytes > kDecodedBytes)) {
        bytes -= mDecoded.front()->footprint;
        mDecoded.erase(mDecoded.begin());
    }
    return entry;
}

}  // namespace Host
