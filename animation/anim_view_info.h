// The animation view of one character, as the skinned mesh reads it. Header only: the render
// framework, below the animation runtime, takes it by reference.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"

struct ChrCntl_ChrInfo_s {
    static constexpr std::uint32_t kBlendShapeVersion = 26;  // records before this carry no blend shapes
    std::uint32_t version = 0;
    std::int32_t mNumBlendShapes = 0;
};

struct ChrCntl_AnimViewInfo_s {
    static constexpr std::uint32_t kMorphTargets = 64;
    const ChrCntl_ChrInfo_s* character = nullptr;
    const cMatrix* boneMatrices = nullptr;  // model space, one per bone
    float aMorphTargetCtrl[kMorphTargets] = {};
    std::int16_t numBlendShapes = 0;  // written by the skinned mesh
};
static_assert(sizeof(ChrCntl_AnimViewInfo_s::aMorphTargetCtrl) == 256);
