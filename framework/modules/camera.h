// The camera of a render view: position and axes, field of view, clip distances, LOD factors, focus,
// the five frustum planes and the view matrices; and the plane type the frustum is made of.
#pragma once
#include <cstdint>

#include "foundation/maths/fast_trig.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"

namespace camera_maths {
[[nodiscard]] inline float Tan(float a) {
    return qsinf(a) / qcosf(a);
}
}  // namespace camera_maths

struct cPlane {
    cVector normal{0.0f, 0.0f, 0.0f, 0.0f};  // unit, pointing into the inside
    float offset = 0.0f;                     // minus the normal's dot product with a point of the plane

    // True on the inner side: normal . p + offset >= 0.
    [[nodiscard]] bool Inside(const cVector& p) const { return normal.Dot(p) + offset >= 0.0f; }
};

// A world-to-view matrix: f = normalise(target - eye), u = normalise(up - (up . f) f), columns side,
// u and f, translation row (-eye . side, -eye . u, -eye . f, 1). Side is used as given.
[[nodiscard]] cMatrix SetViewMatrix(const cVector& eye, const cVector& target, const cVector& up, const cVector& side);

class cCamera {
public:
    // Inline, so that code below the render framework can hold views (the shared frame description).
    static inline const float default_hfov = qatanf(1.0f);  // 45 degrees
    static inline const float default_vfov = qatanf(camera_maths::Tan(qatanf(1.0f)) / (4.0f / 3.0f));

    cCamera()
        : mLodScale(1.0f),
          mPos(0.0f, 0.0f, 0.0f, 0.0f),
          mSide(1.0f, 0.0f, 0.0f, 0.0f),
          mUp(0.0f, 1.0f, 0.0f, 0.0f),
          mDir(0.0f, 0.0f, 1.0f, 0.0f),
          mVel(0.0f, 0.0f, 0.0f, 0.0f),
          mHfov(default_hfov),
          mVfov(default_vfov),
          mAspect(4.0f / 3.0f),
          mTanFov2(0.0f),
          mNear(0.25f),
          mFar(16383.0f),
          mLodScale2(0.0f),
          mLodOffset(0.0f),
          mLodIndexMin(0),
          mCut(false),
          mFocusDistance(0.0f),
          mFocusRange(0.0f),
          mBlurFactor(0.0f),
          mTypeBits(0) {
        mView.BuildIdentity();
        mViewTransposed3x3.BuildIdentity();
        mProjMat.BuildIdentity();
    }

    // Normalises the axes, computes the front and four side planes and the view matrices.
    void Update();
    // eye = mPos; a, b, c, d = unit directions of the frustum edges: top-left, top-right, bottom-right,
    // bottom-left.
    void GetViewcone(cVector& eye, cVector& a, cVector& b, cVector& c, cVector& d) const;
    // tan(fullAngle / 2) / tan(mHfov).
    [[nodiscard]] float GetZoom(float fullAngle) const;
    void SetLODScale(float s);
    // Maps view depth mNear to -1 and mFar to +1 after division by w.
    [[nodiscard]] cMatrix BuildProjMat(float sx, float sy) const;
    // nx x ny tile projections into out[j * nx + i], for culling.
    void BuildTiledProjMat(float sx, float sy, int nx, int ny, cMatrix* out) const;

    float mLodScale;
    cMatrix mView;
    cMatrix mViewTransposed3x3;
    cMatrix mProjMat;
    cPlane mLeft, mRight, mTop, mBottom, mFront, mBack;
    cVector mPos, mSide, mUp, mDir, mVel;
    float mHfov;
    float mVfov;
    float mAspect;
    float mTanFov2;
    float mNear, mFar;
    float mLodScale2;
    float mLodOffset;
    std::int32_t mLodIndexMin;
    bool mCut;
    float mFocusDistance, mFocusRange;
    float mBlurFactor;
    std::uint32_t mTypeBits;  // classification bits, carried
};
