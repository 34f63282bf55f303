// Runs one of the built programs as a process of its own, as a user would from a shell: its arguments, a
// text on standard input, and what it printed and its exit status back.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace program_process {

struct ProcessRun {
    int status = -1;  // the exit status; -1 when it was killed or never started
    bool timedOut = false;
    std::string out;  // standard output
    std::string err;  // standard error
};

// The program and its arguments (argv[0] is the program's path), run in a scratch working directory; it is
// killed after the time allowed.
[[nodiscard]] ProcessRun RunProcess(const std::vector<std::string>& argv, const std::string& input = {},
                                    int timeoutSeconds = 120);

// Runs one start of the program, in-process, in a forked process of its own, as each start of the console
// is; true when it ended with status 0. A test's starts follow each other inside one death test, so that
// they share their save root whichever way the death test starts its process.
[[nodiscard]] bool RunOnItsOwn(const std::function<void()>& run);

// How many times the text stands in what a run printed, counting from the end of each.
[[nodiscard]] std::size_t Occurrences(const std::string& printed, const std::string& text);

// The first of the texts that does not stand in what a run printed after the one before it, with what was printed
// from there on; empty when each comes in their order.
[[nodiscard]] std::string FirstOutOfOrder(const std::string& printed, const std::vector<std::string>& texts);

}  // namespace program_process
