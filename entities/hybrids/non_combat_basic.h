// A physical prop that reacts to the player's spells: rendered, simulated, with the spell-reaction
// plug-in and its sounds. It plays a collision sound when it strikes something hard enough and rumbles
// the player's controller on a strong impact while the player levitates it.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/audio/plugin_audio.h"
#include "entities/plugins/audio/plugin_collision_audio.h"
#include "entities/plugins/behaviour/plugin_groper.h"
#include "entities/plugins/behaviour/plugin_nav_lock.h"
#include "entities/plugins/behaviour/plugin_non_combat.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "entities/plugins/rfw/plugin_render.h"

class cHybridNonCombatBasic final : public Hybrid {
public:
    static constexpr float kSoundImpact = 0.2f;    // an impact must exceed this to be heard
    static constexpr float kRumbleImpact = 0.85f;  // ...and this to rumble a levitating player's controller

    class NonCombatHitHandler final : public IPhysicsHitHandler {
    public:
        void HandlePhysicsHit(cCollisionInfo& info) override;

        cHybridNonCombatBasic* mpHybrid = nullptr;
        float mLastImpact = 0.0f;
    };

    bool Init(HybridSeed* seed) override;
    // The reaction sounds and the hit handler are set up in the first update, once.
    void SimUpdate(const cTime& time) override;

    PluginRender m_Render;
    PluginGroper m_Groper;
    PluginPhysics m_Physics;
    PluginAudio m_Audio[3];  // levitation loop, lift; the third is not set up
    PluginNonCombat m_NonCombat;
    PluginCollisionAudio m_CollisionAudio;
    PluginNavLock m_NavLock;
    bool m_FirstUpdate = false;
    NonCombatHitHandler m_NonCombatHitHandler;

    static inline std::uint32_t mBaseID = 0;
};
