// A small loose object that, a second after it is created, looks straight down for an entity to rest on
// and then rides it: it lags and floats up when the entity moves or tilts, bobs while floating, shrinks
// and hides when it has floated too high, settles back when the entity is upright and still, and plays a
// landing sound on each touch-down. With nothing below it stays where the level placed it.
#pragma once
#include <cstdint>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/audio/plugin_collision_audio.h"
#include "entities/plugins/rfw/plugin_render.h"

struct alignas(16) HybridSeedAmbientClutter : HybridSeed {
    float mHeightOffset;
};

class cHybridAmbientClutter final : public Hybrid {
public:
    static constexpr float kMinHeightOffset = 0.001f;
    static constexpr int kHistory = 10;

    bool Init(HybridSeed* seed) override;
    int DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;

    // Plays the landing sound on a touch-down onto an entity.
    void SetLandedState(bool landed);

    PluginRender mRender;
    PluginCollisionAudio mCollisionAudio;
    bool mbLanded = false;
    float m_TestTimeCountDown = 0.0f;  // seconds
    float m_SinTime = 0.0f;
    float m_TimeStep = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_HeightOffset = 0.0f;
    float m_TrackingHeight = 0.0f;
    std::int32_t m_ObjectAssociated = 0;
    cMatrix m_DesiredLocation;  // in the entity's frame
    cMatrix m_StartingPos;
    Hybrid* m_AssociatedHybrid = nullptr;
    HybridRef m_AssociatedRef;  // clears when the entity goes, so its memory is never read after that
    cMatrix m_AssociatedMatrix;
    cMatrix m_PreviousAssociatedMatrix;
    cVector m_OldPos[kHistory];  // oldest first
    std::int32_t m_LagArray = 0;
    bool m_TargetingLit = false;

    static inline std::uint32_t mBaseID = 0;

private:
    void LookDown();
};
