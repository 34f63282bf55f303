// Typed, reference-counted message bodies of the game events, from a fixed pool: sending an event never
// allocates. Broadcasts registered through the manager all carry the payload type "SMDH".
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"
#include "framework/messages/event_handler.h"

enum MessageDataType : std::int32_t {
    MESSAGEDATATYPE_INVALID = 0,  // the body is free
    MESSAGEDATATYPE_IGNORE = 1,
    MESSAGEDATATYPE_NULL = 2,
    MESSAGEDATATYPE_FLOAT = 3,
    MESSAGEDATATYPE_FLOAT_ARRAY = 4,
    MESSAGEDATATYPE_INT = 5,
    MESSAGEDATATYPE_INT_ARRAY = 6,
    MESSAGEDATATYPE_TRIGGER_BOX = 7,
    MESSAGEDATATYPE_TEST = 8,
    MESSAGEDATATYPE_OSD_EVENT = 9,
    MESSAGEDATATYPE_VORBLE = 10,
    MESSAGEDATATYPE_IMPACT = 11,
    MESSAGEDATATYPE_CAMERA_FOCUS = 12,
    MESSAGEDATATYPE_COLLISION_INFO = 13,
    MESSAGEDATATYPE_GENERATOR = 14,
    MESSAGEDATATYPE_GENERIC_VOID = 100,
    MESSAGEDATATYPE_AGENT_MESSAGE_DATA = 102,
    MESSAGEDATATYPE_AUDIO_ANIM_EVENT = 103,
    // 104 to 109: further game-specific kinds.
    MESSAGEDATATYPECOUNT = 110,
};

struct StandardMessageDataHeader {
    MessageDataType m_Type = MESSAGEDATATYPE_INVALID;
    std::int32_t m_RefCount = 0;  // holders; 0 = free
    std::int32_t m_PadSpaceFor16byteAlign1 = 0;
    std::int32_t m_PadSpaceFor16byteAlign2 = 0;
};
static_assert(sizeof(StandardMessageDataHeader) == 16);

class MessageDataManager : public BasicSingleton<MessageDataManager> {
public:
    static constexpr int kPoolSize = 128;
    static constexpr const char* kPayloadType = "SMDH";

    struct MessageBigPad : StandardMessageDataHeader {
        std::uint8_t mPad[64];  // the body's own data; not cleared between uses
    };
    static_assert(sizeof(MessageBigPad) == 80);

    MessageDataManager();
    ~MessageDataManager();

    void Initialise();

    // Registers the message by name with the payload type "SMDH"; the count is not used.
    static bool RegisterBroadcast(ZTS::CEventId& id, int count, const char* name);
    // Both do nothing for the null identity.
    static void Link(ZTS::CEventHandler* handler, ZTS::CEventId& id, std::uint32_t priority);
    static void UnLink(ZTS::CEventHandler* handler, ZTS::CEventId& id);
    // Synchronous; nothing for the null identity.
    static void Send(const ZTS::CEventId& id, StandardMessageDataHeader* body);

    // A body with one reference and the type, or null when every body is held.
    [[nodiscard]] StandardMessageDataHeader* CreateMsg(MessageDataType type);
    // Drops one reference; a free body (or null) is left alone.
    void ReleaseMsg(StandardMessageDataHeader* body);

    [[nodiscard]] int HeldCount() const;
    [[nodiscard]] const MessageBigPad* Pads() const { return m_MessageArray; }

private:
    MessageBigPad* m_PotentiallyFreeMessage = nullptr;  // where the next search starts
    MessageBigPad m_MessageArray[kPoolSize];
};
