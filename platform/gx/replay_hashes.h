// A recording replayed through the host rasteriser, and a fingerprint of its pixels: a line for every copy
// it makes, with a hash of what the copy writes and of the frame buffer after it. The rasteriser's test keeps
// the lines as a golden file and its benchmark checks them before it times a replay.
#pragma once
#include <functional>
#include <string>

#include "platform/gx/gx_recording.h"
#include "platform/gx/rasteriser.h"

namespace Host {

// Replays the recording into the rasteriser, calling seen(call) after each of its commands until it returns
// false (none: to the end).
void ReplayGX(GXReplay& replay, GXRasteriser& rasteriser, const std::function<bool(const GXCall&)>& seen = {});

// Replays the recording to the end, a line for each copy: "<label> texture|display <hash> frame buffer <hash>",
// the hashes FNV-1a of 64 bits over the bytes a texture copy writes (or a display copy's picture) and over the
// frame buffer after it.
[[nodiscard]] std::string GXCopyHashes(GXReplay& replay, GXRasteriser& rasteriser, const std::string& label);

}  // namespace Host
