// The live display's view of the host GPU: while a sink is set, every command the GPU executes is also
// drawn by a rasteriser of its own, and the picture of each display copy goes to the sink, on the
// thread that runs the GPU. Headless runs set no sink and pay nothing.
#pragma once
#include <cstdint>

#include "platform/gx/gx_stream.h"
#include "platform/gx/rasteriser.h"

namespace Host {

using DisplaySink = void (*)(const GXPicture& picture);

// Null stops the tap and drops its rasteriser; a new sink starts from a fresh one.
void SetDisplaySink(DisplaySink sink);
[[nodiscard]] bool HasDisplaySink();
// The GPU's hook: one command as it runs.
void TapCommand(GXOp op, const std::uint8_t* args, std::uint32_t count);

}  // namespace Host
