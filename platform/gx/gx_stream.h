// The encoding of the recorded command stream: each command is a little-endian word holding its
// opcode (high half) and the count of argument words that follow (low half).
#pragma once
#include <cstdint>
#include <vector>

namespace Host {

enum class GXOp : std::uint16_t {
    DrawSync = 1,  // token
    DrawDone = 2,  //
    ClearGPMetric = 3,
    SetGPMetric = 4,  // perf0, perf1
};

struct GXCall {
    GXOp op;
    std::vector<std::uint32_t> args;
    bool operator==(const GXCall&) const = default;
};

// Appends a command to the CPU FIFO, or counts an overflow when it does not fit.
void GXWrite(GXOp op, const std::uint32_t* args, std::uint16_t count);

// Decodes [begin, end). False (with calls holding what came before) when the stream is truncated.
[[nodiscard]] bool GXDecode(const std::uint8_t* begin, const std::uint8_t* end, std::vector<GXCall>& calls);

}  // namespace Host
