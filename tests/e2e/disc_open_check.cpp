#include "tests/e2e/disc_open_check.h"

#include <mutex>

#include "platform/os/os_report.h"

namespace e2e_disc_opens {

namespace {

// What the demo disc does not hold yet, as the stream paths name it (in lower case): the Classic game's rules,
// its board's names and its property streams come with the Classic game's own data, which is still to be
// written. A line naming one of them is expected until then.
constexpr std::string_view kExpectedMissing[] = {
    "chapters/standard/rules_classic",
    "chapters/standard/names_",
    "chapters/standard/property_",
};

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower;
}

struct Watched {
    std::mutex lock;
    std::string text;
};

Watched& GetWatched() {
    static Watched watched;
    return watched;
}

void Receive(void* context, const char* text) {
    Watched& watched = *static_cast<Watched*>(context);
    const std::lock_guard guard(watched.lock);
    watched.text += text;
}

}  // namespace

std::vector<std::string> UnexpectedOpenFailures(const std::string_view diagnostics) {
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < diagnostics.size()) {
        std::size_t end = diagnostics.find('\n', start);
        if (end == std::string_view::npos) {
            end = diagnostics.size();
        }
        const std::string_view line = diagnostics.substr(start, end - start);
        start = end + 1;
        if (line.find("could not open") == std::string_view::npos &&
            line.find("no free slot for the string table") == std::string_view::npos) {
            continue;
        }
        const std::string lower = Lower(line);
        bool expected = false;
        for (const std::string_view name : kExpectedMissing) {
            expected = expected || lower.find(name) != std::string::npos;
        }
        if (!expected) {
            found.emplace_back(line);
        }
    }
    return found;
}

void Watch() {
    Watched& watched = GetWatched();
    {
        const std::lock_guard guard(watched.lock);
        watched.text.clear();
    }
    Host::SetReportWatch(&Receive, &watched);
}

std::vector<std::string> SeenOpenFailures() {
    Watched& watched = GetWatched();
    const std::lock_guard guard(watched.lock);
    return UnexpectedOpenFailures(watched.text);
}

}  // namespace e2e_disc_opens
