/*
 * Keeps seven mailboxes in static storage, so handler objects hold only an id and a mailbox index
 * and share the queues. Buffers have to be created before a handler's Init, which fails when its
 * mailbox has none. SendMsg appends a 16-byte header and the body at the write head; ReceiveMsg
 * walks the read head over the same bytes and hands out the body in place. Space is not reused
 * record by record: both heads go back to the start when the last waiting record is taken. The
 * code takes no locks.
 */
#include "game/rules/transaction/packet_handler.h"

#include <cstring>

#include "foundation/memory/named_new.h"
#include "game/rules/random/vant_print.h"

namespace Vant {

namespace packet_handler_detail {

// Raw named blocks, paired with the plain delete; 16-byte alignment is the heap's default here.
std::uint8_t* AllocateBlock(std::uint32_t size, const char* name) {
    return static_cast<std::uint8_t*>(operator new(static_cast<std::size_t>(size), name));
}

void FreeBlock(std::uint8_t* block) {
    ::operator delete(block);
}

// Copies bytes instead of storing through a pointer, because a record can start at an odd address:
// after a 5-byte body the next header begins 21 bytes further on.
void WriteWord(std::uint8_t* at, std::uint32_t value) {
    std::memcpy(at, &value, 4);
}

std::uint32_t ReadWord(const std::uint8_t* at) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

}  // namespace packet_handler_detail

void cPacketHandler::ResetClientUIDs() {
    ms_NextClientUID = 2;
}

std::uint32_t cPacketHandler::AllocClientUID() {
    return ms_NextClientUID++;
}

// Destroying comes first because CreateMessageBuffers skips a mailbox that still has a buffer,
// which would keep its old size and its queued records.
void cSharedMemoryPacketHandler::ReopenMessageBuffers(std::uint32_t size) {
    DestroyMessageBuffers();
    CreateMessageBuffers(size);
    ResetClientUIDs();
}

void cSharedMemoryPacketHandler::CreateMessageBuffers(std::uint32_t size) {
    for (sPacketBuffer& mailbox : ms_Buffers) {
        if (mailbox.m_pBuffer != nullptr) {
            continue;
        }
        mailbox.m_pBuffer = packet_handler_detail::AllocateBlock(size, "PacketHandler");
        mailbox.m_uiBufferSize = size;
        mailbox.m_pWriteHead = mailbox.m_pBuffer;
        // A null read head marks an empty mailbox; SendMsg sets it when the first record arrives.
        mailbox.m_pReadHead = nullptr;
        mailbox.m_uiNumMessagesWaiting = 0;
        mailbox.m_uiReadSize = 0;
    }
}

void cSharedMemoryPacketHandler::DestroyMessageBuffers() {
    for (sPacketBuffer& mailbox : ms_Buffers) {
        packet_handler_detail::FreeBlock(mailbox.m_pBuffer);
        // Clearing the pointer lets CreateMessageBuffers allocate again and makes a second destroy
        // a harmless delete of null.
        mailbox = sPacketBuffer{};
    }
}

// Ids 0 to 6 are their own mailbox and 7 has none. Everything above 8 goes to mailbox 1, and that
// includes kNoDestination.
std::uint32_t cSharedMemoryPacketHandler::ResolveDestination(std::uint32_t id) {
    if (id == 8) {
        return 0;  // another name of the dealer
    }
    if (id > 8) {
        return 1;  // the simulator and its other names
    }
    return id < kNumMailboxes ? id : kNoMailbox;
}

bool cSharedMemoryPacketHandler::Init(bool, std::uint32_t id) {
    m_uiUID = id;
    m_uiBufferIndex = id <= 7 ? id : 1;
    return m_uiBufferIndex < kNumMailboxes && ms_Buffers[m_uiBufferIndex].m_pBuffer != nullptr;
}

// Takes over the other handler's id, so both objects then read from the same mailbox.
bool cSharedMemoryPacketHandler::Init(cPacketHandler* other) {
    // Every endpoint of a game uses this transport.
    const auto* shared = static_cast<const cSharedMemoryPacketHandler*>(other);
    return Init(false, shared != nullptr ? shared->m_uiUID : kNoMailbox);
}

// Discards the queued records but keeps the buffer, so the mailbox can still be sent to: SendMsg
// puts a null write head back at the start.
void cSharedMemoryPacketHandler::Deinit() {
    if (m_uiBufferIndex < kNumMailboxes) {
        sPacketBuffer& mailbox = ms_Buffers[m_uiBufferIndex];
        mailbox.m_pReadHead = nullptr;
        mailbox.m_pWriteHead = nullptr;
        mailbox.m_uiNumMessagesWaiting = 0;
    }
}

std::uint32_t cSharedMemoryPacketHandler::GetNumMessagesWaiting() const {
    return m_uiBufferIndex < kNumMailboxes ? ms_Buffers[m_uiBufferIndex].m_uiNumMessagesWaiting : 0;
}

bool cSharedMemoryPacketHandler::SendMsg(std::uint32_t destination, sPacket* packet, std::uint32_t sender) {
    const std::uint32_t index = ResolveDestination(destination);
    // The destination argument alone picks the mailbox; the packet's own uiDestinationID is only
    // carried along in the header.
    const std::uint32_t from = sender == kNoDestination ? m_uiUID : sender;
    if (index >= kNumMailboxes || ms_Buffers[index].m_pBuffer == nullptr || packet == nullptr) {
        VantPrint(u"cSharedMemoryPacketHandler::SendMsg - ERROR message %u from %u to %u dropped: no such mailbox\n",
                  packet != nullptr ? packet->uiMessageID : 0u, from, destination);
        return false;
    }
    sPacketBuffer& mailbox = ms_Buffers[index];
    if (mailbox.m_pWriteHead == nullptr) {
        mailbox.m_pWriteHead = mailbox.m_pBuffer;
    }
    const std::uint64_t used = static_cast<std::uint64_t>(mailbox.m_pWriteHead - mailbox.m_pBuffer);
    // Summed in 64 bits so that a huge size cannot wrap: 0xFFFFFFF8 plus 16 would be 8 in 32 bits
    // and seem to fit.
    const std::uint64_t needed = std::uint64_t{kRecordHeader} + packet->uiSize;
    if (used + needed > mailbox.m_uiBufferSize || (packet->uiSize > 0 && packet->pData == nullptr)) {
        VantPrint(u"Message exceeds buffer size!\n");
        VantPrint(
            u"cSharedMemoryPacketHandler::SendMsg - ERROR message %u from %u to mailbox %u dropped: %u bytes, %u "
            u"free\n",
            packet->uiMessageID, from, index, static_cast<std::uint32_t>(needed),
            static_cast<std::uint32_t>(mailbox.m_uiBufferSize - used));
        return false;
    }
    std::uint8_t* at = mailbox.m_pWriteHead;
    packet_handler_detail::WriteWord(at + 0, from);
    packet_handler_detail::WriteWord(at + 4, packet->uiDestinationID);
    packet_handler_detail::WriteWord(at + 8, packet->uiMessageID);
    packet_handler_detail::WriteWord(at + 12, packet->uiSize);
    if (packet->uiSize > 0) {
        // The body may be one that ReceiveMsg returned in place from this mailbox, so source and
        // target can overlap.
        std::memmove(at + kRecordHeader, packet->pData, packet->uiSize);
    }
    mailbox.m_pWriteHead = at + needed;
    if (mailbox.m_pReadHead == nullptr) {
        mailbox.m_pReadHead = mailbox.m_pBuffer;
    }
    ++mailbox.m_uiNumMessagesWaiting;
    return true;
}

bool cSharedMemoryPacketHandler::SendMsgToAll(sPacket* packet) {
    bool all = true;
    for (std::uint32_t i = 0; i < kNumMailboxes; ++i) {
        if (i != m_uiUID) {
            // SendMsg stands before the && so that one failed mailbox does not keep the others
            // from getting the message.
            all = SendMsg(i, packet, kNoDestination) && all;
        }
    }
    return all;
}

bool cSharedMemoryPacketHandler::ReceiveMsg(std::uint32_t& sender, sPacket* packet) {
    if (m_uiBufferIndex >= kNumMailboxes) {
        return false;
    }
    sPacketBuffer& mailbox = ms_Buffers[m_uiBufferIndex];
    if (mailbox.m_pReadHead == nullptr || mailbox.m_uiNumMessagesWaiting == 0) {
        return false;
    }
    const std::uint8_t* at = mailbox.m_pReadHead;
    sender = packet_handler_detail::ReadWord(at + 0);
    packet->uiDestinationID = packet_handler_detail::ReadWord(at + 4);
    packet->uiMessageID = packet_handler_detail::ReadWord(at + 8);
    packet->uiSize = packet_handler_detail::ReadWord(at + 12);
    packet->pData = at + kRecordHeader;
    // Steps over the header and the body, 36 bytes for a body of 20, to the next record.
    mailbox.m_pReadHead += kRecordHeader + packet->uiSize;
    if (--mailbox.m_uiNumMessagesWaiting == 0) {
        mailbox.m_pReadHead = nullptr;
        // Rewinding moves no bytes, so the body just returned stays intact until the next send to
        // this mailbox.
        mailbox.m_pWriteHead = mailbox.m_pBuffer;
    }
    return true;
}

// Can be called again to change the size, since the old block is freed first. A size of zero or
// less leaves the buffer null with m_Size 0.
void cMessageBuffer::Init(std::int32_t size) {
    Deinit();
    if (size > 0) {
        m_pBuffer = packet_handler_detail::AllocateBlock(static_cast<std::uint32_t>(size), "MessageBuffer");
        std::memset(m_pBuffer, 0, static_cast<std::size_t>(size));
        m_Size = size;
    }
}

void cMessageBuffer::Deinit() {
    packet_handler_detail::FreeBlock(m_pBuffer);
    m_pBuffer = nullptr;
    m_Size = 0;
}

void cMessageBuffer::Copy(const cMessageBuffer& other) {
    const std::int32_t size = m_Size < other.m_Size ? m_Size : other.m_Size;
    if (size > 0 && m_pBuffer != nullptr && other.m_pBuffer != nullptr) {
        std::memcpy(m_pBuffer, other.m_pBuffer, static_cast<std::size_t>(size));
    }
}

}  // namespace Vant
