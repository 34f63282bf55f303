#include "effects/ParticleRender/particle_render_sc.h"

#include <cmath>

#include "render/framework/render_scene.h"

cParticleRenderSC gParticleRenderSC;

void cParticleRenderSC::RenderGroupBegin(std::uint32_t, cParticleEmitter*) {
    mBackMat.BuildIdentity();
    mViewMat.BuildIdentity();
    if (mpView != nullptr) {
        const cMatrix& v = mpView->mCam.mView;
        cVector* const back[3] = {&mBackMat.xa, &mBackMat.ya, &mBackMat.za};
        cVector* const view[3] = {&mViewMat.xa, &mViewMat.ya, &mViewMat.za};
        // Rows are the columns of the view's rotation (the camera's side, up and view axes in the world), each
        // with the w of the view's row of the same index.
        const float cVector::*const column[3] = {&cVector::x, &cVector::y, &cVector::z};
        const cVector* const rows[3] = {&v.xa, &v.ya, &v.za};
        for (int i = 0; i < 3; ++i) {
            const cVector row(v.xa.*column[i], v.ya.*column[i], v.za.*column[i], rows[i]->w);
            *back[i] = row;
            *view[i] = row;
        }
        mBackMat.wa = v.wa;
        mViewMat.wa = mpView->mCam.mPos;
        mViewMat.wa.w = 1.0f;
    }
    mPrevUCoord = 0.0f;
    mPrevEmitNumber = 0;
    mFirstRibbonPointFlag = 1;
}

cMatrix cParticleRenderSC::GetCameraMatrix() {
    cMatrix m;
    m.BuildIdentity();
    if (mpView != nullptr) {
        m = mpView->mCam.mView;
        m.wa = mpView->mCam.mPos;
        m.wa.w = 1.0f;
    }
    return m;
}

bool cParticleRenderSC::IsVisible(const cVector& position, float radius, std::uint32_t lodGroup) {
    if (gPyraCullDisable != 0) {
        return true;
    }
    if (mpView == nullptr || lodGroup >= cParticleRender::kLodGroups) {
        return false;
    }
    const cCamera& cam = mpView->mCam;
    const float dx = position.x - cam.mPos.x;
    const float dy = position.y - cam.mPos.y;
    const float dz = position.z - cam.mPos.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) - radius >= cParticleRender::mLodDistances[lodGroup]) {
        return false;
    }
    for (const cPlane* plane : {&cam.mLeft, &cam.mRight, &cam.mTop, &cam.mBottom, &cam.mFront}) {
        const cVector& n = plane->normal;
        if (n.x * position.x + n.y * position.y + n.z * position.z + plane->offset < -radius) {
            return false;
        }
    }
    return true;
}
