// The post office: numbers every posted message, keeps the message references in a fixed pool of 64
// and frees message bodies. A module, so that it gets its allocator with the others.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/memory/pyra_block_alloc.h"
#include "framework/mail/mail_message.h"
#include "framework/modules/module.h"

class cMailbox;

class cPostOffice : public iModule {
public:
    static constexpr std::uint32_t kReferenceCount = 64;

    cPostOffice();
    ~cPostOffice() override;

    // The post office every mailbox uses: the most recently constructed one.
    [[nodiscard]] static cPostOffice* GetMe() { return s_pInstance; }

    [[nodiscard]] const char* GetpModuleName() const override { return "PostOffice"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult PostDeInit() override;
    eCallResult Init() override;
    eCallResult DeInit() override { return eCALL_SUCCESS; }

    // A body of size bytes from the post office's allocator, or null.
    // Message bodies are aligned to this, whatever the heap's plain blocks are.
    static constexpr unsigned int kMessageAlign = alignof(std::max_align_t);
    [[nodiscard]] void* AllocateMessageData(std::uint32_t size);
    // Frees a body that never got a reference (the mail system owns every body handed to it).
    void FreeMessageData(void* body, std::uint32_t size);
    // A reference numbered in posting order, or null when the pool is empty; the body is then freed.
    [[nodiscard]] cMailMessageReference* NewMessage(void* body, std::uint32_t size);
    // Frees the body and returns the reference to the pool.
    void DeleteMessage(cMailMessageReference* reference);

    [[nodiscard]] static cMailbox* GetMailboxByName(const char* name);
    [[nodiscard]] static const char* GetMessageClassName(std::uint32_t id);

    [[nodiscard]] std::uint32_t GetMasterSequenceNumber() const { return muMasterSequenceNumber; }
    [[nodiscard]] std::uint32_t ReferencesInUse() const { return mBlockAllocator.UsedCount(); }

    static inline cMailMessageClassInfo* spFirstMailMessageClassInfo = nullptr;
    static inline cMailbox* spFirstMailbox = nullptr;

private:
    static inline cPostOffice* s_pInstance = nullptr;

    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    std::uint32_t muMasterSequenceNumber = 0;
    cPyraBlockAlloc mBlockAllocator;
};
