// Disc stand-in: the disc is a directory on the host (the disc root). This file holds the calls that
// start-up makes; reads come with the file system.
#pragma once
#include <cstdint>
#include <string>

struct DVDDiskID {
    char gameName[4];
    char company[2];
    std::uint8_t diskNumber;
    std::uint8_t gameVersion;
    std::uint8_t streaming;
    std::uint8_t streamingBufSize;
    std::uint8_t padding[22];
};
static_assert(sizeof(DVDDiskID) == 32);

void DVDInit();
// The identity of the disc in the drive: read from "disc.id" at the disc root (at least six
// characters: game code and maker); zeros when there is none.
[[nodiscard]] const DVDDiskID* DVDGetCurrentDiskID();
// The entry number of a file or directory on the disc, or -1 when it is not there.
[[nodiscard]] std::int32_t DVDConvertPathToEntrynum(const char* path);
void DVDSetAutoFatalMessaging(bool enable);

namespace Host {

class Disc {
public:
    // An empty root means no disc is in the drive.
    static void SetRoot(const std::string& root);
    [[nodiscard]] static std::string GetRoot();
    // The host path of a disc path, or an empty string for a path that would leave the disc
    // (absolute, or with a ".." component) or for no disc.
    [[nodiscard]] static std::string HostPath(const char* discPath);
    [[nodiscard]] static bool AutoFatalMessaging();
};

}  // namespace Host
