/*
 * Serves the console's disc calls from a directory on the host. A disc path becomes an entry
 * number, an entry number becomes an open host descriptor, and a read fills the caller's memory
 * and runs its callback before it returns. One shared state holds the root, the disc ID, the entry
 * table, a log of reads and the failures that tests ask for. Paths must be converted before they
 * are opened, and a change of root empties the table, so entry numbers do not carry over to the
 * new disc.
 */
#include "platform/dvd/dvd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/os/host_log.h"
#include "platform/os/os_interrupt.h"
#include "platform/os/os_report.h"
#include "platform/os/os_report_once.h"

namespace {

struct DiscState {
    std::mutex lock;
    std::string root;
    DVDDiskID id{};
    // Host path to entry number, the inverse of entryPaths: a number is the path's index there, so
    // the two must grow and be cleared together.
    std::map<std::string, std::int32_t> entries;
    std::vector<std::string> entryPaths;  // by entry number
    bool autoFatal = true;
    std::int32_t driveStatus = DVD_STATE_END;
    // Reads still to be failed, once failSkip further reads have been let through.
    int failReads = 0;
    int failSkip = 0;
    int alignmentViolations = 0;
    Host::HostLog<Host::Disc::Read, Host::Disc::kReadLogLimit> reads;
};

DiscState& State() {
    static DiscState state;
    return state;
}

// Kept per thread, so that one thread's failure does not replace the reason another is about to
// ask for. A successful open does not clear it, so it means something only right after a failure.
thread_local const char* tLastOpenFailure = "";

// False, with the reason kept for Host::Disc::LastOpenFailure.
bool OpenFailed(const char* reason) {
    tLastOpenFailure = reason;
    return false;
}

// ENOTDIR counts as missing too: it is what a path such as a/b gives when a is a plain file.
const char* ErrnoReason(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "missing";
        case EACCES:
        case EPERM:
            return "permission denied";
        default:
            return std::strerror(error);
    }
}

// Looks at the text alone and never at the file system. A leading slash or a component that is
// exactly ".." is refused, so "a/../b" is refused although it would stay inside, while "a..b"
// passes.
bool EscapesRoot(std::string_view path) {
    if (!path.empty() && path.front() == '/') {
        return true;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        // With no further slash, find gives npos and the minimum makes the last component end at
        // the path's end. For "a/.." the components are [0,1) and [2,4); start then becomes 5 and
        // the loop ends.
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

[[nodiscard]] bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z only and ignores the locale; bytes of non-ASCII names must match exactly.
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// The console's disc finds names whatever their letter case. The host path of a disc path whose
// components may differ in case from the files of the disc directory: each component that is not
// there as written is matched ignoring ASCII case (the first match in name order); empty when a
// component has no match.
std::string ResolveIgnoringCase(const std::string& root, std::string_view path) {
    std::string host = root;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        // A doubled or trailing slash gives an empty component, which adds nothing to the path.
        if (part.empty()) {
            continue;
        }
        std::string exact = host + "/" + std::string(part);
        struct stat info {};
        // The name as written wins over other spellings, and the directory is listed only when it
        // is absent.
        if (stat(exact.c_str(), &info) == 0) {
            host = std::move(exact);
            continue;
        }
        DIR* directory = opendir(host.c_str());
        if (directory == nullptr) {
            return {};
        }
        std::string best;
        while (const dirent* entry = readdir(directory)) {
            const std::string_view name = entry->d_name;
            // readdir promises no order, so the smallest name is taken to get the same file each
            // time: for "data", "DATA" is chosen over "Data".
            if (SameIgnoringCase(name, part) && (best.empty() || name < best)) {
                best = name;
            }
        }
        closedir(directory);
        if (best.empty()) {
            return {};
        }
        host += "/" + best;
    }
    return host;
}

// False when the disc has a root but no disc.id to read.
bool ReadDiskId(DiscState& state) {
    // Blanked first so that the code of an earlier disc cannot remain. The caller holds the
    // state's lock.
    state.id = DVDDiskID{};
    if (state.root.empty()) {
        return true;
    }
    const std::string path = state.root + "/disc.id";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    // The game code is the 4 bytes the start-up compares; a missing maker code stays blank.
    char text[6] = {};
    // At least 4 bytes must be there or the ID stays blank; a 4-byte file sets the game code and
    // leaves the maker code zero.
    if (std::fread(text, 1, sizeof text, file) >= sizeof state.id.gameName) {
        std::memcpy(state.id.gameName, text, 4);
        std::memcpy(state.id.company, text + 4, 2);
    }
    std::fclose(file);
    return true;
}

}  // namespace

void DVDInit() {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    // A disc without its disc.id still plays, with no game code; the file's absence is said once.
    if (!ReadDiskId(state) && Host::FirstReportOf((state.root + "/disc.id").c_str())) {
        OSReport("dvd: the disc has no disc.id (%s/disc.id); it is read with no game code\n", state.root.c_str());
    }
}

const DVDDiskID* DVDGetCurrentDiskID() {
    // Points into the shared state, so a later DVDInit or SetRoot changes what the caller sees
    // through it.
    return &State().id;
}

std::int32_t DVDConvertPathToEntrynum(const char* path) {
    std::string host = Host::Disc::HostPath(path);
    struct stat info {};
    // HostPath gives an empty string for a null path, a refused path and a missing root; the root
    // is asked for again to tell the last apart.
    if (host.empty()) {
        OpenFailed(Host::Disc::GetRoot().empty() ? "no disc" : "outside the disc");
        return -1;
    }
    if (stat(host.c_str(), &info) != 0) {
        // Saved at once, because the calls made by the search below can change errno.
        const int exactError = errno;
        const std::string folded = ResolveIgnoringCase(Host::Disc::GetRoot(), path);
        if (folded.empty() || stat(folded.c_str(), &info) != 0) {
            // With no match in any letter case, the error of the path as written is reported;
            // otherwise that of the second stat.
            OpenFailed(ErrnoReason(folded.empty() ? exactError : errno));
            return -1;
        }
        host = folded;
    }
    DiscState& state = State();
    // Locked only from here: HostPath and GetRoot take the same mutex, which a thread cannot lock
    // twice.
    std::lock_guard guard(state.lock);
    // A new path gets the next index and a known one keeps its number: two different files get 0
    // and 1, and the first asked for again gives 0. Since the key is the resolved host path,
    // spellings that differ only in case and resolve to one file share an entry.
    const auto [it, inserted] = state.entries.emplace(host, static_cast<std::int32_t>(state.entryPaths.size()));
    if (inserted) {
        state.entryPaths.push_back(host);
    }
    return it->second;
}

// Directories can have entry numbers too and are refused here. The info is reset before anything
// can fail, so after a failed open hostFile is -1 and reads and DVDClose refuse it. It must not
// hold an open file on entry, as the reset forgets the old descriptor without closing it.
bool DVDFastOpen(std::int32_t entrynum, DVDFileInfo* fileInfo) {
    if (fileInfo == nullptr) {
        return false;
    }
    *fileInfo = DVDFileInfo{0, 0, nullptr, entrynum, -1};
    std::string path;
    {
        DiscState& state = State();
        // The path is copied out so that the lock is not held while the host opens the file.
        std::lock_guard guard(state.lock);
        if (entrynum < 0 || static_cast<std::size_t>(entrynum) >= state.entryPaths.size()) {
            return OpenFailed("no such entry");
        }
        path = state.entryPaths[static_cast<std::size_t>(entrynum)];
    }
    // Without O_NONBLOCK a FIFO would wait here for a writer; only regular files are kept open.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        return OpenFailed(ErrnoReason(errno));
    }
    struct stat info {};
    const char* refusal = nullptr;
    // Asks about the open descriptor and not the path, so the file checked is the file that will
    // be read.
    if (::fstat(file, &info) != 0) {
        refusal = ErrnoReason(errno);
    } else if (!S_ISREG(info.st_mode)) {
        refusal = "not a regular file";
    } else if (info.st_size > 0x7FFFFFFF) {
        // Read offsets are signed 32-bit, so 2147483647 bytes is the largest file accepted.
        refusal = "larger than 2 GiB";
    }
    if (refusal != nullptr) {
        ::close(file);
        return OpenFailed(refusal);
    }
    fileInfo->length = static_cast<std::uint32_t>(info.st_size);
    fileInfo->hostFile = file;
    return true;
}

const char* Host::Disc::LastOpenFailure() {
    return tLastOpenFailure;
}

bool DVDClose(DVDFileInfo* fileInfo) {
    if (fileInfo == nullptr || fileInfo->hostFile < 0) {
        return false;
    }
    ::close(fileInfo->hostFile);
    // A second close then returns false and cannot close a descriptor number that the host has
    // since given to another file.
    fileInfo->hostFile = -1;
    return true;
}

// The read is done by the time this returns, and the priority is ignored. True means only that the
// request was accepted: the outcome, the length or DVD_RESULT_FATAL_ERROR, goes to the callback.
// Callers must therefore be ready for the callback to run inside this call.
bool DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* address, std::int32_t length, std::int32_t offset,
                      DVDCallback callback, std::int32_t) {
    DiscState& state = State();
    const auto where = reinterpret_cast<std::uintptr_t>(address);
    // Address, length and offset must each be a multiple of the alignment: at 32 bytes, offset 48
    // is refused (48 % 32 = 16), and a 100-byte file is read whole by asking for 128.
    if (fileInfo == nullptr || fileInfo->hostFile < 0 || address == nullptr || length <= 0 || offset < 0 ||
        where % kDVDAlignment != 0 || static_cast<std::uint32_t>(length) % kDVDAlignment != 0 ||
        static_cast<std::uint32_t>(offset) % kDVDAlignment != 0) {
        std::lock_guard guard(state.lock);
        // Counts each refusal made here, closed files and bad ranges included, not misalignment
        // alone.
        ++state.alignmentViolations;
        OSReport("DVDReadAsyncPrio: refused read of %d bytes at %d into %p (not 32-byte aligned or closed)\n", length,
                 offset, address);
        return false;
    }
    bool fail = false;
    {
        std::lock_guard guard(state.lock);
        // Logged before the failure is decided, so reads made to fail appear in the log as well;
        // refused ones do not.
        state.reads.Add(Host::Disc::Read{fileInfo->entrynum, offset, length, where % kDVDAlignment});
        // After FailNextReads(2, 1) the first read passes, the next two fail, and those after pass
        // again.
        if (state.failSkip > 0) {
            --state.failSkip;
        } else if (state.failReads > 0) {
            --state.failReads;
            fail = true;
        }
    }
    // Stays the result of a read made to fail, which leaves the caller's buffer untouched.
    std::int32_t result = DVD_RESULT_FATAL_ERROR;
    if (!fail) {
        auto* bytes = static_cast<unsigned char*>(address);
        std::int32_t done = 0;
        while (done < length) {
            // pread may give fewer bytes than asked for, hence the loop. It takes its own
            // position, so reads through one descriptor do not disturb each other's place.
            const ssize_t n = ::pread(fileInfo->hostFile, bytes + done, static_cast<std::size_t>(length - done),
                                      static_cast<off_t>(offset) + done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::int32_t>(n);
        }
        // A 128-byte read of a 100-byte file gets 100 bytes and 28 zeros, and its result is 128.
        std::memset(bytes + done, 0, static_cast<std::size_t>(length - done));  // beyond the file's end
        result = length;
    }
    fileInfo->callback = callback;
    if (callback != nullptr) {
        // The callback runs with interrupts disabled, and the earlier level is put back after it.
        // The state's lock is not held here, so the callback may itself start another read.
        const bool level = OSDisableInterrupts();
        callback(result, fileInfo);
        OSRestoreInterrupts(level);
    }
    return true;
}

std::int32_t DVDGetDriveStatus() {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    return state.driveStatus;
}

void DVDSetAutoFatalMessaging(bool enable) {
    State().autoFatal = enable;
}

namespace Host {

// Numbering starts again at 0, so an entry number kept from the old root may name a different file
// under the new one. Files already open keep their descriptors and still read from the old disc.
void Disc::SetRoot(const std::string& root) {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    state.root = root;
    state.entries.clear();
    state.entryPaths.clear();
    // The result is dropped because DVDInit reads the file again and reports its absence.
    static_cast<void>(ReadDiskId(state));
}

std::string Disc::DefaultRoot() {
    return VANTOR_DEMO_DISC;
}

// A non-empty option wins, then a root already set; the default is used only when there is
// neither.
void Disc::ChooseRoot(const char* optionValue) {
    if (optionValue != nullptr && optionValue[0] != '\0') {
        SetRoot(optionValue);
    } else if (GetRoot().empty()) {
        SetRoot(DefaultRoot());
    }
}

std::string Disc::GetRoot() {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    return state.root;
}

// Returns the first problem found, or an empty string for none. Having no root at all is not a
// problem here, and neither is a directory without a disc.id.
std::string Disc::RootProblem() {
    const std::string root = GetRoot();
    if (root.empty()) {
        return {};
    }
    struct stat info {};
    if (::stat(root.c_str(), &info) != 0) {
        return "the disc directory '" + root + "' " +
               (errno == ENOENT ? std::string("does not exist")
                                : "cannot be reached: " + std::string(std::strerror(errno)));
    }
    if (!S_ISDIR(info.st_mode)) {
        return "the disc '" + root + "' is not a directory";
    }
    DIR* dir = ::opendir(root.c_str());
    if (dir == nullptr) {
        return "the disc directory '" + root + "' cannot be read: " + std::strerror(errno);
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        // A directory lists "." and ".." even when it holds nothing else.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    if (empty) {
        return "the disc directory '" + root + "' is empty";
    }
    // A disc.id too short for the game code names no game at all.
    const std::string idPath = root + "/disc.id";
    if (::stat(idPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    if (info.st_size < static_cast<off_t>(sizeof(DVDDiskID::gameName))) {
        return "the disc's '" + idPath + "' holds " + std::to_string(info.st_size) +
               " bytes, fewer than the 4 of a game code";
    }
    // The game code and the maker code are capital letters and digits: anything else (a zeroed or
    // damaged file) names no game.
    std::FILE* file = std::fopen(idPath.c_str(), "rb");
    if (file == nullptr) {
        return "the disc's '" + idPath + "' cannot be read: " + std::strerror(errno);
    }
    unsigned char code[6] = {};
    const std::size_t read = std::fread(code, 1, sizeof code, file);
    std::fclose(file);
    // Checks only the bytes that were read, so a 4-byte file passes without a maker code. A line
    // end after those four is refused: byte 4 would be 0x0A.
    for (std::size_t i = 0; i < read; ++i) {
        if (!(code[i] >= 'A' && code[i] <= 'Z') && !(code[i] >= '0' && code[i] <= '9')) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", code[i]);
            return "the disc's '" + idPath + "' holds no game code: its byte " + std::to_string(i) + " is " + byte +
                   ", not a capital letter or a digit";
        }
    }
    return {};
}

// Joins text only: the result may name a file that does not exist, or exists in another letter
// case, which DVDConvertPathToEntrynum then resolves.
std::string Disc::HostPath(const char* discPath) {
    if (discPath == nullptr || EscapesRoot(discPath)) {
        return {};
    }
    // Copied once, so the test and the join use the same root even if another thread changes it
    // between them.
    const std::string root = GetRoot();
    if (root.empty()) {
        return {};
    }
    return root + "/" + discPath;
}

bool Disc::AutoFatalMessaging() {
    return State().autoFatal;
}

void Disc::SetDriveStatus(std::int32_t status) {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    state.driveStatus = status;
}

// Replaces any counts still pending and does not add to them; negative values count as 0.
void Disc::FailNextReads(int count, int skip) {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    state.failReads = count > 0 ? count : 0;
    state.failSkip = skip > 0 ? skip : 0;
}

// The caller gets its own copy, which later reads and ClearReads do not change.
std::vector<Disc::Read> Disc::Reads() {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    return state.reads.Entries();
}

void Disc::ClearReads() {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    state.reads.Clear();
}

int Disc::AlignmentViolations() {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    return state.alignmentViolations;
}

// Leaves the root, the disc ID, the entry numbers and the auto-fatal setting as they are; only the
// drive's status, the test failures and the records of reads go back to their start.
void Disc::ResetDrive() {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    state.driveStatus = DVD_STATE_END;
    state.failReads = 0;
    state.failSkip = 0;
    state.alignmentViolations = 0;
    state.reads.Clear();
}

}  // namespace Host
