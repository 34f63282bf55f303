// The host's audio device, through SDL (platform-internal): frames are queued as they are mixed and
// the device takes them as it plays. A device that falls behind loses the oldest; one that runs dry
// plays silence.
#pragma once
#include <cstdint>
#include <string>

namespace Host::Ax::Live {

// Opens the default device for four-channel 32 kHz 16-bit output; false, with the reason, when none
// can be opened.
bool Open(std::string* error);
void Close();
// One frame of interleaved four-channel samples.
void Queue(const std::int16_t* samples, int frames);
// Sample frames waiting for the device.
[[nodiscard]] int Queued();

}  // namespace Host::Ax::Live
