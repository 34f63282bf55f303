// Our own 5 x 7 glyphs of the printable codes, shared by the program's built-in fonts: the console font
// of the renderer and the host's stand-in for the console's ROM font.
#pragma once
#include <cstdint>

namespace Host {

// Seven rows from the top, bit 4 the leftmost texel, for codes 32 to 126 and 160 to 255 (those drawn
// with the glyph of a plain character); null for any other code.
[[nodiscard]] const std::uint8_t* Glyph5x7(std::uint32_t code);

}  // namespace Host
