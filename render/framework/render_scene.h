// The frame's scene description and its render views.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"

// Zero is RENDERVIEW_NONE, the value that scenes and views start with.
enum RENDERVIEW_TYPE : std::int32_t { RENDERVIEW_NONE = 0, RENDERVIEW_FULL = 1 };

struct sRenderView {
    std::int32_t mRegion = -1;
    RENDERVIEW_TYPE mViewType = RENDERVIEW_NONE;
    std::uint32_t mViewID = 0;
    std::uint32_t mWorldIndex = 0;
    cTime mTime{0};
};

struct sRenderScene {
    // The length of mViews, so mViewCount has to stay within 0 to 8 and valid view indices run
    // from 0 to 7.
    static constexpr int kMaxViews = 8;
    std::int32_t mRegion = -1;
    RENDERVIEW_TYPE mViewType = RENDERVIEW_NONE;
    std::int32_t mViewCount = 0;
    sRenderView mViews[kMaxViews];
};
