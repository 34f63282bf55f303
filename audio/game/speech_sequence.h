// Speech sequences and their queue: a sequence holds the lines chosen for one request and plays them one after
// the other; the queue's sixteen sequences take turns by priority, one speaking at a time, emotes alongside.
#pragma once
#include <array>
#include <cstdint>

#include "audio/game/speech_data_format.h"
#include "audio/game/speech_element.h"

class Vorble2Queue;

// A line or emote sounding on one of the speech player's emitters.
class iSpeechEmitter {
public:
    virtual ~iSpeechEmitter() = default;
    [[nodiscard]] virtual bool IsPlaying() = 0;
    virtual void Stop(int fadeMs) = 0;
    // How far the stream has played, in ms.
    [[nodiscard]] virtual std::int32_t GetStreamCurrentTime() = 0;
};

// What plays the sequences' lines and what they wait for: the speech player, its user data (subtitles and
// the cut-scene a line carries) and the cut-scene audio. Without one nothing sounds and a line ends at once.
class iVorble2Playback {
public:
    virtual ~iVorble2Playback() = default;
    virtual iSpeechEmitter* PlaySpeechEvent(Vorble2Element& element, const Vorble2Format::BriselPatch* patches,
                                            const char* bankName, std::int32_t bankId) = 0;
    virtual iSpeechEmitter* PlayEmoteEvent(std::uint32_t category, std::uint32_t id, std::uint8_t speaker) = 0;
    // 1 when the audio runtime knows the bank, 0 when not, -1 while there is no audio module.
    [[nodiscard]] virtual std::int32_t BankExists(const char* bankName) = 0;
    [[nodiscard]] virtual bool IsCutscenePlaying() { return false; }
    virtual void OnSubtitleEnd(bool sequenceEnded) { (void)sequenceEnded; }
    [[nodiscard]] virtual bool IsLineCutsceneRunning() { return false; }
    virtual void AbortLineCutscene() {}
};

class IVorble2Sequence {
public:
    enum Status : std::int32_t {
        CLEAR = 0,
        PREPARED = 1,
        UNPLAYED = 2,
        PLAYING = 3,
        MIDPLAY = 4,
        ABORTING = 5,
        WAITINGFORABORT = 6,
        WAITINGFORCORVEL_MID = 7,
        WAITINGFORCORVEL_END = 8,
        PLAYED = 9,
    };

    virtual ~IVorble2Sequence() = default;
    virtual void Play() = 0;
    virtual void Abort(bool immediate) = 0;
    virtual void SkipLine() = 0;
    [[nodiscard]] virtual Status GetStatus() const = 0;
    [[nodiscard]] virtual bool HasSpeech() const = 0;
    // Speakers and listeners in order, each once; -1 when they would exceed max.
    virtual int GetParticipants(std::uint8_t* ids, int max) const = 0;
    [[nodiscard]] virtual int GetNumElements() const = 0;
    [[nodiscard]] virtual bool GetSubtitleOverride() const = 0;
    virtual void SetSubtitleOverride(bool on) = 0;
};

class Vorble2Sequence final : public IVorble2Sequence {
public:
    static constexpr int kMaxElements = 18;

    void Init(Vorble2Queue* queue);
    void Clear();
    void Prepare(const Vorble2CallState& state);
    void Add(Vorble2Element* element);
    void Stop(int fadeMs);
    void Process();

    void Play() override;
    void Abort(bool immediate) override;
    void SkipLine() override;
    [[nodiscard]] Status GetStatus() const override { return m_Status; }
    [[nodiscard]] bool HasSpeech() const override;
    int GetParticipants(std::uint8_t* ids, int max) const override;
    [[nodiscard]] int GetNumElements() const override { return m_ElementCount; }
    [[nodiscard]] bool GetSubtitleOverride() const override { return m_SubtitleOverride; }
    void SetSubtitleOverride(bool on) override { m_SubtitleOverride = on; }

    [[nodiscard]] Vorble2Element* GetCurrentElement() const {
        return m_CurrentElementIdx < m_ElementCount ? m_ppElements[static_cast<std::size_t>(m_CurrentElementIdx)]
                                                    : nullptr;
    }
    // The priority of the current line's patch; 0 without one.
    [[nodiscard]] int CurrentPriority() const;
    [[nodiscard]] const Vorble2CallState& GetCallState() const { return m_CallState; }
    [[nodiscard]] Vorble2CallState& GetCallState() { return m_CallState; }
    void ForgetCallback() { m_CallState.m_pCallback = nullptr; }

private:
    void SetStatus(Status status, bool quiet = false);
    [[nodiscard]] const Vorble2Format::VorblePatch* CurrentPatch() const;
    void StartCurrent();
    void FollowCurrent();
    void EndCurrent();

    Vorble2Queue* m_pQueue = nullptr;
    std::array<Vorble2Element*, kMaxElements> m_ppElements{};
    int m_CurrentElementIdx = 0;
    int m_ElementCount = 0;
    Vorble2CallState m_CallState;
    std::uint32_t m_QueueTime = 0;
    Status m_Status = CLEAR;
    iSpeechEmitter* m_pEmitter = nullptr;
    bool m_SubtitleOverride = false;
};

class Vorble2Queue {
public:
    static constexpr int kSequences = 16;

    Vorble2Queue();
    Vorble2Queue(const Vorble2Queue&) = delete;
    Vorble2Queue& operator=(const Vorble2Queue&) = delete;

    [[nodiscard]] Vorble2Sequence* GetFreeSequence();
    void ClearDataSet(const Vorble2DataSet* dataSet);
    [[nodiscard]] bool IsCurrentlySpeaking(std::uint8_t id) const;
    [[nodiscard]] bool IsCurrentlyEmoting(std::uint8_t id) const;
    [[nodiscard]] Vorble2Sequence* GetPlayingSequence();
    void ClearCallback(const Vorble2Callback* callback);
    void Process();
    // Every sequence cleared, its emitter stopped at once.
    void Reset();

    [[nodiscard]] Vorble2Sequence& Sequence(int i) { return m_pSequences[static_cast<std::size_t>(i)]; }
    [[nodiscard]] const Vorble2Sequence& Sequence(int i) const { return m_pSequences[static_cast<std::size_t>(i)]; }
    void SetPlayback(iVorble2Playback* playback) { mpPlayback = playback; }
    [[nodiscard]] iVorble2Playback* Playback() const { return mpPlayback; }

private:
    [[nodiscard]] static bool SkipPressed();

    std::array<Vorble2Sequence, kSequences> m_pSequences{};
    iVorble2Playback* mpPlayback = nullptr;
};
