// The game's movie front: plays a movie by name together with its cut-scene sound and honours the
// "NoFMV" option.
#pragma once

namespace VantorMoviePlayer {

// The module a movie silences while it is asked for.
inline constexpr const char kStringRenderModule[] = "StringRenderManager";

void Play(const char* name);
void Stop();
[[nodiscard]] bool IsPlaying();

}  // namespace VantorMoviePlayer
