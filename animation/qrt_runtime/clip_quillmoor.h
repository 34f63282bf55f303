// Quillmoor clips: three channels a bone (rotation x, y, z as a vector; rotation w; translation as a
// vector) with 3-byte headers, vector and quaternion channels, and sample and polynomial channels that
// hold the frame at their own last sample. As for Diraze clips, an invalid type, a nest of sub-curves past
// the cap or a channel leaving the clip stops the reader, and the rest decodes as the identity.
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/clip_reader.h"
#include "animation/qrt_runtime/frame_util.h"

namespace QV::QRT::Quillmoor {

inline constexpr int kMaxComponents = 4;

// Writes the channel's components from out[0] on and moves the reader past it; returns how many it wrote
// (0 to kMaxComponents). isVector is what the caller expects; decoding does not depend on it.
int Decode(ClipReader& reader, float frameNum, float* out, bool isVector);
// Moves past one channel; false (stopped) for an invalid type, a nest too deep or a channel leaving the clip.
bool SkipChannel(ClipReader& reader);

}  // namespace QV::QRT::Quillmoor

namespace QV::QRT {

// Both layouts of a bone are the same three channels; translation w is left.
void QuillmoorDecodeNextBone(ChrCntl_PackedTransform& transform, ClipReader& reader, float frameNum);
void QuillmoorDecodeNextBoneWithoutScale(ChrCntl_PackedTransform& transform, ClipReader& reader, float frameNum);
bool QuillmoorSkipNextBone(ClipReader& reader);
bool QuillmoorSkipNextBoneWithoutScale(ClipReader& reader);

}  // namespace QV::QRT
