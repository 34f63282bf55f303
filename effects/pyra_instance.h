// A game-side effect instance and the records it drives: an asset client of one effect file, and the
// running effect made from its definition with the instance's own particle locator, trigger and scaler.
// Header-only, so that the entity plug-ins and the front-end engine, which sit below the effects runtime,
// can hold one. The runtime installs its pools behind iPyraRuntime when it starts; until then (and in the
// tests of those owners) an instance keeps its records in itself, inert, so that its owner's calls still
// land somewhere.
#pragma once
#include <cstdint>

#include "assets/manager/asset_manager.h"
#include "effects/particle_random.h"
#include "effects/pyra_runtime/pyra_durations.h"
#include "foundation/core/service.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "foundation/maths/time.h"
#include "platform/os/os_address_space.h"

// Where an effect sits: the owner's latest two poses, from which the runtime derives a velocity and the
// pose at any time between them.
class cParticleLocator {
public:
    static constexpr std::uint32_t kFlagReset = 0x1;  // the next Update starts the velocity afresh

    // As the pool hands it out.
    void Reset() {
        mMat.BuildIdentity();
        mVel = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 2; ++i) {
            mCacheQuat[i] = cQuat(0.0f, 0.0f, 0.0f, 1.0f);
            mCachePos[i] = cVector(0.0f, 0.0f, 0.0f, 0.0f);
            mCacheTime[i] = cTime{0};
        }
        mTime = cTime{0};
        mIndex = 0;
        mFlags = kFlagReset;
        mpPosEvaluator = nullptr;
    }

    // Writes the owner's pose into the older history entry and derives the velocity from the two; two
    // poses at the same time keep the velocity they had.
    void Update(const cMatrix& world, const cTime& time) {
        const std::uint32_t k = mIndex & 1u;
        mCachePos[k] = world.GetAxisW();
        mCacheTime[k] = time;
        mCacheQuat[k].FromMatrix(world);
        mIndex = k ^ 1u;
        const std::uint32_t o = k ^ 1u;
        if ((mFlags & kFlagReset) != 0 || mCacheTime[0].mTicks == 0 || mCacheTime[1].mTicks == 0) {
            mFlags &= ~kFlagReset;
            mVel = cVector(0.0f, 0.0f, 0.0f, 0.0f);
            return;
        }
        const float dt =
            static_cast<float>((mCacheTime[k] - mCacheTime[o]).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
        if (dt > 0.0f) {
            mVel.x = (mCachePos[k].x - mCachePos[o].x) / dt;
            mVel.y = (mCachePos[k].y - mCachePos[o].y) / dt;
            mVel.z = (mCachePos[k].z - mCachePos[o].z) / dt;
        }
    }

    // Rebuilds mMat for time t: a linear blend of the two poses (not a spherical one), held at the newest
    // pose past it; the newest pose alone when there is no earlier one to blend from.
    void BridgeUpdate(const cTime& t) {
        if (t == mTime) {
            return;
        }
        const std::uint32_t n = mIndex ^ 1u;
        const std::uint32_t o = mIndex & 1u;
        const std::int32_t span = (mCacheTime[n] - mCacheTime[o]).mTicks;
        if (span > 0 && mCacheTime[o].mTicks / 3 != 0) {
            float u = (static_cast<float>((t - mCacheTime[o]).mTicks) / static_cast<float>(cTime::kTicksPerSecond)) /
                      (static_cast<float>(span) / static_cast<float>(cTime::kTicksPerSecond));
            u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
            cMatrix a;
            cMatrix b;
            Pose(o, a);
            Pose(n, b);
            cVector* const rows[4] = {&mMat.xa, &mMat.ya, &mMat.za, &mMat.wa};
            const cVector* const ra[4] = {&a.xa, &a.ya, &a.za, &a.wa};
            const cVector* const rb[4] = {&b.xa, &b.ya, &b.za, &b.wa};
            for (int r = 0; r < 4; ++r) {
                rows[r]->x = ra[r]->x * (1.0f - u) + rb[r]->x * u;
                rows[r]->y = ra[r]->y * (1.0f - u) + rb[r]->y * u;
                rows[r]->z = ra[r]->z * (1.0f - u) + rb[r]->z * u;
                rows[r]->w = ra[r]->w * (1.0f - u) + rb[r]->w * u;
            }
            mMat.xa.w = 0.0f;
            mMat.ya.w = 0.0f;
            mMat.za.w = 0.0f;
            mMat.wa.w = 1.0f;
        } else {
            Pose(n, mMat);
        }
        mTime = t;
    }

    // The matrix bridged to the time the runtime last updated or drew at (the runtime defines these).
    [[nodiscard]] const cMatrix& GetMat();
    [[nodiscard]] cTime GetTime();
    // The position the owner gave last.
    [[nodiscard]] const cVector& NewestPos() const { return mCachePos[(mIndex ^ 1u) & 1u]; }

    cMatrix mMat;
    cVector mVel{0.0f, 0.0f, 0.0f, 0.0f};
    cQuat mCacheQuat[2] = {cQuat(0.0f, 0.0f, 0.0f, 1.0f), cQuat(0.0f, 0.0f, 0.0f, 1.0f)};
    cVector mCachePos[2] = {cVector(0.0f, 0.0f, 0.0f, 0.0f), cVector(0.0f, 0.0f, 0.0f, 0.0f)};
    cTime mCacheTime[2] = {cTime{0}, cTime{0}};
    cTime mTime{0};
    std::uint32_t mIndex = 0;  // the entry the next Update writes; the other is the newest
    std::uint32_t mFlags = kFlagReset;
    const void* mpPosEvaluator = nullptr;  // never set here

private:
    void Pose(std::uint32_t entry, cMatrix& m) const {
        mCacheQuat[entry].ToMatrix(m);
        m.wa = mCachePos[entry];
        m.wa.w = 1.0f;
    }
};

struct cParticleTrigger {
    std::uint32_t mFlag = 0;  // non-zero: on
    cTime mTime{0};           // the latest switch-on
    cTime mTimeStart{0};      // start of the current on-phase
    cTime mTimeStop{0};       // the latest switch-off
};

struct cParticleScaler {
    float mScale = 0.0f;  // integer part: behaviour keyframe; fraction: blend towards the next
};

namespace Pyra::Bin {
struct cPyraEffectDefinition;
}

// What a running effect is bound to; every element system reads it.
struct cPyraBindings {
    std::uint32_t mLocatorCount = 0;  // always 0 here
    std::uint32_t mWorldIndex = 0;    // updates and draws of other worlds skip the effect
    cParticleLocator** mppLocators = nullptr;
    cParticleLocator* mpLocator = nullptr;
    cParticleScaler* mpScaler = nullptr;
    cParticleTrigger* mpTrigger = nullptr;
    cParticleRandomSeed mSeed;
    cPyraBindings* mpNext = nullptr;  // next instance of the same definition
};

struct cPyraEffectInstance {
    Pyra::Bin::cPyraEffectDefinition* mpDefinition = nullptr;
    cPyraBindings mBindings;
    cPyraEffectInstance* mpNext = nullptr;  // the manager's list
};

// The runtime's pools as the header-only instance reaches them. Null from a full pool.
class iPyraRuntime {
public:
    virtual ~iPyraRuntime() = default;
    [[nodiscard]] virtual cParticleLocator* LocatorRegister(const char* name) = 0;
    [[nodiscard]] virtual cParticleScaler* ScalerRegister(const char* name) = 0;
    [[nodiscard]] virtual cParticleTrigger* TriggerRegister(const char* name) = 0;
    virtual void LocatorUnRegister(cParticleLocator* locator) = 0;
    virtual void ScalerUnRegister(cParticleScaler* scaler) = 0;
    virtual void TriggerUnRegister(cParticleTrigger* trigger) = 0;
    [[nodiscard]] virtual cPyraEffectInstance* EffectCreate(const void* definition, cParticleLocator* locator,
                                                            cParticleScaler* scaler, cParticleTrigger* trigger,
                                                            std::uint32_t world) = 0;
    virtual void EffectDestroy(cPyraEffectInstance* effect) = 0;
};

namespace Pyra {
// The definition an effect asset's first word names once its handler has loaded it (a big-endian console
// address); null for a refused image or an asset too short to hold the word.
[[nodiscard]] inline const void* LoadedDefinition(const void* data, std::uint32_t size) {
    if (data == nullptr || size < 4) {
        return nullptr;
    }
    const auto* b = static_cast<const std::uint8_t*>(data);
    const std::uint32_t address =
        (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    return Host::AddressSpace::ToHost(address);
}
}  // namespace Pyra

namespace cPyraFX {
// Handles come from the runtime's pools; null while it is not running or when a pool is full. Null
// handles are ignored everywhere below.
[[nodiscard]] inline cParticleLocator* LocatorRegister(const char* name) {
    iPyraRuntime* const runtime = Service<iPyraRuntime>::Get();
    return runtime != nullptr ? runtime->LocatorRegister(name) : nullptr;
}
[[nodiscard]] inline cParticleScaler* ScalerRegister(const char* name) {
    iPyraRuntime* const runtime = Service<iPyraRuntime>::Get();
    return runtime != nullptr ? runtime->ScalerRegister(name) : nullptr;
}
[[nodiscard]] inline cParticleTrigger* TriggerRegister(const char* name) {
    iPyraRuntime* const runtime = Service<iPyraRuntime>::Get();
    return runtime != nullptr ? runtime->TriggerRegister(name) : nullptr;
}
inline void LocatorUnRegister(cParticleLocator* locator) {
    if (iPyraRuntime* const runtime = Service<iPyraRuntime>::Get(); runtime != nullptr && locator != nullptr) {
        runtime->LocatorUnRegister(locator);
    }
}
inline void ScalerUnRegister(cParticleScaler* scaler) {
    if (iPyraRuntime* const runtime = Service<iPyraRuntime>::Get(); runtime != nullptr && scaler != nullptr) {
        runtime->ScalerUnRegister(scaler);
    }
}
inline void TriggerUnRegister(cParticleTrigger* trigger) {
    if (iPyraRuntime* const runtime = Service<iPyraRuntime>::Get(); runtime != nullptr && trigger != nullptr) {
        runtime->TriggerUnRegister(trigger);
    }
}
[[nodiscard]] inline cPyraEffectInstance* EffectCreate(const void* definition, cParticleLocator* locator,
                                                       cParticleScaler* scaler, cParticleTrigger* trigger,
                                                       std::uint32_t world) {
    iPyraRuntime* const runtime = Service<iPyraRuntime>::Get();
    return runtime != nullptr ? runtime->EffectCreate(definition, locator, scaler, trigger, world) : nullptr;
}
inline void EffectDestroy(cPyraEffectInstance* effect) {
    if (iPyraRuntime* const runtime = Service<iPyraRuntime>::Get(); runtime != nullptr && effect != nullptr) {
        runtime->EffectDestroy(effect);
    }
}
// Switching on keeps the first start unless the time goes back before it.
inline void TriggerUpdate(cParticleTrigger* trigger, std::uint32_t on, const cTime& now) {
    if (trigger == nullptr) {
        return;
    }
    if (on != 0) {
        if (trigger->mFlag == 0 || now.mTicks < trigger->mTimeStart.mTicks) {
            trigger->mTimeStart = now;
        }
        trigger->mTime = now;
    } else if (trigger->mFlag != 0) {
        trigger->mTimeStop = now;
    }
    trigger->mFlag = on;
}
// Returns the scaler, so a caller can set and keep it in one go.
inline cParticleScaler* ScalerUpdate(cParticleScaler* scaler, float value, const cTime&) {
    if (scaler != nullptr) {
        scaler->mScale = value;
    }
    return scaler;
}
inline void EffectSetWorldIndex(cPyraEffectInstance* effect, std::uint32_t index) {
    if (effect != nullptr) {
        effect->mBindings.mWorldIndex = index;
    }
}
// Seconds; 0.0 for no definition, negative for no limit.
[[nodiscard]] inline float DefinitionGetEmitterDuration(const void* definition) {
    return Pyra::EmitterDuration(definition);
}
[[nodiscard]] inline float DefinitionGetElementDuration(const void* definition) {
    return Pyra::ElementDuration(definition);
}
}  // namespace cPyraFX

class cPyraInstance : public cVoskAssetClient {
public:
    static constexpr std::uint32_t kFlagRegistered = 0x1;  // bound to an effect file as its asset client
    static constexpr std::uint32_t kFlagSwitchOn = 0x2;
    static constexpr std::uint32_t kFlagLocatorPlaced = 0x4;
    static constexpr std::uint32_t kFlagRunning = kFlagSwitchOn;
    static constexpr std::uint32_t kFlagLocated = kFlagLocatorPlaced;
    static constexpr const char* kEffectFileType = "PEF";

    // Clears everything (not registered with any file).
    void Init() {
        mpEff = nullptr;
        mpDef = nullptr;
        mpLocator = nullptr;
        mpTrigger = nullptr;
        mpScaler = nullptr;
        mWord = 0;
        mPefId = 0;
        mLastUpdate = cTime{0};
        mDuration = 0.0f;
        mParticleDuration = 0.0f;
    }
    // (Re)binds to the effect file of that name; only the name's hash is kept, so the string need not outlive
    // the call.
    void SetPefName(const char* name) { SetPef(name != nullptr ? cVoskFileIdentifier::NameHashOf(name) : 0u); }
    // (Re)binds to the effect file with that name hash; 0 leaves the instance unbound.
    void SetPef(std::uint32_t fileId) {
        // Removed whatever the flag says: an owner that overwrote its flags must not leave a stale client
        // behind (removing an unbound client does nothing).
        gVoskAssetManager.AssetClientRemove(this);
        SetFlags(GetFlags() & ~kFlagRegistered);
        mpDef = nullptr;
        mPefId = fileId;
        if (fileId != 0) {
            cVoskFileIdentifier id;
            id.SetFileName(fileId, kEffectFileType);
            SetFlags(GetFlags() | kFlagRegistered);
            gVoskAssetManager.AssetClientAdd(this, id);
        }
    }
    // Takes the loaded definition, and starts the effect at once when its owner has asked for it.
    void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier*) override {
        mpData = data;
        mSize = size;
        mpDef = Pyra::LoadedDefinition(data, size);
        if (mpDef != nullptr) {
            mDuration = cPyraFX::DefinitionGetEmitterDuration(mpDef);
            mParticleDuration = cPyraFX::DefinitionGetElementDuration(mpDef);
        }
        if ((GetFlags() & kFlagSwitchOn) != 0 && mpDef != nullptr && mpEff == nullptr) {
            EffectInstantiate();
        }
    }
    void OnUnLoad(void*, std::uint32_t, cVoskFileIdentifier*) override {
        DestroyEffect();
        mpData = nullptr;
        mSize = 0;
        mpDef = nullptr;
    }
    // Registers whichever of locator, trigger and scaler is missing, then creates the running effect bound
    // to them; null without a definition or when a pool is full. Without a running effects runtime the
    // records are the instance's own and the effect is an inert stand-in.
    cPyraEffectInstance* EffectInstantiate() {
        if (Service<iPyraRuntime>::Get() == nullptr) {
            return InstantiateInert();
        }
        if (mpLocator == nullptr) {
            mpLocator = cPyraFX::LocatorRegister(nullptr);
        }
        if (mpTrigger == nullptr) {
            mpTrigger = cPyraFX::TriggerRegister(nullptr);
        }
        if (mpScaler == nullptr) {
            mpScaler = cPyraFX::ScalerRegister(nullptr);
        }
        mpEff = cPyraFX::EffectCreate(mpDef, mpLocator, mpScaler, mpTrigger, GetWorldIndex());
        return mpEff;
    }
    // The owner's per-tick check: switches on a running effect its owner asked for, and destroys it once
    // it has been on for longer than the definition emits (unless that has no limit), or off for longer
    // than its last particles live. A time before the switch destroys it at once.
    void Update(const cTime& now) {
        mLastUpdate = now;
        if (mpEff == nullptr || mpTrigger == nullptr) {
            return;
        }
        if (mpTrigger->mFlag == 0 && (GetFlags() & kFlagSwitchOn) != 0) {
            cPyraFX::TriggerUpdate(mpTrigger, 1, now);
        }
        if (mpTrigger->mFlag != 0 && mDuration < 0.0f) {
            return;
        }
        const bool on = mpTrigger->mFlag != 0;
        const float elapsed = static_cast<float>((now - (on ? mpTrigger->mTimeStart : mpTrigger->mTimeStop)).mTicks) /
                              static_cast<float>(cTime::kTicksPerSecond);
        if (elapsed < 0.0f || elapsed > (on ? mDuration : mParticleDuration)) {
            DestroyEffect();
        }
    }
    // Destroys the running effect and gives back its locator, scaler and trigger; the definition stays bound.
    void EffectDestroy() { DestroyEffect(); }
    void EffectDestantiate() { DestroyEffect(); }
    [[nodiscard]] bool GetIsOn() const { return mpTrigger != nullptr && mpTrigger->mFlag != 0; }
    // Back to unbound; the world index stays.
    void DeInit() {
        DestroyEffect();
        gVoskAssetManager.AssetClientRemove(this);  // as in SetPef, whatever the flag says
        SetFlags(0);
        mpDef = nullptr;
    }

    [[nodiscard]] std::uint32_t GetFlags() const { return mWord & 0x00FFFFFFu; }
    void SetFlags(std::uint32_t flags) { mWord = (mWord & 0xFF000000u) | (flags & 0x00FFFFFFu); }
    [[nodiscard]] std::uint32_t GetWorldIndex() const { return mWord >> 24; }
    void SetWorldIndex(std::uint32_t index) { mWord = (mWord & 0x00FFFFFFu) | (index << 24); }
    [[nodiscard]] std::uint32_t GetPefId() const { return mPefId; }
    [[nodiscard]] cTime GetLastUpdate() const { return mLastUpdate; }

    cPyraEffectInstance* mpEff = nullptr;
    const void* mpDef = nullptr;
    cParticleLocator* mpLocator = nullptr;
    cParticleTrigger* mpTrigger = nullptr;
    cParticleScaler* mpScaler = nullptr;
    std::uint32_t mWord = 0;         // world index (top 8 bits) and flags (24 bits)
    float mDuration = 0.0f;          // on-limit in seconds, negative for none
    float mParticleDuration = 0.0f;  // off-limit in seconds

private:
    cPyraEffectInstance* InstantiateInert() {
        if (mpDef == nullptr) {
            return nullptr;
        }
        mInert.mLocator.Reset();
        mInert.mTrigger = cParticleTrigger{};
        mInert.mScaler = cParticleScaler{};
        mInert.mEffect = cPyraEffectInstance{};
        mInert.mEffect.mBindings.mpLocator = mpLocator = &mInert.mLocator;
        mInert.mEffect.mBindings.mpTrigger = mpTrigger = &mInert.mTrigger;
        mInert.mEffect.mBindings.mpScaler = mpScaler = &mInert.mScaler;
        mInert.mEffect.mBindings.mWorldIndex = GetWorldIndex();
        mpEff = &mInert.mEffect;
        return mpEff;
    }
    // The runtime ignores handles that are not its own, so inert ones go back harmlessly too.
    void DestroyEffect() {
        if (mpEff != &mInert.mEffect) {
            cPyraFX::EffectDestroy(mpEff);
        }
        if (mpLocator != &mInert.mLocator) {
            cPyraFX::LocatorUnRegister(mpLocator);
        }
        if (mpScaler != &mInert.mScaler) {
            cPyraFX::ScalerUnRegister(mpScaler);
        }
        if (mpTrigger != &mInert.mTrigger) {
            cPyraFX::TriggerUnRegister(mpTrigger);
        }
        mpEff = nullptr;
        mpLocator = nullptr;
        mpScaler = nullptr;
        mpTrigger = nullptr;
    }

    struct Inert {
        cPyraEffectInstance mEffect;
        cParticleLocator mLocator;
        cParticleTrigger mTrigger;
        cParticleScaler mScaler;
    };
    Inert mInert;
    std::uint32_t mPefId = 0;
    cTime mLastUpdate{0};
};
