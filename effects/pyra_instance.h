// A game-side effect instance: an asset client of one text effect file, and the running effect made from
// its definition with the instance's own particle locator, trigger and scaler. The least of the effects
// runtime that entities use; the particle simulation behind the handles comes with the runtime itself.
// Header-only, so that the entity plug-ins and the front-end engine, which sit below the effects runtime,
// can hold one.
#pragma once
#include <cstdint>

#include "assets/manager/asset_manager.h"
#include "effects/PyraRuntime/pyra_durations.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"
#include "platform/os/os_address_space.h"

class cParticleLocator {
public:
    void Update(const cMatrix& world, const cTime& now) {
        mMatrix = world;
        mTime = now;
        ++mUpdates;
    }
    cMatrix mMatrix;
    cTime mTime{0};
    std::uint32_t mUpdates = 0;
};

struct cParticleTrigger {
    std::uint32_t mOn = 0;  // the on flag
    cTime mTimeStart{0};    // when it was last switched on
    cTime mTimeStop{0};     // when it was last switched off
    cTime mTime{0};         // the last time it was switched on
};

struct cParticleScaler {
    float mValue = 0.0f;
};

struct cPyraEffectInstance {
    std::uint32_t mWorldIndex = 0;
};

namespace Pyra {
// The definition an effect asset's first word names once its handler has loaded it (a big-endian console
// address); null for a refused image or an asset too short to hold the word.
[[nodiscard]] inline const void* LoadedDefinition(const void* data, std::uint32_t size) {
    if (data == nullptr || size < 4) {
        return nullptr;
    }
    const auto* b = static_cast<const std::uint8_t*>(data);
    const std::uint32_t address = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                  (std::uint32_t{b[2]} << 8) | b[3];
    return Host::AddressSpace::ToHost(address);
}
}  // namespace Pyra

namespace cPyraFX {
// A null handle is ignored. Switching on keeps the first start unless the time goes back before it.
inline void TriggerUpdate(cParticleTrigger* trigger, std::uint32_t on, const cTime& now) {
    if (trigger == nullptr) {
        return;
    }
    if (on != 0) {
        if (trigger->mOn == 0 || now.mTicks < trigger->mTimeStart.mTicks) {
            trigger->mTimeStart = now;
        }
        trigger->mTime = now;
    } else if (trigger->mOn != 0) {
        trigger->mTimeStop = now;
    }
    trigger->mOn = on;
}
// Returns the scaler, so a caller can set and keep it in one go.
inline cParticleScaler* ScalerUpdate(cParticleScaler* scaler, float value, const cTime&) {
    if (scaler != nullptr) {
        scaler->mValue = value;
    }
    return scaler;
}
inline void EffectSetWorldIndex(cPyraEffectInstance* effect, std::uint32_t index) {
    if (effect != nullptr) {
        effect->mWorldIndex = index;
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
    // (Re)binds to the effect file with that id.
    void SetPef(std::uint32_t fileId) {
        gVoskAssetManager.AssetClientRemove(this);
        mpDef = nullptr;
        mPefId = fileId;
        if (fileId != 0) {
            cVoskFileIdentifier id;
            id.SetFileName(fileId, kEffectFileType);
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
    // Creates the running effect from the loaded definition with this instance's locator, trigger and
    // scaler; nothing without a definition.
    void EffectInstantiate() {
        if (mpDef == nullptr || mpEff != nullptr) {
            return;
        }
        mpEff = &mEffect;
        mpLocator = &mLocator;
        mpTrigger = &mTrigger;
        mpScaler = &mScaler;
        mTrigger = cParticleTrigger{};
        mEffect.mWorldIndex = GetWorldIndex();
    }
    // The owner's per-tick check: switches on a running effect its owner asked for, and destroys it once
    // it has been on for longer than the definition emits (unless that has no limit), or off for longer
    // than its last particles live. A time before the switch destroys it at once.
    void Update(const cTime& now) {
        mLastUpdate = now;
        if (mpEff == nullptr || mpTrigger == nullptr) {
            return;
        }
        if (mpTrigger->mOn == 0 && (GetFlags() & kFlagSwitchOn) != 0) {
            cPyraFX::TriggerUpdate(mpTrigger, 1, now);
        }
        if (mpTrigger->mOn != 0 && mDuration < 0.0f) {
            return;
        }
        const bool on = mpTrigger->mOn != 0;
        const float elapsed = static_cast<float>((now - (on ? mpTrigger->mTimeStart : mpTrigger->mTimeStop)).mTicks) /
                              static_cast<float>(cTime::kTicksPerSecond);
        if (elapsed < 0.0f || elapsed > (on ? mDuration : mParticleDuration)) {
            DestroyEffect();
        }
    }
    // Destroys the running effect and its particle registrations; the definition stays bound.
    void EffectDestroy() { DestroyEffect(); }
    void EffectDestantiate() { DestroyEffect(); }
    [[nodiscard]] bool GetIsOn() const { return mpTrigger != nullptr && mpTrigger->mOn != 0; }
    void DeInit() {
        DestroyEffect();
        gVoskAssetManager.AssetClientRemove(this);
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
    std::uint32_t mWord = 0;  // world index (top 8 bits) and flags (24 bits)
    float mDuration = 0.0f;          // on-limit in seconds, negative for none
    float mParticleDuration = 0.0f;  // off-limit in seconds

private:
    void DestroyEffect() {
        mpEff = nullptr;
        mpLocator = nullptr;
        mpTrigger = nullptr;
        mpScaler = nullptr;
    }

    cPyraEffectInstance mEffect;
    cParticleLocator mLocator;
    cParticleTrigger mTrigger;
    cParticleScaler mScaler;
    std::uint32_t mPefId = 0;
    cTime mLastUpdate{0};
};
