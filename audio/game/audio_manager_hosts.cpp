/*
 * Passes the calls of the cut-scene player, the speech player and the music conductor on to the
 * audio module, the subtitle display and the world services. The hosts keep a reference to the
 * audio manager's module pointer, not a copy, so a module made or dropped later is seen on the
 * next call. When the module or a service is absent, calls do nothing or fall back to null, false
 * or -1.
 */
#include "audio/game/audio_manager_hosts.h"

#include "audio/game/audio_snapshots.h"
#include "audio/game/subtitle_callbacks.h"
#include "audio/runtime/brisel/brisel_main.h"
#include "audio/runtime/services/audio_module.h"
#include "audio/runtime/services/audio_services.h"
#include "audio/runtime/services/sfx_handler.h"
#include "foundation/core/service.h"
#include "framework/services/flow_neighbour_services.h"
#include "platform/os/os_report.h"

namespace {

// The services' handler: only its emitters report a stream position.
audio::services::SFXHandler* Effects(audio::AudioModule* module) {
    // A null module and a module without a handler look the same to callers: both give null.
    return module != nullptr ? module->GetServicesSFXHandler() : nullptr;
}

}  // namespace

audio::IEmitter* RuntimeCutsceneHost::CreateEmitter(const std::uint32_t category) {
    audio::services::SFXHandler* sfx = Effects(mModule);
    int tag = static_cast<int>(category);
    return sfx != nullptr ? sfx->CreateEmitter(tag) : nullptr;
}

void RuntimeCutsceneHost::RemoveEmitter(audio::IEmitter* emitter) {
    if (audio::services::SFXHandler* sfx = Effects(mModule)) {
        sfx->RemoveEmitter(emitter);
    }
}

void RuntimeCutsceneHost::SetSnapshot(const std::uint32_t hash, const std::uint32_t fadeMs) {
    audio::helper::SetSnapshot(hash, static_cast<int>(fadeMs));
}

std::int32_t RuntimeCutsceneHost::StreamCurrentTime(audio::IEmitter& emitter) {
    const audio::services::SFXHandler* sfx = Effects(mModule);
    // -1 means that no handler could be asked, which keeps it apart from a stream at position 0.
    return sfx != nullptr ? static_cast<std::int32_t>(sfx->GetStreamCurrentTime(&emitter)) : -1;
}

void RuntimeCutsceneHost::SubtitlesEnd() {
    if (FE::SubtitleCallbacks* const subtitles = Service<FE::SubtitleCallbacks>::Get()) {
        subtitles->OnMultiSubtitleEnd();
    }
}

void RuntimeCutsceneHost::SubtitlesPause() {
    if (FE::SubtitleCallbacks* const subtitles = Service<FE::SubtitleCallbacks>::Get()) {
        subtitles->Pause();
    }
}

void RuntimeCutsceneHost::SubtitlesUnpause() {
    if (FE::SubtitleCallbacks* const subtitles = Service<FE::SubtitleCallbacks>::Get()) {
        subtitles->Unpause();
    }
}

void RuntimeCutsceneHost::Report(const char* line) {
    // The line goes in as an argument, so a percent sign in it is printed and not taken as a
    // format.
    OSReport("%s", line);
}

bool RuntimeSpeechHost::Ready() const {
    // The tests run left to right and stop at the first that fails: the services must be known to
    // exist before their runtime is asked. Once this is true, callers use Effects without a null
    // test.
    return mModule != nullptr && !mModule->GetNoAudio() && mModule->GetServices() != nullptr &&
           mModule->GetServices()->Runtime().IsStarted() && Effects(mModule) != nullptr;
}

audio::IEmitter* RuntimeSpeechHost::CreateEmitter(const std::uint32_t category) {
    int tag = static_cast<int>(category);
    return Ready() ? Effects(mModule)->CreateEmitter(tag) : nullptr;
}

void RuntimeSpeechHost::RemoveEmitter(audio::IEmitter* emitter) {
    // Ready is not asked here, so an emitter can still be given back when the runtime is not
    // started.
    if (audio::services::SFXHandler* sfx = Effects(mModule)) {
        sfx->RemoveEmitter(emitter);
    }
}

bool RuntimeSpeechHost::RegisterImage(const std::uint32_t hash, void* image, const std::uint32_t size) {
    if (!Ready()) {
        return false;
    }
    audio::services::SFXHandler* sfx = Effects(mModule);
    const int tag = static_cast<int>(hash);
    // The entry has to be created first; if that fails, the image is not registered and the answer
    // is false.
    return sfx->CreateAlreadyFixedUpResource(tag) && sfx->RegisterFixedUpResource(nullptr, tag, image, size);
}

void RuntimeSpeechHost::RemoveResource(const std::uint32_t hash) {
    if (audio::services::SFXHandler* sfx = Effects(mModule)) {
        (void)sfx->RemoveResource(static_cast<int>(hash));
    }
}

std::int32_t RuntimeSpeechHost::StreamCurrentTime(audio::IEmitter& emitter) {
    return Ready() ? static_cast<std::int32_t>(Effects(mModule)->GetStreamCurrentTime(&emitter)) : -1;
}

std::int32_t RuntimeSpeechHost::BankExists(const char* bankName) {
    if (!Ready() || bankName == nullptr) {
        return -1;
    }
    return mModule->GetServices()->Runtime().GetMapStreamer().BankExists(bankName);
}

audio::MusicHandler* RuntimeConductorHost::GetMusicHandler() {
    return mModule != nullptr ? mModule->GetMusicHandler() : nullptr;
}

bool RuntimeConductorHost::IsMusicPlaying() {
    const audio::MusicHandler* music = GetMusicHandler();
    return music != nullptr && music->IsPlaying();
}

std::int32_t RuntimeConductorHost::CurrentChapter() {
    const iFlowWorldServices* world = Service<iFlowWorldServices>::Get();
    return world != nullptr ? world->GetCurrentChapter() : -1;
}
