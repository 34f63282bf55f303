// The named-message bus. A message is registered by name and becomes an identity; handlers link to an
// identity with a 16-bit priority; a send calls every linked handler synchronously, highest first and,
// among equal priorities, the most recent link first. Main thread only.
#pragma once
#include <cstdint>

namespace ZTS {

struct CRegisteredMsgs;
class CEventHandler;

// One message as sent. A payload is a pointer or, for the tick messages, a number held in the field.
struct CMsg {
    CRegisteredMsgs* Id = nullptr;
    void* pData = nullptr;

    [[nodiscard]] std::uintptr_t Number() const { return reinterpret_cast<std::uintptr_t>(pData); }
};

// A registered message identity; the null identity refers to nothing. Identities are usually statics.
struct CEventId {
    CRegisteredMsgs* pEventId = nullptr;
    std::int16_t m_linked_count = 0;      // links made through this identity object
    std::int16_t m_registered_count = 0;  // registrations held by this identity object

    [[nodiscard]] bool IsNull() const { return pEventId == nullptr; }
    [[nodiscard]] bool Is(const CMsg& msg) const { return pEventId != nullptr && msg.Id == pEventId; }
};

inline constexpr CEventId ERROR_NOT_A_VALID_MESSAGE_ID{};

class CEventHandler {
public:
    CEventHandler();
    virtual ~CEventHandler();
    CEventHandler(const CEventHandler&) = delete;
    CEventHandler& operator=(const CEventHandler&) = delete;

    virtual void HandleEvents(CMsg& msg) = 0;

    // False when the name is empty or the bus has no room left (then the identity stays null).
    static bool RegisterMsg(CEventId& id, const char* name, const char* format);
    static void UnRegisterMsg(CEventId& id);

    void LinkMsg(CEventId& id, const char* format, std::uint16_t priority);
    // 1 on success, 0 when the payload type differs from the registered one or no link node is free.
    static std::uint32_t LinkMsgToEventHandler(CEventHandler* handler, CEventId& id, const char* format,
                                               std::uint16_t priority);
    void UnLinkMsg(CEventId& id);
    [[nodiscard]] std::uint32_t IsLinked(const CEventId& id) const;

    static void ProcessPendingUnlinks(CRegisteredMsgs* message);

    static inline std::int32_t refCountEventHandlersCreated = 0;
};

// 1 when at least one handler was linked.
std::uint32_t _SendMsg(CMsg& msg);

// Sends through an identity; nothing for the null identity.
std::uint32_t SendMsg(const CEventId& id, void* data = nullptr);

// The first handler linked to a message, or null (deferred deletion walks this).
[[nodiscard]] CEventHandler* FirstLinkedHandler(const CEventId& id);

// Bus figures for diagnostics and tests.
struct BusStatistics {
    std::uint32_t registeredMessages;
    std::uint32_t bucketCount;
    std::uint32_t registryNodesFree;
    std::uint32_t linkNodesInUse;
    std::uint32_t linkNodesFree;
    std::uint32_t nameBytes;
};
[[nodiscard]] BusStatistics GetBusStatistics();

// Looks a message up by name (tests and diagnostics); null when it is not registered.
[[nodiscard]] CRegisteredMsgs* FindRegisteredMsg(const char* name);
[[nodiscard]] const char* GetMsgName(const CRegisteredMsgs* message);
[[nodiscard]] const char* GetMsgFormat(const CRegisteredMsgs* message);
[[nodiscard]] std::int16_t GetMsgRegisteredCount(const CRegisteredMsgs* message);
[[nodiscard]] std::uint32_t GetMsgLinkCount(const CRegisteredMsgs* message);

}  // namespace ZTS
