// cMatrix: the game side's 4x4 transform. Rows xa, ya, za are the X (right), Y (up) and Z (at) axes and
// wa the position. Points are row vectors, p' = p.x xa + p.y ya + p.z za + wa, so a.b applies a first.
// Element mij is row i, column j. The single-axis rotation builders and BuildAxisAngle turn in opposite
// senses; that is part of the interface.
#pragma once
#include "foundation/maths/vector.h"

class alignas(16) cMatrix {
public:
    cMatrix() = default;  // deliberately uninitialised

    void BuildZero();
    void BuildIdentity();
    void BuildTranslation(const cVector& v);  // identity with wa = (v.xyz, 1)
    void BuildScale(const cVector& v);        // diagonal (v.x, v.y, v.z, 1)
    void BuildScale(float s);                 // diagonal (s, s, s, 1)
    void BuildRotateX(float a);               // ya = (0, c, -s, 0), za = (0, s, c, 0)
    void BuildRotateY(float a);               // xa = (c, 0, s, 0), za = (-s, 0, c, 0)
    void BuildRotateZ(float a);               // xa = (c, -s, 0, 0), ya = (s, c, 0, 0)
    void BuildRotate(const cVector& v);       // RotateX(v.x) . RotateY(v.y) . RotateZ(v.z)
    void BuildAxisAngle(const cVector& n, float a);  // n must be a unit vector; equals BuildRotateX(-a) about X

    // this = a.b; this may be a or b.
    void Mul(const cMatrix& a, const cMatrix& b);
    [[nodiscard]] cMatrix operator*(const cMatrix& m) const;

    // v placed by the frame: v.x xa + v.y ya + v.z za + wa, w 0. v.w is ignored.
    [[nodiscard]] cVector Apply(const cVector& v) const;
    void Apply(const cVector& v, cVector& out) const;
    // v.x xa + v.y ya + v.z za (no translation), w 0.
    [[nodiscard]] cVector ApplyAxes(const cVector& v) const;
    void ApplyAxes(const cVector& v, cVector& out) const;

    // The 3x3 part transposed; the axes' w column and all of wa copied unchanged.
    [[nodiscard]] cMatrix Transpose3x3() const;
    // Rows are the cofactors scaled by the estimated 1/det (the transpose of the inverse); wa copied.
    [[nodiscard]] cMatrix Invert3x3() const;
    // Exact inverse of a frame whose three axes are mutually perpendicular, whatever their lengths.
    [[nodiscard]] cMatrix Invert4x3() const;
    // Re-orthonormalises the axes in place from za and ya; wa untouched.
    void Normalise();

    void SetAxisX(const cVector& v) { xa.Set(v.x, v.y, v.z); }
    void SetAxisY(const cVector& v) { ya.Set(v.x, v.y, v.z); }
    void SetAxisZ(const cVector& v) { za.Set(v.x, v.y, v.z); }
    void SetAxisW(const cVector& v) { wa = cVector(v.x, v.y, v.z, 1.0f); }
    void SetTrans(const cVector& v) { SetAxisW(v); }
    [[nodiscard]] cVector& GetAxisX() { return xa; }
    [[nodiscard]] cVector& GetAxisY() { return ya; }
    [[nodiscard]] cVector& GetAxisZ() { return za; }
    [[nodiscard]] cVector& GetAxisW() { return wa; }
    [[nodiscard]] const cVector& GetAxisX() const { return xa; }
    [[nodiscard]] const cVector& GetAxisY() const { return ya; }
    [[nodiscard]] const cVector& GetAxisZ() const { return za; }
    [[nodiscard]] const cVector& GetAxisW() const { return wa; }

    void SetXaxisX(float f) { xa.x = f; }
    void SetXaxisY(float f) { xa.y = f; }
    void SetXaxisZ(float f) { xa.z = f; }
    void SetXaxisW(float f) { xa.w = f; }
    void SetYaxisX(float f) { ya.x = f; }
    void SetYaxisY(float f) { ya.y = f; }
    void SetYaxisZ(float f) { ya.z = f; }
    void SetYaxisW(float f) { ya.w = f; }
    void SetZaxisX(float f) { za.x = f; }
    void SetZaxisY(float f) { za.y = f; }
    void SetZaxisZ(float f) { za.z = f; }
    void SetZaxisW(float f) { za.w = f; }
    void SetWaxisX(float f) { wa.x = f; }
    void SetWaxisY(float f) { wa.y = f; }
    void SetWaxisZ(float f) { wa.z = f; }
    void SetWaxisW(float f) { wa.w = f; }

    cVector xa;
    cVector ya;
    cVector za;
    cVector wa;
};
