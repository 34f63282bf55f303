/*
 * Loads a script from a file under a size limit, and can put a text back on standard input through
 * a pipe. The two functions share no state.
 */
#include "platform/wpad/script_file.h"

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace Host::Wpad {

// error must point to a string, since each failure writes to it; success leaves it alone. A file
// of exactly max bytes is accepted.
bool ReadScriptFile(const std::string& path, std::string& out, std::size_t max, std::string* error) {
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "the remote script \"" + path + "\" cannot be opened";
        return false;
    }
    char bytes[4096];
    // The last, short block makes read fail but still has a count. A file of 5000 bytes gives
    // 4096, then 904, then 0, which ends the loop.
    while (in.read(bytes, sizeof bytes) || in.gcount() > 0) {
        const auto n = static_cast<std::size_t>(in.gcount());
        if (out.size() + n > max) {
            out.clear();
            *error = "the remote script \"" + path + "\" is longer than " + std::to_string(max) + " bytes";
            return false;
        }
        out.append(bytes, n);
    }
    // Reaching the end also sets the fail bit, so only bad tells a real read error.
    if (in.bad()) {
        out.clear();
        *error = "the remote script \"" + path + "\" cannot be read";
        return false;
    }
    return true;
}

bool FeedStandardInput(const std::string& text) {
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0) {
        return false;
    }
    // A pipe holds a limited amount, so writing a long text here, before anything reads it, would
    // block for good. The child does the waiting instead.
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child == 0) {
        // Only calls safe after a fork of a threaded process: write, close and _exit.
        close(ends[0]);
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(ends[1], text.data() + done, text.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        close(ends[1]);
        // Skips the exit handlers and the flushing of stdio buffers copied from the parent.
        _exit(0);
    }
    // While this end stays open the reader would never see the end of the text.
    close(ends[1]);
    const bool placed = dup2(ends[0], STDIN_FILENO) >= 0;
    close(ends[0]);
    return placed;
}

}  // namespace Host::Wpad
