// Camera and object animations ("ANIM" assets) by name: the module registers the asset handler, which
// keeps a client for every loaded animation.
#pragma once

#include "animation/anim_manager/anim_asset.h"
#include "framework/modules/module.h"

class AnimManager final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "TheAnimManager"; }
    // Registers g_AnimAssetHandler for the type "ANIM".
    eCallResult Init() override;
    eCallResult DeInit() override;

    // The loaded animation of that name (directories and everything from the first '.' dropped, at most
    // 57 characters, case folded), or null.
    [[nodiscard]] static AnimAssetClient* GetAnimData(const char* name);
};

extern AnimManager g_AnimManager;
