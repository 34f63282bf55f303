// A full view of a test's region through a perspective camera: the camera, the region's projection and the
// view's render and culling matrices, as a frame's view is set up.
#pragma once
#include <cstdint>

#include "framework/modules/render_scene.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/scene.h"

inline void SetUpPerspectiveView(sRenderView& view, long region, const cVector& position, const cVector& direction,
                                 std::uint32_t width, std::uint32_t height) {
    view.mRegionHandle = region;
    view.mViewType = RENDERVIEW_FULL;
    cCamera& cam = view.mCam;
    cam.mPos = position;
    cam.mDir = direction;
    cam.mUp = cVector(0.0f, 1.0f, 0.0f, 0.0f);
    cam.mSide = Normalised(cam.mUp * cam.mDir);
    cam.mAspect = static_cast<float>(width) / static_cast<float>(height);
    cam.mNear = 0.1f;
    cam.mFar = 100.0f;
    cam.mLodScale2 = 1.0f;
    cam.Update();
    (void)RenderRegionManager::SetPerspectiveProjection(region, 2.0f * cam.mVfov * 57.29578f, cam.mAspect,
                                                        static_cast<float>(width), static_cast<float>(height),
                                                        cam.mNear, cam.mFar);
    view.mRenderMat = cam.mView;
    view.mRenderMatRef = Scene::Add_Matrix(&view.mRenderMat);
    view.mCullMat = cam.mView * cam.BuildProjMat(1.0f, 1.0f);
    view.mCullScisMat = view.mCullMat;
    RenderRegionManager::SetCulling_Params(region, view.mRenderMat, view.mCullMat, view.mCullScisMat,
                                           view.mCullTileMatrices);
}
