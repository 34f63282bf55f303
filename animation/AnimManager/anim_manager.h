// Camera and object animations ("ANIM" assets) by name. Until their curve runtime exists no such asset is
// ever loaded, so every look-up answers null and callers keep their unanimated behaviour.
#pragma once

class AnimAssetClient;

class AnimManager {
public:
    // The loaded animation of that name, or null.
    [[nodiscard]] static AnimAssetClient* GetAnimData(const char* name) {
        (void)name;
        return nullptr;
    }
};
