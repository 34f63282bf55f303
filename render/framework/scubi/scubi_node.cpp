// The node tree, node events and the destruction cascade.
#include <new>

#include "foundation/hash/elf_hash.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_memory.h"

// Resets every field without freeing what it held, so it suits a fresh node or one already through
// DeInit. NodeFind passes the rest of its path here: "b/c" yields the local name "b", and mLocalID
// is the hash of that component alone, not of the whole path.
void cScubiNode::Init(const char* name) {
    *this = cScubiNode{};
    mpLocalName = scubi::NameCopy(name, '/', '\\');
    mLocalID = mpLocalName != nullptr ? ELFHASH::BuildHash(mpLocalName) : 0;
}

// Frees only the name. NodeDestroyAttempt must have taken the node out of its parent's child list
// first.
void cScubiNode::DeInit() {
    scubi::SmallFree(mpLocalName);
    mpLocalName = nullptr;
}

// Links group and node both ways. While node->mpDataGroup is set, NodeDestroyAttempt keeps the
// node, so the link must be cleared before the node can go.
void cScubiDataGroup::Init(cScubiNode* node) {
    *this = cScubiDataGroup{};
    mpNode = node;
    if (node != nullptr) {
        node->mpDataGroup = this;
    }
}

// Forgets the list without freeing its variables; VarDestroy calls this only once the list is
// empty.
void cScubiDataGroup::DeInit() {
    mpVars = nullptr;
}

// Pushes the event at the head of the queue. When the allocation fails, the event is dropped and
// the handler never hears of it.
void cScubiNodeWatcher::EventAdd(std::uint32_t type, cScubiNode* node, cScubiVar* var, const cTime& time) {
    void* block = scubi::Alloc(sizeof(sScubiEvent), "Scubi::EventAdd::");
    if (block == nullptr) {
        return;
    }
    mpEvents = new (block) sScubiEvent{time, node, var, type, mpEvents};
}

// Walks by the address of the link, so an event can be removed without tracking its predecessor.
// With time 100 and queued ticks 120, 90, 80, the first stays and the other two are delivered in
// that order.
void cScubiNodeWatcher::Update(const cTime& time) {
    sScubiEvent** link = &mpEvents;
    while (*link != nullptr) {
        sScubiEvent* event = *link;
        if (event->mTime.mTicks > time.mTicks) {
            link = &event->mpNext;
            continue;
        }
        *link = event->mpNext;
        // The event is already unlinked when the handler runs, so the handler may cause new events
        // to be queued. Without a handler, due events are still removed and freed.
        if (mpEventHandler != nullptr) {
            switch (event->mEventType) {
                case sScubiEvent::kChildNodeCreate:
                    mpEventHandler->OnChildNodeCreate(mpNode, event->mpNode);
                    break;
                case sScubiEvent::kChildNodeDestroy:
                    mpEventHandler->OnChildNodeDestroy(mpNode, event->mpNode);
                    break;
                case sScubiEvent::kVarCreate:
                    mpEventHandler->OnVarCreate(mpNode, event->mpNode, event->mpVar);
                    break;
                case sScubiEvent::kVarDestroy:
                    mpEventHandler->OnVarDestroy(mpNode, event->mpNode, event->mpVar);
                    break;
                default:
                    break;
            }
        }
        scubi::Free(event);
    }
}

// Walks the path one component at a time and creates each node that is missing, so a lookup can
// grow the tree. A null start means the root, and a null path returns the start node. No reference
// is added for the caller. If an allocation fails the result is null, but nodes made for earlier
// components stay.
cScubiNode* SCUBI::NodeFind(cScubiNode* start, const char* path, const cTime& time) {
    cScubiNode* node = start != nullptr ? start : mpRoot;
    if (path == nullptr) {
        return node;
    }
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    const char* p = path;
    while (*p != 0 && node != nullptr) {
        while (separator(*p)) {
            ++p;
        }
        // n is the length of the component at p: for "world/hero" it is 5, and p then moves on to
        // the separator, which the next round skips.
        std::size_t n = 0;
        while (p[n] != 0 && !separator(p[n])) {
            ++n;
        }
        // Hashing stops at the component's own terminator, which is the first separator or the end.
        const std::uint32_t hash = ELFHASH::BuildHash(p, p[n]);
        cScubiNode* found = nullptr;
        for (cScubiNode* child = node->mpChild; child != nullptr; child = child->mpNext) {
            // The hash is a quick filter and the name comparison settles collisions. The check for
            // a terminator at n rejects a longer child name such as "heroine" when the component
            // is "hero".
            if (child->mLocalID == hash && child->mpLocalName != nullptr &&
                scubi::SameNameNoCase(child->mpLocalName, p, n) && child->mpLocalName[n] == 0) {
                found = child;
                break;
            }
        }
        if (found == nullptr) {
            found = scubi::SmallNew<cScubiNode>();
            if (found == nullptr) {
                return nullptr;
            }
            found->Init(p);
            // The parent must be set before the event is sent, because NodeSendEvent starts
            // climbing from it.
            found->mpParent = node;
            found->mpNext = node->mpChild;
            node->mpChild = found;
            NodeSendEvent(found, sScubiEvent::kChildNodeCreate, time);
        }
        node = found;
        p += n;
    }
    return node;
}

// Queues the event on the watchers of every ancestor, however far up, but not on those of the node
// itself. Handlers run later, in cScubiNodeWatcher::Update, and receive a null variable for events
// sent this way.
void SCUBI::NodeSendEvent(cScubiNode* node, unsigned long type, const cTime& time) {
    if (node == nullptr) {
        return;
    }
    for (cScubiNode* ancestor = node->mpParent; ancestor != nullptr; ancestor = ancestor->mpParent) {
        for (cScubiNodeWatcher* w = ancestor->mpWatchers; w != nullptr; w = w->mpNext) {
            w->EventAdd(static_cast<std::uint32_t>(type), node, nullptr, time);
        }
    }
}

// Removes the node if nothing holds it, then tries its parent, since losing the last child may
// free that one too. For a/b/c with nothing else attached, c goes, then b, then a. The root gets
// no exemption: it stays only while one of these conditions holds it.
void SCUBI::NodeDestroyAttempt(cScubiNode* node, const cTime& time) {
    while (node != nullptr && node->mRefCount <= 0 && node->mpWatchers == nullptr && node->mpDataGroup == nullptr &&
           node->mpChild == nullptr) {
        // Sent while the node still has its parent and its memory; the parent is also read before
        // the node is freed, to continue the climb.
        NodeSendEvent(node, sScubiEvent::kChildNodeDestroy, time);
        cScubiNode* parent = node->mpParent;
        if (parent != nullptr) {
            for (cScubiNode** link = &parent->mpChild; *link != nullptr; link = &(*link)->mpNext) {
                if (*link == node) {
                    *link = node->mpNext;
                    break;
                }
            }
        }
        node->DeInit();
        scubi::SmallFree(node);
        node = parent;
    }
}

void SCUBI::NodeWatcherUpdate(cScubiNodeWatcher* watcher, const cTime& time) {
    if (watcher != nullptr) {
        watcher->Update(time);
    }
}

// The new variable has no type, group or buffers yet; the caller attaches them. Null means the
// allocation failed.
cScubiVar* SCUBI::VarCreate(const char* name) {
    cScubiVar* var = scubi::SmallNew<cScubiVar>();
    if (var != nullptr) {
        var->Init(name);
    }
    return var;
}

// Does nothing while a reader or writer is still attached, so the last one to detach has to call
// it again.
void SCUBI::VarDestroy(cScubiVar* var, const cTime& time) {
    if (var == nullptr || var->mpReaders != nullptr || var->mpWriters != nullptr) {
        return;
    }
    cScubiDataGroup* group = var->mpGroup;
    if (group != nullptr) {
        // Sent before the cleanup below, which may free the group and its node.
        NodeSendEvent(group->mpNode, sScubiEvent::kVarDestroy, time);
        for (cScubiVar** link = &group->mpVars; *link != nullptr; link = &(*link)->mpNext) {
            if (*link == var) {
                *link = var->mpNext;
                break;
            }
        }
    }
    var->DeInit();
    scubi::SmallFree(var);
    // An empty variable list, not mVarCount, decides that the group goes. The node's pointer to it
    // is cleared first, as NodeDestroyAttempt would otherwise keep the node.
    if (group != nullptr && group->mpVars == nullptr) {
        cScubiNode* node = group->mpNode;
        if (node != nullptr) {
            node->mpDataGroup = nullptr;
        }
        group->DeInit();
        scubi::SmallFree(group);
        NodeDestroyAttempt(node, time);
    }
}

// Sets one window shared by all variables, with both ends included. Variables consult it through
// NewestInCutWindow on writes and reads; passing false switches it off whatever the times are.
void SCUBI::RenderCut(bool dontInterpolate, const cTime& start, const cTime& end) {
    mCutDontInterpolate = dontInterpolate;
    mCutTime = start;
    mCutTimeEnd = end;
}
