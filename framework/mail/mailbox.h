// Named mailboxes read independently by several handles (a message lives until every reader bound at
// posting time has read it), and single-owner private mailboxes read first in, first out.
#pragma once
#include <cstdint>

#include "framework/mail/mail_message.h"

class cMailbox {
public:
    static constexpr int kNameSize = 64;

    cMailbox() { Init(); }
    explicit cMailbox(const char* name);
    ~cMailbox();
    cMailbox(const cMailbox&) = delete;
    cMailbox& operator=(const cMailbox&) = delete;

    void Init();
    // Copies at most 63 characters and lists the mailbox globally.
    void Register(const char* name);

    // Appends a reference; an unread reference (count 0) is deleted at once.
    void Append(cMailMessageReference* reference);
    void Unlink(cMailMessageReference* reference);
    // The first listed reference numbered at least sequence, or null.
    [[nodiscard]] cMailMessageReference* FindFrom(std::uint32_t sequence) const;

    char mName[kNameSize];
    cMailMessageReference* mpFirstMessage;
    cMailMessageReference* mpLastMessage;
    cMailbox* mpNextMailbox;
    std::uint32_t muReadHandleCount;
    std::uint32_t mRegistered;
};

class cMailboxHandle {
public:
    static constexpr std::uint32_t kFlagReader = 1u << 0;
    static constexpr std::uint32_t kFlagUser = 1u << 1;

    void Create() {}
    void Destroy() {}
    // Sees only messages posted from now on.
    bool Init(cMailbox* mailbox, bool reader, bool flag);
    // A reader gives up its share of every message it has not read.
    bool Deinit();
    // The mail system owns the body from here on.
    void SendMail(cMailMessage* message);
    [[nodiscard]] cMailMessage* GetMail() const;
    void SetMailAsReadAndDelete();

    cMailbox* mpMailbox = nullptr;
    std::uint32_t muReadSequenceNumber = 0;
    std::uint32_t muFlags = 0;
};

class cPrivateMailbox {
public:
    void Create() {}
    void Destroy() {}
    bool Init();
    bool Deinit();
    // The new reference, or null when the pool is empty (the body has then been freed).
    cMailMessageReference* SendMail(cMailMessage* message);
    [[nodiscard]] cMailMessage* GetMail() const;
    void SetMailAsReadAndDelete();
    void DeleteMessage(cMailMessageReference* reference);

    cMailMessageReference* mpFirstMessage = nullptr;
    cMailMessageReference* mpLastMessage = nullptr;
    std::uint32_t muReadSequenceNumber = 0;

private:
    void Unlink(cMailMessageReference* reference);
};
