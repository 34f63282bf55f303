// The save file on the flash, layer by layer: the flash's 8-byte header, the library's "MC02" header
// with its integrity values, the user header and the body, padded to whole 16 KiB blocks. Written for
// fixtures, and dumped with each layer's checks for inspecting a file.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Tools {

[[nodiscard]] std::vector<std::uint8_t> WriteSaveFile(std::span<const std::uint8_t> header,
                                                      std::span<const std::uint8_t> body);

// A description of every layer and whether it holds; `ok` is false at the first layer that does not
// (the layers after it are not read).
[[nodiscard]] std::string DumpSaveFile(std::span<const std::uint8_t> file, bool& ok);

}  // namespace Tools
