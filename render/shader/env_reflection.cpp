/*
 * Gives a primitive a second set of texture coordinates that reflect the view direction about each
 * vertex normal. The entry point rejects formats it cannot handle, then picks one of two outputs:
 * a small header in frame memory that points back at the source vertices and at a new coordinate
 * array, or a complete copy made with the primitive builder. Both walk the source with a modifier,
 * decode each vertex through ReadVertex and pass it to Reflect. A null result means nothing usable
 * was produced.
 */
#include "render/shader/env_reflection.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "foundation/image/byte_order.h"
#include "platform/os/os_address_space.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/primitive_format.h"
#include "render/shader/primitive_modifier.h"
#include "render/shader/scene.h"

namespace {

constexpr std::uint32_t kIndexedUv1 = 0x8000000;
// Primitives with this format bit are turned away at the entry point, as neither output handles
// them.
constexpr std::uint32_t kMatrixIndex = 0x20000;

struct EnvRecord {
    float m[4][4];
};

struct SourceVertex {
    std::uint8_t position[12];  // as stored: three 16-bit values or three floats, big-endian
    float p[3];
    std::int8_t n[3];
    std::uint8_t uv0[4];
};

std::uint16_t Be16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

// An attribute given by index: its element in the array the patch field names (a physical address).
const std::uint8_t* Element(const std::uint8_t* indexAt, bool wide, std::int32_t patch, std::uint32_t size) {
    const std::uint32_t index = wide ? Be16(indexAt) : indexAt[0];
    const std::uint32_t address = static_cast<std::uint32_t>(patch) + 0x80000000u + index * size;
    if (!Host::AddressSpace::Contains(address, size)) {
        return nullptr;
    }
    return static_cast<const std::uint8_t*>(Host::AddressSpace::ToHost(address));
}

// Decodes the walk's current vertex, following indices where the format has them. False means an
// attribute could not be resolved, and out must then not be used.
bool ReadVertex(const PRIMITIVE_MODIFIER& walk, const PRIMITIVE_HEADER& h, SourceVertex& out) {
    const std::uint32_t f = walk.format;
    const bool floats = (f & PrimFormat::kPosF32) != 0;
    const std::uint32_t posSize = floats ? 12 : 6;
    const std::uint8_t* pos = walk.CurrentDataPtr_pos;
    // Either bit means the position is an index; the higher one makes it 16 bits wide. Normals and
    // coordinates below follow the same pattern with their own bit pairs.
    if ((f & 0xC0000) != 0) {
        pos = Element(pos, (f & 0x80000) != 0, h.patch_xyz_offset, posSize);
    }
    const std::uint8_t* nrm = walk.CurrentDataPtr_norm_step != 0 ? walk.CurrentDataPtr_norm : nullptr;
    if (nrm != nullptr && (f & 0x3000000) != 0) {
        nrm = Element(nrm, (f & 0x2000000) != 0, h.patch_nrm_offset, 3);
    }
    const std::uint8_t* uv = walk.CurrentDataPtr_uv;
    if ((f & 0xC00000) != 0) {
        uv = Element(uv, (f & 0x800000) != 0, h.patch_uv_offset, 4);
    }
    // A missing normal is allowed when its step is 0, but one that is present and cannot be
    // resolved fails the vertex.
    if (pos == nullptr || uv == nullptr || (walk.CurrentDataPtr_norm_step != 0 && nrm == nullptr)) {
        return false;
    }
    std::memcpy(out.position, pos, posSize);
    for (int i = 0; i < 3; ++i) {
        if (floats) {
            out.p[i] = reinterpret_cast<const Image::BeF32*>(pos + 4 * i)->Get();
        } else {
            out.p[i] = static_cast<float>(Be16(pos + 2 * i));  // read as unsigned, deliberately
        }
        // Without a normal the zero vector leaves the view direction unreflected in Reflect.
        out.n[i] = nrm != nullptr ? static_cast<std::int8_t>(nrm[i]) : 0;
    }
    std::memcpy(out.uv0, uv, 4);
    return true;
}

// The reflection of the view direction at the vertex, as texture coordinates with 12 fraction bits.
void Reflect(const EnvRecord& env, const SourceVertex& v, std::uint8_t st[4]) {
    const float V[3] = {env.m[0][3], env.m[1][3], env.m[2][3]};
    const float E[3] = {env.m[3][0], env.m[3][1], env.m[3][2]};
    float D[3];
    for (int i = 0; i < 3; ++i) {
        // The matrix's fourth column scales each axis and its fourth row is subtracted as a point,
        // so that row must be in the same units as the decoded positions.
        D[i] = V[i] * v.p[i] - V[i] * E[i];
    }
    const float n[3] = {static_cast<float>(v.n[0]), static_cast<float>(v.n[1]), static_cast<float>(v.n[2])};
    const float dn = D[0] * n[0] + D[1] * n[1] + D[2] * n[2];
    float R[3];
    for (int i = 0; i < 3; ++i) {
        // Normals are signed bytes, so the divisor also removes their squared length: at length
        // 127, 127 * 127 / 8192 is about 1.97, close to the factor 2 of a mirror reflection.
        R[i] = D[i] - dn * n[i] / 8192.0f;
    }
    float T[3];
    for (int c = 0; c < 3; ++c) {
        T[c] = R[0] * env.m[0][c] + R[1] * env.m[1][c] + R[2] * env.m[2][c];
    }
    const float length = std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;  // no direction: the map's centre
    // Maps -1..1 to 0..4096, with t running opposite to T[1]. T = (1, 0, 0) gives s = 4096 and t =
    // 2048, stored high byte first as 10 00 08 00.
    const auto s = static_cast<std::int32_t>(2048.0f * (T[0] * scale) + 2048.0f);
    const auto t = static_cast<std::int32_t>(2048.0f - 2048.0f * (T[1] * scale));
    st[0] = static_cast<std::uint8_t>(s >> 8);
    st[1] = static_cast<std::uint8_t>(s);
    st[2] = static_cast<std::uint8_t>(t >> 8);
    st[3] = static_cast<std::uint8_t>(t);
}

// Keeps the source vertices where they are, so the source primitive must stay in place as long as
// the result is used.
std::uint32_t* IndexedForm(const std::uint32_t* p, const PRIMITIVE_HEADER& h, PRIMITIVE_DESCRIPTION& desc,
                           const EnvRecord& env) {
    const std::uint32_t count = h.vertex_count;
    // Rounded up to whole 32-byte blocks: 5 vertices need 20 bytes and take 32.
    const std::uint32_t arrayBytes = (4 * count + 31) & ~31u;
    std::uint8_t* const out = Scene::AllocFrameData(64 + arrayBytes, 32);
    if (out == nullptr) {
        return nullptr;
    }
    std::uint8_t* const array = out + 64;
    std::memset(out, 0, 64 + arrayBytes);
    std::memcpy(out, p, 32);
    out[0] = 'I';
    auto* header = reinterpret_cast<PRIMITIVE_HEADER*>(out);
    // Stored without the 0x80000000 base, the form Element expects. Only the copy is patched; h
    // still describes the source, so ReadVertex keeps finding the original coordinates.
    header->patch_uv_offset = static_cast<std::int32_t>(Host::AddressSpace::ToConsole(array) - 0x80000000u);
    *reinterpret_cast<Image::BeU32*>(out + 32) =
        Host::AddressSpace::ToConsole(reinterpret_cast<const std::uint8_t*>(p) + 32);
    PRIMITIVE_MODIFIER walk;
    std::uint32_t k = 0;
    // Slot k belongs to the k-th vertex walked, and the k < count test keeps the writes inside the
    // array should the walk yield more.
    for (bool more = walk.Begin(&desc, 0x601D, 0); more && k < count; more = walk.NextVertex(), ++k) {
        SourceVertex v{};
        if (!ReadVertex(walk, h, v)) {
            return nullptr;
        }
        Reflect(env, v, array + 4 * k);
    }
    return reinterpret_cast<std::uint32_t*>(out);
}

// Writes every vertex out in full, with indices resolved, keeping the source's strip divisions.
std::uint32_t* BuiltForm(const PRIMITIVE_HEADER& h, PRIMITIVE_DESCRIPTION& desc, const EnvRecord& env) {
    const bool floats = (h.prim_format & PrimFormat::kPosF32) != 0;
    PRIMITIVE_BUILDER builder;
    builder.Begin(floats ? 0x2032 : 0x31, 0, PBT_DYNAMIC);
    PRIMITIVE_MODIFIER walk;
    bool strip = false;
    bool ok = true;
    for (bool more = walk.Begin(&desc, floats ? 0x601E : 0x601D, 0); more; more = walk.NextVertex()) {
        // The previous strip has to be closed before the next opens; the last one is closed after
        // the loop.
        if (walk.mStartOfStrip) {
            if (strip) {
                builder.FinishRawStrip();
            }
            builder.BeginRawStrip();
            strip = true;
        }
        SourceVertex v{};
        if (!ReadVertex(walk, h, v)) {
            ok = false;
            break;
        }
        // Sized for the larger layout: 12 + 3 + 4 + 4 = 23 bytes with float positions. The 16-bit
        // layout takes 6 + 4 + 4 = 14 and leaves the normal out, though Reflect still uses it.
        std::uint8_t out[12 + 3 + 4 + 4];
        std::uint32_t size = 0;
        std::memcpy(out, v.position, floats ? 12 : 6);
        size = floats ? 12 : 6;
        if (floats) {
            std::memcpy(out + size, v.n, 3);
            size += 3;
        }
        std::memcpy(out + size, v.uv0, 4);
        Reflect(env, v, out + size + 4);
        builder.AddRawVertex(out, size + 8);
    }
    if (strip) {
        builder.FinishRawStrip();
    }
    std::uint32_t* const result = builder.End();
    // After a failed vertex the strip and builder are still finished, and only then is the partial
    // primitive discarded.
    return ok ? result : nullptr;
}

}  // namespace

std::uint32_t* EnvReflectionPrimitive(const std::uint32_t* p, bool, std::uint64_t*, const std::uint8_t* envRecord) {
    const auto& h = *reinterpret_cast<const PRIMITIVE_HEADER*>(p);
    const std::uint32_t format = h.prim_format;
    if ((format & kMatrixIndex) != 0 || (format & (PrimFormat::kPosS16 | PrimFormat::kPosF32)) == 0) {
        return nullptr;
    }
    PRIMITIVE_DESCRIPTION desc;
    desc.prim = p;
    desc.desc_format = format;
    desc.desc_num_verts = h.vertex_count;
    EnvRecord env;
    // Copied as is, with no byte swap, so the record must already hold floats in host order,
    // unlike the vertex data.
    std::memcpy(&env, envRecord, sizeof env);
    // Float positions go to the builder even when the indexed bit is set.
    if ((format & PrimFormat::kPosS16) != 0 && (format & kIndexedUv1) != 0) {
        return IndexedForm(p, h, desc, env);
    }
    return BuiltForm(h, desc, env);
}
