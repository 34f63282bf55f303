// Golden pictures: a rendered frame compared with a checked-in PNG, channel by channel within a tolerance.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/gx/rasteriser.h"

namespace golden {

// Compares picture with the PNG at dir/name.png (from the repository root). A mismatch leaves the picture
// and a difference map in TMPDIR for review. When updating, writes the picture there instead. A picture of
// a single colour (or an empty one) fails either way unless the caller expects one: a golden is taken of a
// scene that draws something, and a flat frame means the drawing was lost.
enum class Flat { Refused, Expected };
[[nodiscard]] testing::AssertionResult MatchesPicture(const std::string& dir, const std::string& name,
                                                      const Host::GXPicture& picture, std::uint32_t tolerance = 2,
                                                      Flat flat = Flat::Refused);
// The same for the frame a program wrote as frames/<written>.png (written defaults to name); a frame the
// program never wrote fails, naming its file.
[[nodiscard]] testing::AssertionResult MatchesWrittenFrame(const std::string& dir, const std::string& name,
                                                           const std::filesystem::path& frames,
                                                           const std::string& written = {});
// True when every pixel of the picture has the same colour, or it has none.
[[nodiscard]] bool IsSingleColour(const Host::GXPicture& picture);
// A part of a picture: `width` columns from x, `height` rows from y.
struct Area {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// The same for that part of the picture (what lies outside the picture left out): a picture drawn blank in
// one place of a frame that shows others.
[[nodiscard]] bool IsSingleColour(const Host::GXPicture& picture, const Area& area);

}  // namespace golden
