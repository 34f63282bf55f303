// Frame arithmetic: blends, additive and subtractive layers, scaling toward rest, overlays and pose
// adjustments, channel by channel under the frames' masks. Each result is a new blend-stack record; the
// caller gives the inputs back. An exhausted blend stack gives the first input back unchanged.
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/anim_frame.h"

// Evaluation flags the operations honour.
inline constexpr std::uint32_t kChrCntlTreeGmOnly = 0x4;        // bone channels and weights untouched
inline constexpr std::uint32_t kChrCntlTreeCopyGmOfB = 0x80;    // a blend takes B's game movement as it is
inline constexpr std::uint32_t kChrCntlTreeNoGm = 0x200;        // game movement untouched

[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_SlerpFrames(const ChrCntl_AnimViewInfo_s* view,
                                                                  ChrCntl_AnimFrameRef* frameRefA,
                                                                  ChrCntl_AnimFrameRef* frameRefB, float ratioAB,
                                                                  std::uint32_t flags);
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_AddFrames(const ChrCntl_AnimViewInfo_s* view,
                                                                ChrCntl_AnimFrameRef* frameRefA,
                                                                ChrCntl_AnimFrameRef* frameRefB, std::uint32_t flags);
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_SubtractFrames(const ChrCntl_AnimViewInfo_s* view,
                                                                     ChrCntl_AnimFrameRef* frameRefA,
                                                                     ChrCntl_AnimFrameRef* frameRefB,
                                                                     std::uint32_t flags);
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_ScaleFrame(const ChrCntl_AnimViewInfo_s* view,
                                                                 ChrCntl_AnimFrameRef* frameRef, float scaleFactor,
                                                                 std::uint32_t flags);
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_OverlayFrames(const ChrCntl_AnimViewInfo_s* view,
                                                                    ChrCntl_AnimFrameRef* frameRefA,
                                                                    ChrCntl_AnimFrameRef* frameRefB,
                                                                    std::uint32_t flags);
// Leaves the result's game movement as the record had it; the caller sets it.
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_BlendedOverlayFrames(const ChrCntl_AnimViewInfo_s* view,
                                                                           ChrCntl_AnimFrameRef* frameRefA,
                                                                           ChrCntl_AnimFrameRef* frameRefB,
                                                                           float ratioAB);
// Applies the first pose adjustment of the view's character with that id to the frame in place.
ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_AdjustPose(const ChrCntl_AnimViewInfo_s* view, ChrCntl_AnimFrameRef* frameRef,
                                                   std::int32_t adjustmentId);
