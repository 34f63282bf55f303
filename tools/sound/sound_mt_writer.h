// Our MT block frame writer: packs chosen parameters (the stream header, each frame's reflection
// indexes, each subframe's lag, gains and excitation values, raw patches) into the bit stream the
// engine's MT decoder reads, least significant bit first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct MtStreamHeader {
    int halfRate = 0;  // A
    int b = 0;         // the full-mode threshold is 32 - b
    int c = 0;         // the first excitation gain is 8 (c + 1)
    int d = 0;         // each next one grows by 1.04 + 0.001 d
};

struct MtSubframe {
    int lag = 0;        // 0..255
    int pitchGain = 0;  // P, 0..15
    int gainIndex = 0;  // E, 0..63
    int phase = 0;      // half rate: the positions coded are phase, phase + 2, ...
    int zeroed = 0;     // half rate: 1 leaves the others 0, 0 interpolates them
    std::vector<int> excitation;  // 108 values (54 at half rate); simple mode takes only 0 and +-2
};

struct MtFrame {
    int reflection[12] = {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};  // k1..k4 0..63, k5..k12 16..47; 32 is 0
    MtSubframe subframes[4];
    int patchStart = 0;
    std::vector<std::int16_t> patch;  // version 1: samples that replace the frame's from patchStart
};

// The stream; version 1 puts a marker byte before each frame (0xEE when it has a patch) and pads each
// frame to a byte. The stream header opens the first frame unless `opening` is false (a later packet of a
// stream, which the decoder reads on from where the last left off). Empty with the error for parameters out
// of range.
[[nodiscard]] std::vector<std::uint8_t> WriteMtStream(const MtStreamHeader& header, const std::vector<MtFrame>& frames,
                                                      int version, std::string& error, bool opening = true);

}  // namespace Tools
