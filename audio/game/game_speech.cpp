#include "audio/game/game_speech.h"

#include <array>

#include "audio/game/audio_manager.h"
#include "audio/game/conversation_interface.h"
#include "audio/game/subtitle_callbacks.h"
#include "audio/game/vorble2_manager.h"
#include "entities/entity_audio.h"
#include "framework/clocks/clocks.h"

namespace {

// Without a started audio runtime (no audio module, or "-noaudio") a line sounds silently for one step and is
// then wholly streamed, so that whoever waits for its start and end hears both and the game goes on as it would.
class SilentLineEmitter final : public audio::IEmitter {
public:
    static constexpr std::int32_t kWhollyStreamed = 100;  // ms: past the point where callers take a line as started

    void SetPos(const cVector&) override {}
    void PlayEvent(std::uint32_t) override { mUpdatesLeft = 2; }
    void Update() override {
        if (mUpdatesLeft > 0 && !mPaused) {
            --mUpdatesLeft;
        }
    }
    void Stop() override { mUpdatesLeft = 0; }
    void Pause() override { mPaused = true; }
    void UnPause() override { mPaused = false; }
    [[nodiscard]] bool IsPlaying() const override { return mUpdatesLeft > 0; }
    void AttachResource(const audio::ResourceId&) override {}

private:
    int mUpdatesLeft = 0;
    bool mPaused = false;
};

// The lines stream from the disc's banks through the audio manager's runtime host; an emitter asked for while
// the runtime has not started is a silent one, and each emitter goes back to the host that gave it.
class GameSpeechHost final : public iSpeechAudioHost {
public:
    audio::IEmitter* CreateEmitter(std::uint32_t category) override {
        if (Runtime().Ready()) {
            return Runtime().CreateEmitter(category);
        }
        for (Silent& silent : mSilent) {
            if (!silent.mTaken) {
                silent.mTaken = true;
                return &silent.mEmitter;
            }
        }
        return nullptr;
    }
    void RemoveEmitter(audio::IEmitter* emitter) override {
        if (Silent* silent = Find(emitter)) {
            silent->mTaken = false;
            silent->mEmitter.Stop();
            return;
        }
        Runtime().RemoveEmitter(emitter);
    }
    bool RegisterImage(std::uint32_t hash, void* image, std::uint32_t size) override {
        return Runtime().RegisterImage(hash, image, size);
    }
    void RemoveResource(std::uint32_t hash) override { Runtime().RemoveResource(hash); }
    std::int32_t StreamCurrentTime(audio::IEmitter& emitter) override {
        if (Find(&emitter) != nullptr) {
            return emitter.IsPlaying() ? SilentLineEmitter::kWhollyStreamed : -1;
        }
        return Runtime().StreamCurrentTime(emitter);
    }
    std::int32_t BankExists(const char* bankName) override { return Runtime().BankExists(bankName); }
    bool CutscenePlaying() override {
        iGameAudioServices* audio = Service<iGameAudioServices>::Get();
        std::int32_t time = -1;
        return audio != nullptr && audio->CutsceneStreamTime(time);
    }

private:
    struct Silent {
        SilentLineEmitter mEmitter;
        bool mTaken = false;
    };

    static RuntimeSpeechHost& Runtime() { return gAudioManagerModule.GetSpeechHost(); }
    Silent* Find(const audio::IEmitter* emitter) {
        for (Silent& silent : mSilent) {
            if (emitter == &silent.mEmitter) {
                return &silent;
            }
        }
        return nullptr;
    }

    std::array<Silent, 1 + SpeechPlayer::kEmoteEmitters> mSilent{};
};

GameSpeechHost gHost;
// The input data a sequence was queued with, kept for as long as that sequence may read it.
std::array<Vorble2GameInputData, Vorble2Queue::kSequences> gInputs{};
SpeechPlayer gPlayer(gHost);
bool gStarted = false;

}  // namespace

namespace GameSpeech {

void Init() {
    if (gStarted) {
        return;
    }
    gStarted = true;
    gVorble2Manager.Init();
    gVorble2Manager.SetPlayback(&gPlayer);
    (void)gGameVorbleInterface.Init();
    gPlayer.Init();
    // A line's subtitle comes with its stream.
    gPlayer.UserDataHandler().SetSubtitleCallbacks(Service<FE::SubtitleCallbacks>::Get());
}

void Deinit() {
    if (!gStarted) {
        return;
    }
    gStarted = false;
    gPlayer.Deinit();
    gVorble2Manager.SetPlayback(nullptr);
    gVorble2Manager.Deinit();
}

void Update() {
    gVorble2Manager.Process();
    gPlayer.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER]);
}

void Pause(bool pause) {
    gVorble2Manager.Pause(pause);
    gPlayer.PauseSpeech(pause);
}

void EmergencyStop() {
    gPlayer.EmergencyStop();
    gVorble2Manager.EmergencyStop();
}

IVorble2Sequence* Play(std::uint32_t line, std::int32_t player, std::int32_t number, Vorble2Callback* callback) {
    Vorble2InputData* input = nullptr;
    if (player != -1 || number != -1) {
        Vorble2Queue& queue = gVorble2Manager.GetQueue();
        const Vorble2Sequence* next = queue.GetFreeSequence();
        if (next == nullptr) {
            return nullptr;
        }
        Vorble2GameInputData& slot = gInputs[static_cast<std::size_t>(next - &queue.Sequence(0))];
        slot.m_PlayerId = player == -1 ? Vorble2GameInputData::kNotGiven : static_cast<std::uint32_t>(player);
        slot.m_Number = number;
        input = &slot;
    }
    return gVorble2Manager.Play(line, input, callback);
}

SpeechPlayer& Player() {
    return gPlayer;
}

}  // namespace GameSpeech
