// Game objects as the contact dispatcher sees them: a listener that records what it is told, an adapter,
// a speed, and the plug-in lookup that finds them by their (never dereferenced) hybrid. Shared by the
// contact callbacks' and the world's tests.
#pragma once
#include <cstdint>
#include <map>

#include "physics/dynamics/contact_callbacks.h"

namespace contact_objects {

struct Recorded {
    int impacts = 0;
    int sceneryImpacts = 0;
    int separations = 0;
    Hybrid* other = nullptr;
    cVector position;
    cVector normal;
    float mySpeed = 0.0f;
    float hisSpeed = 0.0f;
    std::uint32_t filter = 0;
};

class RecordingListener final : public PhysicsListener {
public:
    bool OnHybridImpact(Hybrid* other, const cVector& position, const cVector& normal, float mine, float his,
                        std::uint32_t filter) override {
        ++seen.impacts;
        seen.other = other;
        seen.position = position;
        seen.normal = normal;
        seen.mySpeed = mine;
        seen.hisSpeed = his;
        seen.filter = filter;
        return accept;
    }
    bool OnSceneryImpact(const cVector& position, const cVector& normal, float mine, std::uint32_t filter,
                         const void*) override {
        ++seen.sceneryImpacts;
        seen.position = position;
        seen.normal = normal;
        seen.mySpeed = mine;
        seen.filter = filter;
        return accept;
    }
    void OnHybridSeparate(Hybrid* other) override {
        ++seen.separations;
        seen.other = other;
    }

    Recorded seen;
    bool accept = true;
};

// A game object as the dispatcher sees it: its physics plug-in's adapter, listener and speed.
struct GameObject {
    PhysicsZTListener adapter;
    RecordingListener listener;
    cVector velocity{0.0f, 0.0f, 0.0f, 0.0f};
};

class FakePlugins final : public iPhysicsContactPlugins {
public:
    PluginPhysics* GetPhysicsPlugin(Hybrid* hybrid) override {
        const auto found = objects.find(hybrid);
        return found != objects.end() ? reinterpret_cast<PluginPhysics*>(found->second) : nullptr;
    }
    PhysicsZTListener* GetListenerAdapter(PluginPhysics* plugin) override {
        return &reinterpret_cast<GameObject*>(plugin)->adapter;
    }
    cVector GetLinearVelocity(const PluginPhysics* plugin) override {
        return reinterpret_cast<const GameObject*>(plugin)->velocity;
    }

    std::map<Hybrid*, GameObject*> objects;
};

}  // namespace contact_objects
