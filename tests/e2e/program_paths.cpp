#include "tests/e2e/program_paths.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace program_paths {
namespace {

// The same program in the build tree VANTOR_PROGRAMS names, or the one built beside the tests when it names
// none, holds no such program, or holds one built before it (which may lack the change under test): said
// once, so that a run is never taken for the other build's.
std::string Choose(const char* built) {
    const char* folder = std::getenv("VANTOR_PROGRAMS");
    if (folder == nullptr || *folder == '\0') {
        return built;
    }
    const std::filesystem::path other =
        std::filesystem::path(folder) / std::filesystem::path(built).lexically_relative(VANTOR_BUILD_TREE);
    std::error_code error;
    const auto otherTime = std::filesystem::last_write_time(other, error);
    if (error || ::access(other.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "e2e: %s is not built; the tests start %s\n", other.c_str(), built);
        return built;
    }
    const auto builtTime = std::filesystem::last_write_time(built, error);
    if (!error && otherTime < builtTime) {
        std::fprintf(stderr, "e2e: %s is older than %s, which the tests start\n", other.c_str(), built);
        return built;
    }
    return other.string();
}

}  // namespace

const std::string& Vantor() {
    static const std::string path = Choose(VANTOR_PROGRAM);
    return path;
}

const std::string& Classic() {
    static const std::string path = Choose(VANTOR_CLASSIC_PROGRAM);
    return path;
}

const std::string& MiniGame() {
    static const std::string path = Choose(VANTOR_MINIGAME_PROGRAM);
    return path;
}

}  // namespace program_paths
