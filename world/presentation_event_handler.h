// The presentation command-string handler: runs named presentation commands ("name argument").
#pragma once
#include <string>
#include <vector>

namespace Presentation {

class EventHandler {
public:
    static EventHandler* GetMe();
    // Exact name match in the command table; 1 when a command ran, else 0.
    int RunCommandString(const char* command);

    // The command strings run so far, in order.
    std::vector<std::string> mHistory;
};

}  // namespace Presentation
