/*
 * Keeps one AudioCollisionInfo record per plug-in and passes it to the collision manager on each
 * Send. Init hashes the object's material, size and type; SimUpdate refreshes the clock and the
 * position; Send adds the details of the hit and calls Notify. Send relies on the time stored by
 * the last SimUpdate, so collisions within one tick share a timestamp.
 */
#include "entities/plugins/audio/plugin_collision_audio.h"

#include "entities/hybrid_system/hybrid_registry.h"

void PluginCollisionAudio::Init(HybridPluginSeed* seed) {
    const auto* names = static_cast<const PluginSeedCollisionAudio*>(seed);
    mObjectHasHitWorld = audio::helper::MakeHash("HasHitWorld");
    mNoValue = audio::helper::MakeHash("NoValue");
    mObjectMove = audio::helper::MakeHash("ObjectMove");
    // A name absent from the seed becomes the hash of "NoValue". This fallback exists only here;
    // Tweak hashes its value directly.
    const auto hashOr = [this](const char* name) { return name != nullptr ? audio::helper::MakeHash(name) : mNoValue; };
    mCollisionInfo.mObjectMaterial = hashOr(names->mObjectMaterial);
    mCollisionInfo.mObjectSize = hashOr(names->mObjectSize);
    mCollisionInfo.mObjectType = hashOr(names->mObjectType);
    mCollisionInfo.mMyId = mpHybrid->mEntityNameHash;
    mCollisionInfo.mMyHybridRef.Register(mpHybrid);
    // Gives the record a valid position before the first SimUpdate.
    FollowHybrid();
    mFirstTime = true;
    mElapsed = false;
    mLastCollisionTime = 0;
}

void PluginCollisionAudio::DeInit() {
    // Pairs with the Register calls in Init and Send.
    mCollisionInfo.mMyHybridRef.UnRegister();
    mCollisionInfo.mOtherHybridRef.UnRegister();
}

void PluginCollisionAudio::FollowHybrid() {
    const cVector& position = mpHybrid->mPosition.wa;
    mCollisionInfo.mXObjectPos = position.x;
    mCollisionInfo.mYObjectPos = position.y;
    mCollisionInfo.mZObjectPos = position.z;
    mCollisionInfo.mWObjectPos = position.w;
}

void PluginCollisionAudio::SimUpdate(const cTime& time) {
    mCurrentTime = time;
    if (mFirstTime) {
        mStartTime = time;
        mFirstTime = false;
    }
    // Three ticks make a millisecond. With a start at tick 300, tick 302 gives 2 / 3 = 0 and tick
    // 303 gives 1, which opens Send for good until the next Init.
    if (!mElapsed && (mCurrentTime - mStartTime).mTicks / 3 >= 1) {
        mElapsed = true;
    }
    FollowHybrid();
}

void PluginCollisionAudio::Notify(bool flag) {
    if (gAudioManager.mpCollisionManager != nullptr) {
        // The manager gets the address of the plug-in's own record, which later Sends and
        // SimUpdates overwrite.
        gAudioManager.mpCollisionManager->Notify(&mCollisionInfo, flag);
    }
}

void PluginCollisionAudio::Send(const HybridRef& other, const cVector& normal, float speed, bool flag) {
    if (!mElapsed) {
        return;
    }
    const auto now = static_cast<std::uint32_t>(mCurrentTime.mTicks / 3);
    mCollisionInfo.mOtherId = mObjectHasHitWorld;
    // At tick 3000 now is 1000; a next hit at tick 3060 gives 1020 and reports 20. The first hit
    // is measured from 0, because Init resets mLastCollisionTime.
    mCollisionInfo.mTimeFromLastCollision = now - mLastCollisionTime;
    mLastCollisionTime = now;
    mCollisionInfo.mCollisionNormal = normal;
    mCollisionInfo.mMySpeed = speed;
    // The id stays "HasHitWorld" unless the reference resolves to a hybrid.
    if (Hybrid* hybrid = other.GetHybrid()) {
        mCollisionInfo.mOtherId = hybrid->mEntityNameHash;
        mCollisionInfo.mOtherHybridRef.Register(hybrid);
    }
    Notify(flag);
}

// Has no start-up gate, and leaves normal, speed and elapsed time as they were.
void PluginCollisionAudio::Send(std::uint32_t otherId, bool flag) {
    mCollisionInfo.mOtherId = otherId;
    Notify(flag);
}

void PluginCollisionAudio::Tweak(std::uint32_t attribute, const void* value) {
    const std::uint32_t hash = audio::helper::MakeHash(static_cast<const char*>(value));
    if (attribute == 0) {
        mCollisionInfo.mObjectMaterial = hash;
    } else if (attribute == 1) {
        mCollisionInfo.mObjectSize = hash;
    } else if (attribute == 2) {
        mCollisionInfo.mObjectType = hash;
    }
}

namespace {

HybridAttributeEntry gPluginCollisionAudioMetaTags[] = {
    AttrString(0, "ObjectMaterial", SeedOffset(&PluginSeedCollisionAudio::mObjectMaterial)),
    AttrString(1, "ObjectSize", SeedOffset(&PluginSeedCollisionAudio::mObjectSize)),
    AttrString(2, "ObjectType", SeedOffset(&PluginSeedCollisionAudio::mObjectType)),
    AttrEnd(),
};
HybridAttributeTable gPluginCollisionAudioAttributeTable(gPluginCollisionAudioMetaTags);
HybridPluginInfo gPluginCollisionAudioInfo("PluginCollisionAudio", &PluginCollisionAudio::mBaseID,
                                           PluginCollisionAudio::kEnum, sizeof(PluginCollisionAudio),
                                           sizeof(PluginSeedCollisionAudio), &gPluginCollisionAudioAttributeTable,
                                           nullptr);

}  // namespace
