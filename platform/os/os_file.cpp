/*
 * Hands out integer handles for host files opened for writing below a write root. A path first
 * goes through Relative, which returns it in slash-separated form or empty when refused, and is
 * joined to the root only after that. Handles map to file descriptors in one table, whose lock is
 * held for the whole of each open, write and close, so these run one at a time.
 */
#include "platform/os/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace {

struct OSFiles {
    // Not recursive: code that holds it must not call GetWriteRoot, which takes it again.
    std::mutex lock;
    std::string root;  // empty: no write root, nothing is written
    std::map<OSFileHandle, int> open;
    // Starts at 1 because 0 means no file. It only counts up, so a closed handle's number is not
    // handed to the next file.
    OSFileHandle next = 1;
};

OSFiles& GetOSFiles() {
    static OSFiles files;
    return files;
}

// Makes every folder above the file, below the root.
bool MakeParents(const std::string& root, const std::string& relative) {
    // For "a/b/c.txt" this makes root/a and then root/a/b; no slash follows the last part, so it
    // is left to open. The root itself must already exist.
    std::string::size_type slash = relative.find('/');
    while (slash != std::string::npos) {
        const std::string folder = root + "/" + relative.substr(0, slash);
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        slash = relative.find('/', slash + 1);
    }
    return true;
}

// The path with '/' between its parts, or empty when it is absolute, empty or climbs out of the root.
std::string Relative(const char* path) {
    if (path == nullptr || path[0] == '\0' || path[0] == '/' || path[0] == '\\') {
        return {};
    }
    std::string relative;
    std::string part;
    for (const char* c = path;; ++c) {
        if (*c == '/' || *c == '\\' || *c == '\0') {
            // Empty parts are refused too, so "a//b" and "a/" fail. The terminator takes this same
            // branch, so the last part is checked and added like the others: "logs\heap.txt"
            // becomes "logs/heap.txt".
            if (part.empty() || part == "." || part == "..") {
                return {};
            }
            relative += relative.empty() ? part : "/" + part;
            part.clear();
            if (*c == '\0') {
                return relative;
            }
        } else {
            part += *c;
        }
    }
}

}  // namespace

OSFileHandle OSOpenFile(const char* path, std::uint32_t mode) {
    OSFiles& files = GetOSFiles();
    std::lock_guard guard(files.lock);
    const std::string relative = Relative(path);
    if (relative.empty() || files.root.empty()) {
        return 0;
    }
    // Without the create bit the file must exist and keeps its contents. Other mode bits are
    // ignored.
    int flags = O_WRONLY | O_CLOEXEC;
    if ((mode & kOSFileModeCreate) != 0) {
        flags |= O_CREAT | O_TRUNC;
        if (!MakeParents(files.root, relative)) {
            return 0;
        }
    }
    const int fd = open((files.root + "/" + relative).c_str(), flags, 0666);
    if (fd < 0) {
        return 0;
    }
    const OSFileHandle handle = files.next++;
    files.open.emplace(handle, fd);
    return handle;
}

std::int32_t OSWriteFile(OSFileHandle file, const void* data, std::uint32_t size, std::uint32_t offset) {
    OSFiles& files = GetOSFiles();
    std::lock_guard guard(files.lock);
    const auto found = files.open.find(file);
    if (found == files.open.end()) {
        return -1;
    }
    // The offset goes with each call, so no file position is kept between writes. The count
    // returned can be smaller than size.
    const ssize_t written = pwrite(found->second, data, size, static_cast<off_t>(offset));
    return written < 0 ? -1 : static_cast<std::int32_t>(written);
}

void OSCloseFile(OSFileHandle file) {
    OSFiles& files = GetOSFiles();
    std::lock_guard guard(files.lock);
    const auto found = files.open.find(file);
    if (found != files.open.end()) {
        close(found->second);
        files.open.erase(found);
    }
}

namespace Host {

// Files already open keep their descriptors; the new root counts for later opens.
void SetWriteRoot(const std::string& root) {
    OSFiles& files = GetOSFiles();
    std::lock_guard guard(files.lock);
    files.root = root;
}

std::string GetWriteRoot() {
    OSFiles& files = GetOSFiles();
    std::lock_guard guard(files.lock);
    return files.root;
}

// The lock is taken only inside GetWriteRoot, as Relative touches no shared state.
std::string WritePath(const char* path) {
    const std::string relative = Relative(path);
    const std::string root = GetWriteRoot();
    return relative.empty() || root.empty() ? std::string{} : root + "/" + relative;
}

}  // namespace Host
