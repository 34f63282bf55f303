// The speech sequencer in its least form: no speech data is loaded, so every queued line ends at the next
// Process, wholly streamed, and its callback hears the whole progress at once. The queue and the sequences'
// states are those the sound interface follows for its duck.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "audio/game/game_sound_services.h"

struct Vorble2GameInputData {
    std::int32_t mPlayerId = -1;
    std::int32_t mNumber = -1;
};

class IVorble2Sequence {
public:
    enum eStatus : std::int32_t { CLEAR = 0, QUEUED = 1, PLAYING = 2, PLAYED = 9 };
    [[nodiscard]] eStatus GetStatus() const { return mStatus; }

private:
    friend class Vorble2Manager;
    eStatus mStatus = CLEAR;
    Vorble2Callback* mpCallback = nullptr;
    Vorble2Element mElement;
    Vorble2GameInputData mInput;
    std::uint64_t mOrder = 0;  // queue order
};

class Vorble2Manager {
public:
    static constexpr std::size_t kMaxQueued = 16;
    static constexpr long kWhollyStreamed = 100;  // percent

    // Queues a line and tells the callback; null when the line is refused (no name, or the queue full).
    IVorble2Sequence* Play(std::uint32_t line, const Vorble2GameInputData* input, Vorble2Callback* callback);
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

    std::array<IVorble2Sequence, kMaxQueued> mSequences{};
    std::uint64_t mQueuedCount = 0;
    bool mbPaused = false;
};

extern Vorble2Manager gVorble2Manager;
