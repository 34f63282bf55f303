// Where a packet source stands in its packet stream, and the pull that the packet unpackers of the
// compressed codecs share: packets are fetched as the request needs them, the samples taken in one call
// are released at the next, and a stream with nothing queued leaves the voice waiting.
#pragma once
#include <algorithm>
#include <cstdint>

#include "audio/engine/streams/snd_pktplay.h"

struct SNDPACKETCURSOR {
    std::int32_t player;
    std::int32_t channel;   // within the packets
    std::int32_t length;    // of the current packet, -1 before the first
    std::int32_t position;  // in the current packet
    std::int32_t consumed;  // in the last call, freed at the next
    std::int32_t delivered;
};

// The cursor of a mixer voice's packet stream, before its first packet.
void SNDPACKETCURSOR_init(SNDPACKETCURSOR* c, int voice);

// Takes count samples: onPacket(data, frames, continues) for each new packet, take(out, n) for each run
// of n samples within one (it returns what it wrote; the rest of the run is zeros). With no packet
// queued the rest of the output is zeros if anything was taken in this call. Returns the samples taken.
template <typename OnPacket, typename Take>
int SNDPACKETCURSOR_pull(SNDPACKETCURSOR* c, int count, float* out, OnPacket&& onPacket, Take&& take) {
    if (c->consumed > 0) {
        SNDPKTPLAYI_freeframes(c->player, c->channel, c->consumed);
        c->consumed = 0;
    }
    int written = 0;
    while (written < count) {
        if (c->position >= c->length) {
            int frames = 0;
            int continuation = 0;
            const std::uint8_t* const packet = SNDPKTPLAYI_get(c->player, c->channel, &frames, &continuation);
            if (packet == nullptr) {
                if (written > 0) {
                    std::fill(out + written, out + count, 0.0f);
                }
                break;
            }
            onPacket(packet, frames, continuation != 0);
            c->length = frames;
            c->position = 0;
            continue;
        }
        const int n = std::min(count - written, c->length - c->position);
        const int got = std::clamp(take(out + written, n), 0, n);
        std::fill(out + written + got, out + written + n, 0.0f);
        c->position += n;
        written += n;
    }
    c->consumed = written;
    c->delivered += written;
    return written;
}
