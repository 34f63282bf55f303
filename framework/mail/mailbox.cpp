/*
 * Carries posted messages from senders to readers through doubly linked lists of references. In a
 * shared mailbox the post office numbers each message, and its reference starts with one share per
 * bound reader. A reader gives its share back when it reads the message or unbinds, and the last
 * share returned frees the message. A private mailbox has one owner and frees a message as soon as
 * it is marked read.
 */
#include "framework/mail/mailbox.h"

#include <cstring>

#include "framework/mail/post_office.h"

namespace {

void MailLinkAtEnd(cMailMessageReference*& first, cMailMessageReference*& last, cMailMessageReference* reference) {
    reference->mpNextMessage = nullptr;
    reference->mpPrevMessage = last;
    if (last != nullptr) {
        last->mpNextMessage = reference;
    } else {
        first = reference;
    }
    last = reference;
}

// The reference must be in the list given by first and last: with null neighbours it counts as
// both head and tail, so an unlisted one would empty the list.
void MailUnlink(cMailMessageReference*& first, cMailMessageReference*& last, cMailMessageReference* reference) {
    if (reference->mpPrevMessage != nullptr) {
        reference->mpPrevMessage->mpNextMessage = reference->mpNextMessage;
    } else {
        first = reference->mpNextMessage;
    }
    if (reference->mpNextMessage != nullptr) {
        reference->mpNextMessage->mpPrevMessage = reference->mpPrevMessage;
    } else {
        last = reference->mpPrevMessage;
    }
    reference->mpPrevMessage = nullptr;
    reference->mpNextMessage = nullptr;
}

void MailDelete(cMailMessageReference* reference) {
    if (cPostOffice* office = cPostOffice::GetMe()) {
        office->DeleteMessage(reference);
    }
}

}  // namespace

cMailbox::cMailbox(const char* name) {
    Init();
    Register(name);
}

cMailbox::~cMailbox() {
    if (mRegistered == 0) {
        return;
    }
    // Walks the pointers that lead to the mailboxes, so removing the head needs no case of its
    // own.
    for (cMailbox** link = &cPostOffice::spFirstMailbox; *link != nullptr; link = &(*link)->mpNextMailbox) {
        if (*link == this) {
            *link = mpNextMailbox;
            break;
        }
    }
}

void cMailbox::Init() {
    mName[0] = '\0';
    mpFirstMessage = nullptr;
    mpLastMessage = nullptr;
    mpNextMailbox = nullptr;
    muReadHandleCount = 0;
    mRegistered = 0;
}

void cMailbox::Register(const char* name) {
    // A 70-character name keeps its first 63 characters and the terminator takes the last byte; a
    // null name becomes an empty one.
    std::size_t length = name != nullptr ? strnlen(name, kNameSize - 1) : 0;
    if (length > 0) {
        std::memcpy(mName, name, length);
    }
    mName[length] = '\0';
    // A second call only renames the mailbox. Linking it again could make it its own successor,
    // and walks of the list would not end.
    if (mRegistered == 0) {
        mpNextMailbox = cPostOffice::spFirstMailbox;
        cPostOffice::spFirstMailbox = this;
        mRegistered = 1;
    }
}

void cMailbox::Append(cMailMessageReference* reference) {
    MailLinkAtEnd(mpFirstMessage, mpLastMessage, reference);
}

void cMailbox::Unlink(cMailMessageReference* reference) {
    MailUnlink(mpFirstMessage, mpLastMessage, reference);
}

// Numbers are shared by all mailboxes, so a list can have gaps: a reader at 5 in a mailbox holding
// 3 and 7 gets 7. References are appended in posting order, so the first match is the oldest
// unread one.
cMailMessageReference* cMailbox::FindFrom(std::uint32_t sequence) const {
    for (cMailMessageReference* r = mpFirstMessage; r != nullptr; r = r->mpNextMessage) {
        if (r->muSequenceNumber >= sequence) {
            return r;
        }
    }
    return nullptr;
}

bool cMailboxHandle::Init(cMailbox* mailbox, bool reader, bool flag) {
    const cPostOffice* office = cPostOffice::GetMe();
    mpMailbox = mailbox;
    // This is the number the next message will get: if it is 12, earlier messages stop at 11 and
    // FindFrom passes over them.
    muReadSequenceNumber = office != nullptr ? office->GetMasterSequenceNumber() : 0;
    muFlags = 0;
    if (reader) {
        muFlags |= kFlagReader;
        if (mailbox != nullptr) {
            ++mailbox->muReadHandleCount;
        }
    }
    if (flag) {
        muFlags |= kFlagUser;
    }
    return true;
}

bool cMailboxHandle::Deinit() {
    if (mpMailbox != nullptr && (muFlags & kFlagReader) != 0) {
        for (cMailMessageReference* r = mpMailbox->mpFirstMessage; r != nullptr;) {
            // Taken first, since Unlink clears the links and MailDelete gives the reference away.
            cMailMessageReference* const next = r->mpNextMessage;
            // This handle holds no share in messages below its read position, so their counts must
            // not change. At position 4, a list of 3, 4, 5 loses a share on 4 and 5 only.
            if (r->muSequenceNumber >= muReadSequenceNumber && --r->muRefCount <= 0) {
                mpMailbox->Unlink(r);
                MailDelete(r);
            }
            r = next;
        }
        --mpMailbox->muReadHandleCount;
    }
    // Cleared so that a second Deinit cannot lower the reader count again.
    mpMailbox = nullptr;
    muFlags = 0;
    return true;
}

void cMailboxHandle::SendMail(cMailMessage* message) {
    cPostOffice* const office = cPostOffice::GetMe();
    if (mpMailbox == nullptr || message == nullptr || office == nullptr) {
        return;
    }
    cMailMessageReference* const reference = office->NewMessage(message, message->muSize);
    if (reference == nullptr) {
        return;
    }
    // Fixed at posting time: with two readers it starts at 2, and a reader bound later starts past
    // this message and holds no share in it.
    reference->muRefCount = static_cast<std::int32_t>(mpMailbox->muReadHandleCount);
    mpMailbox->Append(reference);
    if (reference->muRefCount == 0) {  // nobody reads this mailbox
        mpMailbox->Unlink(reference);
        office->DeleteMessage(reference);
    }
}

// Does not advance: repeated calls return the same body until SetMailAsReadAndDelete, which may
// free it.
cMailMessage* cMailboxHandle::GetMail() const {
    if (mpMailbox == nullptr) {
        return nullptr;
    }
    const cMailMessageReference* r = mpMailbox->FindFrom(muReadSequenceNumber);
    return r != nullptr ? static_cast<cMailMessage*>(r->mpData) : nullptr;
}

// Gives up one share, so the handle must be bound as a reader; otherwise it would use up the share
// of another.
void cMailboxHandle::SetMailAsReadAndDelete() {
    if (mpMailbox == nullptr) {
        return;
    }
    cMailMessageReference* const r = mpMailbox->FindFrom(muReadSequenceNumber);
    if (r == nullptr) {
        return;
    }
    muReadSequenceNumber = r->muSequenceNumber + 1;
    if (--r->muRefCount <= 0) {
        mpMailbox->Unlink(r);
        MailDelete(r);
    }
}

// Forgets the list without freeing it, so the mailbox must hold no messages at this point.
bool cPrivateMailbox::Init() {
    mpFirstMessage = nullptr;
    mpLastMessage = nullptr;
    return true;
}

bool cPrivateMailbox::Deinit() {
    while (mpFirstMessage != nullptr) {
        // DeleteMessage moves mpFirstMessage on, which is what ends the loop.
        DeleteMessage(mpFirstMessage);
    }
    return true;
}

cMailMessageReference* cPrivateMailbox::SendMail(cMailMessage* message) {
    cPostOffice* const office = cPostOffice::GetMe();
    if (message == nullptr || office == nullptr) {
        return nullptr;
    }
    cMailMessageReference* const reference = office->NewMessage(message, message->muSize);
    if (reference != nullptr) {
        MailLinkAtEnd(mpFirstMessage, mpLastMessage, reference);
    }
    return reference;
}

cMailMessage* cPrivateMailbox::GetMail() const {
    return mpFirstMessage != nullptr ? static_cast<cMailMessage*>(mpFirstMessage->mpData) : nullptr;
}

void cPrivateMailbox::SetMailAsReadAndDelete() {
    if (mpFirstMessage == nullptr) {
        return;
    }
    muReadSequenceNumber = mpFirstMessage->muSequenceNumber + 1;
    DeleteMessage(mpFirstMessage);
}

void cPrivateMailbox::Unlink(cMailMessageReference* reference) {
    MailUnlink(mpFirstMessage, mpLastMessage, reference);
}

void cPrivateMailbox::DeleteMessage(cMailMessageReference* reference) {
    if (reference == nullptr) {
        return;
    }
    Unlink(reference);
    MailDelete(reference);
}
