// The disc's identity file: any bytes as "disc.id" at the root of a scratch disc, read as the drive reads it
// at start-up and checked as the root is before a run. The code and maker are copied, never read past.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dvd/dvd.h"

namespace {

std::filesystem::path gRoot;

void RemoveRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(gRoot, ignored);
}

const std::filesystem::path& Root() {
    static const bool made = [] {
        gRoot = std::filesystem::temp_directory_path() / ("vantor-fuzz-discid-" + std::to_string(::getpid()));
        std::filesystem::create_directories(gRoot);
        std::ofstream(gRoot / "opening.bnr") << "a file besides the identity";
        std::atexit(RemoveRoot);
        return true;
    }();
    static_cast<void>(made);
    return gRoot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    const std::filesystem::path& root = Root();
    {
        std::ofstream out(root / "disc.id", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Host::Disc::SetRoot(root.string());
    DVDInit();
    const DVDDiskID* id = DVDGetCurrentDiskID();
    if (id == nullptr) {
        std::abort();
    }
    const bool named = size >= sizeof id->gameName;
    // A game code comes from the file's first four bytes, or there is none at all.
    if (named ? std::memcmp(id->gameName, data, sizeof id->gameName) != 0
              : std::memcmp(id->gameName, "\0\0\0\0", sizeof id->gameName) != 0) {
        std::abort();
    }
    // A file too short for a game code is named as the root's problem.
    if (!named && Host::Disc::RootProblem().empty()) {
        std::abort();
    }
    return 0;
}
