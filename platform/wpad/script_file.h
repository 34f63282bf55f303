// A remote script kept in a file on the host (remote_script.h in programs/play has its grammar).
#pragma once
#include <cstddef>
#include <string>

namespace Host::Wpad {

// Reads the file whole into out. False, with the reason in *error, when it cannot be opened or read or
// holds more than max bytes; out is empty then.
bool ReadScriptFile(const std::string& path, std::string& out, std::size_t max, std::string* error);

// Makes the text the program's standard input again, for a program that read its script from there and
// starts itself afresh: a pipe that a child process fills and closes. False when no pipe or child can
// be made (standard input is left as it was).
bool FeedStandardInput(const std::string& text);

}  // namespace Host::Wpad
