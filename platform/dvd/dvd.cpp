#include "platform/dvd/dvd.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

namespace {

struct DiscState {
    std::mutex lock;
    std::string root;
    DVDDiskID id{};
    std::map<std::string, std::int32_t> entries;
    bool autoFatal = true;
};

DiscState& State() {
    static DiscState state;
    return state;
}

bool EscapesRoot(std::string_view path) {
    if (!path.empty() && path.front() == '/') {
        return true;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

void ReadDiskId(DiscState& state) {
    state.id = DVDDiskID{};
    if (state.root.empty()) {
        return;
    }
    const std::string path = state.root + "/disc.id";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    char text[6] = {};
    if (std::fread(text, 1, sizeof text, file) == sizeof text) {
        std::memcpy(state.id.gameName, text, 4);
        std::memcpy(state.id.company, text + 4, 2);
    }
    std::fclose(file);
}

}  // namespace

void DVDInit() {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    ReadDiskId(state);
}

const DVDDiskID* DVDGetCurrentDiskID() { return &State().id; }

std::int32_t DVDConvertPathToEntrynum(const char* path) {
    const std::string host = Host::Disc::HostPath(path);
    struct stat info {};
    if (host.empty() || stat(host.c_str(), &info) != 0) {
        return -1;
    }
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    const auto [it, inserted] = state.entries.emplace(host, static_cast<std::int32_t>(state.entries.size()));
    return it->second;
}

void DVDSetAutoFatalMessaging(bool enable) { State().autoFatal = enable; }

namespace Host {

void Disc::SetRoot(const std::string& root) {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    state.root = root;
    state.entries.clear();
    ReadDiskId(state);
}

std::string Disc::GetRoot() {
    DiscState& state = State();
    std::lock_guard guard(state.lock);
    return state.root;
}

std::string Disc::HostPath(const char* discPath) {
    if (discPath == nullptr || EscapesRoot(discPath)) {
        return {};
    }
    const std::string root = GetRoot();
    if (root.empty()) {
        return {};
    }
    return root + "/" + discPath;
}

bool Disc::AutoFatalMessaging() { return State().autoFatal; }

}  // namespace Host
