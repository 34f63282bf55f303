// Mail message bodies, their classes and the references that list a posted message in a mailbox.
#pragma once
#include <cstdint>

// The header of every message body; the body continues with the class's own data.
struct cMailMessage {
    std::uint32_t muID;    // the message class id
    std::uint32_t muSize;  // the body size in bytes
};

// One static record per message class; the post office numbers the classes in its Init pass, so ids
// are valid only after module initialisation (the most recently constructed class gets id 1).
class cMailMessageClassInfo {
public:
    cMailMessageClassInfo(const char* name, std::uint32_t* classId, std::uint32_t size);
    ~cMailMessageClassInfo();
    cMailMessageClassInfo(const cMailMessageClassInfo&) = delete;
    cMailMessageClassInfo& operator=(const cMailMessageClassInfo&) = delete;

    const char* mpName;
    std::uint32_t* mpClassID;
    std::uint32_t muSize;
    cMailMessageClassInfo* mpNext = nullptr;
};

// One posted copy of a message in a mailbox, from the post office's pool.
struct cMailMessageReference {
    std::uint32_t muSequenceNumber = 0;  // global posting order
    void* mpData = nullptr;              // the body
    std::uint32_t muDataSize = 0;
    std::int32_t muRefCount = 0;  // readers still to read it
    cMailMessageReference* mpPrevMessage = nullptr;
    cMailMessageReference* mpNextMessage = nullptr;
};
