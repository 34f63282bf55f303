/*
 * Defines three start-up objects and, beside each, a reference to the table inside it. constinit
 * binds the references without run-time initialisation, so other code can name a table before its
 * contents are built.
 */
#include "framework/movie/movie_start_up_tables.h"

namespace MOVRA {

constinit StartUpObject<CutsceneSubtitleEvents> gCutsceneSubtitleEventsStartUp{"MOVRA::gCutsceneSubtitleEvents"};
constinit CutsceneSubtitleEvents& gCutsceneSubtitleEvents = gCutsceneSubtitleEventsStartUp.Object();
constinit StartUpObject<SubtitleClipRect> gCutsceneSubtitleClipRectStartUp{"MOVRA::gCutsceneSubtitleClipRect"};
constinit SubtitleClipRect& gCutsceneSubtitleClipRect = gCutsceneSubtitleClipRectStartUp.Object();
constinit StartUpObject<MovieArgumentMap> gMovieArgumentMapStartUp{"MOVRA::gMovieArgumentMap"};
constinit MovieArgumentMap& gMovieArgumentMap = gMovieArgumentMapStartUp.Object();

}  // namespace MOVRA
