// What the home menu holds outside the front end while it is open: the game's audio (its music faded, its
// effects, speech and ambience paused, the mix's environment muted, the dice's shake stopped), the game
// module and the render modules that would draw behind it. The audio manager installs it while it runs.
#pragma once
#include <array>

#include "audio/game/home_menu_services.h"
#include "framework/modules/module_names.h"

class AudioManagerModule;

class AudioHomeMenuServices final : public FE::HomeMenuServices {
public:
    static constexpr std::int32_t kPauseFadeMs = 100;
    static constexpr const char* kGameModule = "Vantor";
    // In the order of HomeMenuModuleState's fields.
    static constexpr std::array<const char*, 3> kRenderModules = {ModuleNames::kModelInstances,
                                                                  ModuleNames::kModelSkins, ModuleNames::kEffects};

    explicit AudioHomeMenuServices(AudioManagerModule& manager) : mManager(manager) {}

    void PauseAudio() override;
    void UnPauseAudio() override;
    void ResumeCutsceneAudio() override;
    void SetGameModuleEnabled(bool on) override;
    [[nodiscard]] FE::HomeMenuModuleState StopRenderModules() override;
    void RestartRenderModules(const FE::HomeMenuModuleState& state) override;

private:
    AudioManagerModule& mManager;
};
