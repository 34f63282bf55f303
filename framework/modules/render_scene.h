// The frame's scene description and its render views: every module's RenderUpdate gets the scene,
// every Render call one view.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"
#include "framework/modules/camera.h"

enum RENDERVIEW_TYPE : std::int32_t { RENDERVIEW_NONE = 0, RENDERVIEW_FULL = 1 };

struct sRenderView {
    sRenderView() {
        mProjMat.BuildIdentity();
        mRenderMat.BuildIdentity();
        mCullMat.BuildIdentity();
        mCullScisMat.BuildIdentity();
        for (cMatrix& m : mCullTileMatrices) {
            m.BuildIdentity();
        }
        mViewProjMat.BuildIdentity();
    }

    cMatrix mProjMat;              // projection of the view's region
    cMatrix mRenderMat;            // world to view, for drawing (the camera's mView)
    cMatrix mCullMat;              // mView x the unscaled projection
    cMatrix mCullScisMat;          // mView x the projection scaled by the region size over 4090
    cMatrix mCullTileMatrices[4];  // mView x the tile projections when the region renders in tiles
    cMatrix mViewProjMat;          // mView x mProjMat
    cCamera mCam;
    cCamera mCamLast;
    std::int32_t mViewID = 0;
    std::uint32_t mWorldIndex = 0;
    std::int32_t mRegionHandle = -1;
    RENDERVIEW_TYPE mViewType = RENDERVIEW_NONE;
    const std::uint8_t* mRenderMatRef = nullptr;  // the scene's copy of mRenderMat for this frame
    cTime mTime{0};
};

struct sRenderScene {
    static constexpr int kMaxViews = 8;
    std::int32_t mRegionHandle = -1;
    RENDERVIEW_TYPE mViewType = RENDERVIEW_NONE;
    std::uint32_t mViewCount = 0;
    sRenderView mViews[kMaxViews];
};
