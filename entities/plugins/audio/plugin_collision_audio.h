// Reports the hybrid's collisions to the collision-sound manager with its material, size and type.
#pragma once
#include "entities/entity_audio.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid.h"

// The record handed to the collision manager. Names are held as hashes, and the position is split
// into four floats that FollowHybrid rewrites each tick.
struct AudioCollisionInfo {
    std::uint32_t mObjectMaterial = 0;
    std::uint32_t mObjectSize = 0;
    std::uint32_t mObjectType = 0;
    float mXObjectPos = 0.0f;
    float mYObjectPos = 0.0f;
    float mZObjectPos = 0.0f;
    float mWObjectPos = 0.0f;
    // Normal, speed and time since the last collision are written only by the Send overload that
    // takes a normal.
    cVector mCollisionNormal{0.0f, 0.0f, 0.0f, 0.0f};
    float mMySpeed = 0.0f;
    std::uint32_t mMyId = 0;
    // Hash of the other hybrid's name, the "HasHitWorld" hash when there is none, or the id the
    // caller passed.
    std::uint32_t mOtherId = 0;
    HybridRef mMyHybridRef;
    // Registered when a hit resolves to a hybrid and held until a later hit replaces it or DeInit
    // runs.
    HybridRef mOtherHybridRef;
    std::uint32_t mTimeFromLastCollision = 0;  // milliseconds
};

// Any of the three names may be null; Init then stores mNoValue.
struct alignas(16) PluginSeedCollisionAudio : HybridPluginSeed {
    const char* mObjectMaterial;
    const char* mObjectSize;
    const char* mObjectType;
};

class PluginCollisionAudio final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 26;

    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    // Ignored during the first millisecond after the first tick.
    void Send(const HybridRef& other, const cVector& normal, float speed, bool flag);
    void Send(std::uint32_t otherId, bool flag);

    AudioCollisionInfo mCollisionInfo;
    std::uint32_t mObjectHasHitWorld = 0;
    std::uint32_t mObjectMove = 0;
    std::uint32_t mNoValue = 0;
    cTime mCurrentTime{0};
    cTime mStartTime{0};
    bool mFirstTime = true;
    // Set by SimUpdate, so Send drops every hit until the plug-in has been ticked.
    bool mElapsed = false;
    std::uint32_t mLastCollisionTime = 0;  // milliseconds

    static inline std::uint32_t mBaseID = 0;

private:
    void Notify(bool flag);
    void FollowHybrid();
};
