// Writes the sound engine's stream files: an "SCHl" chunk with a generic header of the sound, "SCDl"
// chunks of 16-bit PCM frames, each channel's run behind a table of offsets (or of Layer III packets,
// which both channels share), and an "SCEl" end chunk. Chunk sizes are little-endian and count the whole
// chunk; everything inside is big-endian. Several streams pack into one file on 128-byte boundaries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

// The stream, or nothing with the error.
[[nodiscard]] std::vector<std::uint8_t> WriteSoundStream(const std::vector<std::vector<std::int16_t>>& channels,
                                                         int sampleRate, int framesPerChunk, std::string& error);

// A stream of one channel of speech in MT blocks (codec 22, full rate), coded by our encoder: each data chunk
// one packet of whole frames, about `framesPerChunk` samples, its first byte not part of the MT stream (the
// engine skips it); the first packet opens with the stream header, the others carry on from it.
[[nodiscard]] std::vector<std::uint8_t> WriteMtSoundStream(const std::vector<std::int16_t>& samples, int sampleRate,
                                                           int framesPerChunk, std::string& error);

struct Layer3Segment;
struct SoundPatch;

// A stream of the segment's Layer III packets, `packetsPerChunk` to a data chunk. Each chunk counts the
// samples the decoder gives of it: the first, which opens the decoder, less its lead-in, so it needs at
// least two packets. The stream ends after `samples` (the encoded sound's own length; the encoder pads its
// last frame), so tunes queued one after another keep their time.
// With `stretch`, its header carries that time-stretch analysis of the sound.
[[nodiscard]] std::vector<std::uint8_t> WriteLayer3SoundStream(const Layer3Segment& segment, int packetsPerChunk,
                                                               int samples, std::string& error,
                                                               const std::vector<std::uint8_t>& stretch = {});
// A tune (one channel) through libmp3lame at `kbps` into such a stream; `stretch` adds the tune's time-stretch
// analysis, so that the engine can play it longer or shorter at its own pitch.
[[nodiscard]] std::vector<std::uint8_t> WriteLayer3TuneStream(const std::vector<std::int16_t>& tune, int rate, int kbps,
                                                              int packetsPerChunk, std::string& error,
                                                              bool stretch = false);

// The streams one after another, each from a multiple of 128 bytes, and where each starts in 128s (the
// positions a music map's samples give).
[[nodiscard]] std::vector<std::uint8_t> PackSoundStreams(const std::vector<std::vector<std::uint8_t>>& streams,
                                                         std::vector<std::uint32_t>& positions);

// Every timbre's first channel, patch after patch, as one run of samples at their common rate; nothing,
// with the error, when there is no timbre or the rates differ.
[[nodiscard]] std::vector<std::int16_t> SoundRecipeSequence(const std::vector<SoundPatch>& patches, int& rate,
                                                            std::string& error);

}  // namespace Tools
