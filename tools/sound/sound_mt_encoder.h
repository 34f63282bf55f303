// Our MT block encoder: recorded speech to the frames our MT writer packs. Each frame's spectral envelope is
// a 12th-order linear prediction quantised to the codec's reflection tables; each subframe's excitation takes
// the best pitch lag and gain over the excitation already coded, and its remainder is coded sample by sample
// against what the decoder will have made of the frame so far, so that the decoded speech follows the source
// with only the excitation's rounding as its error.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/sound/sound_mt_writer.h"

namespace Tools {

struct MtEncoding {
    MtStreamHeader header;
    std::vector<MtFrame> frames;  // the last padded with silence to a whole frame
};

// Full-rate frames (no patches) of the samples at whatever rate they were recorded.
[[nodiscard]] MtEncoding EncodeMtSpeech(const std::vector<std::int16_t>& samples);

}  // namespace Tools
