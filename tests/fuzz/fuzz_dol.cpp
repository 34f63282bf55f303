// The program's own executable on the disc, whose first bytes the game select reads before it launches an
// edition: any bytes as "vantor.dol" of a scratch disc (an empty one is left out: it is never read and the
// check waits out its bound), read as the launch check reads them on the disc's worker, outside the simulated
// clock. A file that reads ends the check at once, with nothing left open.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/screens/boot/game_select.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_reset.h"
#include "platform/os/os_time.h"

namespace {

std::filesystem::path gRoot;

void RemoveRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(gRoot, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool made = [] {
        gRoot = std::filesystem::temp_directory_path() / ("vantor-fuzz-dol-" + std::to_string(::getpid()));
        std::filesystem::create_directories(gRoot);
        std::atexit(RemoveRoot);
        Host::SetLaunchReplacesProgram(false);
        return true;
    }();
    static_cast<void>(made);
    if (size == 0 || size > 4096) {
        return 0;
    }
    {
        std::ofstream out(gRoot / "vantor.dol", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const Host::Clock::Mode mode = Host::Clock::GetMode();
    Host::Clock::SetMode(Host::Clock::Mode::Real);
    Host::Disc::SetRoot(gRoot.string());
    cFeGameSelectKPW::sIsReadError = true;
    cFeGameSelectKPW::sIsBegin = false;
    if (!cFeGameSelectKPW::LaunchCheck() || cFeGameSelectKPW::sIsReadError || cFeGameSelectKPW::sIsBegin) {
        std::abort();  // a readable executable refused, or its read left open
    }
    Host::Disc::SetRoot("");
    Host::Clock::SetMode(mode);
    return 0;
}
