/*
 * Sends the tick messages of one simulation step and keeps the frame number. Open registers the
 * messages before the first Poll, and SelectActiveTriple picks which pre-tick, tick and post-tick
 * Poll sends. Once those are out, Poll deletes the handlers linked to iMsgDeleteEntity.
 */
#include "framework/loop/loop_messages.h"
#include "framework/loop/main_loop.h"
#include "framework/loop/tick_messages.h"

namespace ZTS::MainLoop {

namespace {

struct TickTriple {
    CEventId* pre;
    CEventId* tick;
    CEventId* post;
};

// Poll reads this again at each send, so a switch made by a pre-tick handler already changes the
// tick that follows it.
TickTriple gActive{&iMsgGSCRunningPreTick, &iMsgGSCRunningTick, &iMsgGSCRunningPostTick};
std::uint32_t gFrameNumber = 0;

}  // namespace

void SelectActiveTriple(bool gscTriple) {
    gActive = gscTriple ? TickTriple{&iMsgGSCRunningPreTick, &iMsgGSCRunningTick, &iMsgGSCRunningPostTick}
                        : TickTriple{&iMsgRunningPreTick, &iMsgRunningTick, &iMsgRunningPostTick};
}

namespace Logic {

void Open() {
    struct Entry {
        CEventId* id;
        const char* name;
        const char* format;
    };
    // Only the ticks have a payload format, matching the frame number that Poll passes. The paused
    // messages are registered too, though neither choice of triple sends them.
    const Entry entries[] = {
        {&iMsgSetRunningMode, "iMsgSetRunningMode", nullptr},
        {&iMsgSetPausedMode, "iMsgSetPausedMode", nullptr},
        {&iMsgSetFrozenMode, "iMsgSetFrozenMode", nullptr},
        {&iMsgRunningPreTick, "iMsgRunningPreTick", nullptr},
        {&iMsgRunningTick, "iMsgRunningTick", "ZtUInt32"},
        {&iMsgRunningPostTick, "iMsgRunningPostTick", nullptr},
        {&iMsgPausedPreTick, "iMsgPausedPreTick", nullptr},
        {&iMsgPausedTick, "iMsgPausedTick", "ZtUInt32"},
        {&iMsgPausedPostTick, "iMsgPausedPostTick", nullptr},
        {&iMsgGSCRunningPreTick, "iMsgGSCRunningPreTick", nullptr},
        {&iMsgGSCRunningTick, "iMsgGSCRunningTick", "ZtUInt32"},
        {&iMsgGSCRunningPostTick, "iMsgGSCRunningPostTick", nullptr},
        {&iMsgGSCPausedPreTick, "iMsgGSCPausedPreTick", nullptr},
        {&iMsgGSCPausedTick, "iMsgGSCPausedTick", "ZtUInt32"},
        {&iMsgGSCPausedPostTick, "iMsgGSCPausedPostTick", nullptr},
    };
    for (const Entry& e : entries) {
        CEventHandler::RegisterMsg(*e.id, e.name, e.format);
    }
}

void Poll() {
    SendMsg(*gActive.pre);
    // The field holds the number itself, not a pointer to it.
    void* const frame = reinterpret_cast<void*>(static_cast<std::uintptr_t>(gFrameNumber));
    // Counted up before the send: handlers of the first tick get 0 as payload while GetFrameNumber
    // already returns 1. During the pre-tick it still returns 0.
    ++gFrameNumber;
    SendMsg(*gActive.tick, frame);
    SendMsg(*gActive.post);
    // Deferred deletion: the handler base unlinks each one as it goes, so the list runs dry.
    while (CEventHandler* handler = FirstLinkedHandler(iMsgDeleteEntity)) {
        // Deleting after the post-tick means no handler is removed here while this step's messages
        // are going out.
        delete handler;
    }
}

// Counts the ticks since the last reset and wraps to 0 after 4294967295.
std::uint32_t GetFrameNumber() { return gFrameNumber; }

void ResetFrameNumber() { gFrameNumber = 0; }

}  // namespace Logic
}  // namespace ZTS::MainLoop
