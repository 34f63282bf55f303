// Builds primitives at run time: begin with a vertex format, add triangles, quads and strips, end to
// get the primitive. One builder may be begun at a time in the whole program.
#pragma once
#include <cstdint>

#include "render/shader/primitive_format.h"

// The builder's input vertex.
struct PRIM_VERTEX {
    union {
        float xyz32[3];
        float xyzw32[4];
        std::int16_t xyz16[4];
        std::int8_t xyz8[4];
        std::uint32_t words[4];
    } pos;
    union {
        struct {
            std::int16_t u, v;
        } uv16s;
        std::uint32_t uv16;
        struct {
            std::int32_t u, v;  // fixed point, 12 fractional bits
        } uv32;
        std::uint16_t uv8;
    } uv[4];
    union {
        std::uint32_t rgba32;
        std::uint16_t rgba16;
    } colour;
    union {
        struct {
            std::int8_t x, y, z, spare;
        } normal32;
        std::uint32_t l;
    } normal;
    std::uint32_t matrix_index;

    void Set_Normal(std::int8_t x, std::int8_t y, std::int8_t z) { normal.normal32 = {x, y, z, 0}; }
    void Set_MatrixIndex(std::uint16_t i) { matrix_index = i; }
};

enum PrimitiveBufferType : std::int32_t { PBT_STATIC = 0, PBT_DYNAMIC = 1, PBT_TYPE_MAX = 2 };

class PRIMITIVE_BUILDER {
public:
    static constexpr std::uint32_t kStaticBufferSize = 10240;

    void Begin(std::uint32_t format, std::uint32_t second, PrimitiveBufferType type);
    void AddTri(const PRIM_VERTEX* v);
    void AddQuad(const PRIM_VERTEX& a, const PRIM_VERTEX& b, const PRIM_VERTEX& c, const PRIM_VERTEX& d);
    void AddQuad(const PRIM_VERTEX* v);
    void AddStrip(int count, const PRIM_VERTEX* v);
    // The primitive, or null: nothing added, no builder begun, or the primitive did not fit in its
    // buffer (then it is dropped and counted; nothing beyond the buffer is written).
    std::uint32_t* End();
    // Raw strips, for code that rewrites an existing primitive: a triangle-strip command whose vertices
    // the caller gives already in the format's layout. FinishRawStrip writes the count into the command.
    void BeginRawStrip();
    void AddRawVertex(const std::uint8_t* bytes, std::uint32_t size);
    void FinishRawStrip();

    PrimitiveBufferType buffer_type = PBT_STATIC;
    std::uint8_t* bufferaddr = nullptr;
    std::uint32_t format = 0;
    std::uint8_t* displayliststart = nullptr;
    std::uint32_t verts = 0;
    std::uint32_t size = 0;
    std::uint8_t* patch_strip_addr = nullptr;
    std::uint8_t static_buffer_inuse = 0;

    alignas(32) static inline std::uint8_t temp_static_buffer[kStaticBufferSize] = {};
    static inline std::int32_t g_prim_builders_active = 0;
    static inline std::uint32_t dropped_primitives = 0;  // builds that did not fit, over the run

private:
    [[nodiscard]] bool Room(std::uint32_t bytes);
    void Byte(std::uint8_t value);
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void F32(float value);
    void Draw(std::uint8_t command, std::uint16_t count);
    void PositionAndShade(const PRIM_VERTEX& v, bool colour16);
    void FloatUv(const PRIM_VERTEX& v, int set);

    std::uint8_t* limit = nullptr;
    bool begun = false;
    bool overflowed = false;
    std::uint32_t raw_strip_verts = 0;
};
