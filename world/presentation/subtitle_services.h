// What the subtitles overlay reads of the world, the game audio, the movie player and the fonts.
#pragma once

namespace Presentation {

// Makes this program's subtitles reach the presentation list "SubtitleState", the speech and cut-scene
// stream times and the subtitle font. Called while the presentation services install themselves, before
// the screen layer starts the overlays.
void InstallSubtitleServices();

}  // namespace Presentation
