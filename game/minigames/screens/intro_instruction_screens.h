// The intro screen shown before the instructions, and the instruction screen: a template background and
// the game's own foreground. Each is initialised by its first update after its packages have loaded.
#pragma once
#include "game/minigames/base/minigame_component_fe_package.h"

// Pointer on and the screen's start script run; pointer off again at Deinit.
class cMGComponentScreenPackage : public cMiniGameComponentFEPackage {
public:
    void Init() override;
    void Deinit() override;
};

class cMGComponentIntroScreen_Foreground : public cMGComponentScreenPackage {
public:
    using cMiniGameComponentFEPackage::Create;
    void Create(const char* name);
};

class cMGComponentIntroScreen : public cMiniGameComponent {
public:
    using cMiniGameComponent::Create;
    void Create(const char* name);
    [[nodiscard]] bool IsLoaded() override { return mForeground.IsLoaded(); }
    void Init() override {}
    void Update(const cTime* time) override;
    void Deinit() override;
    void Destroy() override;

    cMGComponentIntroScreen_Foreground mForeground;
    bool mbIsInitialised = false;
};

class cMGComponentInstructionScreen_Background : public cMGComponentScreenPackage {
public:
    static constexpr const char* kPackage = "InstructionScreenTemplate.fng";
    void Create() override;
};

class cMGComponentInstructionScreen_Foreground : public cMiniGameComponentFEPackage {
public:
    using cMiniGameComponentFEPackage::Create;
    void Create(const char* name);
    // The standard call-back, then the instructions text is scaled to fit 300 units.
    static void PackageLoadedCallback(FEPackage* package, void* component);
};

class cMGComponentInstructionScreen : public cMiniGameComponent {
public:
    using cMiniGameComponent::Create;
    void Create(const char* name);
    [[nodiscard]] bool IsLoaded() override { return mBackground.IsLoaded() && mForeground.IsLoaded(); }
    void Update(const cTime* time) override;
    void Deinit() override;
    void Destroy() override;

    cMGComponentInstructionScreen_Background mBackground;
    cMGComponentInstructionScreen_Foreground mForeground;
    bool mbIsInitialised = false;
};
