// The sound engine's start as the audio services will make it at start-up: its service loop among the
// synchronous tasks, 32 banks, 16 streams, no stealing of voices of equal priority, the software mixer,
// 8 main-processor and 48 hardware voices and a 0x37000-byte heap; then its services for the movie
// player. Until the audio services exist, this least start stands in for them.
#pragma once

namespace audio {

inline constexpr int kSoundHeapBytes = 0x37000;

// True when the engine runs (started now or before).
bool StartSoundEngine();
void StopSoundEngine();

}  // namespace audio
