/*
 * Starts a program with its three standard streams tied to files in a scratch folder, waits for it
 * by polling, and returns what those files hold along with the exit status. Files rather than
 * pipes let the child write as much as it likes while the parent only sleeps and polls. The folder
 * lasts for one call, so the output is read back before it is removed. A second way of running
 * forks the caller itself and reports only success or failure, and two text searches help judge
 * what a run printed.
 */
#include "tests/e2e/program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace program_process {

namespace {

// A file that can't be opened gives an empty string, as when the program never started.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& input, int timeoutSeconds) {
    static int runs = 0;
    // The process id keeps test processes running side by side apart, and the counter keeps apart
    // the runs within one process.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vantor-process-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the input is fully written
    // before the child opens it.
    std::ofstream(folder / "in", std::ios::binary) << input;
    const std::string in = (folder / "in").string();
    const std::string out = (folder / "out").string();
    const std::string err = (folder / "err").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A scratch working directory: a program's default save root lands there, not in the source tree.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (const std::string& word : argv) {
        args.push_back(const_cast<char*>(word.c_str()));
    }
    args.push_back(nullptr);
    ProcessRun run;
    pid_t pid = 0;
    // The path is used as given, with no search of PATH.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        int status = 0;
        // With WNOHANG, 0 means the child is still running. After a kill, the blocking wait reaps
        // it, so no zombie is left.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                run.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        run.status = !run.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadWhole(out);
    run.err = ReadWhole(err);
    if (run.timedOut) {
        // A run cut short by the host's clock fails on whatever it had not reached yet: say why.
        run.err += "program_process: " + argv[0] + " was still running after " + std::to_string(timeoutSeconds) +
                   " s of the host's time and was stopped\n";
    }
    std::filesystem::remove_all(folder);
    return run;
}

bool RunOnItsOwn(const std::function<void()>& run) {
    // Output still buffered here would be copied by the fork and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        run();
        // The callback has to end the process itself with status 0; merely returning counts as
        // failure.
        std::_Exit(1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::size_t Occurrences(const std::string& printed, const std::string& text) {
    std::size_t count = 0;
    // Matches don't overlap: "aa" is counted twice in "aaaa", at 0 and 2.
    for (std::size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

std::string FirstOutOfOrder(const std::string& printed, const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& text : texts) {
        const std::size_t found = printed.find(text, at);
        if (found == std::string::npos) {
            return "never reached \"" + text + "\" in:\n" + printed.substr(at);
        }
        // Moving one character past the match's start makes a text listed twice need two
        // occurrences.
        at = found + 1;
    }
    return {};
}

}  // namespace program_process
