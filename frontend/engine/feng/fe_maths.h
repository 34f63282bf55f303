// The front end's own small maths: row vectors multiplied on the left, translation in the fourth row.
#pragma once
#include <cstdint>

struct FEVector2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct FEVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct FEQuaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    struct FEMatrix4 GetMatrix() const;
};

// Hamilton product a × b.
[[nodiscard]] FEQuaternion operator*(const FEQuaternion& a, const FEQuaternion& b);
[[nodiscard]] inline FEQuaternion Conjugate(const FEQuaternion& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

struct FEMatrix4 {
    float m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    float m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    float m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    float m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    void Identify() { *this = FEMatrix4{}; }
    [[nodiscard]] float At(int row, int col) const { return (&m11)[row * 4 + col]; }
    float& At(int row, int col) { return (&m11)[row * 4 + col]; }
};

struct FEPoint {
    float h = 0.0f;
    float v = 0.0f;
};

struct FERect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// out = b × a, row by row; out may be a or b.
void FEMultMatrix(FEMatrix4& out, const FEMatrix4& a, const FEMatrix4& b);
// The point form: p × m with the fourth column ignored.
void FEMultMatrix(FEVector3& out, const FEMatrix4& m, const FEVector3& p);

struct FEQuad {
    FEVector3 corners[4];

    void MultMatrix(const FEMatrix4& m);
    [[nodiscard]] float GetMaxX() const;
    [[nodiscard]] float GetMinX() const;
    [[nodiscard]] float GetMaxY() const;
    [[nodiscard]] float GetMinY() const;
};

[[nodiscard]] FEVector3 BisectVector(const FEVector3& a, const FEVector3& b);
[[nodiscard]] inline bool Close(float a, float b, float tolerance) {
    return b >= a - tolerance && b <= a + tolerance;
}
[[nodiscard]] inline bool Close(std::int32_t a, std::int32_t b, std::int32_t tolerance) {
    return b >= a - tolerance && b <= a + tolerance;
}
[[nodiscard]] inline float FEngAbs(float x) {
    return x < 0.0f ? -x : x;
}
[[nodiscard]] float FEngSqrt(float x);
[[nodiscard]] float FEngInvSqrt(float x);
[[nodiscard]] float FEngSin(float x);
[[nodiscard]] float FEngACos(float x);
