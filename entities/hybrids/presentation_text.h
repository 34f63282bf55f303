// A level entity of the presentation layer that shows one string while it is active: visible from the
// start of its activation until its deactivation has finished.
#pragma once
#include <cstdint>

#include "entities/hybrid_system/hybrid.h"
#include "entities/presentation/presentation_base.h"
#include "entities/presentation/presentation_plugins.h"

class cHybridPresentationTextBasic final : public Hybrid {
public:
    class PresentationInterface final : public PresentationBase {
    public:
        void OnStateEnter(State state, Event event) override;
        [[nodiscard]] const char* GetName() const override;
        [[nodiscard]] HybridPlugin* GetPlugin(unsigned long pluginType) const override;
        [[nodiscard]] Hybrid* GetHybrid() const override { return mpHybrid; }

        cHybridPresentationTextBasic* mpHybrid = nullptr;
    };

    bool Init(HybridSeed* seed) override;
    int DeInit() override;

    PluginPresentationString mString;
    PresentationInterface m_Interface;

    static inline std::uint32_t mBaseID = 0;
};
