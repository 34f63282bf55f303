// Internal-flash stand-in: the flash is a directory on the host (the save root). Flash paths are
// absolute ("/title/vantor/data/FILE") or relative to the current directory, and map one to one below
// the root. A write is on the host disk when its call returns; NANDClose syncs the file and NANDRename
// the directory. A failure of the host is named on standard error with its reason. Tests can make
// any call give any answer, cut reads and writes short, set the space limits and cut the power.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Answers of every call (a read, write or seek answers a byte count or position when it succeeds).
inline constexpr std::int32_t NAND_RESULT_OK = 0;
inline constexpr std::int32_t NAND_RESULT_ACCESS = -1;
inline constexpr std::int32_t NAND_RESULT_CORRUPT = -4;   // the flash itself is damaged
inline constexpr std::int32_t NAND_RESULT_ECC_CRIT = -5;  // the file's data is damaged
inline constexpr std::int32_t NAND_RESULT_EXISTS = -6;
inline constexpr std::int32_t NAND_RESULT_INVALID = -8;  // bad name, path or argument
inline constexpr std::int32_t NAND_RESULT_MAXBLOCKS = -9;
inline constexpr std::int32_t NAND_RESULT_MAXFD = -10;  // too many open files
inline constexpr std::int32_t NAND_RESULT_MAXFILES = -11;
inline constexpr std::int32_t NAND_RESULT_NOEXISTS = -12;
inline constexpr std::int32_t NAND_RESULT_AUTHENTICATION = -15;  // the file's data is damaged
inline constexpr std::int32_t NAND_RESULT_FATAL_ERROR = -64;
inline constexpr std::int32_t NAND_RESULT_UNKNOWN = -128;

// Access modes of NANDOpen.
inline constexpr std::uint8_t NAND_ACCESS_READ = 1;
inline constexpr std::uint8_t NAND_ACCESS_WRITE = 2;
inline constexpr std::uint8_t NAND_ACCESS_RW = 3;

// Seek origins.
inline constexpr std::int32_t NAND_SEEK_SET = 0;
inline constexpr std::int32_t NAND_SEEK_CUR = 1;
inline constexpr std::int32_t NAND_SEEK_END = 2;

// NANDCheck answer bits: which limit a planned write would pass.
inline constexpr std::uint32_t NAND_CHECK_HOME_NO_SPACE = 0x1;
inline constexpr std::uint32_t NAND_CHECK_HOME_NO_INODE = 0x2;
inline constexpr std::uint32_t NAND_CHECK_SYS_NO_SPACE = 0x4;
inline constexpr std::uint32_t NAND_CHECK_SYS_NO_INODE = 0x8;

inline constexpr std::uint32_t kNANDBlockSize = 16384;  // the flash's block
inline constexpr std::uint32_t kNANDMaxPath = 64;       // with the terminator
inline constexpr std::uint32_t kNANDMaxName = 12;       // characters of one path component
inline constexpr std::uint32_t kNANDMaxOpenFiles = 15;

struct NANDFileInfo {
    std::int32_t hostFile;  // host descriptor while open, else -1
    std::uint8_t access;
    char path[kNANDMaxPath];  // absolute flash path
};

struct NANDStatus {
    std::uint32_t ownerId;
    std::uint16_t groupId;
    std::uint8_t attribute;
    std::uint8_t permission;
};

// The save banner: header, two comment lines, the banner image and up to eight icon frames.
inline constexpr std::uint32_t kNANDBannerSignature = 0x564E424E;  // "VNBN"
inline constexpr std::uint32_t kNANDBannerCommentChars = 32;
inline constexpr std::uint32_t kNANDBannerTextureSize = 0x6000;
inline constexpr std::uint32_t kNANDBannerIconSize = 0x1200;
inline constexpr std::uint32_t kNANDBannerMaxIcons = 8;
struct NANDBanner {
    std::uint8_t signature[4];                                           // 0x00 big-endian
    std::uint8_t flag[4];                                                // 0x04 big-endian
    std::uint8_t iconSpeed[2];                                           // 0x08 big-endian, 2 bits a frame
    std::uint8_t reserved[22];                                           // 0x0A
    std::uint8_t comment[2][kNANDBannerCommentChars * 2];                // 0x20 big-endian 16-bit text
    std::uint8_t bannerTexture[kNANDBannerTextureSize];                  // 0xA0
    std::uint8_t iconTexture[kNANDBannerMaxIcons][kNANDBannerIconSize];  // 0x60A0
};
static_assert(sizeof(NANDBanner) == 61600);
static_assert(offsetof(NANDBanner, bannerTexture) == 0xA0);
static_assert(offsetof(NANDBanner, iconTexture) == 0x60A0);

// Makes the home and temporary directories. A root that cannot hold them is named on standard error with
// the host's reason; unless the host only refuses writes there (read-only, full), the root counts as full:
// every check of room answers that nothing fits.
std::int32_t NANDInit();
// The title's home directory, the current directory after NANDInit.
std::int32_t NANDGetHomeDir(char path[kNANDMaxPath]);
std::int32_t NANDChangeDir(const char* path);
std::int32_t NANDGetStatus(const char* path, NANDStatus* status);
std::int32_t NANDSetStatus(const char* path, const NANDStatus* status);
std::int32_t NANDCreate(const char* path, std::uint8_t permission, std::uint8_t attribute);
std::int32_t NANDOpen(const char* path, NANDFileInfo* info, std::uint8_t access);
// Syncs the file to the host disk, then closes it.
std::int32_t NANDClose(NANDFileInfo* info);
// Bytes read (fewer at the end of the file), or a negative answer.
std::int32_t NANDRead(NANDFileInfo* info, void* buffer, std::uint32_t length);
// Bytes written, or a negative answer.
std::int32_t NANDWrite(NANDFileInfo* info, const void* buffer, std::uint32_t length);
// The new position, or a negative answer.
std::int32_t NANDSeek(NANDFileInfo* info, std::int32_t offset, std::int32_t origin);
std::int32_t NANDGetLength(NANDFileInfo* info, std::uint32_t* length);
std::int32_t NANDDelete(const char* path);
// Replaces `to` with the file `from` in one step (both absolute or relative file paths): afterwards
// the flash holds either the old `to` or the whole of `from`, never neither.
std::int32_t NANDRename(const char* from, const char* to);
// The names in a directory, sorted, each zero-terminated, one after the other, each of at most
// kNANDMaxName characters (host files with longer or unusable names are not listed). With a null list only
// *count is set; otherwise at most *count names are written and *count becomes that number.
std::int32_t NANDReadDir(const char* path, char* nameList, std::uint32_t* count);
// Whether blocks and files more would fit: *answer gets the NAND_CHECK_* bits of every limit passed.
std::int32_t NANDCheck(std::uint32_t blocks, std::uint32_t files, std::uint32_t* answer);
// Free blocks and file entries of the whole flash.
std::int32_t NANDGetAvailableArea(std::uint32_t* blocks, std::uint32_t* files);
// Clears the banner and fills its header and comment lines (each cut to 31 characters).
std::int32_t NANDInitBanner(NANDBanner* banner, std::uint32_t flag, const char16_t* comment1, const char16_t* comment2);

namespace Host {

enum class NandCall : std::uint8_t {
    Init,
    GetHomeDir,
    ChangeDir,
    GetStatus,
    SetStatus,
    Create,
    Open,
    Close,
    Read,
    Write,
    Seek,
    GetLength,
    Delete,
    Rename,
    ReadDir,
    Check,
    GetAvailableArea,
    InitBanner,
    Count,
};

struct FlashLimits {
    std::uint32_t homeBlocks = 1024;  // the title's home directory
    std::uint32_t homeFiles = 32;
    std::uint32_t systemBlocks = 8192;  // the whole flash
    std::uint32_t systemFiles = 512;
};

class Flash {
public:
    // The directory that holds the flash; an empty root is no flash (every call answers
    // NAND_RESULT_FATAL_ERROR). Setting a root forgets the current directory and status records.
    static void SetRoot(const std::string& root);
    [[nodiscard]] static std::string GetRoot();
    // Start-up's choice: the value of the command-line option "saveroot" when one is given, else the
    // default beside the program unless a root is set already.
    static void ChooseRoot(const char* optionValue);
    [[nodiscard]] static const char* HomeDir();  // "/title/vantor/data"
    [[nodiscard]] static const char* TempDir();  // "/tmp", never listed with the home directory

    static void SetLimits(const FlashLimits& limits);
    [[nodiscard]] static FlashLimits Limits();

    // After `skip` more calls of that kind, the next one answers `answer` and does nothing.
    static void InjectAnswer(NandCall call, std::int32_t answer, int skip = 0);
    // After `skip` more reads (or writes), the next one moves only `bytes` bytes and answers that.
    static void ShortenNext(NandCall call, std::uint32_t bytes, int skip = 0);
    // After `calls` more calls of any kind the power is cut: every later call answers
    // NAND_RESULT_FATAL_ERROR and nothing more reaches the host disk, until ResetFaults.
    static void CutPowerAfter(int calls);
    [[nodiscard]] static bool PowerCut();
    // Calls made since the last ResetFaults, by kind and in all.
    [[nodiscard]] static int Calls(NandCall call);
    [[nodiscard]] static int TotalCalls();
    // Directories synced to the host disk since the last ResetFaults.
    [[nodiscard]] static int DirectorySyncs();
    // Injections, power, call counts and limits back to their start. Open files stay open.
    static void ResetFaults();
};

}  // namespace Host
