#include "world/presentation_event_handler.h"

#include <cstring>

#include "world/world_services.h"

namespace Presentation {

namespace {

// The command table. The boot flow's tasks arrive with the presentation flow; until then the command
// is known and starts nothing.
const char* const kCommands[] = {"TriggerBootupFlow"};

class cWorldServices final : public iWorldServices {
public:
    cWorldServices() { Service<iWorldServices>::Install(this); }
    int RunCommandString(const char* command) override { return EventHandler::GetMe()->RunCommandString(command); }
};

cWorldServices gWorldServices;

}  // namespace

EventHandler* EventHandler::GetMe() {
    static EventHandler handler;
    return &handler;
}

int EventHandler::RunCommandString(const char* command) {
    if (command == nullptr) {
        return 0;
    }
    const char* blank = std::strchr(command, ' ');
    const std::size_t length = blank != nullptr ? static_cast<std::size_t>(blank - command) : std::strlen(command);
    for (const char* name : kCommands) {
        if (std::strlen(name) == length && std::strncmp(name, command, length) == 0) {
            mHistory.emplace_back(command);
            return 1;
        }
    }
    return 0;
}

}  // namespace Presentation
