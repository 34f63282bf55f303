// Pictures of the frames the host GPU shows: while a capture runs, every command the GPU executes is
// also drawn by the rasteriser, and every Nth display copy is written as frame_NNNNNN.png (N counting
// display copies from 0) into a directory. Frames not written are drawn only when a later frame reads
// what they draw.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gx/gx_stream.h"

namespace Host {

// False (with a message on standard error) when the directory cannot be made; every 0 counts as 1. The
// pictures are numbered from `first` (a run that carries on an earlier one's numbers).
bool StartFrameCapture(const std::string& directory, std::uint32_t every, std::uint32_t first = 0);
// Draws the frames a capture of the same count would write, and writes none: a headless run that draws what a
// window shows without the cost of pictures nobody looks at. No picture can be asked for by name.
void StartFrameDrawing(std::uint32_t every, std::uint32_t first = 0);
void StopFrameCapture();
// Of the running capture, only the pictures of these frame numbers (ascending) are written; -frameevery's
// count no longer counts.
void WriteOnlyFrames(std::vector<std::uint32_t> numbers);
// Of the running capture, the next display copy is also written as <name>.png; false when no capture writes.
bool WriteNextFrameAs(const std::string& name);
// Display copies seen and pictures written since the capture started.
[[nodiscard]] std::uint32_t CapturedFrames();
[[nodiscard]] std::uint32_t WrittenFrames();
// Display copies whose frames were drawn: the written ones, and those whose drawing a later frame reads
// (a texture copy it samples, a frame buffer not cleared); the others only keep their state and copies.
[[nodiscard]] std::uint32_t DrawnFrames();
// The GPU's hook: one command as it runs.
void CaptureCommand(GXOp op, const std::uint8_t* args, std::uint32_t count);

}  // namespace Host
