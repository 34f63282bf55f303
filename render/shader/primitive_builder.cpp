/*
 * Encodes vertices as big-endian draw commands behind a 32-byte header, in the shared static
 * buffer or directly in the frame's data. Begin opens the build and leaves space for the header,
 * the add methods reserve a whole command through Room before writing it, and End pads the list
 * and fills in the header. One failed reservation sets overflowed, after which nothing more is
 * written and End drops the primitive. The count of active builders is program-wide, so a
 * successful Begin needs its End before another Begin is accepted.
 */
#include "render/shader/primitive_builder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "render/shader/platform_trace.h"
#include "render/shader/scene.h"

namespace {

constexpr std::uint32_t kLine = 32;
constexpr float kFixed12 = 0.000244140625f;  // 2 to the power -12

// Rounds up to a 32-byte line and keeps an address already on one: 0x1001 becomes 0x1020, 0x1020
// stays.
std::uint8_t* AlignLine(std::uint8_t* p) {
    const auto v = reinterpret_cast<std::uintptr_t>(p);
    return p + (((v + kLine - 1) & ~std::uintptr_t{kLine - 1}) - v);
}

// Bytes of the colour or normal a vertex carries: the first of 32-bit colour, normal, 16-bit colour.
std::uint32_t ShadeBytes(std::uint32_t format, bool colour16) {
    if ((format & PrimFormat::kColour32) != 0) {
        return 4;
    }
    if ((format & (PrimFormat::kNormalA | PrimFormat::kNormalB)) != 0) {
        return 3;
    }
    return colour16 && (format & PrimFormat::kColour16) != 0 ? 2 : 0;
}

// Texture sets a strip writes: 0 up to the highest set of the kind set 0 uses.
int StripUvSets(std::uint32_t format, std::uint32_t setBits, std::uint32_t firstBit) {
    if ((format & firstBit) == 0) {
        return 0;
    }
    // Dividing by the set 0 bit moves the kind's bits down to bit 0: 0x30 with firstBit 0x10 gives
    // 3, whose bit width is 2 sets.
    return std::bit_width((format & setBits) / firstBit);
}

}  // namespace

void Primitive_Relocate(PRIMITIVE_HEADER* primitive, std::uint32_t baseAddr) {
    // Unsigned arithmetic wraps without signed overflow: base 0x80001000 gives a delta of 0x1000,
    // so offset 0x20 becomes 0x1020. A second call would add the delta again.
    const std::uint32_t delta = baseAddr - 0x80000000u;
    for (Image::BeI32* field : {&primitive->patch_xyz_offset, &primitive->patch_uv_offset, &primitive->patch_nrm_offset,
                                &primitive->patch_rgba_offset}) {
        *field = static_cast<std::int32_t>(static_cast<std::uint32_t>(field->Get()) + delta);
    }
}

void PRIMITIVE_BUILDER::Begin(std::uint32_t fmt, std::uint32_t, PrimitiveBufferType type) {
    if (g_prim_builders_active > 0) {
        PlatformTrace("PRIMITIVE_BUILDER::Begin - WARNING! builder is already begun!\n");
        return;
    }
    buffer_type = type;
    // AddTri, AddQuad and AddStrip write attribute values in place, not indices, so the index bits
    // must not reach the header.
    format = fmt & ~PrimFormat::kIndexBits;
    verts = 0;
    size = 0;
    ++g_prim_builders_active;
    begun = true;
    overflowed = false;
    if (type == PBT_DYNAMIC) {
        static_buffer_inuse = 0;
        limit = Scene::FrameDataLimit();
        // A null limit leaves the start null, which marks the build overflowed below. Otherwise
        // the frame pointer moves only to the aligned start until End moves it past the primitive,
        // so a dropped build gives its space back and nothing else may take frame data in between.
        displayliststart = limit != nullptr ? AlignLine(Scene::PrimDmaDataPtr) : nullptr;
        if (displayliststart != nullptr && displayliststart <= limit) {
            Scene::PrimDmaDataPtr = displayliststart;
        }
    } else {
        static_buffer_inuse = 1;
        displayliststart = temp_static_buffer;
        limit = temp_static_buffer + kStaticBufferSize;
    }
    bufferaddr = displayliststart;
    if (displayliststart == nullptr || !Room(2 * kLine)) {
        overflowed = true;
        return;
    }
    std::memset(displayliststart, 0, 2 * kLine);
    bufferaddr = displayliststart + kLine;
}

// A failure sticks, so a smaller later command cannot land after a gap. The pointers are compared
// first because an aligned start may lie past the limit, and the negative distance would become a
// huge unsigned one.
bool PRIMITIVE_BUILDER::Room(std::uint32_t bytes) {
    if (overflowed || bufferaddr > limit || static_cast<std::uint64_t>(limit - bufferaddr) < bytes) {
        overflowed = true;
        return false;
    }
    return true;
}

// Does not check the limit: the caller must have reserved the bytes with Room.
void PRIMITIVE_BUILDER::Byte(std::uint8_t value) {
    *bufferaddr++ = value;
}

void PRIMITIVE_BUILDER::U16(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value >> 8));
    Byte(static_cast<std::uint8_t>(value));
}

void PRIMITIVE_BUILDER::U32(std::uint32_t value) {
    U16(static_cast<std::uint16_t>(value >> 16));
    U16(static_cast<std::uint16_t>(value));
}

void PRIMITIVE_BUILDER::F32(float value) {
    U32(std::bit_cast<std::uint32_t>(value));
}

void PRIMITIVE_BUILDER::Draw(std::uint8_t command, std::uint16_t count) {
    Byte(command);
    U16(count);
}

// The byte count picks the attribute, so colour16 must be the value used when the space was
// reserved. If the format has both a 32-bit colour and a normal, only the colour is written.
void PRIMITIVE_BUILDER::PositionAndShade(const PRIM_VERTEX& v, bool colour16) {
    F32(v.pos.xyz32[0]);
    F32(v.pos.xyz32[1]);
    F32(v.pos.xyz32[2]);
    switch (ShadeBytes(format, colour16)) {
        case 4:
            U32(v.colour.rgba32);
            break;
        case 3:
            Byte(static_cast<std::uint8_t>(v.normal.normal32.x));
            Byte(static_cast<std::uint8_t>(v.normal.normal32.y));
            Byte(static_cast<std::uint8_t>(v.normal.normal32.z));
            break;
        case 2:
            U16(v.colour.rgba16);
            break;
        default:
            break;
    }
}

void PRIMITIVE_BUILDER::FloatUv(const PRIM_VERTEX& v, int set) {
    F32(static_cast<float>(v.uv[set].uv32.u) * kFixed12);
    F32(static_cast<float>(v.uv[set].uv32.v) * kFixed12);
}

void PRIMITIVE_BUILDER::AddTri(const PRIM_VERTEX* v) {
    if (!begun) {
        return;
    }
    // Counted before the room check, so that a build whose triangle does not fit reaches End with
    // vertices and is reported as dropped instead of passing for an empty one.
    verts += 3;
    const std::uint32_t uv = (format & 0x10) != 0 ? 4 : ((format & 0x100) != 0 ? 8 : 0);
    if (!Room(3 + 3 * (12 + ShadeBytes(format, true) + uv))) {
        return;
    }
    Draw(PDC_TRIANGLES, 3);
    for (int i = 0; i < 3; ++i) {
        PositionAndShade(v[i], true);
        if (uv == 4) {
            U16(static_cast<std::uint16_t>(v[i].uv[0].uv16s.u));
            U16(static_cast<std::uint16_t>(v[i].uv[0].uv16s.v));
        } else if (uv == 8) {
            FloatUv(v[i], 0);
        }
    }
}

void PRIMITIVE_BUILDER::AddQuad(const PRIM_VERTEX& a, const PRIM_VERTEX& b, const PRIM_VERTEX& c,
                                const PRIM_VERTEX& d) {
    if (!begun) {
        return;
    }
    verts += 4;
    const std::uint32_t uv = (format & 0x10) != 0 ? 4 : ((format & 0x100) != 0 ? 8 : 0);
    // With format 0x1A a vertex takes 12 + 4 + 4 = 20 bytes, so the quad reserves 83 with its
    // 3-byte command.
    if (!Room(3 + 4 * (12 + ShadeBytes(format, true) + uv))) {
        return;
    }
    Draw(PDC_QUADS, 4);
    for (const PRIM_VERTEX* vertex : {&a, &b, &c, &d}) {
        PositionAndShade(*vertex, true);
        if (uv == 4) {
            U16(static_cast<std::uint16_t>(vertex->uv[0].uv16s.u));
            U16(static_cast<std::uint16_t>(vertex->uv[0].uv16s.v));
        } else if (uv == 8) {
            FloatUv(*vertex, 0);
        }
    }
}

void PRIMITIVE_BUILDER::AddQuad(const PRIM_VERTEX* v) {
    AddQuad(v[0], v[1], v[2], v[3]);
}

void PRIMITIVE_BUILDER::AddStrip(int count, const PRIM_VERTEX* v) {
    if (!begun || count <= 0) {
        return;
    }
    // Returns before verts is raised, so a refused strip adds nothing and leaves the rest of the
    // build intact.
    if ((format & PrimFormat::kUv16Sets) != 0 && (format & PrimFormat::kUvF32Sets) != 0) {
        PlatformTrace(
            "QJ: ERROR: Different UV sizes across UV sets are not currently supported by the primitive "
            "builder.");
        PlatformTrace("Mainly because of lazyness. But also because of efficiency.");
        return;
    }
    verts += static_cast<std::uint32_t>(count);
    const int sets16 = StripUvSets(format, PrimFormat::kUv16Sets, 0x10);
    const int setsF32 = sets16 == 0 ? StripUvSets(format, PrimFormat::kUvF32Sets, 0x100) : 0;
    const std::uint64_t stride = 12 + ShadeBytes(format, false) + 4 * sets16 + 8 * setsF32;
    // The draw command's count is 16-bit: a longer strip cannot be encoded.
    if (count > 0xFFFF || !Room(static_cast<std::uint32_t>(std::min<std::uint64_t>(3 + stride * count, ~0u)))) {
        overflowed = true;
        return;
    }
    Draw(PDC_TRIANGLE_STRIP, static_cast<std::uint16_t>(count));
    for (int i = 0; i < count; ++i) {
        PositionAndShade(v[i], false);
        for (int set = 0; set < sets16; ++set) {
            U16(static_cast<std::uint16_t>(v[i].uv[set].uv16s.u));
            U16(static_cast<std::uint16_t>(v[i].uv[set].uv16s.v));
        }
        for (int set = 0; set < setsF32; ++set) {
            FloatUv(v[i], set);
        }
    }
}

void PRIMITIVE_BUILDER::BeginRawStrip() {
    patch_strip_addr = nullptr;
    raw_strip_verts = 0;
    if (!begun || !Room(3)) {
        return;
    }
    Byte(PDC_TRIANGLE_STRIP);
    // The count is not known yet: this remembers its place, and zero stands there until
    // FinishRawStrip.
    patch_strip_addr = bufferaddr;
    U16(0);
}

void PRIMITIVE_BUILDER::AddRawVertex(const std::uint8_t* bytes, std::uint32_t bytesSize) {
    if (patch_strip_addr == nullptr || raw_strip_verts == 0xFFFF || !Room(bytesSize)) {
        overflowed = true;
        return;
    }
    std::memcpy(bufferaddr, bytes, bytesSize);
    bufferaddr += bytesSize;
    ++raw_strip_verts;
}

void PRIMITIVE_BUILDER::FinishRawStrip() {
    if (patch_strip_addr != nullptr && !overflowed) {
        patch_strip_addr[0] = static_cast<std::uint8_t>(raw_strip_verts >> 8);
        patch_strip_addr[1] = static_cast<std::uint8_t>(raw_strip_verts);
    }
    verts += raw_strip_verts;
    raw_strip_verts = 0;
    patch_strip_addr = nullptr;
}

std::uint32_t* PRIMITIVE_BUILDER::End() {
    if (!begun) {
        PlatformTrace("PRIMITIVE_BUILDER::END called with no BEGIN!\n");
        return nullptr;
    }
    // Released before the early returns below, so even an empty or dropped build lets the next
    // Begin succeed.
    begun = false;
    --g_prim_builders_active;
    static_buffer_inuse = 0;
    if (verts == 0) {
        return nullptr;
    }
    if (verts > 0xFFFF) {
        overflowed = true;  // the header counts vertices in 16 bits
    }
    const auto written = static_cast<std::uint32_t>(overflowed ? 0 : bufferaddr - (displayliststart + kLine));
    const std::uint32_t padded = (written + kLine - 1) & ~(kLine - 1);
    // Besides the padding, one more zeroed line must fit after the list; data_size leaves it out.
    // For 83 bytes written, padded is 96 and 45 bytes are needed. Room also fails here for a build
    // that overflowed earlier.
    if (!Room(padded - written + kLine)) {
        ++dropped_primitives;
        if (buffer_type == PBT_DYNAMIC) {
            ++Scene::frame_data_dropped;
        }
        PlatformTrace("PRIMITIVE_BUILDER::END WARNING - a primitive of %u vertices did not fit its buffer, dropped\n",
                      verts);
        return nullptr;
    }
    // Zero bytes are one-byte no-ops in a display list, so a reader can pass over the padding.
    std::memset(bufferaddr, 0, padded - written + kLine);
    size = padded;
    auto* header = reinterpret_cast<PRIMITIVE_HEADER*>(displayliststart);
    header->sentinel[0] = 'P';
    header->sentinel[1] = 'H';
    header->vertex_count = static_cast<std::uint16_t>(verts);
    header->prim_count = static_cast<std::uint16_t>(verts - 2);
    header->strip_count = 0;
    header->prim_format = format | PrimFormat::kBuilt;
    header->data_size = size;
    if (buffer_type == PBT_DYNAMIC) {
        Scene::PrimDmaDataPtr = displayliststart + kLine + size;
    }
    // A static build is returned inside temp_static_buffer, so it lasts only until the next static
    // Begin.
    return reinterpret_cast<std::uint32_t*>(displayliststart);
}
