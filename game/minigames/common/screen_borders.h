// The black borders round a game's play area; every game owns them through the framework, and a game that
// wants them gives their thicknesses.
#pragma once
#include <cstdint>

#include "game/minigames/base/minigame_component_fe_package.h"

class cMGComponentScreenBorders : public cMiniGameComponentFEPackage {
public:
    static constexpr const char* kPackage = "ScreenBorders.fng";

    void Create() override;
    using cMiniGameComponentFEPackage::Init;
    // A thickness of 0 leaves that border as the package has it.
    virtual void Init(std::uint32_t top, std::uint32_t bottom, std::uint32_t left, std::uint32_t right);
};
