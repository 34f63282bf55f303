// The cut-scene debug-console module: it creates no console commands in this game, so its start-up only
// notes that none were made.
#pragma once
#include <cstdint>

#include "framework/modules/module.h"

class CorvelCLI final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "CorvelCLI"; }
    eCallResult Init() override {
        mCreatedCLICommand = false;
        return eCALL_SUCCESS;
    }

    bool mCreatedCLICommand = false;
    std::int32_t mNumNarrativeCutscenes = 0;
};

extern CorvelCLI gCorvelCLI;
