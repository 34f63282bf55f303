/*
 * Derives a camera's frustum planes, view matrix and projection matrices from its position, axes,
 * half angles and clip distances. Update has to run after those inputs change, because GetViewcone
 * reads the side planes it stored. The projection builders read the angle, aspect and clip
 * distances directly and hand back their result without storing it in the camera. Between two
 * vectors the * operator is the cross product.
 */
#include "framework/modules/camera.h"

#include "foundation/maths/fast_trig.h"

namespace {

[[nodiscard]] float Tan(float a) {
    return qsinf(a) / qcosf(a);
}

// v rotated by angle about the unit axis k (right-handed with the vector cross product).
[[nodiscard]] cVector Rotate(const cVector& k, float angle, const cVector& v) {
    const float c = qcosf(angle);
    const float s = qsinf(angle);
    return v * c + (k * v) * s + k * (k.Dot(v) * (1.0f - c));
}

// The offset makes the plane equation zero at the point: normal (0, 0, 1) through z = 5 gives -5,
// so z = 7 scores 2 and lies inside.
[[nodiscard]] cPlane PlaneThrough(const cVector& normal, const cVector& point) {
    return cPlane{normal, -normal.Dot(point)};
}

}  // namespace

cMatrix SetViewMatrix(const cVector& eye, const cVector& target, const cVector& up, const cVector& side) {
    const cVector f = Normalised(target - eye);
    const cVector u = Normalised(up - f * up.Dot(f));
    cMatrix m;
    m.GetAxisX() = cVector(side.x, u.x, f.x, 0.0f);
    m.GetAxisY() = cVector(side.y, u.y, f.y, 0.0f);
    m.GetAxisZ() = cVector(side.z, u.z, f.z, 0.0f);
    m.GetAxisW() = cVector(-eye.Dot(side), -eye.Dot(u), -eye.Dot(f), 1.0f);
    return m;
}

void cCamera::Update() {
    mDir = Normalised(mDir);
    mSide = Normalised(mSide);
    mUp = Normalised(mUp);
    mFront = PlaneThrough(mDir, mPos + mDir * mNear);
    // Each side normal starts as the inward axis and is tilted forward by the half angle; with the
    // default axes and 45 degrees the right normal is about (-0.71, 0, 0.71).
    mRight = PlaneThrough(Normalised(Rotate(mUp, mHfov, -mSide)), mPos);
    mLeft = PlaneThrough(Normalised(Rotate(mUp, -mHfov, mSide)), mPos);
    mBottom = PlaneThrough(Normalised(Rotate(mSide, mVfov, mUp)), mPos);
    mTop = PlaneThrough(Normalised(Rotate(mSide, -mVfov, -mUp)), mPos);
    mView = SetViewMatrix(mPos, mPos + mDir, mUp, -mSide);
    mViewTransposed3x3 = mView.Transpose3x3();
}

void cCamera::GetViewcone(cVector& eye, cVector& a, cVector& b, cVector& c, cVector& d) const {
    eye = mPos;
    // An edge lies in both adjoining planes, hence the cross product of their normals; swapping
    // the factors would point it backward.
    a = Normalised(mTop.normal * mLeft.normal);
    b = Normalised(mRight.normal * mTop.normal);
    c = Normalised(mBottom.normal * mRight.normal);
    d = Normalised(mLeft.normal * mBottom.normal);
}

float cCamera::GetZoom(float fullAngle) const {
    return Tan(fullAngle * 0.5f) / Tan(mHfov);
}

void cCamera::SetLODScale(float s) {
    mLodScale = s;
    mLodScale2 = mTanFov2 != 0.0f ? s * s / mTanFov2 : 0.0f;
}

cMatrix cCamera::BuildProjMat(float sx, float sy) const {
    const float c = 1.0f / Tan(mVfov);
    // With near 1 and far 3, q is 1.5, the depth scale 2 and the shift -3, so depth 1 gives -1 / 1
    // and depth 3 gives 3 / 3.
    const float q = mFar / (mFar - mNear);
    cMatrix m;
    m.BuildIdentity();
    m.SetXaxisX(sx / mAspect * c);
    m.SetYaxisY(sy * c);
    m.SetZaxisZ(2.0f * q - 1.0f);
    m.SetZaxisW(1.0f);
    m.SetWaxisZ(-2.0f * q * mNear);
    m.SetWaxisW(0.0f);
    return m;
}

void cCamera::BuildTiledProjMat(float sx, float sy, int nx, int ny, cMatrix* out) const {
    if (out == nullptr || nx <= 0 || ny <= 0) {
        return;
    }
    const float t = Tan(mVfov);
    const float w = t * mAspect / sx;
    const float h = t / sy;
    const float q = mFar / (mFar - mNear);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // The bounds are half the view coordinates at depth 1: with w = 1 and nx = 2, tile 0
            // has x0 = -0.5 and x1 = 0 and maps x from -1 to 0 onto -1 to 1.
            const float x0 = static_cast<float>(i) * w / static_cast<float>(nx) - w / 2.0f;
            const float x1 = static_cast<float>(i + 1) * w / static_cast<float>(nx) - w / 2.0f;
            const float y0 = static_cast<float>(j) * h / static_cast<float>(ny) - h / 2.0f;
            const float y1 = static_cast<float>(j + 1) * h / static_cast<float>(ny) - h / 2.0f;
            cMatrix& m = out[j * nx + i];
            m.BuildIdentity();
            m.SetXaxisX(1.0f / (x1 - x0));
            m.SetYaxisY(1.0f / (y0 - y1));
            m.SetZaxisX(-(x1 + x0) / (x1 - x0));
            m.SetZaxisY((y0 + y1) / (y0 - y1));
            m.SetZaxisZ(2.0f * q - 1.0f);
            m.SetZaxisW(1.0f);
            m.SetWaxisZ(-2.0f * q * mNear);
            m.SetWaxisW(0.0f);
        }
    }
}
