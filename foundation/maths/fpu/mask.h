// Masks: booleans held in the sign of a float (1.0 true, -1.0 false, any value >= 0 reads as true), so that
// comparisons and selections compile to float selects instead of branches.
#pragma once
#include "foundation/maths/fpu/scalar.h"
#include "foundation/maths/fpu/vector3.h"

namespace zt::math::fpu {

template <typename T>
class MaskScalarTemplate {
public:
    MaskScalarTemplate() = default;  // deliberately uninitialised
    constexpr explicit MaskScalarTemplate(bool b) : mS(b ? T(1) : T(-1)) {}

    // A mask holding a raw value, such as the difference of a comparison.
    [[nodiscard]] static constexpr MaskScalarTemplate FromValue(T value) {
        MaskScalarTemplate m;
        m.mS = value;
        return m;
    }

    [[nodiscard]] bool GetBool() const { return mS >= T(0); }

    T mS;
};

template <typename T>
class Mask3Template {
public:
    Mask3Template() = default;  // deliberately uninitialised
    constexpr Mask3Template(bool bx, bool by, bool bz)
        : mX(bx ? T(1) : T(-1)), mY(by ? T(1) : T(-1)), mZ(bz ? T(1) : T(-1)) {}

    T mX;
    T mY;
    T mZ;
};

// The difference itself is the mask, so equal operands give 0, which reads as true.
[[nodiscard]] inline MaskScalarTemplate<float> CompLessEqual(float a, float b) {
    return MaskScalarTemplate<float>::FromValue(b - a);
}
[[nodiscard]] inline MaskScalarTemplate<float> CompGreaterEqual(float a, float b) {
    return MaskScalarTemplate<float>::FromValue(a - b);
}
[[nodiscard]] inline MaskScalarTemplate<float> CompLessThan(float a, float b) {
    return MaskScalarTemplate<float>::FromValue(detail::GenericFSel(a - b, -1.0f, 1.0f));
}
[[nodiscard]] inline MaskScalarTemplate<float> CompGreaterThan(float a, float b) {
    return MaskScalarTemplate<float>::FromValue(detail::GenericFSel(b - a, -1.0f, 1.0f));
}
[[nodiscard]] inline MaskScalarTemplate<float> And(const MaskScalarTemplate<float>& m1,
                                                   const MaskScalarTemplate<float>& m2) {
    return MaskScalarTemplate<float>::FromValue(detail::GenericFSel(m1.mS, m2.mS, -1.0f));
}

[[nodiscard]] inline float Select(const MaskScalarTemplate<float>& m, float a, float b) {
    return detail::GenericFSel(m.mS, a, b);
}
template <typename T>
[[nodiscard]] inline Vector3Template<T> Select(const MaskScalarTemplate<T>& m, const Vector3Template<T>& a,
                                               const Vector3Template<T>& b) {
    return Vector3Template<T>(detail::GenericFSel(m.mS, a.x, b.x), detail::GenericFSel(m.mS, a.y, b.y),
                              detail::GenericFSel(m.mS, a.z, b.z));
}

}  // namespace zt::math::fpu
