/*
 * Serves the console's save-flash calls from a directory of the host: a flash path is checked,
 * made absolute and appended to the root, and the work goes to POSIX calls and std::filesystem.
 * Each NAND call takes the one lock, then passes Gate, which counts it and may end it with an
 * injected answer or a power cut; argument checks, room checks and the host operation follow.
 * Host::Flash sets the root, without which Gate refuses the calls, and NANDInit then makes the
 * home and temporary directories. Owner, attribute and permission records live in memory, not on
 * the host.
 */
#include "platform/nand/nand.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/os_report.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kHomeDir = "/title/vantor/data";
constexpr const char* kTempDir = "/tmp";
constexpr const char* kDefaultRoot = "vantor-save";
// Sizes the arrays indexed by call kind, so Count has to stay above every other enumerator.
constexpr std::size_t kCallKinds = static_cast<std::size_t>(Host::NandCall::Count);

// An answer to give in place of running a call. skip is how many calls of the kind pass first:
// with 2, two run, the third gets the answer, and skip returns to -1.
struct Injection {
    int skip = -1;  // -1: none
    std::int32_t answer = 0;
};
// Counts down as Injection does, but the call still runs, on fewer bytes.
struct Shortening {
    int skip = -1;
    std::uint32_t bytes = 0;
};

struct FlashState {
    std::mutex lock;
    std::string root;
    // Empty when the current directory is the flash's root, so that Resolve joins "" and "a" to
    // "/a" and not to "//a".
    std::string currentDir = kHomeDir;
    std::map<std::string, NANDStatus> status;  // by absolute flash path
    Host::FlashLimits limits;
    std::array<Injection, kCallKinds> injections{};
    std::array<Shortening, kCallKinds> shortenings{};
    std::array<int, kCallKinds> calls{};
    int totalCalls = 0;
    int callsUntilCut = -1;  // -1: no cut planned
    bool powerCut = false;
    // Raised by NANDOpen and lowered by NANDClose; every successful open needs its close, or the
    // limit on open files is reached early.
    std::uint32_t openFiles = 0;
    int directorySyncs = 0;
    bool unusable = false;   // the root cannot hold the flash's directories: it counts as full
    std::string lastReport;  // a failing root says so once, not at every call
};

// Returns the state unlocked; the caller takes the lock before it reads or changes a field.
FlashState& State() {
    static FlashState state;
    return state;
}

// Counts the call and decides whether it runs: an answer here ends it at once.
std::optional<std::int32_t> Gate(FlashState& s, Host::NandCall call) {
    const auto kind = static_cast<std::size_t>(call);
    // Counted before any refusal, so calls turned away by a power cut or a missing root are in the
    // totals too.
    ++s.calls[kind];
    ++s.totalCalls;
    // After CutPowerAfter(2) two calls run, taking the countdown from 2 to 0, and the third sets
    // the cut and is refused. The cut then holds until ResetFaults.
    if (s.callsUntilCut == 0) {
        s.powerCut = true;
        s.callsUntilCut = -1;
    } else if (s.callsUntilCut > 0) {
        --s.callsUntilCut;
    }
    // Tested ahead of the injections, so a refused call does not use one up.
    if (s.powerCut || s.root.empty()) {
        return NAND_RESULT_FATAL_ERROR;
    }
    Injection& injection = s.injections[kind];
    if (injection.skip == 0) {
        // Disarmed before it is returned, so one injection answers one call.
        injection.skip = -1;
        return injection.answer;
    }
    if (injection.skip > 0) {
        --injection.skip;
    }
    return std::nullopt;
}

// The byte limit of this read or write when a shortening falls due, else `length`.
std::uint32_t Shorten(FlashState& s, Host::NandCall call, std::uint32_t length) {
    // NANDRead and NANDWrite come here after their argument checks, so a call refused there uses
    // up no skip.
    Shortening& shortening = s.shortenings[static_cast<std::size_t>(call)];
    if (shortening.skip == 0) {
        shortening.skip = -1;
        // A limit above the requested length changes nothing. The caller still returns a byte
        // count, not an error, so the game sees a short transfer.
        return std::min(length, shortening.bytes);
    }
    if (shortening.skip > 0) {
        --shortening.skip;
    }
    return length;
}

// One part of a path between slashes: printable ASCII without space or backslash. Refusing "." and
// ".." stops a flash path from climbing out of the root. Bytes above 0x7F fail whether char is
// signed or not, being negative or too large.
[[nodiscard]] bool ValidComponent(const std::string& part) {
    if (part.empty() || part == "." || part == ".." || part.size() > kNANDMaxName) {
        return false;
    }
    return std::all_of(part.begin(), part.end(), [](char c) { return c > 0x20 && c < 0x7F && c != '\\'; });
}

// The absolute flash path of a name, or nothing for a name that is no valid flash path.
std::optional<std::string> Resolve(const FlashState& s, const char* path) {
    if (path == nullptr) {
        return std::nullopt;
    }
    // Looks at no more than kNANDMaxPath bytes, so a name without a terminator is not read beyond
    // them; reaching that limit means the name is too long.
    const std::size_t length = ::strnlen(path, kNANDMaxPath);
    if (length == 0 || length >= kNANDMaxPath) {
        return std::nullopt;
    }
    std::string full = path[0] == '/' ? std::string(path, length) : s.currentDir + "/" + std::string(path, length);
    // Measured again because the current directory in front can push a short relative name over
    // the limit.
    if (full.size() >= kNANDMaxPath) {
        return std::nullopt;
    }
    if (full == "/") {
        return full;
    }
    // Begins after the leading slash. For "/tmp/a" the parts are "tmp" at 1 and "a" at 5, then
    // start becomes 7 and the loop ends. The <= matters for "/tmp/": start 5 equals the size, the
    // last part is empty, and the path is refused, as a doubled slash is.
    std::size_t start = 1;
    while (start <= full.size()) {
        const std::size_t end = std::min(full.find('/', start), full.size());
        if (!ValidComponent(full.substr(start, end - start))) {
            return std::nullopt;
        }
        start = end + 1;
    }
    return full;
}

// Plain joining is enough: SetRoot strips trailing slashes and a resolved path begins with one.
[[nodiscard]] std::string HostPath(const FlashState& s, const std::string& flashPath) {
    return s.root + flashPath;
}

// Names the save root, what failed and the host's reason on standard error; a save that fails shows only
// its notice on screen.
void ReportHostError(FlashState& s, const char* action, const std::string& hostPath, const int error) {
    const std::string reason = std::generic_category().message(error);
    std::string line = "save root " + s.root + ": cannot " + action + " " + hostPath + ": " + reason + "\n";
    // Remembers one line. The same failure repeated is printed once, while two different failures
    // taking turns are printed each time.
    if (line != s.lastReport) {
        OSReport("%s", line.c_str());
        s.lastReport = std::move(line);
    }
}

// A host that refuses writes (read-only, full, not allowed) leaves the save to fail with its own notice;
// any other reason means the root is no place for folders at all.
[[nodiscard]] bool RefusesWrites(const int error) {
    // NANDInit decides with this whether to mark the root unusable.
    return error == EROFS || error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT;
}

// Makes a directory's entries survive a power loss of the host; false (reported) when it cannot.
bool SyncDirectory(FlashState& s, const std::string& hostDir) {
    const int dir = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    // Kept before close, which may overwrite errno.
    const int error = errno;
    if (dir >= 0) {
        ::close(dir);
    }
    if (!synced) {
        ReportHostError(s, "sync", hostDir, error);
        return false;
    }
    ++s.directorySyncs;
    return true;
}

// Rounds up: 0 bytes take no block, 1 byte takes one, and one byte more than kNANDBlockSize takes
// two.
[[nodiscard]] std::uint32_t Blocks(std::uintmax_t bytes) {
    return static_cast<std::uint32_t>((bytes + kNANDBlockSize - 1) / kNANDBlockSize);
}

// What part of the flash is in use; files counts directories as well, since each takes an entry.
struct Usage {
    std::uint32_t blocks = 0;
    std::uint32_t files = 0;
};

// Blocks and files of a directory (not below it), or of the whole flash.
Usage Used(const FlashState& s, const char* flashDir) {
    Usage usage;
    // With an error code, a directory that cannot be opened yields an empty walk, so a home
    // directory not yet made counts as zero use.
    std::error_code error;
    const auto count = [&usage](const fs::directory_entry& entry) {
        std::error_code sizeError;
        if (entry.is_regular_file(sizeError)) {
            usage.blocks += Blocks(entry.file_size(sizeError));
            ++usage.files;
        } else if (entry.is_directory(sizeError)) {
            // A directory costs an entry but no blocks. After NANDInit in an empty root the whole
            // flash thus holds 4 entries: title, vantor, data and tmp.
            ++usage.files;
        }
    };
    if (flashDir != nullptr) {
        for (const auto& entry : fs::directory_iterator(HostPath(s, flashDir), error)) {
            count(entry);
        }
    } else {
        for (const auto& entry : fs::recursive_directory_iterator(s.root, error)) {
            count(entry);
        }
    }
    return usage;
}

// True for direct children of the home directory, matching what Used counts there.
// "/title/vantor/data/a" is in; "/title/vantor/data/a/b", the directory itself and
// "/title/vantor/database" are not.
[[nodiscard]] bool InHome(const std::string& flashPath) {
    const std::string home = kHomeDir;
    return flashPath.size() > home.size() && flashPath.compare(0, home.size(), home) == 0 &&
           flashPath[home.size()] == '/' && flashPath.find('/', home.size() + 1) == std::string::npos;
}

// Whether `files` more entries and a growth of `blocks` fit the limits for a path.
std::int32_t CheckRoom(const FlashState& s, const std::string& flashPath, std::uint32_t blocks, std::uint32_t files) {
    if (s.unusable) {
        return NAND_RESULT_MAXBLOCKS;
    }
    // Counted afresh from the host at each check, so files added or removed outside these calls
    // are included; the price is a walk of the whole root.
    const Usage system = Used(s, nullptr);
    // Filling a limit exactly is allowed. The whole flash comes before the home directory and
    // blocks before files, which settles the answer when several limits are passed at once.
    if (system.blocks + blocks > s.limits.systemBlocks) {
        return NAND_RESULT_MAXBLOCKS;
    }
    if (system.files + files > s.limits.systemFiles) {
        return NAND_RESULT_MAXFILES;
    }
    if (InHome(flashPath)) {
        const Usage home = Used(s, kHomeDir);
        if (home.blocks + blocks > s.limits.homeBlocks) {
            return NAND_RESULT_MAXBLOCKS;
        }
        if (home.files + files > s.limits.homeFiles) {
            return NAND_RESULT_MAXFILES;
        }
    }
    return NAND_RESULT_OK;
}

// A failed stat reads as false here and in IsDirectory, so when both are false the callers treat
// the path as not existing.
[[nodiscard]] bool IsFile(const std::string& hostPath) {
    struct stat info {};
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
[[nodiscard]] bool IsDirectory(const std::string& hostPath) {
    struct stat info {};
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// NANDClose leaves hostFile at -1, so a second close, or a read after closing, is caught here.
[[nodiscard]] bool ValidOpen(const NANDFileInfo* info) {
    return info != nullptr && info->hostFile >= 0;
}

// High byte first, whatever the host's byte order: 0x1234 is stored as 0x12, 0x34. PutBe32 builds
// on it, upper half first.
void PutBe16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 8);
    out[1] = static_cast<std::uint8_t>(value);
}
void PutBe32(std::uint8_t* out, std::uint32_t value) {
    PutBe16(out, static_cast<std::uint16_t>(value >> 16));
    PutBe16(out + 2, static_cast<std::uint16_t>(value));
}

}  // namespace

std::int32_t NANDInit() {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::Init)) {
        return *answer;
    }
    for (const char* dir : {kHomeDir, kTempDir}) {
        std::error_code error;
        const std::string host = HostPath(s, dir);
        fs::create_directories(host, error);
        // Checks what is really there, so a plain file in the directory's place is an error even
        // when the call above reports none.
        if (!error && !IsDirectory(host)) {
            error = std::make_error_code(std::errc::not_a_directory);
        }
        if (error) {
            ReportHostError(s, "make the directory", host, error.value());
            // A read-only or full host leaves this false, and later writes fail with their own
            // reason. Another error, such as a file in the way, makes CheckRoom, NANDCheck and
            // NANDGetAvailableArea report a full flash.
            s.unusable = !RefusesWrites(error.value());
            return NAND_RESULT_UNKNOWN;
        }
    }
    s.unusable = false;
    s.currentDir = kHomeDir;
    return NAND_RESULT_OK;
}

std::int32_t NANDGetHomeDir(char path[kNANDMaxPath]) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::GetHomeDir)) {
        return *answer;
    }
    if (path == nullptr) {
        return NAND_RESULT_INVALID;
    }
    std::snprintf(path, kNANDMaxPath, "%s", kHomeDir);
    return NAND_RESULT_OK;
}

std::int32_t NANDChangeDir(const char* path) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::ChangeDir)) {
        return *answer;
    }
    const auto flashPath = Resolve(s, path);
    if (!flashPath) {
        return NAND_RESULT_INVALID;
    }
    if (!IsDirectory(HostPath(s, *flashPath))) {
        return NAND_RESULT_NOEXISTS;
    }
    // The root is stored as an empty string, for the way Resolve joins names.
    s.currentDir = *flashPath == "/" ? "" : *flashPath;
    return NAND_RESULT_OK;
}

std::int32_t NANDGetStatus(const char* path, NANDStatus* status) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::GetStatus)) {
        return *answer;
    }
    const auto flashPath = Resolve(s, path);
    if (!flashPath || status == nullptr) {
        return NAND_RESULT_INVALID;
    }
    const std::string host = HostPath(s, *flashPath);
    if (!IsFile(host) && !IsDirectory(host)) {
        return NAND_RESULT_NOEXISTS;
    }
    // A file put into the root from outside, or left from an earlier run, has no record and gets
    // zeros with permission 0x30.
    const auto found = s.status.find(*flashPath);
    *status = found != s.status.end() ? found->second : NANDStatus{0, 0, 0, 0x30};
    return NAND_RESULT_OK;
}

std::int32_t NANDSetStatus(const char* path, const NANDStatus* status) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::SetStatus)) {
        return *answer;
    }
    const auto flashPath = Resolve(s, path);
    if (!flashPath || status == nullptr) {
        return NAND_RESULT_INVALID;
    }
    const std::string host = HostPath(s, *flashPath);
    if (!IsFile(host) && !IsDirectory(host)) {
        return NAND_RESULT_NOEXISTS;
    }
    // Replaces the whole record; the host file's own owner and mode stay as they are.
    s.status[*flashPath] = *status;
    return NAND_RESULT_OK;
}

std::int32_t NANDCreate(const char* path, std::uint8_t permission, std::uint8_t attribute) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::Create)) {
        return *answer;
    }
    const auto flashPath = Resolve(s, path);
    if (!flashPath || *flashPath == "/") {
        return NAND_RESULT_INVALID;
    }
    const std::string host = HostPath(s, *flashPath);
    if (IsFile(host) || IsDirectory(host)) {
        return NAND_RESULT_EXISTS;
    }
    // Parent directories are not made along the way; the one above must exist already.
    if (!IsDirectory(fs::path(host).parent_path().string())) {
        return NAND_RESULT_NOEXISTS;
    }
    // A new file is empty, so it asks for one entry and no blocks; NANDWrite checks the blocks
    // when data arrives.
    if (const std::int32_t room = CheckRoom(s, *flashPath, 0, 1); room != NAND_RESULT_OK) {
        return room;
    }
    // O_EXCL makes the open fail if another process made the file since the check above, rather
    // than take that file over. 0644 is the host's mode; the permission asked for goes into the
    // record alone.
    const int file = ::open(host.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (file < 0) {
        ReportHostError(s, "create", host, errno);
        return NAND_RESULT_UNKNOWN;
    }
    ::close(file);
    s.status[*flashPath] = NANDStatus{0, 0, attribute, permission};
    return NAND_RESULT_OK;
}

std::int32_t NANDOpen(const char* path, NANDFileInfo* info, std::uint8_t access) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::Open)) {
        return *answer;
    }
    const auto flashPath = Resolve(s, path);
    if (!flashPath || info == nullptr || access < NAND_ACCESS_READ || access > NAND_ACCESS_RW) {
        return NAND_RESULT_INVALID;
    }
    const std::string host = HostPath(s, *flashPath);
    if (!IsFile(host)) {
        return NAND_RESULT_NOEXISTS;
    }
    // The flash's own limit, tested before the host opens anything.
    if (s.openFiles >= kNANDMaxOpenFiles) {
        return NAND_RESULT_MAXFD;
    }
    const int flags = access == NAND_ACCESS_READ ? O_RDONLY : access == NAND_ACCESS_WRITE ? O_WRONLY : O_RDWR;
    const int file = ::open(host.c_str(), flags | O_CLOEXEC);
    if (file < 0) {
        ReportHostError(s, "open", host, errno);
        return NAND_RESULT_UNKNOWN;
    }
    ++s.openFiles;
    // The record is filled in only after a successful open. It keeps the absolute path, so a later
    // NANDChangeDir does not change which file reports and room checks mean.
    info->hostFile = file;
    info->access = access;
    std::snprintf(info->path, sizeof(info->path), "%s", flashPath->c_str());
    return NAND_RESULT_OK;
}

std::int32_t NANDClose(NANDFileInfo* info) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    // Unlike in the other calls, an answer from Gate does not end this one at once: the descriptor
    // and its place in openFiles must be given back even when the close is to fail.
    const auto answer = Gate(s, Host::NandCall::Close);
    if (!ValidOpen(info)) {
        return answer.value_or(NAND_RESULT_INVALID);
    }
    // The host descriptor goes in any case: a failed close still leaves the file closed.
    const bool sync = !answer && (info->access & NAND_ACCESS_WRITE) != 0;
    // Data is forced to disk for files opened for writing, and not when an answer was injected or
    // the power is cut. If fsync fails, the file is closed all the same and the game gets
    // NAND_RESULT_UNKNOWN.
    const bool synced = !sync || ::fsync(info->hostFile) == 0;
    if (!synced) {
        ReportHostError(s, "write", HostPath(s, info->path), errno);
    }
    ::close(info->hostFile);
    info->hostFile = -1;
    --s.openFiles;
    if (answer) {
        return *answer;
    }
    return synced ? NAND_RESULT_OK : NAND_RESULT_UNKNOWN;
}

std::int32_t NANDRead(NANDFileInfo* info, void* buffer, std::uint32_t length) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::Read)) {
        return *answer;
    }
    // The byte count goes back as a signed 32-bit number, so a longer request could not be
    // answered. A null buffer is accepted for zero bytes.
    if (!ValidOpen(info) || (buffer == nullptr && length > 0) || length > INT32_MAX) {
        return NAND_RESULT_INVALID;
    }
    if ((info->access & NAND_ACCESS_READ) == 0) {
        return NAND_RESULT_ACCESS;
    }
    const std::uint32_t wanted = Shorten(s, Host::NandCall::Read, length);
    std::uint32_t done = 0;
    // The host may deliver fewer bytes than asked, so the loop goes on to the end of the file.
    // Reading 100 bytes with 30 left returns 30, and at the end 0.
    while (done < wanted) {
        const ssize_t got = ::read(info->hostFile, static_cast<char*>(buffer) + done, wanted - done);
        if (got < 0) {
            ReportHostError(s, "read", HostPath(s, info->path), errno);
            return NAND_RESULT_UNKNOWN;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::uint32_t>(got);
    }
    return static_cast<std::int32_t>(done);
}

std::int32_t NANDWrite(NANDFileInfo* info, const void* buffer, std::uint32_t length) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::Write)) {
        return *answer;
    }
    if (!ValidOpen(info) || (buffer == nullptr && length > 0) || length > INT32_MAX) {
        return NAND_RESULT_INVALID;
    }
    if ((info->access & NAND_ACCESS_WRITE) == 0) {
        return NAND_RESULT_ACCESS;
    }
    const std::uint32_t wanted = Shorten(s, Host::NandCall::Write, length);
    struct stat fileInfo {};
    // The position decides how far the file will grow, so it is read before anything is written.
    const off_t position = ::lseek(info->hostFile, 0, SEEK_CUR);
    if (::fstat(info->hostFile, &fileInfo) != 0 || position < 0) {
        return NAND_RESULT_UNKNOWN;
    }
    const auto oldSize = static_cast<std::uintmax_t>(fileInfo.st_size);
    const std::uintmax_t newSize = std::max<std::uintmax_t>(oldSize, static_cast<std::uintmax_t>(position) + wanted);
    // Only blocks not yet held count. Two bytes added to a file one byte short of a full block
    // take it from 1 block to 2, a growth of 1; overwriting inside the file gives 0.
    const std::uint32_t growth = Blocks(newSize) - Blocks(oldSize);
    // Asked before the first byte goes out, so a refused write leaves the file as it was. The
    // entry is already counted, hence 0 files.
    if (const std::int32_t room = CheckRoom(s, info->path, growth, 0); room != NAND_RESULT_OK) {
        return room;
    }
    std::uint32_t done = 0;
    while (done < wanted) {
        const ssize_t put = ::write(info->hostFile, static_cast<const char*>(buffer) + done, wanted - done);
        // Zero bytes written counts as a full host; without this the loop would not end. Bytes
        // written by earlier rounds stay in the file.
        if (put <= 0) {
            ReportHostError(s, "write", HostPath(s, info->path), put < 0 ? errno : ENOSPC);
            return NAND_RESULT_UNKNOWN;
        }
        done += static_cast<std::uint32_t>(put);
    }
    return static_cast<std::int32_t>(done);
}

std::int32_t NANDSeek(NANDFileInfo* info, std::int32_t offset, std::int32_t origin) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::Seek)) {
        return *answer;
    }
    if (!ValidOpen(info)) {
        return NAND_RESULT_INVALID;
    }
    struct stat fileInfo {};
    const off_t position = ::lseek(info->hostFile, 0, SEEK_CUR);
    if (::fstat(info->hostFile, &fileInfo) != 0 || position < 0) {
        return NAND_RESULT_UNKNOWN;
    }
    std::int64_t base = 0;
    switch (origin) {
        case NAND_SEEK_SET:
            base = 0;
            break;
        case NAND_SEEK_CUR:
            base = position;
            break;
        case NAND_SEEK_END:
            base = fileInfo.st_size;
            break;
        default:
            return NAND_RESULT_INVALID;
    }
    // As on the flash, a position lies within the file or at its end.
    const std::int64_t target = base + offset;
    // In a file of 100 bytes, -10 from the end gives 90, while 1 from the end gives 101 and is
    // refused with the position unchanged. The 64-bit sum cannot wrap.
    if (target < 0 || target > fileInfo.st_size) {
        return NAND_RESULT_INVALID;
    }
    if (::lseek(info->hostFile, target, SEEK_SET) != target) {
        return NAND_RESULT_UNKNOWN;
    }
    return static_cast<std::int32_t>(target);
}

std::int32_t NANDGetLength(NANDFileInfo* info, std::uint32_t* length) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::GetLength)) {
        return *answer;
    }
    struct stat fileInfo {};
    // The order counts: the record is tested before its descriptor is used.
    if (!ValidOpen(info) || length == nullptr || ::fstat(info->hostFile, &fileInfo) != 0) {
        return NAND_RESULT_INVALID;
    }
    *length = static_cast<std::uint32_t>(fileInfo.st_size);
    return NAND_RESULT_OK;
}

std::int32_t NANDDelete(const char* path) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::Delete)) {
        return *answer;
    }
    const auto flashPath = Resolve(s, path);
    // The flash's root can be neither deleted here nor made by NANDCreate.
    if (!flashPath || *flashPath == "/") {
        return NAND_RESULT_INVALID;
    }
    const std::string host = HostPath(s, *flashPath);
    if (!IsFile(host) && !IsDirectory(host)) {
        return NAND_RESULT_NOEXISTS;
    }
    std::error_code error;
    // Takes a directory with everything in it. The error code form reports a failure instead of
    // throwing through the game's call.
    fs::remove_all(host, error);
    if (error) {
        ReportHostError(s, "remove", host, error.value());
        return NAND_RESULT_UNKNOWN;
    }
    s.status.erase(*flashPath);
    return NAND_RESULT_OK;
}

std::int32_t NANDRename(const char* from, const char* to) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::Rename)) {
        return *answer;
    }
    const auto source = Resolve(s, from);
    const auto target = Resolve(s, to);
    if (!source || !target) {
        return NAND_RESULT_INVALID;
    }
    const std::string hostSource = HostPath(s, *source);
    const std::string hostTarget = HostPath(s, *target);
    // Files alone can be renamed; a directory as the source is answered as if it did not exist.
    if (!IsFile(hostSource)) {
        return NAND_RESULT_NOEXISTS;
    }
    if (IsDirectory(hostTarget) || !IsDirectory(fs::path(hostTarget).parent_path().string())) {
        return NAND_RESULT_INVALID;
    }
    // Replacing a file, or moving one within the home directory, adds no entry there, so the check
    // is for a new name coming in from outside.
    if (!IsFile(hostTarget) && InHome(*target) && !InHome(*source)) {
        if (const std::int32_t room = CheckRoom(s, *target, 0, 1); room != NAND_RESULT_OK) {
            return room;
        }
    }
    // The host swaps the target in one step: another process sees the old file or the new one, not
    // a half-written mix. This suits a save written to the temporary directory and then moved into
    // place.
    if (::rename(hostSource.c_str(), hostTarget.c_str()) != 0) {
        ReportHostError(s, "replace", hostTarget, errno);
        return NAND_RESULT_UNKNOWN;
    }
    const auto record = s.status.find(*source);
    if (record != s.status.end()) {
        // The record follows the file to its new name and takes the place of the replaced file's
        // record.
        s.status[*target] = record->second;
        s.status.erase(*source);
    }
    // Until the directory is on the disk, a power loss of the host can bring the old file back.
    return SyncDirectory(s, fs::path(hostTarget).parent_path().string()) ? NAND_RESULT_OK : NAND_RESULT_UNKNOWN;
}

std::int32_t NANDReadDir(const char* path, char* nameList, std::uint32_t* count) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::ReadDir)) {
        return *answer;
    }
    const auto flashPath = Resolve(s, path);
    if (!flashPath || count == nullptr) {
        return NAND_RESULT_INVALID;
    }
    const std::string host = HostPath(s, *flashPath);
    if (!IsDirectory(host)) {
        // Tells a path that names a file from one that names nothing.
        return IsFile(host) ? NAND_RESULT_INVALID : NAND_RESULT_NOEXISTS;
    }
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(host, error)) {
        // Host files whose names the flash could not hold are not shown.
        if (std::string name = entry.path().filename().string(); ValidComponent(name)) {
            names.push_back(std::move(name));
        }
    }
    if (error) {
        ReportHostError(s, "list", host, error.value());
        return NAND_RESULT_UNKNOWN;
    }
    // The host lists entries in no fixed order; sorting gives the game the same list each time.
    std::sort(names.begin(), names.end());
    // A null list asks how many names there are, so the caller can size its buffer for a second
    // call.
    if (nameList == nullptr) {
        *count = static_cast<std::uint32_t>(names.size());
        return NAND_RESULT_OK;
    }
    // On entry count is the most names the caller will take, on return the number stored. The
    // buffer must have room for that many, each up to kNANDMaxName characters and a terminator.
    const std::size_t listed = std::min<std::size_t>(*count, names.size());
    for (std::size_t i = 0; i < listed; ++i) {
        // Names are packed end to end with their terminators: "a" and "bc" take 2 + 3 = 5 bytes.
        std::memcpy(nameList, names[i].c_str(), names[i].size() + 1);
        nameList += names[i].size() + 1;
    }
    *count = static_cast<std::uint32_t>(listed);
    return NAND_RESULT_OK;
}

std::int32_t NANDCheck(std::uint32_t blocks, std::uint32_t files, std::uint32_t* answer) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto injected = Gate(s, Host::NandCall::Check)) {
        return *injected;
    }
    // A shortage is not an error here: the call succeeds and sets one bit for each limit that
    // would be passed, so several can be set together.
    if (answer == nullptr) {
        return NAND_RESULT_INVALID;
    }
    if (s.unusable) {
        *answer = NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_HOME_NO_INODE | NAND_CHECK_SYS_NO_SPACE | NAND_CHECK_SYS_NO_INODE;
        return NAND_RESULT_OK;
    }
    const Usage home = Used(s, kHomeDir);
    const Usage system = Used(s, nullptr);
    *answer = 0;
    // Summed in 64 bits, since a very large request would wrap around in 32 and seem to fit.
    if (std::uint64_t{home.blocks} + blocks > s.limits.homeBlocks) {
        *answer |= NAND_CHECK_HOME_NO_SPACE;
    }
    if (std::uint64_t{home.files} + files > s.limits.homeFiles) {
        *answer |= NAND_CHECK_HOME_NO_INODE;
    }
    if (std::uint64_t{system.blocks} + blocks > s.limits.systemBlocks) {
        *answer |= NAND_CHECK_SYS_NO_SPACE;
    }
    if (std::uint64_t{system.files} + files > s.limits.systemFiles) {
        *answer |= NAND_CHECK_SYS_NO_INODE;
    }
    return NAND_RESULT_OK;
}

std::int32_t NANDGetAvailableArea(std::uint32_t* blocks, std::uint32_t* files) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::GetAvailableArea)) {
        return *answer;
    }
    if (blocks == nullptr || files == nullptr) {
        return NAND_RESULT_INVALID;
    }
    if (s.unusable) {
        *blocks = *files = 0;
        return NAND_RESULT_OK;
    }
    // Answers for the whole flash, without the home directory's limits. Use above a limit gives 0
    // rather than wrapping: with a limit of 10 and 12 in use, 0 is left.
    const Usage system = Used(s, nullptr);
    *blocks = s.limits.systemBlocks > system.blocks ? s.limits.systemBlocks - system.blocks : 0;
    *files = s.limits.systemFiles > system.files ? s.limits.systemFiles - system.files : 0;
    return NAND_RESULT_OK;
}

std::int32_t NANDInitBanner(NANDBanner* banner, std::uint32_t flag, const char16_t* comment1,
                            const char16_t* comment2) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    if (const auto answer = Gate(s, Host::NandCall::InitBanner)) {
        return *answer;
    }
    if (banner == nullptr) {
        return NAND_RESULT_INVALID;
    }
    // Clearing first is what ends the comment lines and leaves a null comment empty.
    std::memset(banner, 0, sizeof(NANDBanner));
    PutBe32(banner->signature, kNANDBannerSignature);
    PutBe32(banner->flag, flag);
    const std::array<const char16_t*, 2> comments{comment1, comment2};
    for (std::size_t line = 0; line < comments.size(); ++line) {
        // Stops one character short of the field, so a long comment is cut and still ends in a
        // zero. Each character takes two bytes, high byte first: character 3 lands in bytes 6 and
        // 7.
        for (std::uint32_t i = 0;
             comments[line] != nullptr && i + 1 < kNANDBannerCommentChars && comments[line][i] != 0; ++i) {
            PutBe16(&banner->comment[line][i * 2], comments[line][i]);
        }
    }
    return NAND_RESULT_OK;
}

namespace Host {

void Flash::SetRoot(const std::string& root) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    s.root = root;
    while (!s.root.empty() && s.root.back() == '/') {
        s.root.pop_back();
    }
    // A root of "/" has just been stripped to nothing, which Gate would take for no root at all;
    // "/." names the same directory and joins to "/./tmp".
    if (s.root.empty() && !root.empty()) {
        s.root = "/.";  // the host's root directory itself
    }
    // The current directory, the records and the last report belong to the old root. Limits,
    // planned faults and call counts carry over.
    s.currentDir = kHomeDir;
    s.status.clear();
    s.lastReport.clear();
    s.unusable = false;
}

std::string Flash::GetRoot() {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    return s.root;
}

void Flash::ChooseRoot(const char* optionValue) {
    // A given option replaces the root; the default goes in only where none is set. No lock is
    // held here, because SetRoot and GetRoot take it themselves and the mutex cannot be locked
    // twice by one thread.
    if (optionValue != nullptr && optionValue[0] != 0) {
        SetRoot(optionValue);
    } else if (GetRoot().empty()) {
        SetRoot(kDefaultRoot);
    }
}

const char* Flash::HomeDir() {
    return kHomeDir;
}
const char* Flash::TempDir() {
    return kTempDir;
}

void Flash::SetLimits(const FlashLimits& limits) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    s.limits = limits;
}

FlashLimits Flash::Limits() {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    return s.limits;
}

void Flash::InjectAnswer(NandCall call, std::int32_t answer, int skip) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    // A negative skip becomes 0, the next call, since -1 stands for none. A new injection replaces
    // one still waiting for the same kind.
    s.injections[static_cast<std::size_t>(call)] = Injection{std::max(skip, 0), answer};
}

void Flash::ShortenNext(NandCall call, std::uint32_t bytes, int skip) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    // Takes effect for Read and Write, the two calls that ask Shorten.
    s.shortenings[static_cast<std::size_t>(call)] = Shortening{std::max(skip, 0), bytes};
}

void Flash::CutPowerAfter(int calls) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    // Zero or less cuts the power now; otherwise that many more calls get through Gate's
    // countdown.
    if (calls <= 0) {
        s.powerCut = true;
    } else {
        s.callsUntilCut = calls;
    }
}

bool Flash::PowerCut() {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    return s.powerCut;
}

int Flash::Calls(NandCall call) {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    return s.calls[static_cast<std::size_t>(call)];
}

int Flash::DirectorySyncs() {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    return s.directorySyncs;
}

int Flash::TotalCalls() {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    return s.totalCalls;
}

// Clears planned faults and counters, ends a power cut and restores the default limits. The root,
// the files, their records and the count of open files stay, so a test can go on with the flash as
// the cut left it.
void Flash::ResetFaults() {
    FlashState& s = State();
    const std::lock_guard guard(s.lock);
    s.injections.fill(Injection{});
    s.shortenings.fill(Shortening{});
    s.calls.fill(0);
    s.totalCalls = 0;
    s.directorySyncs = 0;
    s.callsUntilCut = -1;
    s.powerCut = false;
    s.limits = FlashLimits{};
}

}  // namespace Host
