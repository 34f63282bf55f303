// cVector: the game side's four-float position, direction or colour. Three-component operations that
// create a vector set its w to 0; in-place ones keep the target's w, as noted on each.
#pragma once
#include "foundation/maths/fast_trig.h"

class alignas(16) cVector {
public:
    cVector() = default;  // deliberately uninitialised
    constexpr cVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    constexpr cVector(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    void Zero() { x = y = z = w = 0.0f; }
    void Set(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
        w = 0.0f;
    }
    void SetX(float v) { x = v; }
    void SetY(float v) { y = v; }
    void SetZ(float v) { z = v; }
    void SetW(float v) { w = v; }
    [[nodiscard]] float GetX() const { return x; }
    [[nodiscard]] float GetY() const { return y; }
    [[nodiscard]] float GetZ() const { return z; }
    [[nodiscard]] float GetW() const { return w; }

    [[nodiscard]] cVector operator+(const cVector& b) const { return cVector(x + b.x, y + b.y, z + b.z); }
    [[nodiscard]] cVector operator-(const cVector& b) const { return cVector(x - b.x, y - b.y, z - b.z); }
    [[nodiscard]] cVector operator-() const { return cVector(-x, -y, -z); }
    [[nodiscard]] cVector operator*(float s) const { return cVector(x * s, y * s, z * s); }
    [[nodiscard]] cVector operator/(float s) const { return cVector(x / s, y / s, z / s); }
    cVector& operator*=(float s) {  // w kept
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    cVector& operator/=(float s) {  // w kept
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // The cross product this x b.
    [[nodiscard]] cVector operator*(const cVector& b) const {
        return cVector(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
    }
    [[nodiscard]] float operator%(const cVector& b) const { return Dot(b); }
    [[nodiscard]] float Dot(const cVector& b) const { return x * b.x + y * b.y + z * b.z; }

    // this.xyz = a x b; w kept. a or b may be this.
    void Cross(const cVector& a, const cVector& b) {
        const float cx = a.y * b.z - a.z * b.y;
        const float cy = a.z * b.x - a.x * b.z;
        const float cz = a.x * b.y - a.y * b.x;
        x = cx;
        y = cy;
        z = cz;
    }
    void Add(const cVector& a, const cVector& b) {  // w kept
        x = a.x + b.x;
        y = a.y + b.y;
        z = a.z + b.z;
    }
    void Mul(const cVector& a, const cVector& b) {  // w kept
        x = a.x * b.x;
        y = a.y * b.y;
        z = a.z * b.z;
    }
    void Add4(const cVector& a, const cVector& b) {
        x = a.x + b.x;
        y = a.y + b.y;
        z = a.z + b.z;
        w = a.w + b.w;
    }
    void Mul4(const cVector& a, const cVector& b) {
        x = a.x * b.x;
        y = a.y * b.y;
        z = a.z * b.z;
        w = a.w * b.w;
    }

    [[nodiscard]] float SquaredLength() const { return x * x + y * y + z * z; }
    [[nodiscard]] float Length() const { return qsqrtf(SquaredLength()); }  // exactly 0 for a zero vector

    // Laid out as the two float pairs (x, y) and (z, w) that the paired-single unit moves together.
    float x;
    float y;
    float z;
    float w;
};

[[nodiscard]] inline cVector operator*(float s, const cVector& v) { return v * s; }

// v.xyz divided by its length; a zero vector gives (0, 0, 0). Callers use only xyz; w is left 0.
[[nodiscard]] inline cVector Normalised(const cVector& v) {
    const float length = v.Length();
    if (length == 0.0f) {
        return cVector(0.0f, 0.0f, 0.0f);
    }
    return v / length;
}

inline constexpr cVector VectorZero(0.0f, 0.0f, 0.0f, 0.0f);
inline constexpr cVector VectorXAxis(1.0f, 0.0f, 0.0f, 0.0f);
inline constexpr cVector VectorYAxis(0.0f, 1.0f, 0.0f, 0.0f);
inline constexpr cVector VectorZAxis(0.0f, 0.0f, 1.0f, 0.0f);
