/*
 * Lends message bodies from a fixed array and passes registering, linking and sending on to the
 * event handler code. CreateMsg hands out a free body with one reference, Send delivers it, and
 * ReleaseMsg must follow or the slot stays held. Creating and releasing both move
 * m_PotentiallyFreeMessage, where the next search starts.
 */
#include "framework/events/message_data.h"

MessageDataManager::MessageDataManager() {
    for (MessageBigPad& pad : m_MessageArray) {
        pad.m_Type = MESSAGEDATATYPE_INVALID;
        pad.m_RefCount = 0;
    }
    m_PotentiallyFreeMessage = &m_MessageArray[0];
    SetInstance(this);
}

MessageDataManager::~MessageDataManager() = default;

void MessageDataManager::Initialise() {
    m_PotentiallyFreeMessage = &m_MessageArray[0];
}

bool MessageDataManager::RegisterBroadcast(ZTS::CEventId& id, int, const char* name) {
    return ZTS::CEventHandler::RegisterMsg(id, name, kPayloadType);
}

void MessageDataManager::Link(ZTS::CEventHandler* handler, ZTS::CEventId& id, std::uint32_t priority) {
    if (!id.IsNull()) {
        // Only the low 16 bits of the priority survive the cast: 0x18000 becomes 0x8000.
        ZTS::CEventHandler::LinkMsgToEventHandler(handler, id, kPayloadType, static_cast<std::uint16_t>(priority));
    }
}

void MessageDataManager::UnLink(ZTS::CEventHandler* handler, ZTS::CEventId& id) {
    if (!id.IsNull()) {
        handler->UnLinkMsg(id);
    }
}

void MessageDataManager::Send(const ZTS::CEventId& id, StandardMessageDataHeader* body) {
    if (!id.IsNull()) {
        ZTS::SendMsg(id, body);
    }
}

StandardMessageDataHeader* MessageDataManager::CreateMsg(MessageDataType type) {
    MessageBigPad* pad = m_PotentiallyFreeMessage;
    // Looks at each of the 128 slots at most once, wrapping from slot 127 to slot 0, so a full
    // pool ends in null.
    for (int examined = 0; examined < kPoolSize; ++examined) {
        MessageBigPad* const next = pad + 1 == m_MessageArray + kPoolSize ? m_MessageArray : pad + 1;
        if (pad->m_RefCount == 0) {
            m_PotentiallyFreeMessage = next;
            pad->m_RefCount = 1;
            pad->m_Type = type;
            return pad;
        }
        pad = next;
    }
    return nullptr;
}

void MessageDataManager::ReleaseMsg(StandardMessageDataHeader* body) {
    if (body == nullptr || body->m_RefCount == 0) {
        return;
    }
    // With two holders the count goes from 2 to 1 and the body keeps its type and slot.
    if (--body->m_RefCount == 0) {
        body->m_Type = MESSAGEDATATYPE_INVALID;
        for (MessageBigPad& pad : m_MessageArray) {
            if (&pad == body) {
                m_PotentiallyFreeMessage = &pad;  // the next search takes it first
                break;
            }
        }
    }
}

int MessageDataManager::HeldCount() const {
    int held = 0;
    for (const MessageBigPad& pad : m_MessageArray) {
        held += pad.m_RefCount != 0 ? 1 : 0;
    }
    return held;
}
