/*
 * Runs one encoder from setup to close over the whole input, collecting the encoded bytes and then
 * the flushed tail. Bad input and encoder errors both end in an empty vector.
 */
#include "tools/sound/sound_layer3_encoder.h"

#include <lame/lame.h>

namespace Tools {

std::vector<std::uint8_t> EncodeLayer3(const std::vector<std::vector<std::int16_t>>& pcm, const int rate,
                                       const int kbps, const bool reservoir) {
    // For one channel, front and back are the same vector, so the length test holds and the encode
    // call below gets that channel twice.
    if (pcm.empty() || pcm.size() > 2 || pcm.front().size() != pcm.back().size() || pcm.front().empty()) {
        return {};
    }
    lame_global_flags* const lame = lame_init();
    if (lame == nullptr) {
        return {};
    }
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, static_cast<int>(pcm.size()));
    lame_set_mode(lame, pcm.size() == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, kbps);
    lame_set_disable_reservoir(lame, reservoir ? 0 : 1);
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_quality(lame, 5);
    std::vector<std::uint8_t> mp3;
    if (lame_init_params(lame) == 0) {
        const int n = static_cast<int>(pcm[0].size());
        // LAME's stated worst case is 1.25 bytes a sample plus 7200; the rest is extra room.
        std::vector<unsigned char> buffer(static_cast<std::size_t>(n) * 5 / 4 + 7200 + 16384);
        const int bytes = lame_encode_buffer(lame, pcm.front().data(), pcm.back().data(), n, buffer.data(),
                                             static_cast<int>(buffer.size()));
        if (bytes > 0) {
            mp3.assign(buffer.begin(), buffer.begin() + bytes);
        }
        // The flush overwrites the buffer, so the first part must already be copied out.
        const int tail = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
        if (bytes >= 0 && tail > 0) {
            mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + tail);
        }
        if (bytes < 0 || tail < 0) {
            mp3.clear();
        }
    }
    lame_close(lame);
    return mp3;
}

}  // namespace Tools
