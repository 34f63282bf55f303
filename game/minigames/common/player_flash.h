// A highlight group per player in a package of its own; a game shows the group of the strip's player.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_maths.h"
#include "game/minigames/base/minigame_component_fe_package.h"
#include "game/minigames/fe/feng_object.h"

class cMGComponentPlayerFlash : public cMiniGameComponentFEPackage {
public:
    using cMiniGameComponentFEPackage::Create;
    virtual void Create(const char* package);
    using cMiniGameComponentFEPackage::Init;
    // The third argument has no use.
    virtual void Init(const FEVector3& position, std::int32_t player, bool unused, bool show);
    void Deinit() override;

    cFEngObject mPlayerFlashGroups[4];
};
