// The presentation command dispatcher: "name argument" strings, the name looked up whole and
// case-sensitive in a fixed table of 42 commands, the argument all that follows the first blank.
#pragma once
#include <cstddef>

#include "foundation/core/singleton.h"

namespace Presentation {

class EventHandler : public Singleton<EventHandler> {
public:
    static constexpr std::size_t kCommandBufferSize = 256;
    static constexpr std::size_t kCommandCount = 42;

    using Handler = bool (*)(char* argument);  // false when the command could not do its work
    struct EventRecord {
        const char* m_Name;
        Handler m_Handler;
    };

    EventHandler() = default;
    ~EventHandler() override = default;

    // True when a command of that name ran and did its work. A string of 256 characters or more is
    // refused whole; one whose name is not in the table runs nothing. The string is never changed.
    static bool RunCommandString(const char* command);
    [[nodiscard]] static const EventRecord& GetRecord(std::size_t index);
};

extern EventHandler gEventHandler;

}  // namespace Presentation
