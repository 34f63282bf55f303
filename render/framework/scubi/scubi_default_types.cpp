/*
 * Blends and prints the basic values that variables hold, working on raw pointers, a blend factor
 * and a byte size. Integers pass through Widen so that one path serves six scalar kinds, while
 * floats and vectors go through the copying helpers of scubi_blend.h. A Lerp given a null pointer
 * writes nothing. The interpolators and dumpers hold no state that changes, so the single const
 * instances near the end can be shared freely, and the tables after them describe the parts of the
 * compound values.
 */
#include "render/framework/scubi/scubi_default_types.h"

#include <cstdio>
#include <cstring>

#include "foundation/debug/print_channel.h"
#include "foundation/maths/quat.h"
#include "render/framework/scubi/scubi_blend.h"

using scubi::Blend;
using scubi::LoadF;

namespace {

[[nodiscard]] std::size_t Width(eScubiScalar kind) {
    switch (kind) {
        case eScubiScalar::S8:
        case eScubiScalar::U8:
            return 1;
        case eScubiScalar::S16:
        case eScubiScalar::U16:
            return 2;
        default:
            return 4;
    }
}

// The value widened to 32 bits: sign-extended for the signed types, zero-extended otherwise.
[[nodiscard]] std::int32_t Widen(eScubiScalar kind, const void* p) {
    switch (kind) {
        case eScubiScalar::S8:
            return *static_cast<const std::int8_t*>(p);
        case eScubiScalar::U8:
            return *static_cast<const std::uint8_t*>(p);
        case eScubiScalar::S16: {
            // Copied rather than dereferenced, since a two- or four-byte value may sit at an
            // address that is not aligned for its type.
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case eScubiScalar::U16: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        default: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

}  // namespace

// With U8 values 200 and 50 and t = 0.5, diff is -150, step is -75 and 125 is stored. Both ends
// are widened first because the difference of two narrow values need not fit their own type.
void cScubiTypeInteger::Lerp(const cScubiType*, const void* a, const void* b, float t, void* out,
                             unsigned long size) const {
    const std::size_t width = Width(mKind);
    if (a == nullptr || b == nullptr || out == nullptr || size < width) {
        return;
    }
    const std::int32_t wa = Widen(mKind, a);
    // Subtracted as unsigned, which wraps where signed overflow would be undefined.
    const auto diff =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(Widen(mKind, b)) - static_cast<std::uint32_t>(wa));
    // From 20 to 10 at t = 0.25 the step -2.5 becomes -2 and the result is 18; from 10 to 20 it is
    // 2 and the result is 12.
    const auto step = static_cast<std::int32_t>(t * static_cast<float>(diff));  // truncates toward zero
    const auto sum = static_cast<std::uint32_t>(wa) + static_cast<std::uint32_t>(step);
    // Narrowing keeps the low bits and does not clamp: U8 values 200 and 255 at t = 2 give 310,
    // stored as 54.
    switch (width) {
        case 1:
            *static_cast<std::uint8_t*>(out) = static_cast<std::uint8_t>(sum);
            break;
        case 2: {
            const auto v = static_cast<std::uint16_t>(sum);
            std::memcpy(out, &v, 2);
            break;
        }
        default:
            std::memcpy(out, &sum, 4);
            break;
    }
}

void cScubiType_FP32::Lerp(const cScubiType*, const void* a, const void* b, float t, void* out,
                           unsigned long size) const {
    if (a != nullptr && b != nullptr && out != nullptr) {
        // The count rounds down: a size of 10 blends two floats and leaves the last two bytes of
        // out alone.
        Blend(static_cast<const std::uint8_t*>(a), static_cast<const std::uint8_t*>(b), t,
              static_cast<std::uint8_t*>(out), size / 4);
    }
}

void cScubiType_cVector::Lerp(const cScubiType*, const void* a, const void* b, float t, void* out,
                              unsigned long size) const {
    if (a == nullptr || b == nullptr || out == nullptr) {
        return;
    }
    const auto* pa = static_cast<const std::uint8_t*>(a);
    const auto* pb = static_cast<const std::uint8_t*>(b);
    auto* po = static_cast<std::uint8_t*>(out);
    for (std::size_t v = 0; v < size / 16; ++v) {
        // Bytes 12 to 15 of each output vector are not written, so w must already be in out if the
        // caller needs it.
        Blend(pa + 16 * v, pb + 16 * v, t, po + 16 * v, 3);
    }
}

void cScubiType_cQuat::Lerp(const cScubiType*, const void* a, const void* b, float t, void* out,
                            unsigned long size) const {
    if (a == nullptr || b == nullptr || out == nullptr || size < sizeof(cQuat)) {
        return;
    }
    // Locals give Slerp properly aligned operands, and both inputs are read before the write, so
    // out may be the same memory as a or b. Only the first quaternion is handled, however large
    // size is.
    cQuat qa, qb, qo;
    std::memcpy(&qa, a, sizeof qa);
    std::memcpy(&qb, b, sizeof qb);
    qo.Slerp(qa, qb, t);
    std::memcpy(out, &qo, sizeof qo);
}

void cScubiType_cMatrix::Lerp(const cScubiType*, const void* a, const void* b, float t, void* out,
                              unsigned long size) const {
    if (a == nullptr || b == nullptr || out == nullptr || size < 64) {
        return;
    }
    float m[16];
    const auto* pa = static_cast<const std::uint8_t*>(a);
    const auto* pb = static_cast<const std::uint8_t*>(b);
    for (std::size_t i = 0; i < 16; ++i) {
        // Weighting both ends returns finite inputs exactly at t = 0 and t = 1. Axes may shrink in
        // between: (1, 0, 0) and (0, 1, 0) meet at (0.5, 0.5, 0), about 0.707 long.
        m[i] = LoadF(pa + 4 * i) * (1.0f - t) + LoadF(pb + 4 * i) * t;
    }
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
    std::memcpy(out, m, sizeof m);
}

void cScubiTypeDumperInteger::Dump(const cScubiType*, void* value, iScubiDumper* dumper) const {
    if (value == nullptr || dumper == nullptr) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(Widen(mKind, value)));
    dumper->Dump(text);
}

void cScubiTypeDumper_FP32::Dump(const cScubiType*, void* value, iScubiDumper* dumper) const {
    if (value == nullptr || dumper == nullptr) {
        return;
    }
    // The largest float prints as 39 digits, a point and 6 decimals, so 64 bytes hold it with sign
    // and terminator.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(LoadF(static_cast<const std::uint8_t*>(value))));
    dumper->Dump(text);
}

void cScubiDbgDumper::Dump(const char* text) {
    if (text != nullptr) {
        // The text goes in as an argument, so a percent sign in it is printed and not taken as a
        // format.
        PRINT_string(PRINT_CH_DEBUG, "%s", text);
    }
}

// Const objects have internal linkage by default in C++; the extern declarations in the header are
// what make these visible to other sources.
const cScubiTypeInteger gScubiType_S8{eScubiScalar::S8}, gScubiType_U8{eScubiScalar::U8},
    gScubiType_S16{eScubiScalar::S16}, gScubiType_U16{eScubiScalar::U16}, gScubiType_S32{eScubiScalar::S32},
    gScubiType_U32{eScubiScalar::U32};
const cScubiType_FP32 gScubiType_FP32;
const cScubiType_cMatrix gScubiType_cMatrix;
const cScubiType_cQuat gScubiType_cQuat;
const cScubiType_cVector gScubiType_cVector;
const cScubiTypeDumperInteger gScubiTypeDumper_S8{eScubiScalar::S8}, gScubiTypeDumper_U8{eScubiScalar::U8},
    gScubiTypeDumper_S16{eScubiScalar::S16}, gScubiTypeDumper_U16{eScubiScalar::U16},
    gScubiTypeDumper_S32{eScubiScalar::S32}, gScubiTypeDumper_U32{eScubiScalar::U32};
const cScubiTypeDumper_FP32 gScubiTypeDumper_FP32;
cScubiDbgDumper gScubiDbgDumper;

// Offsets are in bytes, one 16-byte vector per axis. The null row ends the table, which is needed
// because the header declares these arrays without a length.
const sScubiMember gScubiMembers_cMatrix[] = {{"cVector", "AxisX", 0, 1},
                                              {"cVector", "AxisY", 16, 1},
                                              {"cVector", "AxisZ", 32, 1},
                                              {"cVector", "AxisW", 48, 1},
                                              {nullptr, nullptr, 0, 0}};
const sScubiMember gScubiMembers_cQuat[] = {
    {"FP32", "X", 0, 1}, {"FP32", "Y", 4, 1}, {"FP32", "Z", 8, 1}, {"FP32", "W", 12, 1}, {nullptr, nullptr, 0, 0}};
const sScubiMember gScubiMembers_cVector[] = {
    {"FP32", "X", 0, 1}, {"FP32", "Y", 4, 1}, {"FP32", "Z", 8, 1}, {"FP32", "W", 12, 1}, {nullptr, nullptr, 0, 0}};
