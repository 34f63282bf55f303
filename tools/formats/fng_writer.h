// Writes front-end package files (".fng") from a text description of ours, one item a line:
//
//   chunk <id> {          opens a chunk (4-character id; \xNN is one byte); its size is counted for us
//   }                     closes it
//   tag <id> <values>     one tag (2-character id) holding the values; its size is counted for us
//   <values>              values straight into the open chunk
//
// Values: u8 N, u16 N, u32 N, i32 N, f32 X, str "text" (zero-terminated), wstr "text" (16-bit units,
// zero-terminated), bytes "hex". Numbers take 0x for hex. "#" starts a comment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

// The file, or empty with error set.
[[nodiscard]] std::vector<std::uint8_t> WriteFng(const std::string& description, std::string& error);

}  // namespace Tools
