// The program's speech until the speech player and the disc's speech data sets come: every queued line ends at the
// next step, wholly streamed, and its callback hears the whole progress at once. The lines' states are those the
// sound interface follows for its duck. The speech sequencer (vorble2_manager.h) takes its place then.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "audio/game/game_sound_services.h"
#include "audio/game/speech_sequence.h"

class LeastSpeechLine final : public IVorble2Sequence {
public:
    void Play() override {}
    void Abort(bool) override {}
    void SkipLine() override {}
    [[nodiscard]] Status GetStatus() const override { return mStatus; }
    [[nodiscard]] bool HasSpeech() const override { return mStatus != CLEAR; }
    int GetParticipants(std::uint8_t*, int) const override { return 0; }
    [[nodiscard]] int GetNumElements() const override { return mStatus != CLEAR ? 1 : 0; }
    [[nodiscard]] bool GetSubtitleOverride() const override { return false; }
    void SetSubtitleOverride(bool) override {}

private:
    friend class LeastSpeechQueue;
    Status mStatus = CLEAR;
    Vorble2Callback* mpCallback = nullptr;
    Vorble2Element mElement;
    std::uint64_t mOrder = 0;  // queue order
};

class LeastSpeechQueue {
public:
    static constexpr std::size_t kMaxQueued = 16;
    static constexpr long kWhollyStreamed = 100;  // ms: past the point where callers take a line as started

    // Queues a line and tells the callback; null when the line is refused (no name, or the queue full).
    IVorble2Sequence* Play(std::uint32_t line, Vorble2Callback* callback);
    // Ends every queued line unless paused.
    void Process();
    // Ends every queued line now, paused or not.
    void EmergencyStop();
    // Drops every queued line unheard.
    void Clear();
    void ClearCallback(const Vorble2Callback* callback);
    void Pause(bool pause) { mbPaused = pause; }
    [[nodiscard]] bool IsPaused() const { return mbPaused; }
    [[nodiscard]] bool AnyQueued() const;

private:
    void EndAll();

    std::array<LeastSpeechLine, kMaxQueued> mSequences{};
    std::uint64_t mQueuedCount = 0;
    bool mbPaused = false;
};

extern LeastSpeechQueue gLeastSpeechQueue;
