/*
 * Builds row-vector transforms and composes, applies and inverts them. The builders overwrite all
 * four rows, so they can start from an uninitialised matrix. The inverse-like functions suit
 * different frames: Transpose3x3 pure rotations, Invert4x3 perpendicular axes of any length, while
 * Invert3x3 yields a transposed inverse. Of these, only Invert4x3 also inverts the translation.
 */
#include "foundation/maths/matrix.h"

#include "foundation/maths/estimate.h"
#include "foundation/maths/fast_trig.h"

namespace {

// row . m over all four components of each row.
cVector MatrixRowTimes(const cVector& row, const cMatrix& m) {
    return cVector(row.x * m.xa.x + row.y * m.ya.x + row.z * m.za.x + row.w * m.wa.x,
                   row.x * m.xa.y + row.y * m.ya.y + row.z * m.za.y + row.w * m.wa.y,
                   row.x * m.xa.z + row.y * m.ya.z + row.z * m.za.z + row.w * m.wa.z,
                   row.x * m.xa.w + row.y * m.ya.w + row.z * m.za.w + row.w * m.wa.w);
}

}  // namespace

void cMatrix::BuildZero() {
    xa.Zero();
    ya.Zero();
    za.Zero();
    wa.Zero();
}

void cMatrix::BuildIdentity() {
    xa = cVector(1.0f, 0.0f, 0.0f, 0.0f);
    ya = cVector(0.0f, 1.0f, 0.0f, 0.0f);
    za = cVector(0.0f, 0.0f, 1.0f, 0.0f);
    wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
}

void cMatrix::BuildTranslation(const cVector& v) {
    BuildIdentity();
    wa = cVector(v.x, v.y, v.z, 1.0f);
}

void cMatrix::BuildScale(const cVector& v) {
    xa = cVector(v.x, 0.0f, 0.0f, 0.0f);
    ya = cVector(0.0f, v.y, 0.0f, 0.0f);
    za = cVector(0.0f, 0.0f, v.z, 0.0f);
    wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
}

void cMatrix::BuildScale(float s) { BuildScale(cVector(s, s, s)); }

// A quarter turn takes Y to -Z: Apply((0, 1, 0)) returns ya = (0, 0, -1).
void cMatrix::BuildRotateX(float a) {
    const float c = qcosf(a);
    const float s = qsinf(a);
    xa = cVector(1.0f, 0.0f, 0.0f, 0.0f);
    ya = cVector(0.0f, c, -s, 0.0f);
    za = cVector(0.0f, s, c, 0.0f);
    wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
}

void cMatrix::BuildRotateY(float a) {
    const float c = qcosf(a);
    const float s = qsinf(a);
    xa = cVector(c, 0.0f, s, 0.0f);
    ya = cVector(0.0f, 1.0f, 0.0f, 0.0f);
    za = cVector(-s, 0.0f, c, 0.0f);
    wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
}

void cMatrix::BuildRotateZ(float a) {
    const float c = qcosf(a);
    const float s = qsinf(a);
    xa = cVector(c, -s, 0.0f, 0.0f);
    ya = cVector(s, c, 0.0f, 0.0f);
    za = cVector(0.0f, 0.0f, 1.0f, 0.0f);
    wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
}

// The product of the three single-axis matrices written out, which spares two matrix
// multiplications. The X turn acts first on a point.
void cMatrix::BuildRotate(const cVector& v) {
    const float cx = qcosf(v.x);
    const float sx = qsinf(v.x);
    const float cy = qcosf(v.y);
    const float sy = qsinf(v.y);
    const float cz = qcosf(v.z);
    const float sz = qsinf(v.z);
    xa = cVector(cy * cz, -cy * sz, sy, 0.0f);
    ya = cVector(sx * sy * cz + cx * sz, -sx * sy * sz + cx * cz, -sx * cy, 0.0f);
    za = cVector(-cx * sy * cz + sx * sz, cx * sy * sz + sx * cz, cx * cy, 0.0f);
    wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
}

// A quarter turn about Z gives xa = (0, 1, 0), where BuildRotateZ gives (0, -1, 0). An n that is
// not of unit length distorts the axes.
void cMatrix::BuildAxisAngle(const cVector& n, float a) {
    const float c = qcosf(a);
    const float s = qsinf(a);
    const float t = 1.0f - c;
    xa = cVector(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0.0f);
    ya = cVector(t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0.0f);
    za = cVector(t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0.0f);
    wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
}

void cMatrix::Mul(const cMatrix& a, const cMatrix& b) {
    // Nothing is stored until all four rows are computed; storing xa at once would corrupt the
    // later rows when this is b.
    const cVector x = MatrixRowTimes(a.xa, b);
    const cVector y = MatrixRowTimes(a.ya, b);
    const cVector z = MatrixRowTimes(a.za, b);
    const cVector w = MatrixRowTimes(a.wa, b);
    xa = x;
    ya = y;
    za = z;
    wa = w;
}

cMatrix cMatrix::operator*(const cMatrix& m) const {
    cMatrix out;
    out.Mul(*this, m);
    return out;
}

cVector cMatrix::Apply(const cVector& v) const {
    return cVector(v.x * xa.x + v.y * ya.x + v.z * za.x + wa.x, v.x * xa.y + v.y * ya.y + v.z * za.y + wa.y,
                   v.x * xa.z + v.y * ya.z + v.z * za.z + wa.z);
}

void cMatrix::Apply(const cVector& v, cVector& out) const { out = Apply(v); }

cVector cMatrix::ApplyAxes(const cVector& v) const {
    return cVector(v.x * xa.x + v.y * ya.x + v.z * za.x, v.x * xa.y + v.y * ya.y + v.z * za.y,
                   v.x * xa.z + v.y * ya.z + v.z * za.z);
}

void cMatrix::ApplyAxes(const cVector& v, cVector& out) const { out = ApplyAxes(v); }

// For unit, perpendicular axes this is the inverse rotation. wa is not turned, so the result does
// not undo a translation.
cMatrix cMatrix::Transpose3x3() const {
    cMatrix out;
    out.xa = cVector(xa.x, ya.x, za.x, xa.w);
    out.ya = cVector(xa.y, ya.y, za.y, ya.w);
    out.za = cVector(xa.z, ya.z, za.z, za.w);
    out.wa = wa;
    return out;
}

// The form needed to carry surface normals through uneven scaling. For BuildScale((2, 4, 5)), yz
// is (20, 0, 0) and det is 40, so the new xa is about (0.5, 0, 0). det must not be zero, since it
// is not tested first.
cMatrix cMatrix::Invert3x3() const {
    const cVector yz = ya * za;
    const cVector zx = za * xa;
    const cVector xy = xa * ya;
    const float det = xa.Dot(yz);
    const float k = Estimate::Reciprocal(det);
    cMatrix out;
    out.xa = cVector(yz.x * k, yz.y * k, yz.z * k, xa.w);
    out.ya = cVector(zx.x * k, zx.y * k, zx.z * k, ya.w);
    out.za = cVector(xy.x * k, xy.y * k, xy.z * k, za.w);
    out.wa = wa;
    return out;
}

cMatrix cMatrix::Invert4x3() const {
    const cVector* const axes[3] = {&xa, &ya, &za};
    float k2[3];
    for (int i = 0; i < 3; ++i) {
        const float length = axes[i]->Length();
        // A zero-length axis yields a zero column instead of a division by zero.
        const float k = (length > 0.0f) ? 1.0f / length : 0.0f;
        k2[i] = k * k;
    }
    cMatrix out;
    // Column i of the result is axis i scaled by 1/length^2.
    out.xa = cVector(xa.x * k2[0], ya.x * k2[1], za.x * k2[2], 0.0f);
    out.ya = cVector(xa.y * k2[0], ya.y * k2[1], za.y * k2[2], 0.0f);
    out.za = cVector(xa.z * k2[0], ya.z * k2[1], za.z * k2[2], 0.0f);
    // Undoing p . axes + wa means subtracting wa before the inverse axes apply, so the new axes
    // must be filled in first and wa sent through them. With a scale of 2 and wa = (6, 0, 0), p is
    // (3, 0, 0) and the new wa is (-3, 0, 0).
    const cVector p = out.ApplyAxes(wa);
    out.wa = cVector(-p.x, -p.y, -p.z, 1.0f);
    return out;
}

void cMatrix::Normalise() {
    const cVector z = Normalised(za);
    // za keeps its direction, and ya loses its part along z to stand at a right angle. ya must not
    // be parallel to za, or nothing of it remains.
    const cVector y = Normalised(ya - z * ya.Dot(z));
    za = z;
    ya = y;
    // The old xa is discarded, so a mirrored frame comes out right-handed.
    xa = y * z;
}
