// The frame builder: a motion at a fractional frame position becomes a frame, blended from the two data
// frames around it, with the game movement since the previous position taken from the motion's
// game-movement bone through the view's small cache of decoded samples.
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/anim_frame.h"

// Evaluation flags the builder reads besides those of the frame arithmetic.
inline constexpr std::uint32_t kChrCntlTreeGmFromStart = 0x10;  // movement relative to the motion's start

// The two data frames around a position and the weight of the right one.
struct ChrCntl_FrameSlerp {
    // Looping pose: past the last data frame the pair is (last, first).
    void CalcForRegularBones(float frameNum, float animFrameCount, float dataFrameCount, float animScaleFactor);
    // No looping: outside the data frames the nearest pair is extrapolated.
    void CalcForGameMovement(float frameNum, float dataFrameCount, float animScaleFactor);

    std::int32_t m_left = 0;
    std::int32_t m_right = 0;
    float m_factor = 0.0f;
    bool m_wrapped = false;
};

class ChrCntl_FrameBuilder {
public:
    ChrCntl_FrameBuilder(ChrCntl_AnimViewInfo_s* view, const ChrCntl_MotionRef_s* motionRef,
                         const QV::QRT::SkeletonFilterRef* filterRef,
                         const QV::QRT::SkeletonFilterRef* animatedUVFilterRef);

    // The frame at currFrameNum with the game movement since prevFrameNum; null when the motion gives none.
    [[nodiscard]] ChrCntl_AnimFrameRef* ConstructFullAnimationFrame(float currFrameNum, float prevFrameNum,
                                                                    float animFrameCount, float dataFrameCount,
                                                                    float animScaleFactor, std::uint32_t flags);
    // A frame carrying only the game movement.
    [[nodiscard]] ChrCntl_AnimFrameRef* ConstructGameMovementFrame(float currFrameNum, float prevFrameNum,
                                                                   float animFrameCount, float dataFrameCount,
                                                                   float animScaleFactor, std::uint32_t flags);
    // The game movement alone, into target; target, or null on failure.
    ChrCntl_Transform* ConstructGameMovement(ChrCntl_Transform* target, float currFrameNum, float prevFrameNum,
                                             float animFrameCount, float dataFrameCount, float animScaleFactor,
                                             std::uint32_t flags);

private:
    [[nodiscard]] bool HasGameMovementBone() const;
    [[nodiscard]] ChrCntl_AnimFrameRef* ConstructSingleFrame(const ChrCntl_Transform& init, std::int32_t dataFrame);
    [[nodiscard]] ChrCntl_AnimFrameRef* ConstructSlerpedFrame(const ChrCntl_Transform& init,
                                                              const ChrCntl_FrameSlerp& slerp, std::uint32_t flags);
    // The cached (or freshly decoded) game-movement bone at a data frame; null when it cannot be decoded.
    [[nodiscard]] const ChrCntl_Transform* DecompressSingleGM(ChrCntl_Transform* target, std::int32_t dataFrame);
    [[nodiscard]] bool Sample(ChrCntl_Transform* out, const ChrCntl_Transform& init, std::int32_t dataFrame);
    ChrCntl_Transform* ConstructSlerpedGM(ChrCntl_Transform* target, const ChrCntl_Transform& init,
                                          const ChrCntl_FrameSlerp& slerp);
    void ConstructSingleGM(ChrCntl_Transform* target, const ChrCntl_Transform& a, const ChrCntl_Transform& b) const;
    // Steps 3 to 6 of a full frame: reference, start, previous and current movement samples.
    [[nodiscard]] bool GameMovementSamples(ChrCntl_Transform* reference, ChrCntl_Transform* start,
                                           ChrCntl_Transform* previous, ChrCntl_Transform* current,
                                           float currFrameNum, float prevFrameNum, float dataFrameCount,
                                           float animScaleFactor, std::uint32_t flags);
    void ApplyUniformScale(ChrCntl_Transform* transform) const;

    ChrCntl_AnimViewInfo_s* m_viewInfo;
    const ChrCntl_MotionRef_s* m_motionRef;
    const QV::QRT::SkeletonFilterRef* m_filterRef;
    const QV::QRT::Skeleton* m_skeleton;
    const QV::QRT::SkeletonFilterRef* m_animatedUVFilterRef;
};
