// What the frame's buffer holds besides primitives: matrices, palettes, light sets, reflection records,
// and per-frame copies of primitives.
#include <algorithm>
#include <cstring>

#include "foundation/image/byte_order.h"
#include "render/shader/platform_trace.h"
#include "render/shader/primitive_format.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

namespace {

// Size in bytes of one record in the frame buffer, equal to sixteen floats. The functions below
// lay out their data in multiples of it, so changing it moves every bone, light and reflection
// record.
constexpr std::uint32_t kSlot = 64;

// Reads a matrix by index, with rows 0 to 3 being the X, Y, Z and W axes and columns 0 to 3 their
// x, y, z and w. Neither index is checked, so callers must stay within 0 to 3.
float At(const cMatrix& m, int row, int column) {
    const cVector* rows[] = {&m.GetAxisX(), &m.GetAxisY(), &m.GetAxisZ(), &m.GetAxisW()};
    const float values[] = {rows[row]->x, rows[row]->y, rows[row]->z, rows[row]->w};
    return values[column];
}

// Copies floats in the host's byte order, unlike the big-endian fields of primitives, which go
// through the Image::Be types.
void WriteFloats(std::uint8_t* at, const float* values, std::size_t count) {
    std::memcpy(at, values, count * sizeof(float));
}

// Stores the matrix transposed, so each group of four floats is one column of m, with the third
// group negated to flip z. The last four floats stay zero. A W axis of (5, 6, 7, 1) ends up as 5
// at index 3, 6 at index 7 and -7 at index 11.
void WriteChipMatrix(std::uint8_t* at, const cMatrix& m) {
    float chip[16] = {};
    for (int c = 0; c < 4; ++c) {
        chip[c] = At(m, c, 0);
        chip[4 + c] = At(m, c, 1);
        chip[8 + c] = -At(m, c, 2);
    }
    WriteFloats(at, chip, 16);
}

// Scales, caps at 255 and drops the fraction. With full at 128, 1.5 gives 192 and 2.0 gives 255.
// The cap must come before the cast, because converting an out-of-range float to a byte is
// undefined. NaN fails the last comparison and gives 0.
std::uint8_t ColourByte(float value, float full) {
    const float scaled = std::min(full * value, 255.0f);
    return scaled > 0.0f ? static_cast<std::uint8_t>(scaled) : 0;  // negative light is none
}

}  // namespace

// Colour channels map 1.0 to 128, leaving room for lights up to about twice that bright before
// they clip, while alpha maps 1.0 to the full 255.
GXColor Scene::LightColour(const cVector& c) {
    return GXColor{ColourByte(c.x, 128.0f), ColourByte(c.y, 128.0f), ColourByte(c.z, 128.0f), ColourByte(c.w, 255.0f)};
}

std::uint8_t* Scene::Add_Matrix(const cMatrix* m) {
    std::uint8_t* const slot = AllocFrameData(kSlot, 32);
    // The matrix is only read once there is a slot to fill; otherwise the caller gets the null and
    // must check for it.
    if (slot != nullptr) {
        WriteChipMatrix(slot, *m);
    }
    return slot;
}

// Each bone takes two slots, 128 bytes: the position matrix first, the normal matrix 64 bytes
// after it. A negative count is treated as zero.
std::uint8_t* Scene::Add_MatrixPalette(long matrix_count, const cMatrix* p, const cMatrix& rendermat) {
    const std::uint64_t bones = matrix_count > 0 ? static_cast<std::uint64_t>(matrix_count) : 0;
    // The limit is 33554431 bones. One more would make the byte size exactly 2^32, which the cast
    // below would turn into a request for 0 bytes. The drop is counted here because the allocator
    // never sees this request.
    if (bones > 0xFFFFFFFFu / (2 * kSlot)) {
        ++frame_data_dropped;
        return nullptr;
    }
    std::uint8_t* const palette = AllocFrameData(static_cast<std::uint32_t>(bones * 2 * kSlot), 32);
    if (palette == nullptr) {
        return nullptr;
    }
    for (std::uint64_t i = 0; i < bones; ++i) {
        std::uint8_t* const bone = palette + i * 2 * kSlot;
        cMatrix position;
        // Only the position matrix includes rendermat; the normal matrix below is taken from p[i]
        // alone.
        position.Mul(p[i], rendermat);
        WriteChipMatrix(bone, position);
        float normal[16] = {};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // The upper 3x3 part goes in transposed and packed as nine floats without padding,
                // so the Z axis's x lands at index 2. Its z is not negated, unlike in
                // WriteChipMatrix. The remaining seven floats stay zero.
                normal[3 * r + c] = At(p[i], c, r);
            }
        }
        WriteFloats(bone + kSlot, normal, 16);
    }
    return palette;
}

// Builds a header slot followed by one slot per light. The header holds the ambient colour in
// bytes 0 to 3 and the light mask in bytes 4 to 7. With no lights the header is still written,
// with a mask of 0.
std::uint8_t* Scene::Add_Lights(const cSceneLights* lights, float scale) {
    const std::uint32_t count = std::min(lights->m_NumDirectionalLights, cSceneLights::kMaxDirectionalLights);
    std::uint8_t* const set = AllocFrameData(kSlot * (1 + count), 64);
    if (set == nullptr) {
        return nullptr;
    }
    // Clears the rest of the header and whatever light fields the GXInit calls below leave alone,
    // so no old buffer contents remain.
    std::memset(set, 0, kSlot * (1 + count));
    std::uint32_t mask = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        auto* light = reinterpret_cast<GXLightObj*>(set + kSlot * (1 + n));
        const sSceneDirectionalLight& source = lights->m_DirectionalLight[n];
        // A directional light is a point light very far away.
        GXInitLightPos(light, 1e12f * (scale * source.direction.x), 1e12f * (scale * source.direction.y),
                       1e12f * (scale * source.direction.z));
        GXInitLightColor(light, LightColour(source.diffuse_colour));
        // Bit n stands for the light in slot n + 1, so three lights give a mask of 7.
        mask |= 1u << n;
    }
    const GXColor ambient = LightColour(lights->m_AmbientColour);
    const std::uint8_t head[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
    std::memcpy(set, head, 4);
    std::memcpy(set + 4, &mask, 4);
    return set;
}

// Packs three inputs into one 4x4 record. Only the upper 3x3 part of m survives: v replaces the
// fourth column of the first three rows, and eye with a 1 replaces the last row.
std::uint8_t* Scene::Add_EnvReflection(const cVector& eye, const cMatrix* m, const cVector& v, bool) {
    std::uint8_t* const record = AllocFrameData(kSlot, 64);
    if (record == nullptr) {
        return nullptr;
    }
    float env[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            env[4 * r + c] = At(*m, r, c);
        }
    }
    // These writes must follow the loop, which fills all sixteen entries from m and would
    // overwrite them.
    env[3] = v.x;
    env[7] = v.y;
    env[11] = v.z;
    env[12] = eye.x;
    env[13] = eye.y;
    env[14] = eye.z;
    env[15] = 1.0f;
    WriteFloats(record, env, 16);
    return record;
}

std::uint32_t* Scene::CopyPrimitive(const std::uint32_t* primitive) {
    const auto* source = reinterpret_cast<const PRIMITIVE_HEADER*>(primitive);
    // Rounds the data up to a multiple of 32, so 100 bytes become 128. The sum is done in 64 bits
    // so that a size near 2^32 is caught by the check below instead of wrapping to a small one.
    const std::uint64_t bytes =
        sizeof(PRIMITIVE_HEADER) + ((static_cast<std::uint64_t>(source->data_size) + 31) & ~31ull);
    if (bytes > 0xFFFFFFFFu) {
        ++frame_data_dropped;
        return nullptr;
    }
    std::uint8_t* const dst = AllocFrameData(static_cast<std::uint32_t>(bytes), 32);
    if (dst == nullptr) {
        return nullptr;
    }
    std::memcpy(dst, primitive, bytes);
    auto* copy = reinterpret_cast<PRIMITIVE_HEADER*>(dst);
    // The patch offsets move by the same distance as the primitive itself, modulo 2^32. If the
    // copy lies 0x4000 above the source, a field of 0x1080 becomes 0x5080. The unsigned arithmetic
    // also handles a copy at a lower address.
    const auto delta = static_cast<std::uint32_t>(dst - reinterpret_cast<const std::uint8_t*>(primitive));
    for (Image::BeI32* field :
         {&copy->patch_xyz_offset, &copy->patch_uv_offset, &copy->patch_nrm_offset, &copy->patch_rgba_offset}) {
        *field = static_cast<std::int32_t>(static_cast<std::uint32_t>(field->Get()) + delta);
    }
    return reinterpret_cast<std::uint32_t*>(dst);
}

// Adds weighted deltas to the primitive's positions in place, so applying the same shape twice
// moves them twice. Runs are checked one at a time; after a false return, the runs before the bad
// one have already been applied.
bool Scene::ApplyBlendshape(std::uint32_t* primitive, const PRIMITIVE_BLENDSHAPE* bs, float weight) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(primitive);
    const auto* header = reinterpret_cast<const PRIMITIVE_HEADER*>(primitive);
    const std::uint64_t primSize = sizeof(PRIMITIVE_HEADER) + static_cast<std::uint64_t>(header->data_size);
    const bool floats = (header->prim_format & 0x2u) != 0;
    const std::uint32_t deltaBytes = floats ? 12 : 6;
    // The weight in 16.16 fixed point, used for the 16-bit positions; 0.5 becomes 32768.
    const auto w16 = static_cast<std::int32_t>(65536.0f * weight);
    std::uint32_t at = 0;
    while (at < bs->size) {
        if (bs->size - at < 4) {
            PlatformTrace("Scene::ApplyBlendshape WARNING - run header cut at %u of %u bytes\n", at, bs->size);
            return false;
        }
        const std::uint32_t run = reinterpret_cast<const Image::BeU32*>(bs->data + at)->Get();
        at += 4;
        // A run word holds a 6-bit count, a 6-bit step in bytes and a 20-bit offset from the start
        // of the primitive, header included. 0x0C600080 means 3 positions, 6 bytes apart, starting
        // at byte 128.
        const std::uint32_t count = run >> 26;
        const std::uint32_t step = (run >> 20) & 0x3F;
        const std::uint32_t offset = run & 0xFFFFF;
        // End of the last position the run touches. For 3 positions of 6 bytes, 6 apart from byte
        // 128, that is 128 + 12 + 6 = 146.
        const std::uint64_t lastEnd =
            offset + static_cast<std::uint64_t>(step) * (count == 0 ? 0 : count - 1) + deltaBytes;
        // Both ends are checked before anything is written: the deltas must fit in the remaining
        // shape data and the positions inside the primitive. This also keeps at from passing
        // bs->size, on which the subtractions above rely.
        if (static_cast<std::uint64_t>(bs->size - at) < static_cast<std::uint64_t>(count) * deltaBytes ||
            (count != 0 && lastEnd > primSize)) {
            PlatformTrace("Scene::ApplyBlendshape WARNING - run at %u reaches outside its data or primitive\n", at - 4);
            return false;
        }
        for (std::uint32_t k = 0; k < count; ++k, at += deltaBytes) {
            std::uint8_t* q = bytes + offset + static_cast<std::size_t>(step) * k;
            const std::uint8_t* delta = bs->data + at;
            for (int axis = 0; axis < 3; ++axis) {
                if (floats) {
                    auto* position = reinterpret_cast<Image::BeF32*>(q + 4 * axis);
                    const float d = reinterpret_cast<const Image::BeF32*>(delta + 4 * axis)->Get();
                    *position = position->Get() + weight * d;
                } else {
                    auto* position = reinterpret_cast<Image::BeI16*>(q + 2 * axis);
                    const std::int32_t d = reinterpret_cast<const Image::BeI16*>(delta + 2 * axis)->Get();
                    // Multiplied as unsigned so that overflow wraps instead of being undefined.
                    // The shift then rounds down: a delta of 100 at weight 0.5 adds 50, while -3
                    // adds -2.
                    const std::int32_t moved = static_cast<std::int32_t>(
                        static_cast<std::uint32_t>(static_cast<std::uint32_t>(d) * static_cast<std::uint32_t>(w16)));
                    *position = static_cast<std::int16_t>(position->Get() + (moved >> 16));
                }
            }
        }
    }
    return true;
}

// Projects v to virtual screen coordinates. The result is written back into v as well as returned,
// and v.z keeps its input value.
cVector Scene::Get2D_Coord(const cMatrix& m, cVector& v) {
    const RenderRegion* region = RenderRegionManager::Find(RenderRegionManager::active_RenderRegion);
    if (region == nullptr) {
        return v;  // no region to project into
    }
    float h[4];
    for (int c = 0; c < 4; ++c) {
        // Treats v as a row vector with w of 1. All of h is computed before v.x and v.y are
        // overwritten, since each entry needs the original values.
        h[c] = v.x * At(m, 0, c) + v.y * At(m, 1, c) + v.z * At(m, 2, c) + At(m, 3, c);
    }
    const float x = h[0] / h[3];
    const float y = h[1] / h[3];
    // Maps -1..1 to 0..width, so x = 0 on a 640-wide region gives 320. The y line flips as well: 1
    // is the top at 0 and -1 the bottom at the full height.
    v.x = 0.5f * (1.0f + x) * static_cast<float>(region->VirtualWidth);
    v.y = -0.5f * (y - 1.0f) * static_cast<float>(region->VirtualHeight);
    return v;
}
