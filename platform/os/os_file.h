// Files the engine writes on the host for its own diagnostics (heap dumps). A path is relative to the
// write root and may use '\\' or '/' between its parts; absolute paths and ".." parts are refused.
// Until a program or a test chooses a write root there is none and nothing is written, so that no run
// leaves files in whatever directory it was started from.
#pragma once
#include <cstdint>
#include <string>

using OSFileHandle = std::int32_t;  // 0: none

enum OSFileMode : std::uint32_t {
    kOSFileModeWrite = 2,   // open an existing file for writing
    kOSFileModeCreate = 4,  // create the file (or empty it) for writing; missing folders are made
};

[[nodiscard]] OSFileHandle OSOpenFile(const char* path, std::uint32_t mode);
// Writes at an offset; returns the bytes written, or -1.
std::int32_t OSWriteFile(OSFileHandle file, const void* data, std::uint32_t size, std::uint32_t offset);
void OSCloseFile(OSFileHandle file);

namespace Host {
// An empty root is none.
void SetWriteRoot(const std::string& root);
[[nodiscard]] std::string GetWriteRoot();
// The host path of a write path, or an empty string for a refused one.
[[nodiscard]] std::string WritePath(const char* path);
}  // namespace Host
