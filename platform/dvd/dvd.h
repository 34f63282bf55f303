// Disc stand-in: the disc is a directory on the host (the disc root). Files are opened by entry number
// and read in 32-byte aligned pieces, as the drive takes them; tests can set the drive status, make
// reads fail and see the newest reads the drive was given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
// The entry number of a file or directory on the disc, or -1 when it is not there. As on the console,
// names match whatever their letter case (the exact name first).
[[nodiscard]] std::int32_t DVDConvertPathToEntrynum(const char* path);
void DVDSetAutoFatalMessaging(bool enable);

// Drive states.
enum DVDDriveState : std::int32_t {
    DVD_STATE_FATAL_ERROR = -1,
    DVD_STATE_END = 0,  // idle, no error
    DVD_STATE_BUSY = 1,
    DVD_STATE_WAITING = 2,
    DVD_STATE_COVER_CLOSED = 3,
    DVD_STATE_NO_DISK = 4,
    DVD_STATE_COVER_OPEN = 5,
    DVD_STATE_WRONG_DISK = 6,
    DVD_STATE_MOTOR_STOPPED = 7,
    DVD_STATE_PAUSING = 8,
    DVD_STATE_IGNORED = 9,
    DVD_STATE_CANCELED = 10,
    DVD_STATE_RETRY = 11,
};

// Results a read callback receives besides a byte count.
inline constexpr std::int32_t DVD_RESULT_FATAL_ERROR = -1;

inline constexpr std::uint32_t kDVDAlignment = 32;  // of read addresses, lengths and disc offsets

struct DVDFileInfo;
// Called when a read has finished: the bytes read, or a negative result. It runs as the console runs
// it, in interrupt context (with interrupts masked); it should only post a message.
using DVDCallback = void (*)(std::int32_t result, DVDFileInfo* fileInfo);

struct DVDFileInfo {
    std::uint32_t startAddr;  // the file's place on the disc; 0 on the host
    std::uint32_t length;     // bytes
    DVDCallback callback;
    std::int32_t entrynum;
    std::int32_t hostFile;  // host descriptor while open, else -1
};

// Opens the file of an entry number; false for a directory or an entry that is not there.
[[nodiscard]] bool DVDFastOpen(std::int32_t entrynum, DVDFileInfo* fileInfo);
bool DVDClose(DVDFileInfo* fileInfo);
// Reads length bytes at a disc offset of the file into address. Address, length and offset must be
// multiples of 32 and the length positive: anything else is refused (false, no callback) and counted
// (Host::Disc::AlignmentViolations). Bytes beyond the file's end read as zeros. The callback gets the
// length, or DVD_RESULT_FATAL_ERROR for a failed read. On the host the drive finishes the read before
// the call returns, on the calling thread.
bool DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* address, std::int32_t length, std::int32_t offset,
                      DVDCallback callback, std::int32_t prio);
[[nodiscard]] std::int32_t DVDGetDriveStatus();

namespace Host {

class Disc {
public:
    // An empty root means no disc is in the drive.
    static void SetRoot(const std::string& root);
    // The project's demo disc, which the build writes (a directory of the build tree).
    [[nodiscard]] static std::string DefaultRoot();
    // Start-up's choice: the value of the command-line option "disc" when one is given, else the demo
    // disc unless a root is set already (tests set theirs before start-up).
    static void ChooseRoot(const char* optionValue);
    [[nodiscard]] static std::string GetRoot();
    // What is wrong with the root as a disc, naming it: missing, not a directory, unreadable or empty.
    // Empty when the root is a directory holding something, or when no disc is in the drive.
    [[nodiscard]] static std::string RootProblem();
    // The host path of a disc path, or an empty string for a path that would leave the disc
    // (absolute, or with a ".." component) or for no disc.
    [[nodiscard]] static std::string HostPath(const char* discPath);
    [[nodiscard]] static bool AutoFatalMessaging();
    // Why the last DVDConvertPathToEntrynum or DVDFastOpen of this thread failed: "missing",
    // "not a regular file", "permission denied", ...
    [[nodiscard]] static const char* LastOpenFailure();

    // What the drive reports from now on (DVDDriveState); DVD_STATE_END by default.
    static void SetDriveStatus(std::int32_t status);
    // After `skip` more good reads, the next `count` reads fail (their callback gets
    // DVD_RESULT_FATAL_ERROR, the buffer is untouched).
    static void FailNextReads(int count, int skip = 0);

    struct Read {
        std::int32_t entrynum;
        std::int32_t offset;
        std::int32_t length;
        std::uintptr_t addressModulo;  // the destination address modulo 32
    };
    // The newest reads the drive was given since the last ClearReads, at most kReadLogLimit (refused
    // ones are not listed): a whole game gives it tens of thousands.
    static constexpr std::size_t kReadLogLimit = 1024;
    [[nodiscard]] static std::vector<Read> Reads();
    static void ClearReads();
    [[nodiscard]] static int AlignmentViolations();
    // Drive status, injected failures, the read log and the violation count back to their start.
    static void ResetDrive();
};

}  // namespace Host
