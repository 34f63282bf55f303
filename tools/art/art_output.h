// Writing a drawn picture: a PNG to look at, or the game's "TGA" texture asset.
#pragma once
#include <string>

#include "tools/art/art_canvas.h"

namespace Art {

// By the output's extension: ".png" or ".tga". False with `error` set for another extension or a file
// that cannot be written.
bool WritePicture(const Canvas& canvas, const std::string& path, std::string& error);

}  // namespace Art
