/*
 * Quiets the game's sound and switches modules off for the home menu, then undoes it.
 * StopRenderModules notes which modules it really switched off, and the caller must hand that same
 * record to RestartRenderModules. The sound goes through the audio manager for the fades and
 * through the game sound service, if one is installed, for the effects.
 */
#include "audio/game/audio_home_menu.h"

#include "audio/game/audio_manager.h"
#include "audio/game/game_sound_services.h"
#include "audio/game/sound_tables.h"
#include "foundation/core/service.h"
#include "framework/modules/module_manager.h"

namespace {

iModule* FindModule(const char* name) {
    return cModuleManager::GetMe()->FindByName(name);
}

// Stops a module that runs; true when it ran.
bool Stop(const char* name) {
    iModule* module = FindModule(name);
    if (module == nullptr || module->IsDisabled()) {
        return false;
    }
    module->SetDisabled(true);
    return true;
}

// Needs the result of the matching Stop: a module that was already disabled gave false there, so
// it stays disabled here.
void Restart(const char* name, const bool ran) {
    if (iModule* module = FindModule(name); module != nullptr && ran) {
        module->SetDisabled(false);
    }
}

}  // namespace

void AudioHomeMenuServices::PauseAudio() {
    mManager.PauseGame(kPauseFadeMs);
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->PauseAll();
        sounds->MuteAll();
        // The two shakes are stopped, not just paused, so UnPauseAudio does not bring them back.
        sounds->StopSFX(&Sounds::SFX::Dice::g_Shake2);
        sounds->StopSFX(&Sounds::SFX::Dice::g_Shake4);
    }
}

void AudioHomeMenuServices::UnPauseAudio() {
    mManager.UnPauseGame();
    if (iGameSoundServices* sounds = Service<iGameSoundServices>::Get()) {
        sounds->UnPauseAll();
        sounds->UnMuteAll();
    }
}

void AudioHomeMenuServices::ResumeCutsceneAudio() {
    mManager.GetCutscenePlayer().UnPause();
}

void AudioHomeMenuServices::SetGameModuleEnabled(const bool on) {
    if (iModule* game = FindModule(kGameModule)) {
        // Sets the state outright, keeping no note of what it was before.
        game->SetDisabled(!on);
    }
}

FE::HomeMenuModuleState AudioHomeMenuServices::StopRenderModules() {
    FE::HomeMenuModuleState state;
    state.ModelIns = Stop(kRenderModules[0]);
    state.ModelSkin = Stop(kRenderModules[1]);
    state.Pyra = Stop(kRenderModules[2]);
    return state;
}

void AudioHomeMenuServices::RestartRenderModules(const FE::HomeMenuModuleState& state) {
    Restart(kRenderModules[0], state.ModelIns);
    Restart(kRenderModules[1], state.ModelSkin);
    Restart(kRenderModules[2], state.Pyra);
}
