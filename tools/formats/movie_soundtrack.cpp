/*
 * Cuts a sound stream into its chunks and works out before which picture each one goes. The first
 * chunk must be a header whose rate HeaderRate can find. From then on a running count of samples,
 * divided by that rate, gives the time and so the picture. The chunks are copied whole and in
 * stream order, ready for KeyFrameMovie to put among its pictures.
 */
#include "tools/formats/movie_soundtrack.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kSoundChunkHeader = 8;
constexpr std::uint8_t kItemEnd = 0xFF;
constexpr std::uint8_t kRateTag = 0x84;

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// The sample rate of a generic header's items ("GSTR", four bytes, then tag, length, value), or 0.
std::uint32_t HeaderRate(const std::uint8_t* body, std::size_t size) {
    if (size < 8 || std::memcmp(body, "GSTR", 4) != 0) {
        return 0;
    }
    // Items start after the magic and four skipped bytes. The bytes 84 04 00 00 BB 80 give a rate
    // of 48000; an item with another tag is stepped over by its length plus two.
    for (std::size_t at = 8; at + 2 <= size && body[at] != kItemEnd;) {
        const std::uint8_t tag = body[at];
        const std::size_t length = body[at + 1];
        if (length == 0xFF || at + 2 + length > size) {
            return 0;
        }
        if (tag == kRateTag && length == 4) {
            return Be32(body + at + 2);
        }
        at += 2 + length;
    }
    return 0;
}

}  // namespace

namespace Tools {

bool PlaceSoundtrack(const std::vector<std::uint8_t>& stream, std::uint32_t fps, std::vector<SoundtrackChunk>& chunks,
                     std::string& error) {
    chunks.clear();
    std::uint32_t rate = 0;
    std::uint64_t samples = 0;
    for (std::size_t at = 0; at < stream.size();) {
        const std::string where = "the soundtrack's chunk at " + std::to_string(at);
        if (stream.size() - at < kSoundChunkHeader) {
            error = where + " is cut short";
            return false;
        }
        const std::uint32_t size = Le32(stream.data() + at + 4);
        // The lower bound keeps bodySize from wrapping and makes sure the loop moves on; the upper
        // one keeps the copy below inside the stream.
        if (size < kSoundChunkHeader || size > stream.size() - at) {
            error = where + " has a size of " + std::to_string(size);
            return false;
        }
        const std::string type(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const std::uint8_t* const body = stream.data() + at + kSoundChunkHeader;
        const std::size_t bodySize = size - kSoundChunkHeader;
        std::uint32_t frame = 0;
        if (chunks.empty()) {
            rate = type == "SCHl" ? HeaderRate(body, bodySize) : 0;
            if (rate == 0) {
                error = where + " is not a sound header with a sample rate";
                return false;
            }
        } else if (type == "SCDl" && bodySize >= 4) {
            // With 96000 samples already placed at 48000 a second and 25 pictures a second, the
            // chunk starts in picture 50 and goes before picture 45. Within the first five
            // pictures the place is held at 0.
            const std::uint64_t picture = samples * fps / rate;
            frame = static_cast<std::uint32_t>(std::min<std::uint64_t>(picture > kSoundtrackLeadFrames ? picture - kSoundtrackLeadFrames : 0, 0xFFFFFFFF));
            // Added only after the place is worked out, so that a chunk is placed by its first
            // sample, not its last.
            samples += Be32(body);
        } else if (type == "SCEl" || type == "SCHl") {
            // An end or a later header gets no lead: it goes where the sound so far runs out.
            frame = static_cast<std::uint32_t>(std::min<std::uint64_t>(samples * fps / rate, 0xFFFFFFFF));
        } else {
            error = where + " is of type '" + type + "', not a sound stream's";
            return false;
        }
        chunks.push_back({std::vector<std::uint8_t>(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                                    stream.begin() + static_cast<std::ptrdiff_t>(at + size)),
                          frame});
        at += size;
    }
    if (chunks.empty()) {
        error = "the soundtrack is empty";
        return false;
    }
    return true;
}

}  // namespace Tools
