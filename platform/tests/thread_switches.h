// What the host's scheduler counts for a thread of this process, for tests of who a change wakes.
#pragma once
#include <dirent.h>

#include <fstream>
#include <string>

namespace thread_switches {

// How many times the host thread has given up its processor to wait; -1 when it cannot be read.
inline long Voluntary(long threadId) {
    std::ifstream status("/proc/self/task/" + std::to_string(threadId) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(key.size()));
        }
    }
    return -1;
}

// The id of the process's thread of that name, or 0.
inline long ThreadNamed(const std::string& name) {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return 0;
    }
    long found = 0;
    while (const dirent* entry = readdir(tasks)) {
        std::ifstream comm("/proc/self/task/" + std::string(entry->d_name) + "/comm");
        std::string line;
        if (entry->d_name[0] != '.' && std::getline(comm, line) && line == name) {
            found = std::stol(entry->d_name);
            break;
        }
    }
    closedir(tasks);
    return found;
}

}  // namespace thread_switches
