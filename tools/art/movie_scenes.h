// The movies of our disc, painted frame by frame: the two logo animations, the title's opening and its
// loop (our board seen from above, turning), the passport's explanation and each board's unlock.
#pragma once
#include <cstdint>
#include <string>

#include "tools/art/art_canvas.h"
#include "tools/art/art_text.h"

namespace Art {

inline constexpr std::uint32_t kMovieWidth = 640;  // a full screen, 40 x 28 macroblocks
inline constexpr std::uint32_t kMovieHeight = 448;

struct MovieSources {
    Fonts* fonts = nullptr;
    const Canvas* board = nullptr;  // the board from above, for the title's movies
};

// Whether `name` (the movie file's name without its extension) is one we paint, and whether it needs the
// board.
[[nodiscard]] bool KnownMovie(const std::string& name);
[[nodiscard]] bool MovieShowsBoard(const std::string& name);

// Frame `frame` (0 to frames - 1) of the movie, kMovieWidth x kMovieHeight. A movie that loops (the title's
// loop, the unlocks' stripes) ends where it began. False with `error` set for an unknown movie, text that
// will not lay out or a board it needs and was not given.
bool PaintMovieFrame(const std::string& name, int frame, int frames, const MovieSources& sources, Canvas& out,
                     std::string& error);

}  // namespace Art
