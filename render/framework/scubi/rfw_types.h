// The render framework's own value-channel types: skin bone palettes, blend-shape weights and camera
// updates, with their interpolators and the bones-to-matrix converter.
#pragma once
#include <cstddef>
#include <cstdint>

#include "assets/zone/camera_man_services.h"
#include "foundation/maths/matrix.h"
#include "render/framework/scubi/scubi_type.h"

struct cSkinBones {
    static constexpr std::uint32_t kMaxBones = 128;
    std::uint32_t mCount;  // bones in use
    std::uint32_t mPad[15];
    cMatrix mOrigin;
    cMatrix mBones[kMaxBones];
};
static_assert(sizeof(cSkinBones) == 8320 && offsetof(cSkinBones, mOrigin) == 64 && offsetof(cSkinBones, mBones) == 128);

struct cSkinBlendShapes {
    static constexpr std::uint32_t kMaxWeights = 64;
    std::uint32_t mCount;  // weights in use
    float mWeights[kMaxWeights];
};
static_assert(sizeof(cSkinBlendShapes) == 260);

// Count and origin from a; x, y and z of every row of the bones in use blended, w of every row 0.
class cSkinBonesInterpolator final : public iScubiInterpolator {
public:
    void Lerp(const cScubiType* type, const void* a, const void* b, float t, void* out,
              unsigned long size) const override;
};

// Count from a; the weights in use blended.
class cSkinBlendShapesInterpolator final : public iScubiInterpolator {
public:
    void Lerp(const cScubiType* type, const void* a, const void* b, float t, void* out,
              unsigned long size) const override;
};

// Vectors (x, y, z) and the five floats blended; Index and ProjectionType from a; CutFlag and the
// vectors' w never written.
class cCameraUpdateInterpolator final : public iScubiInterpolator {
public:
    void Lerp(const cScubiType* type, const void* a, const void* b, float t, void* out,
              unsigned long size) const override;
};

// A bone palette read as one matrix: its origin.
class cSkinBonesMatrixConverter final : public iScubiTypeConverter {
public:
    unsigned long Convert(const void* src, void* dst, unsigned long size) const override;
};

namespace nRenderFrameWorkTypes {
inline constexpr int kTypeCount = 3;
extern cScubiType* mpTypes[kTypeCount];
extern const sScubiMember mSkinBonesMembers[];
extern const sScubiMember mSkinBlendShapesMembers[];
extern const sScubiMember mCameraUpdateMembers[];
extern const cSkinBonesInterpolator mSkinBonesInterpolator;
extern const cSkinBlendShapesInterpolator mSkinBlendShapesInterpolator;
extern const cCameraUpdateInterpolator mCameraUpdateInterpolator;
extern cSkinBonesMatrixConverter mSkinBonesMatrixConverter;
}  // namespace nRenderFrameWorkTypes
