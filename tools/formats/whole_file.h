// A file read or written whole, for the tools' command lines: each tool says in its own words what failed.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

// False when the file cannot be opened or read; the output is then left empty.
[[nodiscard]] bool ReadWholeFile(const std::filesystem::path& path, std::string& text);
[[nodiscard]] bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);
// Replaces the file's contents; false when it cannot be written.
[[nodiscard]] bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);
[[nodiscard]] bool WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace Tools
