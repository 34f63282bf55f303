// Contact callbacks: the world's dispatcher remembers which pairs of parts touch, tells both game objects
// when a pair first touches (either may veto it), and when it separates. Game objects are reached through
// their physics plug-ins, which the entity plug-ins look up for the dispatcher.
#pragma once
#include <cstdint>

#include "foundation/resources/resource.h"
#include "physics/dynamics/assembly.h"
#include "physics/dynamics/pair_set.h"
#include "physics/dynamics/ztp_entity.h"

class Hybrid;
class PluginPhysics;

// What the dispatcher needs of game objects, answered by the entity plug-ins (which sit below physics and
// install it). Without it no object hears of contacts.
class iPhysicsContactPlugins {
public:
    virtual ~iPhysicsContactPlugins() = default;
    // The object's physics plug-in; null for none (or a null object).
    [[nodiscard]] virtual PluginPhysics* GetPhysicsPlugin(Hybrid* hybrid) = 0;
    [[nodiscard]] virtual PhysicsZTListener* GetListenerAdapter(PluginPhysics* plugin) = 0;
    [[nodiscard]] virtual cVector GetLinearVelocity(const PluginPhysics* plugin) = 0;
};

class ZTPContactCallbackDispatcher {
public:
    struct Node {
        Node* next;
        zt::physics::Part* partA;  // the owner of the list the node is in
        zt::physics::Part* partB;  // the other part
        std::uint32_t processed;   // touched in the current step
    };

    static zt::ResourceDescriptor GetResourceDescriptor(std::uint32_t maxParts, std::uint32_t maxPairs);
    // Null when the resource has no memory.
    static ZTPContactCallbackDispatcher* Initialize(const zt::Resource& resource, std::uint32_t maxParts,
                                                    std::uint32_t maxPairs);
    bool Release() { return true; }

    void InitPartLists();
    void InitFreeList();
    // Where the other part's collision filter word is read: the world's part-to-assembly table and its
    // assemblies. Without them the word handed on is 0.
    void SetFilterSource(const std::uint32_t* partToAssemblyIndex, zt::physics::Assembly* const* assemblies) {
        m_partToAssemblyIndex = partToAssemblyIndex;
        m_assemblies = assemblies;
    }

    // Offers the pair's contact to both objects' listeners; false when one vetoed it. flags is left alone.
    bool ProcessContact(const zt::physics::Pair& pair, const zt::physics::Vector3& normal,
                        const zt::physics::Vector3& pointOn1, const zt::physics::Vector3& pointOn2,
                        std::uint32_t& flags);
    // Pairs not touched since the last call separate.
    void EndOfStep();
    // The part's pairs are forgotten without telling anyone.
    void RemoveContactsForPart(zt::physics::Part& part);

    [[nodiscard]] std::uint32_t UsedNodes() const { return m_usedNodeCount; }
    [[nodiscard]] std::uint32_t FreeNodes() const { return m_freeNodeCount; }

    Node* m_nodeData;
    Node* m_freeList;
    Node** m_partLists;
    std::uint32_t m_maxPairs;
    std::uint32_t m_maxParts;
    std::uint32_t m_usedNodeCount;
    std::uint32_t m_freeNodeCount;
    const std::uint32_t* m_partToAssemblyIndex;
    zt::physics::Assembly* const* m_assemblies;

private:
    Node* TakeNode(zt::physics::Part* owner, zt::physics::Part* other);
    void FreeNode(Node* node);
    // Unlinks the node of owner's list whose other part is other; null when there is none.
    Node* Unlink(zt::physics::Part& owner, const zt::physics::Part& other);
    [[nodiscard]] Node* Find(const zt::physics::Part& owner, const zt::physics::Part& other) const;
    [[nodiscard]] std::uint32_t FilterWordOf(const zt::physics::Part& part) const;
};
