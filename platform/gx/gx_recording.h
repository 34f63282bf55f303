// Recordings of the commands the host GPU runs, for replaying chosen frames of the real program without
// it (the rasteriser's benchmark). A recording holds, in order, the commands of some display copies with
// every host address they use turned into an offset in a memory image of its own, and before them the
// last command of each piece of state set earlier, so that its first frame starts from the same state.
// The memory a command reads (textures, palettes, display lists and the array elements they index,
// matrices, lights) is stored as fills of that image, each when its contents change; what a texture
// copy writes is left to the replay to draw. The file is gzip-compressed little-endian words:
//   "GXR1", version, memory size (low, high), display copies, then commands as in the FIFO, a fill being
//   the command 0xFFFF with three words (offset low, high, byte count) and the bytes padded to words.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gx/gx_stream.h"

namespace Host {

// Tracks the GPU's state from now on, so that a recording started later can set it first.
void StartGXRecording();
// Records the next count display copies into the file, from the next command on; the file is written
// after the last. False (with a message on standard error) when the file cannot be made, when nothing is
// tracked, or while another recording runs.
bool RecordGXFrames(const std::string& path, std::uint32_t count);
// Whether the last recording asked for has been written.
[[nodiscard]] bool GXRecordingWritten();
// Stops tracking and drops a recording not written.
void StopGXRecording();
// The GPU's hook: one command as it runs.
void RecordCommand(GXOp op, const std::uint8_t* args, std::uint32_t count);

// A recording read back: its memory image and its commands, their addresses pointing into the image.
struct GXReplay {
    struct Step {
        bool fill = false;
        std::uint64_t offset = 0;          // a fill: where in the memory
        std::vector<std::uint8_t> bytes;   // a fill: what
        GXCall call{GXOp::DrawDone, {}};  // a command
    };
    std::vector<std::uint64_t> memory;  // as words, for alignment
    std::vector<Step> steps;
    std::uint32_t displayCopies = 0;

    [[nodiscard]] std::uint8_t* Memory() { return reinterpret_cast<std::uint8_t*>(memory.data()); }
    [[nodiscard]] std::uint64_t MemoryBytes() const { return memory.size() * 8; }
};

// Reads a recording; false, with the reason in *error, for a file that is missing, truncated or refers
// outside its memory.
bool LoadGXReplay(const std::string& path, GXReplay& replay, std::string* error);
// Decodes a recording's uncompressed words (the file's contents after gunzip).
bool DecodeGXReplay(const std::uint8_t* begin, const std::uint8_t* end, GXReplay& replay, std::string* error);

// Bytes of a texture of that format and size in the GPU's tiled layout (texture and copy formats), with
// its mip-map levels; 4 bytes a texel for a format not known.
[[nodiscard]] std::uint64_t GXTextureBytes(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t levels);

}  // namespace Host
