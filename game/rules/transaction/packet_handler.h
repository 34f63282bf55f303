// The transport between the dealer, the simulator and the clients of a game: seven in-memory mailboxes,
// one per endpoint, each a first-in first-out queue of variable-length records.
#pragma once
#include <cstdint>

namespace Vant {

class cPacketHandler {
public:
    static constexpr std::uint32_t kNoDestination = 0xFFFF;  // also: "the sender's own id" as sender

    struct sPacket {
        std::uint32_t uiDestinationID = kNoDestination;
        std::uint32_t uiMessageID = 0;
        std::uint32_t uiSize = 0;
        const void* pData = nullptr;
    };

    virtual ~cPacketHandler() = default;
    virtual bool Init(bool, std::uint32_t) { return true; }
    virtual bool Init(cPacketHandler*) { return true; }
    virtual void Deinit() {}
    virtual bool Update() { return true; }
    virtual bool SendMsg(std::uint32_t, sPacket*, std::uint32_t) { return false; }
    virtual bool SendMsgToAll(sPacket*) { return false; }
    virtual bool ReceiveMsg(std::uint32_t&, sPacket*) { return false; }

    // The clients of a game get the ids 2, 3, 4 and 5 in the order they are made.
    static void ResetClientUIDs();
    static std::uint32_t AllocClientUID();

private:
    static inline std::uint32_t ms_NextClientUID = 2;
};

struct sPacketBuffer {
    std::uint8_t* m_pBuffer = nullptr;
    std::uint32_t m_uiBufferSize = 0;
    std::uint8_t* m_pWriteHead = nullptr;
    std::uint8_t* m_pReadHead = nullptr;
    std::uint32_t m_uiNumMessagesWaiting = 0;
    std::uint32_t m_uiReadSize = 0;
};

class cSharedMemoryPacketHandler : public cPacketHandler {
public:
    static constexpr std::uint32_t kNumMailboxes = 7;
    static constexpr std::uint32_t kRecordHeader = 16;
    static constexpr std::uint32_t kNoMailbox = 0xFFFFFFFF;

    // Creates every mailbox that does not exist yet, with size bytes each.
    static void CreateMessageBuffers(std::uint32_t size);
    static void DestroyMessageBuffers();
    // Fresh, empty mailboxes of size bytes for a new game, whose clients number from the first again.
    static void ReopenMessageBuffers(std::uint32_t size);
    // The mailbox of a destination id; kNoMailbox for an id that names none.
    [[nodiscard]] static std::uint32_t ResolveDestination(std::uint32_t id);
    [[nodiscard]] static const sPacketBuffer& GetMailbox(std::uint32_t index) { return ms_Buffers[index]; }

    bool Init(bool, std::uint32_t id) override;
    bool Init(cPacketHandler* other) override;
    void Deinit() override;
    // A record that does not fit is not written: the send is reported and returns false.
    bool SendMsg(std::uint32_t destination, sPacket* packet, std::uint32_t sender) override;
    bool SendMsgToAll(sPacket* packet) override;
    // The body is not copied: it stays readable until the mailbox is written again after running empty.
    bool ReceiveMsg(std::uint32_t& sender, sPacket* packet) override;

    [[nodiscard]] std::uint32_t GetUID() const { return m_uiUID; }
    [[nodiscard]] std::uint32_t GetNumMessagesWaiting() const;

    // Hands the records waiting when the call starts to process(sender, packet), in order. Records that
    // arrive meanwhile, such as the notices an endpoint sends to its own mailbox, wait for the next call.
    template <class Process>
    void Drain(Process&& process) {
        for (std::uint32_t waiting = GetNumMessagesWaiting(); waiting > 0; --waiting) {
            std::uint32_t sender = 0;
            sPacket packet;
            if (!ReceiveMsg(sender, &packet)) {
                break;
            }
            process(sender, packet);
        }
    }

    std::uint32_t m_uiUID = 0;
    std::uint32_t m_uiBufferIndex = kNoMailbox;

private:
    static inline sPacketBuffer ms_Buffers[kNumMailboxes];
};

// The scratch area in which an endpoint composes an outgoing body.
class cMessageBuffer {
public:
    cMessageBuffer() = default;
    ~cMessageBuffer() { Deinit(); }
    cMessageBuffer(const cMessageBuffer&) = delete;
    cMessageBuffer& operator=(const cMessageBuffer&) = delete;

    void Init(std::int32_t size);
    void Deinit();
    // Copies this buffer's size in bytes from the other buffer (at most the smaller size).
    void Copy(const cMessageBuffer& other);

    std::uint8_t* m_pBuffer = nullptr;
    std::int32_t m_Size = 0;
};

}  // namespace Vant
