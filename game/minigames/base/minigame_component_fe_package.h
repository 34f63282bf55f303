// A component that owns a front-end package: it pushes the package, counts as loaded once the push has
// completed, and finds the package's objects by name hash below its root group.
#pragma once
#include <cstdint>

#include "game/minigames/base/minigame_component.h"
#include "game/minigames/fe/feng_object.h"

class FEPackage;
class FEGroup;

inline constexpr std::uint32_t kRootGroupHash = 0xBE7F8530u;  // "RootGroup"

class cMiniGameComponentFEPackage : public cMiniGameComponent {
public:
    void Create() override;
    void Destroy() override;
    void Init() override;
    void Deinit() override;
    [[nodiscard]] bool IsLoaded() override { return mpFEPackage != nullptr; }

    // Pushes name with the given controller mask and this component's loaded call-back.
    void PushPackage(const char* name, std::uint32_t controlMask);
    // Pushes name for the controllers of the mini-game's players.
    void PushPackage(const char* name);
    static void PackageLoadedCallback(FEPackage* package, void* component);

    [[nodiscard]] FEObject* GetFEngObject(std::uint32_t hash) const;
    void ForAllObjects(void (*fn)(FEObject*, void*), void* userData) const;

    FEPackage* mpFEPackage = nullptr;
    FEGroup* mpRootGroup = nullptr;
    cFEngObject mRootGroupWrapper;
};
