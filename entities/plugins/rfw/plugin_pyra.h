// Attaches one effect to a hybrid: binds an effect instance to its effect file, keeps the effect's locator
// at the hybrid every tick and switches the effect with the hybrid and on request.
#pragma once
#include "effects/pyra_instance.h"
#include "entities/hybrid_system/hybrid.h"
#include "render/framework/memory/resources.h"

struct alignas(16) PluginSeedPyra : HybridPluginSeed {
    ResourceIdentifier mPefName;
    std::uint32_t mStartOn;
    std::uint32_t mOffInDebug;
    std::uint32_t mWorldIndex;
};

void HybridPluginSeedPyra_Init(HybridPluginSeed* seed);

class PluginPyra final : public HybridPlugin {
public:
    static constexpr std::uint32_t kEnum = 2;
    enum Attribute : std::uint32_t { kPefName = 0, kStartOn = 1, kOffInDebug = 2, kWorldIndex = 3 };

    void DeInit() override;
    void Tweak(std::uint32_t attribute, const void* value) override;
    void SimUpdate(const cTime& time) override;
    [[nodiscard]] bool HasSimUpdate() const override { return true; }
    void HybridTurnedOn() override;
    void HybridTurnedOff() override;
    [[nodiscard]] std::uint32_t GetTypeID() const override { return mBaseID; }
    void Init(HybridPluginSeed* seed) override;

    void TurnOn();
    void TurnOff();
    [[nodiscard]] bool IsOn() const { return mPyraEffect.GetIsOn(); }
    // Initialises target (embedded in hybrid) as a copy of this effect: same file, on as this one is meant
    // to be, world index 0.
    void Clone(PluginPyra& target, Hybrid& hybrid) const;

    cPyraInstance mPyraEffect;
    bool m_UpdatePosition = false;
    bool mHybridOff = false;
    bool mDesiredActive = false;
    ResourceIdentifier mPefName;

    static inline std::uint32_t mBaseID = 0;

private:
    void SwitchOn();
    void PlaceLocator();
};
