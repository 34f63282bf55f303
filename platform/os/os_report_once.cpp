/*
 * Names already asked about are kept in a ring of 32 under one lock, and a name gets true only
 * when the ring does not hold it.
 */
#include "platform/os/os_report_once.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <string>

namespace Host {

namespace {

struct Reported {
    static constexpr std::size_t kRemembered = 32;
    std::array<std::string, kRemembered> named;
    std::size_t next = 0;
    std::mutex lock;
};

Reported& TheReported() {
    static Reported reported;
    return reported;
}

}  // namespace

bool FirstReportOf(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    Reported& reported = TheReported();
    const std::lock_guard guard(reported.lock);
    for (const std::string& seen : reported.named) {
        if (seen == name) {
            return false;
        }
    }
    // The 33rd different name overwrites slot 0, so the name first stored there would get true
    // again if asked about once more.
    reported.named[reported.next] = name;
    reported.next = (reported.next + 1) % Reported::kRemembered;
    return true;
}

void ForgetReports() {
    Reported& reported = TheReported();
    const std::lock_guard guard(reported.lock);
    reported.named.fill({});
    reported.next = 0;
}

}  // namespace Host
