/*
 * Turns the four running and paused ticks into the game's own events. Initialise registers the
 * events under their names and links the ticks to the manager; after that HandleEvents answers a
 * tick through SendNullEvent, which borrows a body from MessageDataManager for the length of the
 * send. That manager must therefore exist before the first tick, or sends fail and are counted.
 */
#include "framework/events/event_manager.h"

#include "framework/loop/loop_messages.h"
#include "platform/os/os_report.h"

namespace Events {

namespace {
struct EventsNameEntry {
    int index;
    const char* name;
};
constexpr EventsNameEntry kEventsKnownNames[] = {
    {0, "NONE"},
    {1, "PreProcess"},
    {2, "Process"},
    {3, "PausedPreProcess"},
    {4, "PausedProcess"},
    {9, "UpdateCameras"},
    {37, "DebugRender"},
    {73, "CloseStream"},
    {82, "LevelStarting"},
    {101, "LevelStreamEnd"},
    {102, "OverlayInstantBlack"},
};
}  // namespace

const char* gEventsEnumNames(int index) {
    // Entries are found by number, not position, because the table has gaps: 9 gives
    // "UpdateCameras", 5 gives null.
    for (const EventsNameEntry& e : kEventsKnownNames) {
        if (e.index == index) {
            return e.name;
        }
    }
    return nullptr;
}

}  // namespace Events

EventManager::EventManager() {
    SetInstance(this);
}

EventManager::~EventManager() {
    ZTS::CEventId* const ticks[] = {&ZTS::iMsgRunningPreTick, &ZTS::iMsgRunningTick, &ZTS::iMsgPausedPreTick,
                                    &ZTS::iMsgPausedTick};
    for (ZTS::CEventId* id : ticks) {
        // A loop, so that a tick linked more than once is fully unlinked before the manager goes.
        while (IsLinked(*id) != 0 && id->m_linked_count > 0) {
            UnLinkMsg(*id);
        }
    }
}

void EventManager::Initialise() {
    RegisterEvents();
    LinkMsg(ZTS::iMsgRunningPreTick, nullptr, kTickPriority);
    LinkMsg(ZTS::iMsgRunningTick, nullptr, kTickPriority);
    LinkMsg(ZTS::iMsgPausedPreTick, nullptr, kTickPriority);
    LinkMsg(ZTS::iMsgPausedTick, nullptr, kTickPriority);
}

void EventManager::RegisterEvents() {
    for (const EventEntry& e : kEvents) {
        MessageDataManager::RegisterBroadcast(*e.id, 16, Events::gEventsEnumNames(e.nameIndex));
    }
}

bool EventManager::SendNullEvent(const ZTS::CEventId& id) {
    if (id.IsNull()) {
        return false;
    }
    MessageDataManager* const data = MessageDataManager::GetInstance();
    StandardMessageDataHeader* const body = data != nullptr ? data->CreateMsg(MESSAGEDATATYPE_NULL) : nullptr;
    if (body == nullptr) {
        ++s_FailedSends;
        OSReport("EventManager::SendNullEvent - ERROR no message body free, \"%s\" not sent\n",
                 ZTS::GetMsgName(id.pEventId));
        return false;
    }
    MessageDataManager::Send(id, body);
    // Drops the reference CreateMsg gave; the body returns to the pool unless a listener raised
    // m_RefCount during the send.
    data->ReleaseMsg(body);
    return true;
}

void EventManager::HandleEvents(ZTS::CMsg& msg) {
    if (ZTS::iMsgRunningPreTick.Is(msg)) {
        SendNullEvent(ms_PreProcess);
    } else if (ZTS::iMsgRunningTick.Is(msg)) {
        SendNullEvent(ms_Process);
        // Sending is synchronous, so this event goes out after the Process listeners have
        // finished; a paused tick sends no camera event.
        SendNullEvent(ms_UpdateCameras);
    } else if (ZTS::iMsgPausedPreTick.Is(msg)) {
        SendNullEvent(ms_PausedPreProcess);
    } else if (ZTS::iMsgPausedTick.Is(msg)) {
        SendNullEvent(ms_PausedProcess);
    }
}
