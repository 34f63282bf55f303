/*
 * Starts and stops a movie by name together with its cutscene sound. Play ends whatever is
 * running, starts the sound, then gives the controller the movie and the sound's clock, or null
 * when there is no such sound. No state is kept here: the controller and the audio service are
 * looked up when needed, and either may be absent.
 */
#include "framework/movie/vantor_movie_player.h"

#include <cstring>

#include "framework/commandline/command_line.h"
#include "framework/modules/module_manager.h"
#include "framework/movie/movie_player_controller.h"
#include "framework/services/game_audio_services.h"

namespace VantorMoviePlayer {

namespace {
KRELL::FMV::CMoviePlayerController* Controller() {
    return KRELL::FMV::CMoviePlayerController::GetSingletonPtr();
}
iGameAudioServices* GameAudio() {
    return Service<iGameAudioServices>::Get();
}
}  // namespace

void Play(const char* name) {
    Stop();
    if (iModule* strings = cModuleManager::GetMe()->FindByName(kStringRenderModule)) {
        strings->SetDisabled(true);
    }
    if (KRELL::Framework::CommandLine::FindOption("NoFMV") || Controller() == nullptr || name == nullptr) {
        return;
    }
    iGameAudioServices* audio = GameAudio();
    const bool cutsceneSound = audio != nullptr && audio->CutscenePlayByMovieName(name);
    KRELL::FMV::SPlayMovieInfo info(name);
    if (std::strcmp(name, "BG_loop") == 0) {
        info.bStreamFromMem = true;
        info.bLoopPlayMovie = true;
    }
    Controller()->Play(info, cutsceneSound ? audio->CutsceneAudioClock() : nullptr);
    // The sound was started before the picture, so it is stopped again if the movie did not start.
    if (!IsPlaying() && audio != nullptr) {
        audio->CutsceneStop();
    }
}

void Stop() {
    // IsPlaying is false without a controller, which makes the call below valid.
    if (IsPlaying()) {
        Controller()->Stop();
    }
    if (iGameAudioServices* audio = GameAudio()) {
        audio->CutsceneStop();
    }
}

bool IsPlaying() {
    return Controller() != nullptr && Controller()->IsStarted();
}

}  // namespace VantorMoviePlayer
