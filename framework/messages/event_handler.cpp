/*
 * Delivers named messages to linked handlers through lists of link nodes sorted by priority.
 * Registering finds or creates the message in the registry and stores it in the caller's identity;
 * linking and sending then work through that identity without a name lookup. Handlers may unlink,
 * unregister or send again while a delivery runs. Nodes dropped in that time stay in the list
 * without a handler until the outermost delivery has ended.
 */
#include "framework/messages/event_handler.h"

#include <cstring>

#include "framework/loop/loop_messages.h"
#include "framework/messages/message_registry.h"
#include "platform/os/os_report.h"

namespace ZTS {

namespace {

// A missing format on either side counts as a match.
bool FormatsDiffer(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) != 0; }

// Drops the handler's first link to the message; false when there was none to drop.
bool UnLinkFirst(const CEventHandler* handler, CEventId& id) {
    CRegisteredMsgs* message = id.pEventId;
    // Only an identity object that has made links can drop one, even if another identity of the
    // same message has linked this handler.
    if (message == nullptr || id.m_linked_count == 0) {
        return false;
    }
    LinkNode* node = message->Erm.next;
    while (node != &message->Erm && node->handler != handler) {
        node = node->next;
    }
    if (node == &message->Erm) {
        return false;
    }
    --id.m_linked_count;
    if (--node->linkCount > 0) {
        return true;
    }
    // A running _SendMsg may be standing on this node and still needs its next pointer, which
    // ReturnLinkNode would wipe.
    if (message->HandlingEvent > 0) {
        node->handler = nullptr;  // skipped until the outermost delivery ends
        message->PendingUnlink = 1;
        return true;
    }
    node->prev->next = node->next;
    node->next->prev = node->prev;
    MessageRegistry::Get().ReturnLinkNode(node);
    return true;
}

// A message whose last registration went while it still had links leaves once the links are gone.
void RemoveIfUnused(CRegisteredMsgs* message) {
    // Registrations, running deliveries and links each still use the message, so all three must be
    // gone before its node is recycled.
    if (message->iCountRegistered == 0 && message->HandlingEvent == 0 && !message->HasLinks()) {
        MessageRegistry::Get().Remove(message);
    }
}

}  // namespace

CEventHandler::CEventHandler() { ++refCountEventHandlersCreated; }

CEventHandler::~CEventHandler() {
    // The derived part of the object is already destroyed here, so receivers must not use the
    // pointer as the derived type.
    if (!iMsgOnDeleteEntity.IsNull()) {
        SendMsg(iMsgOnDeleteEntity, this);
    }
    // Only links to the two deletion messages are dropped below; links to other messages must be
    // removed before the handler dies.
    --refCountEventHandlersCreated;
    // Every link, not just one: a handler linked twice must not stay behind for the deferred deletion
    // to destroy a second time.
    while (UnLinkFirst(this, iMsgDeleteEventHandler)) {
    }
    while (UnLinkFirst(this, iMsgDeleteEntity)) {
    }
}

bool CEventHandler::RegisterMsg(CEventId& id, const char* name, const char* format) {
    if (name == nullptr || name[0] == '\0') {
        id.pEventId = nullptr;
        return false;
    }
    MessageRegistry& registry = MessageRegistry::Get();
    // An identity that is already set keeps its message, and the name is looked up only for a null
    // one.
    CRegisteredMsgs* message = id.pEventId != nullptr ? id.pEventId : registry.Find(name);
    if (message == nullptr) {
        message = registry.Add(name, format);
        if (message == nullptr) {
            OSReport("CEventHandler::RegisterMsg - ERROR no room to register \"%s\"\n", name);
            return false;
        }
    } else if (message->p_format == nullptr && format != nullptr) {
        message->p_format = format;  // an existing format is never replaced
    }
    id.pEventId = message;
    // The message counts registrations from all identities, the identity only its own: two
    // identities registering one name give 2 on the message and 1 on each.
    ++message->iCountRegistered;
    ++id.m_registered_count;
    return true;
}

void CEventHandler::UnRegisterMsg(CEventId& id) {
    CRegisteredMsgs* message = id.pEventId;
    if (message == nullptr) {
        return;
    }
    // An identity that holds no registration is only cleared, so it cannot use up one held by
    // another identity.
    if (id.m_registered_count == 0) {
        id.pEventId = nullptr;
        return;
    }
    --message->iCountRegistered;
    if (--id.m_registered_count == 0) {
        id.pEventId = nullptr;
    }
    // While handlers are still linked the message stays, and a later registration finds its links.
    RemoveIfUnused(message);
}

void CEventHandler::LinkMsg(CEventId& id, const char* format, std::uint16_t priority) {
    if (!id.IsNull()) {
        LinkMsgToEventHandler(this, id, format, priority);
    }
}

std::uint32_t CEventHandler::LinkMsgToEventHandler(CEventHandler* handler, CEventId& id, const char* format,
                                                   std::uint16_t priority) {
    CRegisteredMsgs* message = id.pEventId;
    if (message == nullptr) {
        return 1;
    }
    MessageRegistry& registry = MessageRegistry::Get();
    // Checked before anything changes; it also means TakeLinkNode below has a node to give.
    if (!registry.HasFreeLinkNode()) {
        OSReport("CEventHandler::LinkMsgToEventHandler - ERROR no link node free for \"%s\"\n", message->p_msgname);
        return 0;
    }
    ++id.m_linked_count;
    if (FormatsDiffer(format, message->p_format)) {
        return 0;
    }
    // Stops at the first node of equal or lower priority. In a list of 30, 20, 20, 10 a new 20
    // goes before the first 20, and a new 5 reaches the list head and so goes last.
    LinkNode* before = message->Erm.next;
    while (before != &message->Erm && before->priority > priority) {
        before = before->next;
    }
    LinkNode* node = registry.TakeLinkNode();
    node->handler = handler;
    node->linkCount = 1;
    node->priority = priority;
    node->next = before;
    node->prev = before->prev;
    // The old predecessor is reached through before->prev, so that pointer must be overwritten
    // last.
    before->prev->next = node;
    before->prev = node;
    return 1;
}

void CEventHandler::UnLinkMsg(CEventId& id) {
    UnLinkFirst(this, id);
}

// Looks for the handler itself, whatever identity object made the link. A node dropped during a
// delivery has no handler and no longer counts.
std::uint32_t CEventHandler::IsLinked(const CEventId& id) const {
    const CRegisteredMsgs* message = id.pEventId;
    if (message == nullptr) {
        return 0;
    }
    for (const LinkNode* node = message->Erm.next; node != &message->Erm; node = node->next) {
        if (node->handler == this) {
            return 1;
        }
    }
    return 0;
}

// Must run only when no delivery of this message is in progress, since it recycles nodes a
// delivery could be standing on.
void CEventHandler::ProcessPendingUnlinks(CRegisteredMsgs* message) {
    for (LinkNode* node = message->Erm.next; node != &message->Erm;) {
        LinkNode* next = node->next;
        if (node->handler == nullptr) {
            node->prev->next = next;
            next->prev = node->prev;
            MessageRegistry::Get().ReturnLinkNode(node);
        }
        node = next;
    }
}

std::uint32_t _SendMsg(CMsg& msg) {
    CRegisteredMsgs* message = msg.Id;
    if (message == nullptr || !message->HasLinks()) {
        return 0;
    }
    // A count rather than a flag, because a handler may send the same message again; the inner
    // send then leaves the cleanup to the outer one.
    ++message->HandlingEvent;
    // The next pointer is read after the handler returns, so links made meanwhile can take part.
    // While a priority 20 handler runs, a new link at 10 still gets this message, but one at 20 or
    // 30 does not.
    for (LinkNode* node = message->Erm.next; node != &message->Erm; node = node->next) {
        if (node->handler != nullptr) {
            node->handler->HandleEvents(msg);
        }
    }
    if (--message->HandlingEvent == 0 && message->PendingUnlink != 0) {
        CEventHandler::ProcessPendingUnlinks(message);
        // Cleared before RemoveIfUnused, which may hand the message's node back to the pool.
        message->PendingUnlink = 0;
        // Unregistered during its own delivery: only now can it leave the registry.
        RemoveIfUnused(message);
    }
    return 1;
}

// Delivery is complete on return, so data may point to a local variable as long as no handler
// keeps it.
std::uint32_t SendMsg(const CEventId& id, void* data) {
    if (id.IsNull()) {
        return 0;
    }
    CMsg msg{id.pEventId, data};
    return _SendMsg(msg);
}

// Passes over nodes that were unlinked during a running delivery and still await removal.
CEventHandler* FirstLinkedHandler(const CEventId& id) {
    const CRegisteredMsgs* message = id.pEventId;
    if (message == nullptr) {
        return nullptr;
    }
    for (const LinkNode* node = message->Erm.next; node != &message->Erm; node = node->next) {
        if (node->handler != nullptr) {
            return node->handler;
        }
    }
    return nullptr;
}

BusStatistics GetBusStatistics() { return MessageRegistry::Get().Statistics(); }

CRegisteredMsgs* FindRegisteredMsg(const char* name) { return MessageRegistry::Get().Find(name); }
// The text belongs to the registry and is freed when the message is removed.
const char* GetMsgName(const CRegisteredMsgs* message) { return message->p_msgname; }
const char* GetMsgFormat(const CRegisteredMsgs* message) { return message->p_format; }
std::int16_t GetMsgRegisteredCount(const CRegisteredMsgs* message) { return message->iCountRegistered; }

// Includes nodes that have lost their handler but not yet left the list, so the count can be
// higher during a delivery.
std::uint32_t GetMsgLinkCount(const CRegisteredMsgs* message) {
    std::uint32_t count = 0;
    for (const LinkNode* node = message->Erm.next; node != &message->Erm; node = node->next) {
        ++count;
    }
    return count;
}

}  // namespace ZTS
