/*
 * Supplies the mail system with class ids, numbered references and the release of message bodies.
 * Class records link themselves into a static list as they are constructed, and Init walks that
 * list to number them. PreInit must run before a message is created, because it provides the
 * allocator for the bodies and the pool for the references.
 */
#include "framework/mail/post_office.h"

#include <strings.h>
#include <new>

#include "framework/mail/mailbox.h"

cMailMessageClassInfo::cMailMessageClassInfo(const char* name, std::uint32_t* classId, std::uint32_t size)
    : mpName(name), mpClassID(classId), muSize(size), mpNext(cPostOffice::spFirstMailMessageClassInfo) {
    cPostOffice::spFirstMailMessageClassInfo = this;
}

cMailMessageClassInfo::~cMailMessageClassInfo() {
    for (cMailMessageClassInfo** link = &cPostOffice::spFirstMailMessageClassInfo; *link != nullptr;
         link = &(*link)->mpNext) {
        if (*link == this) {
            *link = mpNext;
            break;
        }
    }
}

cPostOffice::cPostOffice() {
    s_pInstance = this;
}

// Clears the instance only if it is still this one, so destroying an older post office leaves a
// newer one in place. The pool may already have been released by PostDeInit, so its DeInit must
// accept a second call.
cPostOffice::~cPostOffice() {
    mBlockAllocator.DeInit();
    if (s_pInstance == this) {
        s_pInstance = nullptr;
    }
}

eCallResult cPostOffice::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpAllocator = allocator;
    // Numbering restarts here: a handle kept from before at position 40 would pass over messages 0
    // to 39.
    muMasterSequenceNumber = 0;
    mBlockAllocator.Init(allocator, sizeof(cMailMessageReference), kReferenceCount);
    return eCALL_SUCCESS;
}

eCallResult cPostOffice::PostDeInit() {
    mBlockAllocator.DeInit();
    return eCALL_SUCCESS;
}

eCallResult cPostOffice::Init() {
    // Records constructed in the order A, B, C are listed as C, B, A and get 1, 2, 3; no class
    // gets 0.
    std::uint32_t id = 1;
    for (cMailMessageClassInfo* info = spFirstMailMessageClassInfo; info != nullptr; info = info->mpNext) {
        *info->mpClassID = id++;
    }
    return eCALL_SUCCESS;
}

void* cPostOffice::AllocateMessageData(std::uint32_t size) {
    if (mpAllocator == nullptr) {
        return nullptr;
    }
    // Aligned for any member a message class holds (a matrix, say): the heap's plain blocks need not be.
    return mpAllocator->Alloc(size, "cPostOffice::AllocateMessageData", 1, kMessageAlign, 0);
}

void cPostOffice::FreeMessageData(void* body, std::uint32_t size) {
    if (body != nullptr && mpAllocator != nullptr) {
        mpAllocator->Free(body, size);
    }
}

cMailMessageReference* cPostOffice::NewMessage(void* body, std::uint32_t size) {
    void* const block = mBlockAllocator.Alloc();
    if (block == nullptr) {
        FreeMessageData(body, size);  // lost: the sender handed it over
        return nullptr;
    }
    auto* reference = new (block) cMailMessageReference;
    // Numbered only once a block is available, so a failed post uses up no number.
    reference->muSequenceNumber = muMasterSequenceNumber++;
    reference->mpData = body;
    reference->muDataSize = size;
    return reference;
}

// Leaves the neighbours' links alone, so the reference must be unlinked from its mailbox first.
void cPostOffice::DeleteMessage(cMailMessageReference* reference) {
    if (reference == nullptr) {
        return;
    }
    FreeMessageData(reference->mpData, reference->muDataSize);
    reference->~cMailMessageReference();
    mBlockAllocator.DeAlloc(reference);
}

// Ignores case. If two mailboxes share a name, the one registered last is found, as it is nearer
// the head.
cMailbox* cPostOffice::GetMailboxByName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (cMailbox* mailbox = spFirstMailbox; mailbox != nullptr; mailbox = mailbox->mpNextMailbox) {
        if (strcasecmp(mailbox->mName, name) == 0) {
            return mailbox;
        }
    }
    return nullptr;
}

const char* cPostOffice::GetMessageClassName(std::uint32_t id) {
    for (const cMailMessageClassInfo* info = spFirstMailMessageClassInfo; info != nullptr; info = info->mpNext) {
        if (*info->mpClassID == id) {
            return info->mpName;
        }
    }
    return "Unknown message class!";
}
