// The picture on the screen, for screen dumps: the host keeps the commands the GPU ran for the last
// display copy (from the copy before it on), and draws them again when a picture is asked for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gx/gx_stream.h"
#include "platform/gx/rasteriser.h"

namespace Host {

// The GPU's hook: one command as it runs.
void KeepScreenCommand(GXOp op, const std::uint8_t* args, std::uint32_t count);
// False before the first display copy.
[[nodiscard]] bool ScreenPicture(GXPicture& picture);
// The screen as a PNG file; false (with a message on standard error) without a picture or a file.
[[nodiscard]] bool WriteScreenPng(const std::string& path);
// The screen as the bytes of a PNG file; false without a picture.
[[nodiscard]] bool EncodeScreenPng(std::vector<std::uint8_t>& png);
// Forgets the kept commands.
void ResetScreenPicture();

}  // namespace Host
