// Sending a transaction from an endpoint of a game: the body is composed in the endpoint's message
// buffer and copied into the receiver's mailbox at once, so the buffer serves the next send. The
// endpoint's own id is recorded as the sender.
#pragma once
#include <cstdint>

#include "game/rules/random/vant_print.h"
#include "game/rules/transaction/packet_handler.h"
#include "game/rules/transaction/transactions.h"

namespace Vant::OutgoingMessage {

// Sends the first size bytes of the buffer (no body when size is 0). The mailbox layer reports a
// record that does not fit; the game goes on without it.
inline bool SendComposed(cSharedMemoryPacketHandler& handler, const cMessageBuffer& buffer, std::uint32_t receiver,
                         std::uint32_t destination, std::uint32_t type, std::uint32_t size) {
    cPacketHandler::sPacket packet;
    packet.uiDestinationID = destination;
    packet.uiMessageID = type;
    packet.uiSize = size;
    packet.pData = size > 0 ? buffer.m_pBuffer : nullptr;
    return handler.SendMsg(receiver, &packet, cPacketHandler::kNoDestination);
}

// A body larger than the buffer is traced and not sent.
template <class Body>
bool Send(cSharedMemoryPacketHandler& handler, cMessageBuffer& buffer, std::uint32_t receiver,
          std::uint32_t destination, std::uint32_t type, const Body& body) {
    const std::uint32_t size =
        TransactionHelper::SetMessage(body, buffer.m_pBuffer, static_cast<std::uint32_t>(buffer.m_Size));
    if (size == 0) {
        VantPrint(u"SendMsg - WARNING body of transaction %u does not fit the message buffer\n", type);
        return false;
    }
    return SendComposed(handler, buffer, receiver, destination, type, size);
}

}  // namespace Vant::OutgoingMessage
