// A game-side instance of the effects runtime: an effect definition named by file, the running effect made
// from it, and the effect's particle locator, trigger and scaler. Until the runtime itself is built no
// definition ever arrives, so an instance keeps its name, flags and world index and makes no effect.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/time.h"

class cPyraDef;
class cPyraEffect;

struct cParticleLocator {
    void Update(const cMatrix& matrix, const cTime& time) {
        mMatrix = matrix;
        mTime = time;
    }
    cMatrix mMatrix;
    cTime mTime{0};
};

struct cParticleTrigger {
    bool mOn = false;
};

struct cParticleScaler {
    float mValue = 0.0f;
};

struct cPyraFX {
    static void ScalerUpdate(cParticleScaler* scaler, float value, const cTime&) {
        if (scaler != nullptr) {
            scaler->mValue = value;
        }
    }
    static void TriggerUpdate(cParticleTrigger* trigger, bool on, const cTime&) {
        if (trigger != nullptr) {
            trigger->mOn = on;
        }
    }
};

class cPyraInstance {
public:
    static constexpr std::uint32_t kFlagRunning = 0x2;  // switch-on wanted
    static constexpr std::uint32_t kFlagLocated = 0x4;  // the locator has been placed

    void Init() { *this = cPyraInstance{}; }
    // Leaves the definition: the effect and its parts go.
    void DeInit() { Init(); }
    // Binds the instance to the effect file with that identifier.
    void SetPef(std::uint32_t fileId) {
        mPefId = fileId;
        mpDef = nullptr;
    }
    // Makes the running effect when the definition is there.
    void EffectInstantiate() {}
    // Makes and triggers a pending switch-on once the definition has arrived.
    void Update(const cTime& now) {
        mLastUpdate = now;
        if ((GetFlags() & kFlagRunning) != 0 && mpDef != nullptr && mpEff == nullptr) {
            EffectInstantiate();
            cPyraFX::TriggerUpdate(mpTrigger, true, now);
        }
    }
    [[nodiscard]] bool GetIsOn() const { return mpTrigger != nullptr && mpTrigger->mOn; }

    [[nodiscard]] std::uint32_t GetFlags() const { return mWord & 0x00FFFFFFu; }
    void SetFlags(std::uint32_t flags) { mWord = (mWord & 0xFF000000u) | (flags & 0x00FFFFFFu); }
    [[nodiscard]] std::uint8_t GetWorldIndex() const { return static_cast<std::uint8_t>(mWord >> 24); }
    void SetWorldIndex(std::uint8_t index) { mWord = (mWord & 0x00FFFFFFu) | static_cast<std::uint32_t>(index) << 24; }
    [[nodiscard]] std::uint32_t GetPefId() const { return mPefId; }
    [[nodiscard]] cTime GetLastUpdate() const { return mLastUpdate; }

    cPyraEffect* mpEff = nullptr;
    cPyraDef* mpDef = nullptr;
    cParticleLocator* mpLocator = nullptr;
    cParticleTrigger* mpTrigger = nullptr;
    cParticleScaler* mpScaler = nullptr;

private:
    std::uint32_t mWord = 0;  // world index in the top 8 bits, flags below
    std::uint32_t mPefId = 0;
    cTime mLastUpdate{0};
};
