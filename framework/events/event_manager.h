// Turns the flow controller's ticks into the game's own events, each sent with a fresh body from the
// message data manager.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"
#include "framework/events/message_data.h"
#include "framework/messages/event_handler.h"

namespace Events {
inline constexpr int kEventCount = 103;
// The game's event names by event number; only the entries this game registers are kept, the rest
// are null.
[[nodiscard]] const char* gEventsEnumNames(int index);
}  // namespace Events

class EventManager : public BasicSingleton<EventManager>, public ZTS::CEventHandler {
public:
    static constexpr std::uint16_t kTickPriority = 0x8000;

    EventManager();
    ~EventManager() override;

    void Initialise();
    static void RegisterEvents();
    void HandleEvents(ZTS::CMsg& msg) override;

    // Creates a NULL body, sends it on the identity and releases it. When no body can be had the event
    // is not sent (listeners would read a null body): false, and a diagnostic.
    static bool SendNullEvent(const ZTS::CEventId& id);
    [[nodiscard]] static std::uint32_t FailedSends() { return s_FailedSends; }

    static inline ZTS::CEventId ms_PreProcess;
    static inline ZTS::CEventId ms_Process;
    static inline ZTS::CEventId ms_PausedPreProcess;
    static inline ZTS::CEventId ms_PausedProcess;
    static inline ZTS::CEventId ms_UpdateCameras;
    static inline ZTS::CEventId ms_DebugRender;
    static inline ZTS::CEventId ms_CloseStream;
    static inline ZTS::CEventId ms_LevelStreamEnd;
    static inline ZTS::CEventId ms_LevelStarting;

    struct EventEntry {
        ZTS::CEventId* id;
        int nameIndex;
    };
    // In registration order.
    static constexpr EventEntry kEvents[9] = {
        {&ms_PreProcess, 1},    {&ms_Process, 2},          {&ms_PausedPreProcess, 3},
        {&ms_PausedProcess, 4}, {&ms_UpdateCameras, 9},    {&ms_DebugRender, 37},
        {&ms_CloseStream, 73},  {&ms_LevelStreamEnd, 101}, {&ms_LevelStarting, 82},
    };

private:
    static inline std::uint32_t s_FailedSends = 0;
};
