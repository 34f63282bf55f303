#include "platform/os/os_reset.h"

#include <signal.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/os/os_interrupt_lock.h"
#include "platform/os/os_leak_check.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"

namespace {

std::atomic<OSResetCallback> gResetCallback{nullptr};
std::atomic<OSPowerCallback> gPowerCallback{nullptr};
std::atomic<int> gResetPresses{0};    // presses not yet seen down by a poll
std::atomic<bool> gResetDown{false};  // the button reads down until the next poll
std::atomic<int> gPowerRequests{0};   // raised since the power callback was installed
std::vector<char*> gArguments;
std::atomic<bool> gEnding{false};  // a restart or power-off is under way
std::atomic<bool> gLaunchReplaces{false};
std::atomic<bool> gLaunchRestarts{false};
std::string gOwnExecutable;
std::atomic<void (*)()> gEndOfRunReport{nullptr};
std::atomic<void (*)()> gEndOfRunOutput{nullptr};
std::atomic<Host::LaunchHook> gLaunchHook{nullptr};

void ReportEndOfRun() {
    if (void (*finish)() = gEndOfRunOutput.exchange(nullptr)) {
        finish();
    }
    if (void (*report)() = gEndOfRunReport.exchange(nullptr)) {
        report();
    }
}

// One restart or power-off, whichever threads ask: a later caller waits for the first to end the process.
void ClaimTheEnd() {
    if (gEnding.exchange(true)) {
        for (;;) {
            pause();
        }
    }
}

[[noreturn]] void EndProcess(int status) {
    ReportEndOfRun();
    Host::FlushOutput();
    std::fflush(stdout);
    std::fflush(stderr);
    // Static objects are not torn down: on the console nothing runs after the power goes. The
    // sanitizer build still checks for leaks, which its own exit handler would have done.
    Host::CheckForLeaks();
    _exit(status);
}

// Starts the program again with its arguments, each of `replacing` in place of an earlier option of its
// name; when that fails (or none were recorded), powers off.
[[noreturn]] void StartAgain(const char* caller, const std::vector<std::string>& replacing = {}) {
    ReportEndOfRun();
    Host::FlushOutput();
    std::fflush(stdout);
    std::fflush(stderr);
    if (!gArguments.empty()) {
        std::vector<std::string> words(gArguments.begin(), gArguments.end() - 1);  // without the closing null
        words = Host::ReplaceOptions(words, replacing);
        std::vector<char*> arguments;
        for (std::string& word : words) {
            arguments.push_back(word.data());
        }
        arguments.push_back(nullptr);
        execv("/proc/self/exe", arguments.data());
        OSReport("%s - cannot start the program again; powering off\n", caller);
    }
    EndProcess(0);
}

}  // namespace

OSResetCallback OSSetResetCallback(OSResetCallback callback) {
    return gResetCallback.exchange(callback);
}

OSPowerCallback OSSetPowerCallback(OSPowerCallback callback) {
    // A new callback has seen no request yet: an earlier one, taken by the callback before it, is not
    // pending for this one.
    const OSPowerCallback previous = gPowerCallback.exchange(callback);
    gPowerRequests.store(0);
    return previous;
}

bool OSGetResetButtonState() {
    // A press reads down at exactly one poll and up at the next: the press-and-release of SIGHUP.
    if (gResetDown.exchange(false)) {
        return false;
    }
    int pending = gResetPresses.load();
    while (pending > 0) {
        if (gResetPresses.compare_exchange_weak(pending, pending - 1)) {
            gResetDown.store(true);
            return true;
        }
    }
    return false;
}

void OSRestart(std::uint32_t resetCode) {
    ClaimTheEnd();
    OSReport("OSRestart(%u)\n", resetCode);
    StartAgain("OSRestart");
}

void OSShutdownSystem() {
    ClaimTheEnd();
    OSReport("OSShutdownSystem\n");
    EndProcess(0);
}

void OSReturnToMenu() {
    ClaimTheEnd();
    OSReport("OSReturnToMenu\n");
    EndProcess(0);
}

void OSExecl(const char* path, const char* argument) {
    const std::string target = path != nullptr ? path : "";
    const bool argued = argument != nullptr && *argument != 0;
    const std::string shown = argued ? target + ", " + argument : target;
    if (!gLaunchReplaces.load() && !gLaunchRestarts.load()) {
        ClaimTheEnd();
        OSReport("OSExecl(%s)\n", shown.c_str());
        EndProcess(0);
    }
    // Only ever this program itself: a path read from the disc never names what the host runs.
    if (target.empty() || target != gOwnExecutable || gArguments.empty()) {
        OSReport("OSExecl(%s) - nothing on this host runs it; the launch returns\n", shown.c_str());
        return;
    }
    ClaimTheEnd();
    OSReport("OSExecl(%s)\n", shown.c_str());
    std::vector<std::string> replacing;
    if (argued) {
        replacing.emplace_back(argument);
    }
    if (const Host::LaunchHook hook = gLaunchHook.load()) {
        hook(replacing);
    }
    StartAgain("OSExecl", replacing);
}

namespace Host {

void SetLaunchReplacesProgram(bool replaces) {
    gLaunchReplaces.store(replaces);
}

std::vector<std::string> ReplaceOptions(const std::vector<std::string>& words, const std::vector<std::string>& replacing) {
    const auto name = [](const std::string_view word) { return word.substr(0, word.find('=')); };
    const auto same = [&name](const std::string_view a, const std::string_view b) {
        const std::string_view x = name(a);
        const std::string_view y = name(b);
        return x.size() == y.size() && strncasecmp(x.data(), y.data(), x.size()) == 0;
    };
    std::vector<std::string> out;
    for (const std::string& word : words) {
        if (out.empty() || std::none_of(replacing.begin(), replacing.end(),
                                        [&](const std::string& with) { return same(word, with); })) {
            out.push_back(word);
        }
    }
    out.insert(out.end(), replacing.begin(), replacing.end());
    return out;
}

void SetLaunchRestartsProgram(const bool restarts) {
    gLaunchRestarts.store(restarts);
}

void SetLaunchHook(const LaunchHook hook) {
    gLaunchHook.store(hook);
}

void SetEndOfRunReport(void (*report)()) {
    gEndOfRunReport.store(report);
}

void SetEndOfRunOutput(void (*finish)()) {
    gEndOfRunOutput.store(finish);
}

bool LaunchReplacesProgram() {
    return gLaunchReplaces.load();
}

void SetOwnExecutable(const char* discPath) {
    gOwnExecutable = discPath != nullptr ? discPath : "";
}

void SetRestartArguments(int argc, char** argv) {
    gArguments.assign(argv, argv + argc);
    gArguments.push_back(nullptr);
}

void EndRunFailed(const char* message) {
    ClaimTheEnd();
    OSReport("%s\n", message != nullptr ? message : "the run cannot go on");
    EndProcess(1);
}

void RaisePowerRequest() {
    // A second request to the same callback means the game has not acted on the first: stop now, as
    // holding the console's power button does.
    if (gPowerRequests.fetch_add(1) > 0) {
        OSShutdownSystem();
    }
    std::lock_guard guard(InterruptLock());
    if (OSPowerCallback callback = gPowerCallback.load()) {
        callback();
    } else {
        OSShutdownSystem();
    }
}

void RaiseResetRequest() {
    gResetPresses.fetch_add(1);
    std::lock_guard guard(InterruptLock());
    if (OSResetCallback callback = gResetCallback.load()) {
        callback();
    }
}

void ListenForSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        // Blocked here, so every thread started later leaves them to the listener.
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread([set] {
            for (;;) {
                int signal = 0;
                if (sigwait(&set, &signal) != 0) {
                    continue;
                }
                if (signal == SIGHUP) {
                    RaiseResetRequest();
                } else {
                    RaisePowerRequest();
                }
            }
        }).detach();
    });
}

}  // namespace Host
