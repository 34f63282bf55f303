// The profile's 8192-byte save image from a text description: the default profile, changed line by
// line, then written by the game's own writer. One change a line; '#' starts a comment.
//   options N                      option flags
//   stamp PROPERTY THEME           a passport stamp (repeatable)
//   passport VIEWED USED           last viewed level and the used flag
//   unlocked N | popups LOW HIGH   unlocked mini-games, tutorial popups shown
//   SLOT flags N                   SLOT: classic, quick0, quick1 or quick2
//   SLOT theme NAME                a board theme by name
//   SLOT seat I TYPE TOKEN [NAME]  one seat: type, token and name (the rest of the line)
//   SLOT controller N
//   quickN rotation G0 .. G11 INDEX
//   set OFFSET BYTE                one byte of the image before it is sealed (checksum and size)
//   corrupt OFFSET BYTE            one byte after it is sealed
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

// The image, or false with the line and what is wrong in `error`.
[[nodiscard]] bool WriteProfileImage(const std::string& description, std::vector<std::uint8_t>& image,
                                     std::string& error);

}  // namespace Tools
