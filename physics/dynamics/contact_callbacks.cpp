/*
 * Turns the contacts found in a step into added, processed and removed events for the game objects
 * behind two parts. A touching pair is held as two nodes, one in each part's list, taken from a
 * fixed pool. ProcessContact finds or makes the nodes, marks them and calls the listener adapters;
 * EndOfStep then drops the pairs left unmarked and clears the other marks, so it belongs after all
 * contacts of a step. The adapter methods at the end put an event into the game listener's terms
 * and carry its veto back in the shared contact record.
 */
#include "physics/dynamics/contact_callbacks.h"

#include <new>

#include "foundation/core/service.h"

using zt::physics::Part;
using zt::physics::Vector3;

namespace {

PluginPhysics* PhysicsPluginOf(iPhysicsContactPlugins* plugins, const Part& part) {
    return plugins != nullptr ? plugins->GetPhysicsPlugin(static_cast<Hybrid*>(part.m_userData)) : nullptr;
}

// A non-null plugin was itself obtained through plugins, so testing plugin is enough before
// plugins is dereferenced.
PhysicsZTListener* AdapterOf(iPhysicsContactPlugins* plugins, PluginPhysics* plugin) {
    return plugin != nullptr ? plugins->GetListenerAdapter(plugin) : nullptr;
}

// A side without a physics plug-in counts as standing still and gives 0; a velocity of (3, 0, 4)
// gives 25.
float SpeedSquaredOf(const PluginPhysics* plugin) {
    iPhysicsContactPlugins* const plugins = Service<iPhysicsContactPlugins>::Get();
    if (plugin == nullptr || plugins == nullptr) {
        return 0.0f;
    }
    return plugins->GetLinearVelocity(plugin).SquaredLength();
}

cVector Direction(const Vector3& v) {
    return cVector(v.x, v.y, v.z, 0.0f);
}

}  // namespace

// One block holds the dispatcher, its nodes and one list head per part. The factor 4 matches
// Initialize, which doubles maxPairs and then makes two nodes for each: maxPairs 8 needs 32 nodes.
zt::ResourceDescriptor ZTPContactCallbackDispatcher::GetResourceDescriptor(std::uint32_t maxParts,
                                                                           std::uint32_t maxPairs) {
    const std::uint32_t size = static_cast<std::uint32_t>(sizeof(ZTPContactCallbackDispatcher)) +
                               4 * maxPairs * static_cast<std::uint32_t>(sizeof(Node)) +
                               maxParts * static_cast<std::uint32_t>(sizeof(Node*));
    return zt::ResourceDescriptor(size, alignof(ZTPContactCallbackDispatcher));
}

ZTPContactCallbackDispatcher* ZTPContactCallbackDispatcher::Initialize(const zt::Resource& resource,
                                                                       std::uint32_t maxParts, std::uint32_t maxPairs) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* bytes = static_cast<unsigned char*>(resource.GetMemory());
    auto* dispatcher = new (bytes) ZTPContactCallbackDispatcher();
    dispatcher->m_maxParts = maxParts;
    dispatcher->m_maxPairs = 2 * maxPairs;
    // Nodes start right behind the dispatcher and the list heads right behind the nodes; a change
    // to this layout must also be made in the size that GetResourceDescriptor computes.
    dispatcher->m_nodeData = new (bytes + sizeof(ZTPContactCallbackDispatcher)) Node[2 * dispatcher->m_maxPairs];
    dispatcher->m_partLists = new (dispatcher->m_nodeData + 2 * dispatcher->m_maxPairs) Node*[maxParts];
    dispatcher->m_partToAssemblyIndex = nullptr;
    dispatcher->m_assemblies = nullptr;
    dispatcher->InitPartLists();
    dispatcher->InitFreeList();
    return dispatcher;
}

// Belongs together with InitFreeList: clearing the heads alone would strand the listed nodes, and
// refilling the free list alone would leave nodes both listed and free.
void ZTPContactCallbackDispatcher::InitPartLists() {
    for (std::uint32_t i = 0; i < m_maxParts; ++i) {
        m_partLists[i] = nullptr;
    }
    m_usedNodeCount = 0;
}

void ZTPContactCallbackDispatcher::InitFreeList() {
    const std::uint32_t count = 2 * m_maxPairs;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Chains the array in order: with three nodes, 0 leads to 1, 1 to 2, and 2 ends the list
        // with null.
        m_nodeData[i] = Node{i + 1 < count ? &m_nodeData[i + 1] : nullptr, nullptr, nullptr, 0};
    }
    m_freeList = count != 0 ? m_nodeData : nullptr;
    m_freeNodeCount = count;
}

ZTPContactCallbackDispatcher::Node* ZTPContactCallbackDispatcher::TakeNode(Part* owner, Part* other) {
    Node* const node = m_freeList;
    m_freeList = node->next;
    --m_freeNodeCount;
    ++m_usedNodeCount;
    node->partA = owner;
    node->partB = other;
    node->processed = 0;
    // The owner's world index picks the list, so it must be below m_maxParts and must not change
    // while the node is linked.
    node->next = m_partLists[owner->m_worldIndex];
    m_partLists[owner->m_worldIndex] = node;
    return node;
}

// The node must already be out of its part list, because next is reused here to link it into the
// free list.
void ZTPContactCallbackDispatcher::FreeNode(Node* node) {
    node->partA = nullptr;
    node->partB = nullptr;
    node->processed = 0;
    node->next = m_freeList;
    m_freeList = node;
    ++m_freeNodeCount;
    --m_usedNodeCount;
}

ZTPContactCallbackDispatcher::Node* ZTPContactCallbackDispatcher::Find(const Part& owner, const Part& other) const {
    for (Node* node = m_partLists[owner.m_worldIndex]; node != nullptr; node = node->next) {
        if (node->partB == &other) {
            return node;
        }
    }
    return nullptr;
}

ZTPContactCallbackDispatcher::Node* ZTPContactCallbackDispatcher::Unlink(Part& owner, const Part& other) {
    // link addresses the pointer that leads to the current node, first the list head and later a
    // next field, so removing the first node needs no special case.
    for (Node** link = &m_partLists[owner.m_worldIndex]; *link != nullptr; link = &(*link)->next) {
        if ((*link)->partB == &other) {
            Node* const node = *link;
            *link = node->next;
            return node;
        }
    }
    return nullptr;
}

std::uint32_t ZTPContactCallbackDispatcher::FilterWordOf(const Part& part) const {
    if (m_partToAssemblyIndex == nullptr || m_assemblies == nullptr) {
        return 0;
    }
    // The part's world index gives an assembly index, and that gives the assembly; an empty slot
    // yields 0, the same as having no tables.
    const zt::physics::Assembly* const assembly = m_assemblies[m_partToAssemblyIndex[part.m_worldIndex]];
    return assembly != nullptr ? assembly->m_groupID : 0;
}

bool ZTPContactCallbackDispatcher::ProcessContact(const zt::physics::Pair& pair, const Vector3& normal,
                                                  const Vector3& pointOn1, const Vector3& pointOn2,
                                                  std::uint32_t& /*flags*/) {
    Part* const a = pair.GetPartA();
    Part* const b = pair.GetPartB();
    auto* const hybridA = static_cast<Hybrid*>(a->m_userData);
    auto* const hybridB = static_cast<Hybrid*>(b->m_userData);
    iPhysicsContactPlugins* const plugins = Service<iPhysicsContactPlugins>::Get();
    PluginPhysics* const pluginA = PhysicsPluginOf(plugins, *a);
    PluginPhysics* const pluginB = PhysicsPluginOf(plugins, *b);
    // With no plug-in on either side there is nobody to tell, so the contact is accepted without
    // being recorded and EndOfStep has nothing to report for it.
    if (pluginA == nullptr && pluginB == nullptr) {
        return true;
    }
    PhysicsZTListener::ContactInformation info;
    info.normal = normal;
    info.pointOn1 = pointOn1;
    info.pointOn2 = pointOn2;

    Node* nodeAB = Find(*a, *b);
    Node* nodeBA = Find(*b, *a);
    // Both nodes of a pair are made together, so A's list alone decides whether the contact is
    // new.
    const bool newContact = nodeAB == nullptr;
    if (newContact) {
        nodeAB = TakeNode(a, b);
        nodeBA = TakeNode(b, a);
    }
    nodeAB->processed = 1;
    if (nodeBA != nullptr) {
        nodeBA->processed = 1;
    }

    // Each side in turn; a veto from A's side still lets B hear of the new contact, not process it.
    const auto tell = [&](bool body1, PluginPhysics* me, PluginPhysics* him, Hybrid* other, const Part& otherPart) {
        if (me == nullptr) {
            return;
        }
        info.isBody1 = body1;
        info.pOtherHybrid = other;
        info.otherCollisionFilter = FilterWordOf(otherPart);
        info.pMe = me;
        info.pHim = him;
        PhysicsZTListener* const adapter = AdapterOf(plugins, me);
        if (adapter == nullptr || !adapter->IsInitialized()) {
            return;
        }
        if (newContact) {
            adapter->PotentialContactAdded(info);
        }
        if (!newContact || !info.rejectContact) {
            adapter->PotentialContactProcessed(info);
        }
    };
    tell(true, pluginA, pluginB, hybridB, *b);
    tell(false, pluginB, pluginA, hybridA, *a);

    // Forgetting a vetoed pair means its next contact counts as new and both sides are asked
    // again; it also keeps EndOfStep from reporting a separation.
    if (info.rejectContact) {
        if (Node* const node = Unlink(*a, *b)) {
            FreeNode(node);
        }
        if (Node* const node = Unlink(*b, *a)) {
            FreeNode(node);
        }
    }
    return !info.rejectContact;
}

void ZTPContactCallbackDispatcher::EndOfStep() {
    iPhysicsContactPlugins* const plugins = Service<iPhysicsContactPlugins>::Get();
    for (std::uint32_t i = 0; i < m_maxParts; ++i) {
        Node** link = &m_partLists[i];
        // The same for every node of this list, and read up front because FreeNode clears partA.
        Part* const part1 = *link != nullptr ? (*link)->partA : nullptr;
        while (*link != nullptr) {
            Node* const node = *link;
            // Clearing the mark here makes the pair prove itself again in the next step; a pair
            // not offered by then is removed.
            if (node->processed != 0) {
                node->processed = 0;
                link = &node->next;
                continue;
            }
            // Each pair is in two lists: the part at the lower address reports it.
            if (part1 < node->partB) {
                PluginPhysics* const plugin1 = PhysicsPluginOf(plugins, *part1);
                PluginPhysics* const plugin2 = PhysicsPluginOf(plugins, *node->partB);
                PhysicsZTListener::ContactInformation info;
                const auto tell = [&](bool body1, PluginPhysics* me, PluginPhysics* him, const Part& other) {
                    if (me == nullptr) {
                        return;
                    }
                    info.isBody1 = body1;
                    info.pOtherHybrid = static_cast<Hybrid*>(other.m_userData);
                    info.pMe = me;
                    info.pHim = him;
                    PhysicsZTListener* const adapter = AdapterOf(plugins, me);
                    if (adapter != nullptr && adapter->IsInitialized()) {
                        adapter->PotentialContactRemoved(info);
                    }
                };
                tell(true, plugin1, plugin2, *node->partB);
                tell(false, plugin2, plugin1, *part1);
            }
            *link = node->next;
            // Only this list's node is freed; the twin is just as unmarked and goes when the loop
            // reaches the other part's list. link stays put, as it already leads to the following
            // node.
            FreeNode(node);
        }
    }
}

void ZTPContactCallbackDispatcher::RemoveContactsForPart(Part& part) {
    Node* node = m_partLists[part.m_worldIndex];
    // The whole list is detached first, then each node's twin is taken out of the other part's
    // list, so no list keeps a pointer to this part.
    m_partLists[part.m_worldIndex] = nullptr;
    while (node != nullptr) {
        // Saved before FreeNode overwrites next.
        Node* const next = node->next;
        if (Node* const mirror = Unlink(*node->partB, part)) {
            FreeNode(mirror);
        }
        FreeNode(node);
        node = next;
    }
}

void PhysicsZTListener::PotentialContactAdded(ContactInformation& info) {
    const cVector position = Direction(info.isBody1 ? info.pointOn1 : info.pointOn2);
    // Body 1 gets the normal reversed and body 2 gets it as stored: (0, 1, 0) reaches body 1 as
    // (0, -1, 0).
    const cVector normal = Direction(info.isBody1 ? -info.normal : info.normal);
    const float mySpeedSquared = SpeedSquaredOf(info.pMe);
    m_processContacts = false;
    bool accept = true;
    if (m_listener != nullptr) {
        // No other game object means the impact is reported as scenery, without a speed for the
        // other side.
        if (info.pOtherHybrid == nullptr) {
            accept = m_listener->OnSceneryImpact(position, normal, mySpeedSquared, info.otherCollisionFilter, &info);
        } else {
            accept = m_listener->OnHybridImpact(info.pOtherHybrid, position, normal, mySpeedSquared,
                                                SpeedSquaredOf(info.pHim), info.otherCollisionFilter);
        }
    }
    // The flag is only ever raised here, so one side's acceptance cannot undo the other's veto.
    if (!accept) {
        info.rejectContact = true;
    }
}

// Separation from scenery is not passed on, as there is no other object to name.
void PhysicsZTListener::PotentialContactRemoved(ContactInformation& info) {
    if (info.pOtherHybrid != nullptr && m_listener != nullptr) {
        m_listener->OnHybridSeparate(info.pOtherHybrid);
    }
}
