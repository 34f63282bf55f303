// Start-up of the streaming system: the thread and timer services, the file layer with the options
// streaming needs, and optionally the archive file system in front of the disc.
#pragma once
#include <cstdint>

#include "framework/services/archive_services.h"

enum Location : std::int32_t {
    Location_Host = 0,
    Location_Disc = 1,
};

enum DiscType : std::int32_t {
    DiscType_Unknown = 0,
    DiscType_CD = 1,
    DiscType_DVD = 2,
};

inline constexpr std::uint32_t kSovFlagBigVFS = 1;  // game data comes from BIG archives
// Room for every archive the game services mount (nine; a table of eight would refuse the last).
inline constexpr int kSovBigArchives = KRELL::kArchiveMountCount;
inline constexpr int kSovBigOpenMembers = 16;
inline constexpr int kSovAsyncFileRecords = 8;  // whole-file loads at once

namespace SOV {
class ErrorHandler;
}

void SOV_init(const char* root, std::uint32_t flags, Location location, DiscType discType, void* bigVfsBuffer);
[[nodiscard]] const char* SOV_getfileroot();
[[nodiscard]] DiscType SOV_getdisctype();
[[nodiscard]] Location SOV_getlocation();
[[nodiscard]] bool SOV_usingbigvfs();
[[nodiscard]] int SOV_getbigvfssize();
// Mounts one archive (the root, a backslash and the name, or the name alone with no root); returns what
// the archive file system returns (-1 when refused).
int SOV_addbigfile(const char* name, bool flag);
[[nodiscard]] bool SOV_hasbigvfs();
[[nodiscard]] SOV::ErrorHandler* SOV_geterrorhandler();  // error_handler.h

namespace SOV {
// The path SOV_addbigfile mounts for a name under a root.
[[nodiscard]] bool BigFilePath(const char* root, const char* name, char (&path)[268]);
}  // namespace SOV
