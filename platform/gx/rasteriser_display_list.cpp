// Display-list playback: draw commands whose vertices are read through the vertex descriptors.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "platform/gx/rasteriser.h"

namespace Host {

namespace {

// A zero byte between commands is skipped, so a list padded with zeroes plays through to its end.
constexpr std::uint8_t kNop = 0x00;
// The range 0x80 to 0xBF holds eight primitives with eight values of the low three bits each.
// CallDisplayList masks those bits off, so 0x80 to 0x87 all draw primitive 0x80, read through the
// same attribute descriptors.
constexpr std::uint8_t kDrawFirst = 0x80;
constexpr std::uint8_t kDrawLast = 0xBF;
constexpr std::uint32_t kTex0 = GX_VA_TEX0;
constexpr std::uint32_t kTex7 = GX_VA_TEX0 + 7;

// These sizes both move the list cursor and space the components that Number reads, so the two
// switches must agree on every type. Anything that is not an 8 or 16 bit type counts as a
// four-byte float in both.
[[nodiscard]] std::uint32_t ComponentBytes(std::uint32_t comp) {
    switch (comp) {
        case GX_U8:
        case GX_S8:
            return 1;
        case GX_U16:
        case GX_S16:
            return 2;
        default:
            return 4;
    }
}

// Must cover the bytes Colour reads for the same type. GX_RGBX8 falls to the default: its fourth
// byte is unused by Colour but still has to be stepped over.
[[nodiscard]] std::uint32_t ColourBytes(std::uint32_t comp) {
    switch (comp) {
        case GX_RGB565:
        case GX_RGBA4:
            return 2;
        case GX_RGB8:
        case GX_RGBA6:
            return 3;
        default:
            return 4;
    }
}

// The meaning of count depends on the attribute, so attr is tested first. A normal with its two
// companion vectors is nine components; ReadVertex keeps three, but the full nine must be counted
// or the cursor would stop short of the next attribute.
[[nodiscard]] std::uint32_t Components(std::uint32_t attr, std::uint32_t count) {
    if (attr == GX_VA_POS) {
        return count == GX_POS_XY ? 2 : 3;
    }
    if (attr == GX_VA_NRM || attr == GX_VA_NBT) {
        return count == GX_NRM_NBT || attr == GX_VA_NBT ? 9 : 3;
    }
    return count == GX_TEX_S ? 1 : 2;
}

// Reads a big-endian number of up to four bytes, whatever the host's order: 0x12 0x34 gives
// 0x1234. It checks no bounds, so the caller must have made sure of the bytes first.
[[nodiscard]] std::uint32_t Be(const std::uint8_t* p, std::uint32_t bytes) {
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < bytes; ++i) {
        v = v << 8 | p[i];
    }
    return v;
}

// Integer types are fixed point with frac fraction bits: a GX_S16 of 0x0180 with frac 8 is 384 /
// 256 = 1.5. The signed types pass through a signed cast before the float, so 0xFF00 is -256 and
// not 65280. Floats ignore frac, which must stay below 32 for the shift to be defined.
[[nodiscard]] float Number(const std::uint8_t* p, std::uint32_t comp, std::uint32_t frac) {
    const float scale = 1.0f / static_cast<float>(1u << frac);
    switch (comp) {
        case GX_U8:
            return static_cast<float>(p[0]) * scale;
        case GX_S8:
            return static_cast<float>(static_cast<std::int8_t>(p[0])) * scale;
        case GX_U16:
            return static_cast<float>(Be(p, 2)) * scale;
        case GX_S16:
            return static_cast<float>(static_cast<std::int16_t>(Be(p, 2))) * scale;
        default:
            return std::bit_cast<float>(Be(p, 4));
    }
}

[[nodiscard]] GXRgba Colour(const std::uint8_t* p, std::uint32_t comp) {
    // Repeats the high bits in the low ones so that full scale reaches 255: five bits of 31 give
    // 248 | 7, six bits of 63 give 252 | 3, and four bits of 15 give 15 * 17. A plain shift would
    // leave white slightly grey.
    const auto expand = [](std::uint32_t v, int bits) {
        return static_cast<std::uint8_t>(bits == 4 ? v * 17 : (bits == 5 ? v << 3 | v >> 2 : v << 2 | v >> 4));
    };
    switch (comp) {
        case GX_RGB565: {
            const std::uint32_t v = Be(p, 2);
            return {expand(v >> 11, 5), static_cast<std::uint8_t>((v >> 5 & 63) << 2 | (v >> 5 & 63) >> 4),
                    expand(v & 31, 5), 255};
        }
        case GX_RGB8:
        case GX_RGBX8:
            return {p[0], p[1], p[2], 255};
        case GX_RGBA4: {
            const std::uint32_t v = Be(p, 2);
            return {expand(v >> 12, 4), expand(v >> 8 & 15, 4), expand(v >> 4 & 15, 4), expand(v & 15, 4)};
        }
        case GX_RGBA6: {
            const std::uint32_t v = Be(p, 3);
            return {expand(v >> 18, 6), expand(v >> 12 & 63, 6), expand(v >> 6 & 63, 6), expand(v & 63, 6)};
        }
        default:
            return {p[0], p[1], p[2], p[3]};
    }
}

}  // namespace

// lightBit is a mask with one bit set, and the bit's position is the slot, so 0x04 fills slot 2. A
// mask of zero counts as 32, which the size test turns away while there are no more than 32
// lights.
void GXRasteriser::LoadLight(const std::uint32_t index, const std::uint32_t lightBit) {
    const Array& array = mArrays[GX_LIGHT_ARRAY];
    const int k = std::countr_zero(lightBit);
    if (array.base == nullptr || k >= static_cast<int>(mLights.size())) {
        return;
    }
    // The index is widened before the multiplication so that a large index times the stride cannot
    // wrap at 32 bits and pass the memory check at a wrong address.
    const std::uint8_t* object = array.base + static_cast<std::size_t>(index) * array.stride;
    if (!InMemory(object, kLightObjectBytes)) {
        Refuse("GXLoadLightObjIndx", "light outside memory");
        return;
    }
    Light& light = mLights[static_cast<std::size_t>(k)];
    light.colour = GXRgba{object[0x0C], object[0x0D], object[0x0E], object[0x0F]};
    // The position is copied as host floats, without the byte swap that list data gets.
    std::memcpy(light.pos, object + 0x28, sizeof light.pos);
}

// A lit channel's colour is its material times the ambient plus each of its lights by how squarely the
// vertex faces it; an unlit channel passes its material through.
GXRgba GXRasteriser::ChannelColour(const Vertex& vertex) const {
    // A skinned vertex's normal turns with its bone as its position moves with it.
    const auto& turn = mNrmMtx[vertex.mtx & 0xFFu];
    // The turned normal is not brought back to unit length; the lighting below divides its length
    // out.
    float nrm[3];
    for (int r = 0; r < 3; ++r) {
        nrm[r] = turn[r * 3] * vertex.nrm[0] + turn[r * 3 + 1] * vertex.nrm[1] + turn[r * 3 + 2] * vertex.nrm[2];
    }
    // Returns the light reaching the vertex for one channel, each component from 0 to 255,
    // starting from the ambient colour.
    const auto lighting = [&](const Channel& c) {
        std::array<float, 4> sum{};
        const GXRgba amb = c.ambSrc == GX_SRC_VTX ? vertex.colour : c.amb;
        sum = {static_cast<float>(amb.r), static_cast<float>(amb.g), static_cast<float>(amb.b),
               static_cast<float>(amb.a)};
        const float n2 = nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2];
        for (std::size_t k = 0; k < mLights.size(); ++k) {
            if ((c.lights & (1u << k)) == 0) {
                continue;
            }
            const Light& light = mLights[k];
            // With no diffuse function the light adds its whole colour, wherever the vertex faces.
            float facing = 1.0f;
            if (c.diffuse != GX_DF_NONE) {
                const float l[3] = {light.pos[0] - vertex.eye[0], light.pos[1] - vertex.eye[1],
                                    light.pos[2] - vertex.eye[2]};
                const float l2 = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
                const float dot = nrm[0] * l[0] + nrm[1] * l[1] + nrm[2] * l[2];
                // The cosine of the angle between normal and light, with both lengths divided out
                // by one square root. A zero normal, or a light exactly at the vertex, would
                // divide by zero, so it contributes nothing.
                facing = n2 > 0.0f && l2 > 0.0f ? dot / std::sqrt(n2 * l2) : 0.0f;
                // Without this clamp a light behind the surface has a negative cosine and takes
                // colour away from the sum.
                if (c.diffuse == GX_DF_CLAMP) {
                    facing = std::max(facing, 0.0f);
                }
            }
            sum[0] += facing * static_cast<float>(light.colour.r);
            sum[1] += facing * static_cast<float>(light.colour.g);
            sum[2] += facing * static_cast<float>(light.colour.b);
            sum[3] += facing * static_cast<float>(light.colour.a);
        }
        // Clamped once, after all lights, so the order of the lights does not matter: 200 + 100 -
        // 80 gives 220, where clamping at each step would give 175.
        for (float& s : sum) {
            s = std::clamp(s, 0.0f, 255.0f);
        }
        return sum;
    };
    // Scales the material by the light with 255 as one, rounding to nearest: 200 under light 128
    // is (25600 + 127) / 255 = 100. A disabled channel ignores the light worked out for it.
    const auto apply = [](const Channel& c, std::uint8_t v, std::uint8_t mat, float light) {
        const std::uint32_t m = c.matSrc == GX_SRC_VTX ? v : mat;
        if (!c.enable) {
            return static_cast<std::uint8_t>(m);
        }
        return static_cast<std::uint8_t>((m * static_cast<std::uint32_t>(std::lround(light)) + 127) / 255);
    };
    // Channel 0 supplies red, green and blue and channel 1 supplies alpha, each with its own
    // sources and lights, so only the matching components of each result are used.
    const std::array<float, 4> colourLight = lighting(mChannels[0]);
    const std::array<float, 4> alphaLight = lighting(mChannels[1]);
    GXRgba out = vertex.colour;
    out.r = apply(mChannels[0], vertex.colour.r, mChannels[0].mat.r, colourLight[0]);
    out.g = apply(mChannels[0], vertex.colour.g, mChannels[0].mat.g, colourLight[1]);
    out.b = apply(mChannels[0], vertex.colour.b, mChannels[0].mat.b, colourLight[2]);
    out.a = apply(mChannels[1], vertex.colour.a, mChannels[1].mat.a, alphaLight[3]);
    return out;
}

// Copies twelve floats, a three by four matrix, into the slot that a vertex's one-byte matrix
// index selects. With no array set, or an entry outside memory, the slot keeps its old matrix.
void GXRasteriser::LoadPosMtxIndx(std::uint32_t index, std::uint32_t id) {
    const Array& array = mArrays[GX_POS_MTX_ARRAY];
    if (array.base == nullptr) {
        return;
    }
    float m[12];
    if (!InMemory(array.base + static_cast<std::size_t>(index) * array.stride, sizeof m)) {
        Refuse("GXLoadPosMtxIndx", "matrix outside memory");
        return;
    }
    std::memcpy(m, array.base + static_cast<std::size_t>(index) * array.stride, sizeof m);  // host floats
    for (int i = 0; i < 12; ++i) {
        mPosMtx[id & 0xFFu][static_cast<std::size_t>(i)] = m[i];
    }
}

// ChannelColour looks this matrix up by the vertex's position matrix id, so a bone's normal matrix
// has to be loaded under the same id as its position matrix. The entry is nine floats in a row,
// with no translation column.
void GXRasteriser::LoadNrmMtxIndx(std::uint32_t index, std::uint32_t id) {
    const Array& array = mArrays[GX_NRM_MTX_ARRAY];
    if (array.base == nullptr) {
        return;
    }
    const std::uint8_t* const at = array.base + static_cast<std::size_t>(index) * array.stride;
    if (!InMemory(at, sizeof(float) * 9)) {
        Refuse("GXLoadNrmMtxIndx3x3", "matrix outside memory");
        return;
    }
    std::memcpy(mNrmMtx[id & 0xFFu].data(), at, sizeof(float) * 9);  // host floats
}

// Reads one vertex and moves p past it. On false, p may have stopped partway and v may be half
// filled, so the caller must use neither.
bool GXRasteriser::ReadVertex(const std::uint8_t*& p, const std::uint8_t* end, Vertex& v) const {
    // Attributes the list leaves out keep these values: white, zero position and normal, and the
    // current matrix.
    v = Vertex{{0, 0, 0}, {255, 255, 255, 255}, {}, {0, 0, 0}, mCurrentMtx};
    // Compares against the bytes left instead of forming p + bytes, which could point beyond the
    // list. The cursor moves only when the whole item fits.
    const auto take = [&p, end](std::uint32_t bytes) -> const std::uint8_t* {
        if (static_cast<std::size_t>(end - p) < bytes) {
            return nullptr;
        }
        const std::uint8_t* at = p;
        p += bytes;
        return at;
    };
    // The list carries no tags, only values in this fixed order, so a change here would misread
    // everything after the first attribute out of place.
    const std::uint32_t order[] = {GX_VA_PNMTXIDX, GX_VA_POS, GX_VA_NRM, GX_VA_NBT, GX_VA_CLR0, GX_VA_CLR1, kTex0,
                                   kTex0 + 1,      kTex0 + 2, kTex0 + 3, kTex0 + 4, kTex0 + 5,  kTex0 + 6,  kTex7};
    for (const std::uint32_t attr : order) {
        const Attribute& desc = mAttributes[attr];
        if (desc.type == GX_NONE) {
            continue;
        }
        if (attr == GX_VA_PNMTXIDX) {
            // The matrix's id, as GXLoadPosMtxIndx names it (GX_PNMTX0 + 3 b for bone b).
            const std::uint8_t* index = take(1);
            if (index == nullptr) {
                return false;
            }
            v.mtx = *index;
            continue;
        }
        const bool colour = attr == GX_VA_CLR0 || attr == GX_VA_CLR1;
        // The size of the value itself, wherever it lies: a three-component GX_S16 position is 3 *
        // 2 = 6 bytes. For an indexed attribute these are array bytes, while the list holds just
        // the index.
        const std::uint32_t bytes =
            colour ? ColourBytes(desc.comp) : Components(attr, desc.count) * ComponentBytes(desc.comp);
        const std::uint8_t* data = nullptr;
        if (desc.type == GX_DIRECT) {
            data = take(bytes);
        } else {
            const std::uint32_t indexBytes = desc.type == GX_INDEX8 ? 1 : 2;
            const std::uint8_t* index = take(indexBytes);
            // The normal with its companion vectors has no array of its own and shares the
            // normals' array.
            const std::uint32_t arrayAttr = attr == GX_VA_NBT ? GX_VA_NRM : attr;
            const Array& array = mArrays[arrayAttr];
            if (index == nullptr) {
                return false;
            }
            // The index has been taken by now, so skipping the attribute still leaves the cursor
            // at the next one.
            if (array.base == nullptr) {
                continue;  // an array not set gives the attribute's default
            }
            data = array.base + static_cast<std::size_t>(Be(index, indexBytes)) * array.stride;
            if (!InMemory(data, bytes)) {
                Refuse("GXCallDisplayList", "vertex array entry outside memory");
                return false;
            }
        }
        if (data == nullptr) {
            return false;
        }
        // A two-component position leaves z at its default of 0, as a one-component texture
        // coordinate leaves its second value.
        if (attr == GX_VA_POS) {
            const std::uint32_t n = Components(attr, desc.count);
            const std::uint32_t size = ComponentBytes(desc.comp);
            for (std::uint32_t i = 0; i < n; ++i) {
                v.pos[i] = Number(data + i * size, desc.comp, desc.frac);
            }
        } else if (attr == GX_VA_NRM || attr == GX_VA_NBT) {
            const std::uint32_t size = ComponentBytes(desc.comp);
            for (std::uint32_t i = 0; i < 3; ++i) {
                v.nrm[i] = Number(data + i * size, desc.comp, desc.frac);
            }
        } else if (attr == GX_VA_CLR0) {
            // The second colour is stepped over but not stored, as are texture coordinates from
            // set kTexSets up.
            v.colour = Colour(data, desc.comp);
        } else if (attr >= kTex0 && attr < kTex0 + kTexSets) {
            const std::uint32_t n = Components(attr, desc.count);
            const std::uint32_t size = ComponentBytes(desc.comp);
            for (std::uint32_t i = 0; i < n; ++i) {
                v.st[attr - kTex0][i] = Number(data + i * size, desc.comp, desc.frac);
            }
        }
    }
    return true;
}

// Plays the list's commands in order, drawing each as soon as its vertices are read. Stopping
// early therefore leaves the earlier draws in place.
void GXRasteriser::CallDisplayList(const std::uint8_t* list, std::uint32_t size) {
    if (list == nullptr) {
        return;
    }
    const std::uint8_t* p = list;
    const std::uint8_t* const end = list + size;
    while (p < end) {
        const std::uint8_t command = *p++;
        if (command == kNop) {
            continue;
        }
        if (command < kDrawFirst || command > kDrawLast || end - p < 2) {
            return;  // not a draw command: the rest of the list cannot be read
        }
        const std::uint32_t count = Be(p, 2);
        p += 2;
        mPrimitive = command & 0xF8u;
        // Reported only: the vertices are still read, which keeps the cursor in step for the next
        // command.
        if (mPrimitive == GX_LINES || mPrimitive == GX_LINESTRIP || mPrimitive == GX_POINTS) {
            Unmodelled("GXCallDisplayList primitive", mPrimitive);
        }
        mVertices.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            Vertex v;
            if (!ReadVertex(p, end, v)) {
                // Once a vertex fails, the start of the next command is unknown, so the partial
                // primitive is dropped and playback ends.
                mVertices.clear();
                return;
            }
            mVertices.push_back(v);
        }
        // Flush takes no arguments: the primitive and the vertices must both be in the members
        // before it runs.
        Flush();
    }
}

}  // namespace Host
