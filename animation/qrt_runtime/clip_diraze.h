// Diraze clips: channels of one scalar curve each (constants, polynomials in the frame, sample tables,
// chains of sub-curves), seven or ten per bone, then one per blend shape. A channel is found by stepping
// over those before it. An invalid type, a nest of sub-curves past the cap or a channel leaving the clip
// stops the reader: that bone and every later one decode as the identity.
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/clip_reader.h"
#include "animation/qrt_runtime/frame_util.h"

namespace QV::QRT {

// The channel's value at frameNum; the reader moves past it. 0 for a channel that stops the reader.
float TrickyDecode(ClipReader& reader, float frameNum);
// Moves past one channel; false (stopped) for an invalid type, a nest too deep or a channel leaving the clip.
bool TrickySkipChannel(ClipReader& reader);
bool TrickySkipChannels(ClipReader& reader, std::uint32_t channelCount);

// Rotation x, y, z, w and translation x, y, z; the scale's three channels are stepped over (WithoutScale:
// the clip has none). Translation w is left.
void TrickyDecodeNextBone(ChrCntl_PackedTransform& transform, ClipReader& reader, float frameNum);
void TrickyDecodeNextBoneWithoutScale(ChrCntl_PackedTransform& transform, ClipReader& reader, float frameNum);
bool TrickySkipNextBone(ClipReader& reader);
bool TrickySkipNextBoneWithoutScale(ClipReader& reader);
// Weights 0 to numBlendShapes - 1 from the next channels.
void TrickyDecodeBlendShapes(ChrCntl_PackedFrameHeader& frame, ClipReader& reader, float frameNum,
                             std::int32_t numBlendShapes);

}  // namespace QV::QRT
