// Display-list playback: draw commands whose vertices are read through the vertex descriptors.
#include <bit>
#include <cstring>

#include "platform/gx/gx_vertex.h"
#include "platform/gx/rasteriser.h"

namespace Host {

namespace {

constexpr std::uint8_t kNop = 0x00;
constexpr std::uint8_t kDrawFirst = 0x80;
constexpr std::uint8_t kDrawLast = 0xBF;
constexpr std::uint32_t kTex0 = GX_VA_TEX0;
constexpr std::uint32_t kTex7 = GX_VA_TEX0 + 7;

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

[[nodiscard]] std::uint32_t Components(std::uint32_t attr, std::uint32_t count) {
    if (attr == GX_VA_POS) {
        return count == GX_POS_XY ? 2 : 3;
    }
    if (attr == GX_VA_NRM || attr == GX_VA_NBT) {
        return count == GX_NRM_NBT || attr == GX_VA_NBT ? 9 : 3;
    }
    return count == GX_TEX_S ? 1 : 2;
}

[[nodiscard]] std::uint32_t Be(const std::uint8_t* p, std::uint32_t bytes) {
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < bytes; ++i) {
        v = v << 8 | p[i];
    }
    return v;
}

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

GXRgba GXRasteriser::ChannelColour(GXRgba vertex) const {
    GXRgba out = vertex;
    const auto apply = [](const Channel& c, std::uint8_t v, std::uint8_t mat, std::uint8_t amb) {
        const std::uint32_t m = c.matSrc == GX_SRC_VTX ? v : mat;
        return static_cast<std::uint8_t>(c.enable ? (m * amb + 127) / 255 : m);
    };
    out.r = apply(mChannels[0], vertex.r, mChannels[0].mat.r, mChannels[0].amb.r);
    out.g = apply(mChannels[0], vertex.g, mChannels[0].mat.g, mChannels[0].amb.g);
    out.b = apply(mChannels[0], vertex.b, mChannels[0].mat.b, mChannels[0].amb.b);
    out.a = apply(mChannels[1], vertex.a, mChannels[1].mat.a, mChannels[1].amb.a);
    return out;
}

void GXRasteriser::LoadPosMtxIndx(std::uint32_t index, std::uint32_t id) {
    const Array& array = mArrays[GX_POS_MTX_ARRAY];
    if (array.base == nullptr) {
        return;
    }
    float m[12];
    std::memcpy(m, array.base + static_cast<std::size_t>(index) * array.stride, sizeof m);  // host floats
    for (int i = 0; i < 12; ++i) {
        mPosMtx[id & 0xFFu][static_cast<std::size_t>(i)] = m[i];
    }
}

bool GXRasteriser::ReadVertex(const std::uint8_t*& p, const std::uint8_t* end, Vertex& v) const {
    v = Vertex{{0, 0, 0}, {255, 255, 255, 255}, {}};
    const auto take = [&p, end](std::uint32_t bytes) -> const std::uint8_t* {
        if (static_cast<std::size_t>(end - p) < bytes) {
            return nullptr;
        }
        const std::uint8_t* at = p;
        p += bytes;
        return at;
    };
    const std::uint32_t order[] = {GX_VA_PNMTXIDX, GX_VA_POS, GX_VA_NRM, GX_VA_NBT, GX_VA_CLR0, GX_VA_CLR1, kTex0,
                                   kTex0 + 1,      kTex0 + 2, kTex0 + 3, kTex0 + 4, kTex0 + 5,  kTex0 + 6,  kTex7};
    for (const std::uint32_t attr : order) {
        const Attribute& desc = mAttributes[attr];
        if (desc.type == GX_NONE) {
            continue;
        }
        if (attr == GX_VA_PNMTXIDX) {
            if (take(1) == nullptr) {
                return false;
            }
            continue;
        }
        const bool colour = attr == GX_VA_CLR0 || attr == GX_VA_CLR1;
        const std::uint32_t bytes =
            colour ? ColourBytes(desc.comp) : Components(attr, desc.count) * ComponentBytes(desc.comp);
        const std::uint8_t* data = nullptr;
        if (desc.type == GX_DIRECT) {
            data = take(bytes);
        } else {
            const std::uint32_t indexBytes = desc.type == GX_INDEX8 ? 1 : 2;
            const std::uint8_t* index = take(indexBytes);
            const std::uint32_t arrayAttr = attr == GX_VA_NBT ? GX_VA_NRM : attr;
            const Array& array = mArrays[arrayAttr];
            if (index == nullptr) {
                return false;
            }
            if (array.base == nullptr) {
                continue;  // an array not set gives the attribute's default
            }
            data = array.base + static_cast<std::size_t>(Be(index, indexBytes)) * array.stride;
        }
        if (data == nullptr) {
            return false;
        }
        if (attr == GX_VA_POS) {
            const std::uint32_t n = Components(attr, desc.count);
            const std::uint32_t size = ComponentBytes(desc.comp);
            for (std::uint32_t i = 0; i < n; ++i) {
                v.pos[i] = Number(data + i * size, desc.comp, desc.frac);
            }
        } else if (attr == GX_VA_CLR0) {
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
        mVertices.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            Vertex v;
            if (!ReadVertex(p, end, v)) {
                mVertices.clear();
                return;
            }
            mVertices.push_back(v);
        }
        Flush();
    }
}

}  // namespace Host
