// The program's sound interface: the audio module's music, the cut-scene player's sound and the remotes'
// speaker, installed in the iGameSoundServices slot when the program starts.
#include "assets/zone/audio_runtime_services.h"
#include "audio/game/game_sound_interface.h"
#include "input/speaker/wiimote_speaker.h"

namespace {

// None before the audio module starts, with music off, or without audio.
audio::MusicHandler* Music() {
    // Asked for on every call and not kept, since this host is built during static initialisation
    // and the module may start later.
    iAudioRuntimeServices* module = Service<iAudioRuntimeServices>::Get();
    return module != nullptr ? module->GetMusicHandler() : nullptr;
}

// Passes music requests to the handler of the moment: without one the commands do nothing and the
// queries answer false or -1.
class RuntimeSoundHost final : public BrimboAudio::GameSoundHost {
public:
    bool HasMusicHandler() override { return Music() != nullptr; }
    std::int32_t MusicChannel(std::uint32_t category) override {
        audio::MusicHandler* music = Music();
        // GameSoundInterface asks HasMusicHandler before it uses a channel, so the -1 is not sent
        // on to a handler from there.
        return music != nullptr ? music->GetChannel(category) : -1;
    }
    void PlayMusicEvent(std::int32_t channel, std::uint32_t event) override {
        if (audio::MusicHandler* music = Music()) {
            music->PlayEvent(channel, static_cast<int>(event));
        }
    }
    void PauseMusicChannel(std::int32_t channel) override {
        if (audio::MusicHandler* music = Music()) {
            music->PauseChannel(channel);
        }
    }
    void UnPauseMusicChannel(std::int32_t channel) override {
        if (audio::MusicHandler* music = Music()) {
            music->UnPauseChannel(channel);
        }
    }
    bool MusicPlaying() override {
        audio::MusicHandler* music = Music();
        return music != nullptr && music->IsPlaying();
    }
    void PathBranch(std::int32_t branch) override {
        if (audio::MusicHandler* music = Music()) {
            music->PathBranch(branch);
        }
    }
    bool CutscenePlaying() override {
        iGameAudioServices* audio = Service<iGameAudioServices>::Get();
        std::int32_t time = -1;
        // Only the returned flag counts; the time is an output the call requires and is dropped.
        // Without audio the answer is false, which lets Update keep the music going.
        return audio != nullptr && audio->CutsceneStreamTime(time);
    }
    void SpeakerInitForConnections() override { WiimoteSpeaker::InitForConnections(); }
    void SpeakerUpdateSim() override { gWiimoteSpeaker.UpdateSim(); }
    void SpeakerPlaySampleUnique(std::uint32_t sample, std::uint32_t controller, float volume) override {
        gWiimoteSpeaker.PlaySampleUnique(sample, static_cast<std::int32_t>(controller), volume, 0);
    }
    void SpeakerReset(std::uint32_t controller) override {
        gWiimoteSpeaker.Reset(static_cast<std::int32_t>(controller));
    }
};

// mHost stands before mInterface because members are built in that order and the interface is
// given a reference to the host. The constructor's body runs after both, so the slot receives a
// finished object.
struct ProgramSound {
    ProgramSound() { Service<iGameSoundServices>::Install(&mInterface); }
    RuntimeSoundHost mHost;
    BrimboAudio::GameSoundInterface mInterface{mHost};
};

ProgramSound gProgramSound;

}  // namespace
