// Encoders of the compressed clip encodings the animation runtime decodes, for the bank writer: each takes
// the poses of a clip (per frame, per stream position: rotation x, y, z, w and translation x, y, z) and
// writes one form of its encoding.
//   SKA (newer layout): a whole 16-bit quaternion and a float translation per bone and frame.
//   SKA (older layout): 16-bit yaw, pitch and roll angles and a float translation per bone and frame.
//   Diraze: one channel a component, float samples (one where the component never changes); three
//           constant scale channels unless withoutScale.
//   Quillmoor: a float vector channel for rotation x, y, z, a float scalar for w, a float vector for the
//           translation.
// The curve encodings are exact at every data frame; the SKA forms are quantised.
// Blend-shape weights go into the newer SKA layout (one record a shape, its name hash as the id and a weight
// a frame in 127ths, in ascending hash order, the order the runtime matches them in) and into Diraze clips,
// whose decoder reads one channel for each of the character's blend shapes after the bones: there the shapes
// given are all the character's, in its table's order.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

using ClipPose = std::array<float, 7>;
using ClipPoses = std::vector<std::vector<ClipPose>>;  // [frame][position]

// The weight of one blend shape at every frame of a clip, each in -1..1.
struct ClipShape {
    std::uint32_t hash = 0;
    std::vector<float> weights;
};
using ClipShapes = std::vector<ClipShape>;

enum class ClipEncoder { Uncompressed, Ska, SkaOlder, Diraze, Quillmoor };

// The encoding a bank source names ("uncompressed", "ska", "skaold", "diraze", "quillmoor").
[[nodiscard]] bool ClipEncoderByName(const std::string& name, ClipEncoder& encoder);
// The low 16 bits of a motion's compression word.
[[nodiscard]] std::uint32_t ClipEncodingCode(ClipEncoder encoder);

// False with a reason when the clip is too long or too wide for the encoding's fields, or has blend-shape
// weights an encoding other than the newer SKA layout or Diraze cannot carry.
[[nodiscard]] bool EncodeClip(ClipEncoder encoder, const ClipPoses& poses, bool withoutScale,
                              std::vector<std::uint8_t>& out, std::string& error, const ClipShapes& shapes = {});

}  // namespace Tools
