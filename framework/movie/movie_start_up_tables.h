// Tables of the movie library made at start-up: the cut-scene subtitle events (a fixed table of 280, none
// in use: cut-scenes of this game carry no library subtitles) with their clip rectangle, and the movie
// argument map (named values handed to a movie on its command; this game passes none).
#pragma once
#include <array>
#include <cstdint>

#include "foundation/core/start_up_object.h"
#include "framework/movie/subtitles.h"

namespace MOVRA {

inline constexpr std::size_t kCutsceneSubtitleEvents = 280;
using CutsceneSubtitleEvents = std::array<AV_SUBTITLE, kCutsceneSubtitleEvents>;
using SubtitleClipRect = std::array<float, 4>;  // left, top, right, bottom

struct MovieArgument {
    std::uint32_t mNameHash = 0;  // 0: a free entry
    std::int32_t mValue = 0;
};
inline constexpr std::size_t kMovieArguments = 16;
using MovieArgumentMap = std::array<MovieArgument, kMovieArguments>;

extern StartUpObject<CutsceneSubtitleEvents> gCutsceneSubtitleEventsStartUp;  // built by the program's start-up
extern CutsceneSubtitleEvents& gCutsceneSubtitleEvents;
extern StartUpObject<SubtitleClipRect> gCutsceneSubtitleClipRectStartUp;
extern SubtitleClipRect& gCutsceneSubtitleClipRect;
extern StartUpObject<MovieArgumentMap> gMovieArgumentMapStartUp;
extern MovieArgumentMap& gMovieArgumentMap;

}  // namespace MOVRA
