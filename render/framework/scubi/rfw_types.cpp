/*
 * Blends two samples of a skin palette, a set of blend-shape weights or a camera update into a
 * third, and describes the layout of each to the channel system. The interpolators work on raw
 * bytes at fixed offsets: continuous values are mixed by t, while counts and selectors are copied
 * from the first sample. Input that is null or too small leaves the output untouched. The member
 * tables repeat the same offsets as literals, so a change to a struct's layout has to be made in
 * both places.
 */
#include "render/framework/scubi/rfw_types.h"

#include <algorithm>
#include <cstring>

#include "render/framework/scubi/scubi_blend.h"

using scubi::Blend;
using scubi::LoadF;
using scubi::LoadU;
using scubi::StoreF;

void cSkinBonesInterpolator::Lerp(const cScubiType*, const void* a, const void* b, float t, void* out,
                                  unsigned long size) const {
    // The size test also protects the subtraction below: with fewer than 128 bytes the unsigned
    // result would wrap to a huge room.
    if (a == nullptr || b == nullptr || out == nullptr || size < offsetof(cSkinBones, mBones)) {
        return;
    }
    const auto* pa = static_cast<const std::uint8_t*>(a);
    const auto* pb = static_cast<const std::uint8_t*>(b);
    auto* po = static_cast<std::uint8_t*>(out);
    // The count is the writer's: never more bones than the palette or the variable holds.
    const std::uint32_t room = static_cast<std::uint32_t>((size - offsetof(cSkinBones, mBones)) / sizeof(cMatrix));
    // The smallest of three limits wins. With a size of 384, room is (384 - 128) / 64 = 4, so a
    // count of 10 blends 4 bones. The count in b is not consulted.
    const std::uint32_t count = std::min({LoadU(pa), cSkinBones::kMaxBones, room});
    std::memcpy(po, pa, sizeof(std::uint32_t));
    std::memcpy(po + offsetof(cSkinBones, mOrigin), pa + offsetof(cSkinBones, mOrigin), sizeof(cMatrix));
    for (std::uint32_t bone = 0; bone < count; ++bone) {
        const std::size_t at = offsetof(cSkinBones, mBones) + bone * sizeof(cMatrix);
        for (std::size_t row = 0; row < 4; ++row) {
            // A row is four floats, 16 bytes. Bone 2, row 1 starts at 128 + 2 * 64 + 16 = 272, so
            // x, y and z lie at 272, 276 and 280 and w at 284.
            const std::size_t r = at + row * 16;
            for (std::size_t c = 0; c < 3; ++c) {
                const float fa = LoadF(pa + r + 4 * c);
                // t is not clamped: 0 gives a, 1 gives b, and values outside that range
                // extrapolate. From 2 to 6 at t = 0.25 the result is 1.5 + 1.5 = 3.
                StoreF(po + r + 4 * c, fa * (1.0f - t) + LoadF(pb + r + 4 * c) * t);
            }
            StoreF(po + r + 12, 0.0f);
        }
    }
}

void cSkinBlendShapesInterpolator::Lerp(const cScubiType*, const void* a, const void* b, float t, void* out,
                                        unsigned long size) const {
    if (a == nullptr || b == nullptr || out == nullptr || size < sizeof(std::uint32_t)) {
        return;
    }
    const auto* pa = static_cast<const std::uint8_t*>(a);
    const std::uint32_t room = static_cast<std::uint32_t>((size - sizeof(std::uint32_t)) / sizeof(float));
    // A full 260-byte variable has room for (260 - 4) / 4 = 64 weights; a size of 4 leaves room
    // for none and just the count is copied.
    const std::uint32_t count = std::min({LoadU(pa), cSkinBlendShapes::kMaxWeights, room});
    auto* po = static_cast<std::uint8_t*>(out);
    std::memcpy(po, pa, sizeof(std::uint32_t));
    Blend(pa + 4, static_cast<const std::uint8_t*>(b) + 4, t, po + 4, count);
}

void cCameraUpdateInterpolator::Lerp(const cScubiType*, const void* a, const void* b, float t, void* out,
                                     unsigned long size) const {
    // Unlike the two above, this type has no variable-length tail, so the whole struct must fit.
    if (a == nullptr || b == nullptr || out == nullptr || size < sizeof(sCameraUpdate)) {
        return;
    }
    const auto* pa = static_cast<const std::uint8_t*>(a);
    const auto* pb = static_cast<const std::uint8_t*>(b);
    auto* po = static_cast<std::uint8_t*>(out);
    for (std::size_t v = 0; v < 4; ++v) {
        Blend(pa + 16 * v, pb + 16 * v, t, po + 16 * v, 3);
    }
    // One call covers FovV, Near, Far, FocusDistance and FocusRange, which works because they lie
    // side by side from byte 64 to 83. A field inserted among them would be blended in place of
    // the last.
    Blend(pa + offsetof(sCameraUpdate, FovV), pb + offsetof(sCameraUpdate, FovV), t, po + offsetof(sCameraUpdate, FovV),
          5);
    // These are discrete values, for which a mix of two would be meaningless, so a's are kept
    // until the next sample takes its place.
    std::memcpy(po + offsetof(sCameraUpdate, Index), pa + offsetof(sCameraUpdate, Index), 4);
    std::memcpy(po + offsetof(sCameraUpdate, ProjectionType), pa + offsetof(sCameraUpdate, ProjectionType), 4);
}

// The size is checked against the first 128 bytes of the palette, which end with the origin, while
// dst receives 64 bytes. Returns 1 when the matrix was written and 0 when nothing was.
unsigned long cSkinBonesMatrixConverter::Convert(const void* src, void* dst, unsigned long size) const {
    if (src == nullptr || dst == nullptr || size < offsetof(cSkinBones, mBones)) {
        return 0;
    }
    std::memcpy(dst, static_cast<const std::uint8_t*>(src) + offsetof(cSkinBones, mOrigin), sizeof(cMatrix));
    return 1;
}

namespace nRenderFrameWorkTypes {

cScubiType* mpTypes[kTypeCount] = {};
// A row holds a type name, a member name and a byte offset, and the null row ends the table. The
// origin at byte 64 has no row.
const sScubiMember mSkinBonesMembers[] = {
    {"U32", "Count", 0, 1}, {"cMatrix", "Bones", 128, 1}, {nullptr, nullptr, 0, 0}};
const sScubiMember mSkinBlendShapesMembers[] = {
    {"U32", "Count", 0, 1}, {"FP32", "Weights", 4, 1}, {nullptr, nullptr, 0, 0}};
// Bytes 88 to 91, between Index and ProjectionType, are left out of the table.
const sScubiMember mCameraUpdateMembers[] = {
    {"cVector", "Pos", 0, 1},    {"cVector", "Up", 16, 1},         {"cVector", "Dir", 32, 1},
    {"cVector", "Right", 48, 1}, {"FP32", "FovV", 64, 1},          {"FP32", "Near", 68, 1},
    {"FP32", "Far", 72, 1},      {"FP32", "FocusDistance", 76, 1}, {"FP32", "FocusRange", 80, 1},
    {"U32", "Index", 84, 1},     {"U32", "ProjectionType", 92, 1}, {nullptr, nullptr, 0, 0}};
// The extern declarations in the header give these const objects external linkage; without them
// they would be private to this file.
const cSkinBonesInterpolator mSkinBonesInterpolator;
const cSkinBlendShapesInterpolator mSkinBlendShapesInterpolator;
const cCameraUpdateInterpolator mCameraUpdateInterpolator;
cSkinBonesMatrixConverter mSkinBonesMatrixConverter;

}  // namespace nRenderFrameWorkTypes
