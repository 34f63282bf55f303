/*
 * Feeds voices with sample packets that a producer submits over time, and reports back when
 * packets and frames are done with. Each player is a ring in caller-supplied memory: submitting
 * writes one entry for all channels, each channel then takes it at its own pace, and it is handed
 * back after the last channel has taken it. Reports are collected in one table shared by the
 * players and run by a flush, not where they arise. A player must be created, then started, then
 * fed, since starting clears the ring's counters.
 */
#include "audio/engine/streams/snd_pktplay.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

#include "audio/engine/core/snd_errors.h"
#include "audio/engine/core/snd_heap.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/platform/snd_driver.h"

namespace snd_pktplay {

// Holds pointers, not samples: the producer's data must stay valid until the release callback
// names it.
struct RingEntry {
    std::uint32_t number;
    std::uint32_t frames;
    bool continuation;
    const std::uint8_t* samples[SND_MAX_CHANNELS];
};

// Sits at the start of the caller's memory with the ring right behind it. While a sound plays,
// takenAll <= startedAll <= submitted; the per-channel arrays let one channel run ahead of
// another.
struct Player {
    std::int32_t handle = -1;
    std::uint32_t submitted = 0;
    std::uint32_t takenAll = 0;    // packets taken by every channel
    std::uint32_t startedAll = 0;  // packets started by every channel
    std::uint32_t taken[SND_MAX_CHANNELS] = {};
    std::uint16_t readIndex[SND_MAX_CHANNELS] = {};
    std::uint16_t queued[SND_MAX_CHANNELS] = {};
    std::uint16_t capacity = 0;
    std::uint8_t highChannel = 0;
    std::uint16_t callbackRead = 0;
    std::uint16_t writeIndex = 0;
    std::uint32_t framesSubmitted = 0;
    // Frames submitted that some channel has yet to take; once every channel has taken a packet,
    // its frames move to framesStarted, and leave that as they are reported played.
    std::int32_t framesQueued = 0;
    std::int32_t framesStarted = 0;
    SNDPKTRELEASE release = nullptr;
    SNDPKTFRAMES played = nullptr;
    void* user = nullptr;
    std::uint16_t rate = 0;
    std::uint8_t channels = 0;
    std::uint8_t codec = 0;
    const std::uint8_t* stretch[SND_MAX_CHANNELS] = {};
    RingEntry* ring = nullptr;
};

// The player owns the time-stretch copies of the sound it plays (copies in the sound heap, the stream's).
void FreeStretch(Player& p) {
    for (const std::uint8_t*& data : p.stretch) {
        if (data != nullptr) {
            SNDMEMI_free(const_cast<std::uint8_t*>(data));
            data = nullptr;
        }
    }
}

// One deferred report: `data` counts when `release` is set, `frames` when it is not.
struct Callback {
    bool release;
    std::int16_t player;
    const void* data;
    std::int32_t frames;
};

struct Table {
    int count = 0;
    std::array<Callback, SNDPKTPLAY_CALLBACKS> queue = {};
    std::array<Player*, SNDPKTPLAY_MAX_PLAYERS> players = {};
};

Table gPackets;

int Slots() {
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    return std::clamp<int>(opts.set.streams, 0, SNDPKTPLAY_MAX_PLAYERS);
}

Player* At(int player) {
    if (player < 0 || player >= SNDPKTPLAY_MAX_PLAYERS) {
        return nullptr;
    }
    return gPackets.players[static_cast<std::size_t>(player)];
}

// A player that was created but not started has 0 channels; the clamp gives the loops over
// channels at least one to check.
int Channels(const Player& p) {
    return std::clamp<int>(p.channels, 1, SND_MAX_CHANNELS);
}

void Queue(const Callback& c) {
    if (gPackets.count == SNDPKTPLAY_CALLBACKS) {
        SNDPKTPLAYI_flushcallbackdata();  // a full queue runs now rather than lose a release
    }
    gPackets.queue[static_cast<std::size_t>(gPackets.count++)] = c;
}

// The oldest packet not yet handed back goes to its producer.
void ReleaseOldest(Player& p, int player) {
    if (p.release != nullptr) {
        // The first channel's pointer stands for the whole packet, so that is the value by which a
        // producer must recognise it.
        Queue({true, static_cast<std::int16_t>(player), p.ring[p.callbackRead].samples[0], 0});
    }
    // The index and counter move on even without a callback, since the ring's accounting depends
    // on them.
    p.callbackRead = static_cast<std::uint16_t>((p.callbackRead + 1) % p.capacity);
    ++p.takenAll;
}

// Sets up the voices of a key for a packet sound: one endless envelope segment at full level.
void SetUpVoices(int first, int mode, const SNDSAMPLEFORMAT& format, const SNDSAMPLEATTR& attr, const SNDPLAYOPTS& opts) {
    CHANPUB& key = SNDVOICEI_voice(first);
    const int channels = key.channels;
    key.loop = -1;
    key.frames = 0;
    key.sampleRate = format.samplerate;
    key.codec = format.samplerep;
    key.bank = -1;
    key.baseAzimuth = 0;
    key.detune = attr.detune;
    key.pitchMult = opts.pitchmult;
    key.bend = opts.bend;
    key.bendRange = static_cast<std::int16_t>(attr.bendrange * 100);
    key.linearPitch = 0;
    key.timeMult = opts.timemult;
    for (int k = 0; k < channels; ++k) {
        CHANPUB& v = SNDVOICEI_voice(key.voiceList[k]);
        v.renderFlags = static_cast<std::uint16_t>(mode);
        v.dryLevel = static_cast<std::uint8_t>(opts.drylevel);
        v.volume = attr.vol;
        v.fadeLevel = static_cast<float>(opts.vol) / 127.0f;
        v.fadeRate = 0.0f;
        v.envelope = snddefaultenvelope;
        v.envCount = 1;
        v.envSegment = 0;
        v.envLevel = 127 << 16;
        v.envTicks = snddefaultenvelope[0].duration;
        v.envStep = 0;
        v.computedVolume = v.fadeLevel * Snd::gMasterVol;
        v.lfe = k == 5 ? 1 : 0;
        v.elevation = 0;
        v.fxLevel = static_cast<std::uint8_t>(opts.fxlevel0);
        v.sends[0] = static_cast<float>(opts.fxlevel0) / 127.0f;
        // Only the distance from the channel's default direction is kept: a channel at its default
        // gives 0 and lands exactly on the fold-down azimuth below.
        key.azimuthOffset[k] = static_cast<std::int16_t>(attr.azimuth[k] - SNDI_defaultazimuth(channels, k));
    }
    // A mono sound is placed through its key from the play options; with more channels each voice
    // gets its own direction and opts.azimuth is not used.
    if (channels == 1) {
        key.azimuth = static_cast<std::uint16_t>(opts.azimuth + key.azimuthOffset[0]);
        key.elevation = opts.elevation;
    } else {
        for (int k = 0; k < channels; ++k) {
            CHANPUB& v = SNDVOICEI_voice(key.voiceList[k]);
            v.azimuth = static_cast<std::uint16_t>(SNDI_folddownazimuth(channels, k) + key.azimuthOffset[k]);
        }
    }
    iSNDcalcpitch(first);
}

void FreeVoices(int first) {
    // Copied because the loop may free the very voice that holds the list it is walking.
    const CHANPUB copy = SNDVOICEI_voice(first);
    for (int k = 0; k < copy.channels; ++k) {
        SNDVOICEI_free(copy.voiceList[k]);
    }
}

}  // namespace snd_pktplay

using snd_pktplay::gPackets;

int SNDPKTPLAY_overhead(int entries) {
    return static_cast<int>(sizeof(snd_pktplay::Player) + sizeof(snd_pktplay::RingEntry) * static_cast<std::size_t>(std::max(entries, 0)));
}

// The number of ring entries follows from the memory size: what remains after the Player is
// divided by the entry size, capped at 0xFFFF because the ring indexes are 16 bits wide. The
// memory stays the caller's and must outlive the player.
int SNDPKTPLAY_create(SNDPKTRELEASE release, SNDPKTFRAMES frames, void* user, void* memory, int size) {
    if (memory == nullptr || size < SNDPKTPLAY_overhead(1) ||
        reinterpret_cast<std::uintptr_t>(memory) % alignof(snd_pktplay::Player) != 0) {
        return SNDERR_NOFREE;
    }
    const SNDSYSCRITICAL critical;
    int slot = -1;
    for (int i = 0; i < snd_pktplay::Slots() && slot < 0; ++i) {
        if (gPackets.players[static_cast<std::size_t>(i)] == nullptr) {
            slot = i;
        }
    }
    if (slot >= 0) {
        auto* p = new (memory) snd_pktplay::Player;
        const auto entries = (static_cast<std::size_t>(size) - sizeof(snd_pktplay::Player)) / sizeof(snd_pktplay::RingEntry);
        p->capacity = static_cast<std::uint16_t>(std::min<std::size_t>(entries, 0xFFFF));
        p->ring = reinterpret_cast<snd_pktplay::RingEntry*>(static_cast<std::byte*>(memory) + sizeof(snd_pktplay::Player));
        p->release = release;
        p->played = frames;
        p->user = user;
        gPackets.players[static_cast<std::size_t>(slot)] = p;
    }
    return slot >= 0 ? slot : SNDERR_NOFREE;
}

int SNDPKTPLAY_start(int player, const SNDSAMPLEFORMAT* format, const SNDSAMPLEATTR* attr, SNDPLAYOPTS* opts) {
    const SNDSYSCRITICAL critical;
    snd_pktplay::Player* const p = snd_pktplay::At(player);
    if (p == nullptr) {
        return SNDERR_REFUSED;
    }
    if (p->handle >= 0) {
        SNDPKTPLAY_stop(player);  // a new sound replaces the one playing
    }
    SNDI_checkplayopts(opts);
    p->rate = format->samplerate;
    p->channels = static_cast<std::uint8_t>(std::clamp<int>(format->channels, 1, SND_MAX_CHANNELS));
    p->codec = format->samplerep;
    // Packet numbers start again from 0 and the ring is emptied, so packets have to be submitted
    // after the start.
    p->submitted = p->takenAll = p->startedAll = 0;
    std::fill(std::begin(p->taken), std::end(p->taken), 0u);
    std::fill(std::begin(p->readIndex), std::end(p->readIndex), std::uint16_t{0});
    std::fill(std::begin(p->queued), std::end(p->queued), std::uint16_t{0});
    p->callbackRead = p->writeIndex = 0;
    p->framesSubmitted = 0;
    p->framesQueued = p->framesStarted = 0;
    snd_pktplay::FreeStretch(*p);  // copies of a start that found no voice
    std::copy(std::begin(attr->ptsdata), std::end(attr->ptsdata), p->stretch);
    SNDIPATCHHEADER modes = {};
    modes.renderMode = attr->rendermode;
    int iterator = 0;
    int result = SNDERR_NOFREE;
    // Tries the render modes in turn: voices are taken from the mode's range, set up and offered
    // to the platform. A failure gives the voices back and moves on, and the last error remains as
    // the result.
    for (int mode = SNDI_validrendermode(&iterator, &modes); mode != 0; mode = SNDI_validrendermode(&iterator, &modes)) {
        int first = 0;
        int end = 0;
        SNDPLATFORM_getvoicerange(mode, &first, &end);
        int handle = -1;
        const int voice = SNDVOICEI_alloc(p->channels, SNDPKTPLAY_PRIORITY, &handle, first, end);
        if (voice < 0) {
            result = SNDERR_NOFREE;
            continue;
        }
        const CHANPUB& key = SNDVOICEI_voice(voice);
        // The position in the voice list that holds the highest voice number: a list of 4, 9 gives
        // 1. Played frames are counted from this channel alone.
        p->highChannel = static_cast<std::uint8_t>(std::max_element(key.voiceList, key.voiceList + key.channels) - key.voiceList);
        snd_pktplay::SetUpVoices(voice, mode, *format, *attr, *opts);
        // Set before the platform call, so that SNDPKTPLAYI_voicetopackethandle can already match
        // the voice to this player.
        p->handle = handle;
        result = SNDPLATFORM_packetplay(player, voice, opts->timemult, opts->lowpasscutoff, opts->highpasscutoff, format, attr);
        if (result >= 0) {
            return handle;
        }
        snd_pktplay::FreeVoices(voice);
    }
    p->handle = result;
    return result;
}

int SNDPKTPLAY_submit(int player, const SNDPACKET* packet) {
    snd_pktplay::Player* const p = snd_pktplay::At(player);
    if (p == nullptr) {
        return SNDERR_REFUSED;
    }
    const int channels = snd_pktplay::Channels(*p);
    // Both checks run over all channels before anything is written, so a rejected packet leaves
    // the ring as it was.
    for (int c = 0; c < channels; ++c) {
        if (packet->numframes > 0 && packet->psamples[c] == nullptr) {
            return SNDERR_REFUSED;  // the unpacker would have nothing to read
        }
    }
    for (int c = 0; c < channels; ++c) {
        // One entry stays out of use: with 12 entries a channel can have 11 packets waiting. The
        // twelfth covers the packet that every channel has taken but whose release is still due,
        // which the write index would otherwise overwrite.
        if (p->queued[c] + 1 >= p->capacity) {
            return SNDERR_QUEUEFULL;
        }
    }
    snd_pktplay::RingEntry& e = p->ring[p->writeIndex];
    e.number = p->submitted;
    e.frames = packet->numframes;
    e.continuation = packet->continuation != 0;
    for (int c = 0; c < SND_MAX_CHANNELS; ++c) {
        e.samples[c] = static_cast<const std::uint8_t*>(packet->psamples[c]);
    }
    for (int c = 0; c < channels; ++c) {
        ++p->queued[c];
    }
    p->framesSubmitted += packet->numframes;
    p->framesQueued += static_cast<std::int32_t>(packet->numframes);
    p->writeIndex = static_cast<std::uint16_t>((p->writeIndex + 1) % p->capacity);
    return static_cast<int>(p->submitted++);
}

int SNDPKTPLAY_submitspace(int player) {
    const snd_pktplay::Player* const p = snd_pktplay::At(player);
    if (p == nullptr) {
        return SNDERR_REFUSED;
    }
    const int channels = snd_pktplay::Channels(*p);
    // The channel furthest behind sets the limit: with 12 entries and channels holding 3 and 5
    // packets, 12 - 1 - 5 = 6 more fit.
    return p->capacity - 1 - *std::max_element(p->queued, p->queued + channels);
}

int SNDPKTPLAY_framesoutstanding(int player) {
    const snd_pktplay::Player* const p = snd_pktplay::At(player);
    return p == nullptr ? SNDERR_REFUSED : p->framesQueued + p->framesStarted;
}

int SNDPKTPLAY_stop(int player) {
    const SNDSYSCRITICAL critical;
    snd_pktplay::Player* const p = snd_pktplay::At(player);
    if (p == nullptr) {
        return SNDERR_REFUSED;
    }
    if (p->handle >= 0) {
        // The voices stop before the packets they read are handed back.
        SNDstop(p->handle);
        // Packets not yet handed back would never be: their producer gets them now.
        while (p->takenAll < p->submitted) {
            snd_pktplay::ReleaseOldest(*p, player);
        }
        // Flushed here while the player is still registered: SNDPKTPLAY_destroy empties the slot
        // next, and a flush skips reports for an empty slot.
        SNDPKTPLAYI_flushcallbackdata();
        p->handle = -1;
    }
    snd_pktplay::FreeStretch(*p);  // its voices, which read them, are gone
    return 0;
}

int SNDPKTPLAY_destroy(int player) {
    const SNDSYSCRITICAL critical;
    if (snd_pktplay::At(player) != nullptr) {
        SNDPKTPLAY_stop(player);
        gPackets.players[static_cast<std::size_t>(player)] = nullptr;
    }
    return 0;
}

// Hands a channel its next packet and keeps the shared counters in step. In stereo, the first
// channel's call raises only its own count; the second channel's call completes packet 0, whose
// frames move from queued to started. Packet 0 is released by the next call from either channel,
// not by the call that completed it.
const std::uint8_t* SNDPKTPLAYI_get(int player, int channel, int* frames, int* continuation) {
    snd_pktplay::Player* const p = snd_pktplay::At(player);
    if (p == nullptr || channel < 0 || channel >= snd_pktplay::Channels(*p)) {
        return nullptr;
    }
    const int channels = snd_pktplay::Channels(*p);
    // True when every channel has taken more packets than `counter`, that is, when packet number
    // `counter` has been taken by all.
    const auto takenBy = [&](std::uint32_t counter) {
        for (int c = 0; c < channels; ++c) {
            if (p->taken[c] <= counter) {
                return false;
            }
        }
        return true;
    };
    if (takenBy(p->takenAll)) {
        snd_pktplay::ReleaseOldest(*p, player);
    }
    if (p->queued[channel] == 0) {
        return nullptr;
    }
    const snd_pktplay::RingEntry& e = p->ring[p->readIndex[channel]];
    *frames = static_cast<int>(e.frames);
    *continuation = e.continuation ? -1 : 0;
    p->readIndex[channel] = static_cast<std::uint16_t>((p->readIndex[channel] + 1) % p->capacity);
    ++p->taken[channel];
    if (takenBy(p->startedAll)) {
        ++p->startedAll;
        p->framesQueued -= static_cast<std::int32_t>(e.frames);
        p->framesStarted += static_cast<std::int32_t>(e.frames);
    }
    --p->queued[channel];
    return e.samples[channel];
}

void SNDPKTPLAYI_freeframes(int player, int channel, int frames) {
    snd_pktplay::Player* const p = snd_pktplay::At(player);
    // Every channel reports the frames it used up; counting one channel keeps a stereo packet from
    // being credited twice.
    if (p == nullptr || channel != p->highChannel) {
        return;
    }
    p->framesStarted -= frames;
    if (p->played != nullptr) {
        snd_pktplay::Queue({false, static_cast<std::int16_t>(player), nullptr, frames});
    }
}

int SNDPKTPLAYI_voicetopackethandle(int voice) {
    for (int i = 0; i < SNDPKTPLAY_MAX_PLAYERS; ++i) {
        const snd_pktplay::Player* const p = gPackets.players[static_cast<std::size_t>(i)];
        if (p != nullptr && p->handle >= 0 && SNDVOICEI_get(p->handle) == voice) {
            return i;
        }
    }
    return -1;
}

void SNDPKTPLAYI_flushcallbackdata() {
    const int count = gPackets.count;
    // Worked from a copy with the count already cleared, so a callback that queues or flushes
    // again neither repeats a report nor disturbs this loop.
    const auto queue = gPackets.queue;
    gPackets.count = 0;
    for (int i = 0; i < count; ++i) {
        const snd_pktplay::Callback& c = queue[static_cast<std::size_t>(i)];
        // Looked up when the report runs, because the player may have been destroyed since it was
        // queued.
        const snd_pktplay::Player* const p = snd_pktplay::At(c.player);
        if (p == nullptr) {
            continue;
        }
        if (c.release && p->release != nullptr) {
            p->release(c.data, p->user);
        } else if (!c.release && p->played != nullptr) {
            p->played(c.player, c.frames, p->user);
        }
    }
}

void SNDPKTPLAYI_reset() {
    gPackets = snd_pktplay::Table{};
}
