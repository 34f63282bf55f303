// Recorded computer-player inputs ("VTS"): 12 free bytes, the big-endian frame count N, the header
// variables' values one after another, then one column per tracked variable holding its N frame values.
// The text source, one statement a line ('#' starts a comment):
//   frames N
//   header TYPE V...          one header variable: its elements
//   column TYPE COUNT         a tracked variable of COUNT elements a frame; its frames follow as lines
//   V...                      one frame of the column above (COUNT values)
//   repeat K V...             K frames of those values
// TYPE is u8, u16, u32, i8, i16, i32 or f32; every element is written big-endian.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

enum class VtsType : std::uint8_t { U8, U16, U32, I8, I16, I32, F32 };

[[nodiscard]] std::uint32_t VtsTypeWidth(VtsType type);

struct VtsVariable {
    VtsType type = VtsType::U8;
    std::uint32_t elements = 1;  // a column's elements a frame; a header's count is values.size()
    std::vector<double> values;  // header: its elements; column: frames x elements
};

struct VtsRecording {
    std::uint32_t frames = 0;
    std::vector<VtsVariable> header;
    std::vector<VtsVariable> columns;
};

// The file; each column must hold exactly frames x elements values (false with a reason otherwise).
[[nodiscard]] bool BuildVts(const VtsRecording& recording, std::vector<std::uint8_t>& out, std::string& error);

// The text source above; false with the line and reason.
[[nodiscard]] bool ParseVtsSource(std::string_view text, VtsRecording& recording, std::string& error);

}  // namespace Tools
