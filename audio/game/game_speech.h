// The game's speech: the sequencer's lines played by the speech player over the audio runtime, and the
// conversation interface beside them. The sound interface starts it, steps it and pauses it.
#pragma once
#include "audio/game/speech_player.h"

namespace GameSpeech {

// The sequencer takes speech data sets from the asset manager from now on; the player makes its emitters.
void Init();
// Hands the emitters back and stops taking data sets.
void Deinit();
// The sequencer's step, then the player's on the render clock.
void Update();
void Pause(bool pause);
// Every line stops at once; the sequences end as they see it.
void EmergencyStop();
// Queues and starts a line; player -1 and number -1 give no input data. Null when no data set holds it, nothing
// in it is playable now or the queue is full.
IVorble2Sequence* Play(std::uint32_t line, std::int32_t player, std::int32_t number, Vorble2Callback* callback);

[[nodiscard]] SpeechPlayer& Player();

}  // namespace GameSpeech
