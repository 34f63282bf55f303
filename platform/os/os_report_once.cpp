#include "platform/os/os_report_once.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <string>

namespace Host {

bool FirstReportOf(const char* name) {
    constexpr std::size_t kRemembered = 32;
    static std::array<std::string, kRemembered> named;
    static std::size_t next = 0;
    static std::mutex lock;
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    const std::lock_guard guard(lock);
    for (const std::string& seen : named) {
        if (seen == name) {
            return false;
        }
    }
    named[next] = name;
    next = (next + 1) % kRemembered;
    return true;
}

}  // namespace Host
