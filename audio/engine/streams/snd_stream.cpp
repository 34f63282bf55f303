/*
 * Joins a chunk streamer to a packet player so that queued files and memory images play one after
 * another on one stream. A service routine takes chunks for each stream that has requests: a
 * header chunk describes the next request's sound, and data chunks become packets that point into
 * the chunk itself. The packet player calls back when a packet can go, which releases its chunk,
 * and when frames have played, which credits the requests in queue order and finishes them. Each
 * stream lives in one block of caller memory, with its request records moving between a free and a
 * playing list.
 */
#include "audio/engine/streams/snd_stream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "audio/engine/banks/snd_patch_header.h"
#include "audio/engine/core/snd_errors.h"
#include "audio/engine/core/snd_heap.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_util.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/platform/snd_driver.h"
#include "audio/engine/streams/snd_pktplay.h"
#include "platform/os/os_address_space.h"

namespace snd_stream {

constexpr std::size_t kAlign = 16;
// The patch data of a header chunk start this many bytes in.
constexpr int kChunkHeader = 8;
constexpr int kFirstBudget = 8;
constexpr int kMaxBuffered = 4000000;
constexpr int kCreditRounds = 200;

// The counts are in frames: `submitted` grows with each packet and drains into `played` as the
// packet player reports, while `total` comes from the request's header.
struct Request {
    Request* next;
    Request* previous;
    int streamerId;
    int handle;
    int dataRate;
    int played;
    int total;
    int submitted;  // submitted but not yet played
    // Milliseconds of data to have buffered before playing. 0 does not wait; a negative value
    // waits until SNDSTRM_modifyhold changes it.
    int hold;
    // Set by the first packet after the header. Without it a request whose header has not come,
    // with 0 of 0 frames played, would look finished.
    bool started;
    bool generic;
};

struct RequestList {
    Request* head = nullptr;
    Request* tail = nullptr;
    int count = 0;
};

struct ChannelState {
    float azimuth = SNDSTRM_DEFAULT_AZIMUTH;
    bool explicitAzimuth = false;
    std::uint8_t index = 0;
    float volume = 1.0f;
};

// Which streamer chunk a submitted packet came from: released together.
struct Held {
    // The packet's first channel pointer, which is what the release callback brings back.
    const void* data;
    STREAMCHUNKHDR* chunk;
};

// Idle lasts from a purge to the first accepted header. A format change means the parsed header
// needs other voices and waits for the running sound to drain.
enum : std::uint8_t { kIdle = 0, kPlaying = 1, kFormatChange = 2 };

struct Stream {
    STREAMHANDLE streamer = nullptr;
    int sound = -1;
    int player = -1;
    int counter = 0;
    std::uint8_t state = kIdle;
    bool tap = false;
    bool defaultAzimuth = true;
    bool discarding = false;  // the last header was refused: its data goes unread
    SNDSAMPLEFORMAT format = {};
    // Describes the last header parsed, while `format` describes the sound now playing; the two
    // differ during a format change. `attr` and `pendingAttr` are paired in the same way.
    SNDSAMPLEFORMAT pendingFormat = {};
    SNDSAMPLEATTR attr = {};
    SNDSAMPLEATTR pendingAttr = {};
    SNDPLAYOPTS opts = {};
    float* sends = nullptr;
    RequestList playing;
    RequestList free;
    // The request whose chunks are arriving. It can be ahead of the head of `playing`, which is
    // the one being heard.
    Request* parsed = nullptr;
    std::array<ChannelState, SNDSTRM_MAX_CHANNELS> channels = {};
    Held* held = nullptr;
    int heldCapacity = 0;
};

struct Table {
    std::array<Stream*, SNDSTRM_MAX_STREAMS> streams = {};
    int live = 0;
    std::string refusal;
};

Table gStreams;

// Rounds up to the next multiple of 16: 20 gives 32, and 32 stays 32.
std::size_t Up(std::size_t n) {
    return (n + kAlign - 1) / kAlign * kAlign;
}

struct Layout {
    std::size_t sends, requests, held, player, streamer, end;
};

// The one description of a stream's memory block: the record, effect sends, request nodes,
// held-chunk table, packet player, then the streamer's own memory. Each offset is a multiple of
// 16, so an aligned block keeps every part aligned. Both the size queries and Create rely on it,
// so a new part must be added here.
Layout LayoutOf(int requests, int entries) {
    Layout l{};
    l.sends = Up(sizeof(Stream));
    l.requests = l.sends + Up(sizeof(float) * static_cast<std::size_t>(std::max(Snd::gMaxFxBuses, 1)));
    l.held = l.requests + Up(sizeof(Request) * static_cast<std::size_t>(requests));
    l.player = l.held + Up(sizeof(Held) * static_cast<std::size_t>(entries));
    l.streamer = l.player + Up(static_cast<std::size_t>(SNDPKTPLAY_overhead(entries)));
    l.end = l.streamer;
    return l;
}

int Slots() {
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    return std::clamp<int>(opts.set.streams, 0, SNDSTRM_MAX_STREAMS);
}

Stream* At(int stream) {
    return stream >= 0 && stream < SNDSTRM_MAX_STREAMS ? gStreams.streams[static_cast<std::size_t>(stream)] : nullptr;
}

void Append(RequestList& list, Request* r) {
    r->next = nullptr;
    r->previous = list.tail;
    (list.tail != nullptr ? list.tail->next : list.head) = r;
    list.tail = r;
    ++list.count;
}

void Unlink(RequestList& list, Request* r) {
    (r->previous != nullptr ? r->previous->next : list.head) = r->next;
    (r->next != nullptr ? r->next->previous : list.tail) = r->previous;
    r->next = r->previous = nullptr;
    --list.count;
}

void Finish(Stream& s, Request* r) {
    if (s.parsed == r) {
        s.parsed = nullptr;  // the next header goes to the first request left
    }
    Unlink(s.playing, r);
    Append(s.free, r);
}

// The low byte of a handle is the stream number: 770 (0x302) belongs to stream 2. A null result
// with an owner set means the request has finished; a null owner means the stream does not exist.
Request* Find(int request, Stream** owner) {
    if (request < 0) {
        return nullptr;
    }
    Stream* const s = At(request & 0xFF);
    *owner = s;
    if (s == nullptr) {
        return nullptr;
    }
    for (Request* r = s->playing.head; r != nullptr; r = r->next) {
        if (r->handle == request) {
            return r;
        }
    }
    return nullptr;
}

void Released(const void* data, void* user) {
    // The user value is the slot number and not a pointer, so a callback that comes after the
    // stream has gone finds an empty slot.
    Stream* const s = At(static_cast<int>(reinterpret_cast<std::intptr_t>(user)));
    if (s == nullptr) {
        return;  // the stream went with its streamer
    }
    for (int i = 0; i < s->heldCapacity; ++i) {
        Held& h = s->held[i];
        if (h.chunk != nullptr && h.data == data) {
            STREAM_release(s->streamer, h.chunk);
            h = Held{};
            return;
        }
    }
}

// Credits played frames to the oldest request and carries the rest over. If 500 frames are
// reported and the head has 300 submitted that complete its total, it takes 300 and finishes, and
// the next request gets the remaining 200.
void FramesPlayed(int, int frames, void* user) {
    Stream* const s = At(static_cast<int>(reinterpret_cast<std::intptr_t>(user)));
    if (s == nullptr) {
        return;
    }
    for (int round = 0; s->playing.head != nullptr; ++round) {
        Request* const r = s->playing.head;
        // Bounds the loop when a long run of requests finishes in one report.
        if (round == kCreditRounds) {
            Finish(*s, r);
            return;
        }
        const int take = std::clamp(frames, 0, r->submitted);
        r->played += take;
        r->submitted -= take;
        frames -= take;
        if (r->played >= r->total && r->started) {
            Finish(*s, r);
            continue;
        }
        // Frames left over while the head has nothing more submitted are dropped; they are not
        // given to a request behind an unfinished one.
        if (frames <= 0 || take == 0) {
            return;
        }
    }
}

bool CarriesStretch(const SNDSAMPLEATTR& attr) {
    return std::any_of(std::begin(attr.ptsdata), std::end(attr.ptsdata),
                       [](const std::uint8_t* d) { return d != nullptr; });
}

// A header's time-stretch data lie in its chunk, which goes back to the streamer: the pending attribute holds
// copies in the sound heap, which the packet player takes when the sound starts.
void CopyStretch(SNDSAMPLEATTR& attr) {
    for (int c = 0; c < SND_MAX_CHANNELS; ++c) {
        const std::uint8_t* const data = attr.ptsdata[c];
        attr.ptsdata[c] = nullptr;
        if (data == nullptr || attr.tsdatasize[c] <= 0) {
            attr.tsdatasize[c] = 0;
            continue;
        }
        if (void* copy = SNDMEMI_allocz(attr.tsdatasize[c])) {
            std::memcpy(copy, data, static_cast<std::size_t>(attr.tsdatasize[c]));
            attr.ptsdata[c] = static_cast<const std::uint8_t*>(copy);
        } else {
            attr.tsdatasize[c] = 0;  // no room: the sound plays at its own speed
        }
    }
}

void FreeStretch(SNDSAMPLEATTR& attr) {
    for (int c = 0; c < SND_MAX_CHANNELS; ++c) {
        if (attr.ptsdata[c] != nullptr) {
            SNDMEMI_free(const_cast<std::uint8_t*>(attr.ptsdata[c]));
        }
        attr.ptsdata[c] = nullptr;
        attr.tsdatasize[c] = 0;
    }
}

// The attribute without its time-stretch data, which another now owns.
void ForgetStretch(SNDSAMPLEATTR& attr) {
    std::fill(std::begin(attr.ptsdata), std::end(attr.ptsdata), nullptr);
    std::fill(std::begin(attr.tsdatasize), std::end(attr.tsdatasize), 0);
}

// True when the next request can go on in the running voices. Its packets then follow the previous
// request's directly, without a restart.
bool SameSound(const Stream& s) {
    const SNDSAMPLEFORMAT& a = s.format;
    const SNDSAMPLEFORMAT& b = s.pendingFormat;
    const SNDSAMPLEATTR& x = s.attr;
    const SNDSAMPLEATTR& y = s.pendingAttr;
    // A sound with time-stretch data starts its own voices, whose stretch filters read it.
    return !CarriesStretch(y) && a.samplerate == b.samplerate && a.channels == b.channels &&
           a.samplerep == b.samplerep && x.detune == y.detune && x.priority == y.priority && x.vol == y.vol &&
           x.pan == y.pan && x.fxlevel0 == y.fxlevel0 && x.bendrange == y.bendrange && x.platformver == y.platformver &&
           x.rendermode == y.rendermode &&
           std::equal(std::begin(x.azimuth), std::end(x.azimuth), std::begin(y.azimuth));
}

// Does nothing when the sound has no voice, so the setters also work on an idle stream: they store
// the value, and StartStream applies it later.
template <typename Each>
void ForVoices(const Stream& s, Each each) {
    const int first = SNDVOICEI_get(s.sound);
    if (first < 0) {
        return;
    }
    const CHANPUB key = SNDVOICEI_voice(first);
    for (int k = 0; k < key.channels && k < SND_MAX_KEY_VOICES; ++k) {
        each(k, key.voiceList[k]);
    }
}

void ApplyVolume(const Stream& s, int channel) {
    ForVoices(s, [&s, channel](int k, int voice) {
        if (channel >= 0 && channel != k) {
            return;
        }
        CHANPUB& v = SNDVOICEI_voice(voice);
        const float vol = s.channels[static_cast<std::size_t>(k)].volume;
        // Ends a fade that is under way, which would otherwise go on moving the level set here.
        v.fadeRate = 0.0f;
        if (v.fadeLevel != vol) {
            v.fadeLevel = vol;
            v.computedVolume = vol * Snd::gMasterVol;
            Snd::Hal::SetVol(voice);
        }
    });
}

// Each voice's azimuth from its channel state (only `channel`'s voice when not -1): the fold-down default,
// or the state's direction, spread by the spacing table unless the channel was placed on its own.
void ApplyAzimuth(const Stream& s, int channel) {
    const int channels = s.format.channels;
    ForVoices(s, [&s, channels, channel](int k, int voice) {
        if (channel >= 0 && channel != k) {
            return;
        }
        const ChannelState& c = s.channels[static_cast<std::size_t>(k)];
        CHANPUB& v = SNDVOICEI_voice(voice);
        if (c.azimuth == SNDSTRM_DEFAULT_AZIMUTH) {
            v.azimuth = SNDI_folddownazimuth(channels, k);
        } else {
            // Degrees become 65536ths of a turn: 90 gives 16384.
            const int base = static_cast<int>(std::lround(c.azimuth * 65536.0f / 360.0f));
            // The table counts in 256ths of a turn, so an entry of 64 adds 16384, a quarter turn.
            const int spacing =
                c.explicitAzimuth || channels < 0 || channels > SNDSTRM_MAX_CHANNELS
                    ? 0
                    : Snd::gAzimuthSpacingsLut[static_cast<std::size_t>(channels)][static_cast<std::size_t>(k)] * 256;
            // The 16-bit cast wraps round the circle: 49152 + 32768 = 81920 becomes 16384, so 270
            // degrees plus a half turn is 90.
            v.azimuth = static_cast<std::uint16_t>(base + spacing);
        }
        Snd::Hal::SetPan(voice);
    });
}

void StartStream(Stream& s) {
    // The start takes its options through a non-const pointer, so it gets a copy and the stream's
    // own settings stay as the caller set them.
    SNDPLAYOPTS opts = s.opts;
    s.sound = SNDPKTPLAY_start(s.player, &s.format, &s.attr, &opts);
    // The callers copied `pendingAttr` into `attr`, so both hold the same pointers. Both must be
    // cleared, or a later FreeStretch would free what the packet player now owns.
    ForgetStretch(s.attr);  // the player's now
    ForgetStretch(s.pendingAttr);
    ForVoices(s, [&s](int k, int voice) {
        CHANPUB& v = SNDVOICEI_voice(voice);
        for (int b = 0; b < Snd::gMaxFxBuses; ++b) {
            v.sends[b] = s.sends[b];
        }
        v.fadeLevel = s.channels[static_cast<std::size_t>(k)].volume;
        v.computedVolume = v.fadeLevel * Snd::gMasterVol;
        Snd::Hal::SetVol(voice);
    });
    if (!s.defaultAzimuth) {
        ApplyAzimuth(s, -1);
    }
    s.state = kPlaying;
}

void Refuse(const Image::ImageView& view) {
    gStreams.refusal = view.Error();
}

// Binds a header chunk to the next request in the queue and decides how its sound begins: at once
// on an idle stream, in the running voices when it matches, or after a drain when it differs.
void Header(Stream& s, STREAMCHUNKHDR* chunk, std::uint32_t size) {
    // Headers arrive in queue order, so this one belongs to the request after the last one parsed,
    // or to the head when none has been.
    Request* const r = s.parsed != nullptr ? s.parsed->next : s.playing.head;
    auto* const bytes = reinterpret_cast<std::byte*>(chunk);
    const Image::ImageView view("stream header", bytes, size, Host::AddressSpace::ToConsole(bytes));
    SNDSAMPLEDESC desc = {};
    std::uint8_t generic = 0;
    SNDSAMPLEFORMAT format = {};
    SNDSAMPLEATTR attr = {};
    const bool ok = r != nullptr && SNDI_patchtohdr(view, kChunkHeader, reinterpret_cast<const std::uint8_t*>(bytes),
                                                    &format, &attr, &desc, &generic);
    if (!ok) {
        if (r != nullptr) {
            Refuse(view);
            Finish(s, r);  // its data goes unread up to the next header
        }
        // Makes Data release the chunks that follow without submitting them, until a header is
        // accepted.
        s.discarding = true;
        STREAM_release(s.streamer, chunk);
        return;
    }
    s.discarding = false;
    s.parsed = r;
    s.pendingFormat = format;
    FreeStretch(s.pendingAttr);  // a sound that never started
    s.pendingAttr = attr;
    // Has to happen before the chunk is released below, since the header's pointers lead into it.
    CopyStretch(s.pendingAttr);
    r->total = desc.totalframes;
    r->started = false;
    r->generic = generic != 0;
    // User data also lie in the chunk, so the callback sees them before the release and the
    // pointers are cleared afterwards.
    for (int u = 0; u < SND_MAX_USERDATA; ++u) {
        if (s.pendingAttr.puserdata[u] != nullptr) {
            SNDUSERDATACBINFO info = {3, s.pendingAttr.puserdata[u], s.pendingAttr.userdatasize[u], r->handle};
            SNDSYSI_userdata(&info);
        }
        s.pendingAttr.puserdata[u] = nullptr;
        s.pendingAttr.userdatasize[u] = 0;
    }
    STREAM_release(s.streamer, chunk);
    r->dataRate = SNDSTRMI_calcdatarate(format.samplerate, format.channels, format.samplerep);
    if (s.state == kIdle) {
        s.format = s.pendingFormat;
        s.attr = s.pendingAttr;
        StartStream(s);
    } else if (!SameSound(s)) {
        s.state = kFormatChange;
    }
}

// The bytes a frame of one channel takes, where the codec says (0: not known here).
int FrameBytes(int codec) {
    return codec == 7 ? 2 : 0;
}

// Turns a data chunk into a packet without copying samples. The frame count is at byte 8 and one
// 4-byte offset per channel starts at byte 12; offsets count from the end of that table. An
// accepted chunk stays out until Released finds it in the held table; on every other path it goes
// back to the streamer here.
void Data(Stream& s, STREAMCHUNKHDR* chunk, std::uint32_t size) {
    Request* const r = s.parsed;
    if (r == nullptr || s.discarding || s.state == kIdle) {
        STREAM_release(s.streamer, chunk);
        return;
    }
    auto* const bytes = reinterpret_cast<std::uint8_t*>(chunk);
    const Image::ImageView view("stream data", reinterpret_cast<std::byte*>(bytes), size, 0);
    const int channels = std::clamp<int>(s.pendingFormat.channels, 1, SNDSTRM_MAX_CHANNELS);
    // Two channels give 12 + 8 = 20 bytes before the first sample.
    const std::uint32_t table = 12 + 4 * static_cast<std::uint32_t>(channels);
    if (size < table) {
        view.Fail(8, "a data chunk of " + std::to_string(size) + " bytes is too short for its channel offsets");
        Refuse(view);
        STREAM_release(s.streamer, chunk);
        return;
    }
    const auto frames = static_cast<std::uint32_t>(SNDI_getb(bytes + 8, 4));
    if (frames == 0) {
        STREAM_release(s.streamer, chunk);
        return;
    }
    SNDPACKET packet{};
    packet.numframes = frames & 0x7FFFFFFF;
    // The first packet after a header is marked as a new beginning and the later ones as its
    // continuation.
    packet.continuation = r->started ? 1 : 0;
    const std::uint64_t need =
        static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(FrameBytes(s.pendingFormat.samplerep));
    for (int k = 0; k < channels; ++k) {
        const auto offset = static_cast<std::uint32_t>(SNDI_getb(bytes + 12 + 4 * k, 4));
        // Summed in 64 bits so that a large offset cannot wrap round and pass. The frame count is
        // checked too, because the packet's field for it has 31 bits.
        if (static_cast<std::uint64_t>(table) + offset + need > size || frames > 0x7FFFFFFF) {
            view.Fail(12 + 4 * static_cast<std::uint32_t>(k),
                      "channel " + std::to_string(k) + "'s data at " + std::to_string(offset) + " leaves the chunk");
            Refuse(view);
            STREAM_release(s.streamer, chunk);
            return;
        }
        packet.psamples[k] = bytes + table + offset;
    }
    Held* slot = std::find_if(s.held, s.held + s.heldCapacity, [](const Held& h) { return h.chunk == nullptr; });
    // The order matters: a packet is submitted only once a held entry is there to remember its
    // chunk, as otherwise the release callback could not find the chunk to give back.
    if (slot == s.held + s.heldCapacity || SNDPKTPLAY_submit(s.player, &packet) < 0) {
        STREAM_release(s.streamer, chunk);
        return;
    }
    *slot = {packet.psamples[0], chunk};
    r->submitted += static_cast<int>(frames);
    r->started = true;
}

// Decides whether the parsed request still waits for its hold. A data rate of 0 means no time can
// be worked out, so such a request does not wait, and the division below never sees 0.
bool IsHeld(Stream& s) {
    Request* const r = s.parsed;
    if (r == nullptr || r->dataRate == 0 || r->hold == 0) {
        return false;
    }
    if (r->hold < 0) {
        return true;
    }
    // Buffered bytes as milliseconds: 22050 bytes at a rate of 88200 bytes a second are 250.
    const int buffered = static_cast<int>(
        static_cast<std::int64_t>(std::min(STREAM_gettable(s.streamer), kMaxBuffered)) * 1000 / r->dataRate);
    const int state = STREAM_state(s.streamer);
    // The wait ends early when the streamer has stalled, or when it is not reading and no request
    // record is left free; waiting on could then last for good.
    if (buffered < r->hold && state != kStreamStalled && (s.free.count > 0 || state == kStreamReading)) {
        return true;
    }
    // Cleared once met, so that a buffer running low later does not hold the request again.
    r->hold = 0;
    return false;
}

// One service step for a stream: complete a pending format change, respect a hold, then move
// chunks from the streamer to the packet player as far as the budget goes.
void Serve(Stream& s) {
    if (s.state == kFormatChange) {
        if (SNDPKTPLAY_framesoutstanding(s.player) > 0) {
            return;  // the new format waits for the player to drain
        }
        s.format = s.pendingFormat;
        s.attr = s.pendingAttr;
        // Stopped before the restart, so that the old sound's packets and stretch copies are given
        // up first.
        SNDPKTPLAY_stop(s.player);
        StartStream(s);
    }
    if (IsHeld(s)) {
        return;
    }
    // Once playing, no more chunks are fetched than the ring has room for, since a chunk whose
    // packet is refused is released unplayed. An idle stream has no such limit to go by and looks
    // at up to 8 chunks for its header.
    int budget = s.state == kPlaying ? SNDPKTPLAY_submitspace(s.player) : kFirstBudget;
    while (budget-- > 0) {
        STREAMCHUNKHDR* const chunk = STREAM_get(s.streamer);
        if (chunk == nullptr) {
            return;
        }
        const std::uint32_t type = chunk->type;
        // The size is in the low 24 bits of the word.
        const std::uint32_t size = chunk->size & 0xFFFFFF;
        if (type == SNDSTRM_DATA) {
            Data(s, chunk, size);
        } else if (type == SNDSTRM_HEADER) {
            Header(s, chunk, size);
            // Stops after a header, so that the next service call weighs the new format and hold
            // before any of its data is taken.
            return;
        } else {
            STREAM_release(s.streamer, chunk);
        }
    }
}

void RestoreAll() {
    for (int i = 0; i < SNDSTRM_MAX_STREAMS; ++i) {
        if (At(i) != nullptr) {
            SNDSTRM_destroy(i);
        }
    }
}

// Builds a stream in the caller's memory, which must be aligned to 16 bytes and outlive the
// stream. At least 2 packet entries are needed because the packet ring keeps one unused, so a ring
// of 1 could never accept a packet. A tap uses a streamer passed in; any other stream creates its
// own behind the layout's end.
int Create(const SNDPLAYOPTS* opts, int requests, int entries, void* memory, int size, STREAMHANDLE tap, bool isTap) {
    const Layout l = LayoutOf(requests, entries);
    if (memory == nullptr || requests < 1 || entries < 2 || size < static_cast<int>(l.end) ||
        reinterpret_cast<std::uintptr_t>(memory) % kAlign != 0 || (isTap && tap == nullptr)) {
        return SNDERR_NOFREE;
    }
    const SNDSYSCRITICAL critical;
    int slot = -1;
    for (int i = 0; i < Slots() && slot < 0; ++i) {
        slot = gStreams.streams[static_cast<std::size_t>(i)] == nullptr ? i : -1;
    }
    if (slot < 0) {
        return SNDERR_NOFREE;
    }
    auto* const base = static_cast<std::byte*>(memory);
    Stream* const s = new (memory) Stream;
    s->sends = reinterpret_cast<float*>(base + l.sends);
    auto* const nodes = reinterpret_cast<Request*>(base + l.requests);
    for (int i = 0; i < requests; ++i) {
        Append(s->free, new (&nodes[i]) Request{});
    }
    s->held = reinterpret_cast<Held*>(base + l.held);
    s->heldCapacity = entries;
    std::fill(s->held, s->held + entries, Held{});
    const auto user = reinterpret_cast<void*>(static_cast<std::intptr_t>(slot));
    s->player = SNDPKTPLAY_create(&Released, &FramesPlayed, user, base + l.player, SNDPKTPLAY_overhead(entries));
    if (s->player < 0) {
        return s->player;
    }
    if (isTap) {
        s->streamer = tap;
        s->tap = true;
    } else {
        s->streamer = STREAM_create(requests + 2, 1, 1, base + l.streamer, size - static_cast<int>(l.streamer));
        if (s->streamer == nullptr) {
            // The packet player has already taken a slot and has to give it back; the stream's own
            // slot is not yet filled.
            SNDPKTPLAY_destroy(s->player);
            return SNDERR_NOFREE;
        }
    }
    s->opts = *opts;
    for (int b = 0; b < Snd::gMaxFxBuses; ++b) {
        s->sends[b] = static_cast<float>(opts->fxlevel0) / 127.0f;
    }
    for (int k = 0; k < SNDSTRM_MAX_CHANNELS; ++k) {
        s->channels[static_cast<std::size_t>(k)] = {SNDSTRM_DEFAULT_AZIMUTH, false, static_cast<std::uint8_t>(k),
                                                    static_cast<float>(opts->vol) / 127.0f};
    }
    // Filled before the purge below, which finds the stream by its number.
    gStreams.streams[static_cast<std::size_t>(slot)] = s;
    // The first stream brings in the service routine and the restore hook; SNDSTRM_destroy removes
    // both with the last one.
    if (gStreams.live++ == 0) {
        iSNDserveraddclient(&SNDSTRMI_service);
        Snd::GetHooks().streamRestore = &RestoreAll;
    }
    if (!isTap) {
        STREAM_setgreedylevel(s->streamer, STREAM_buffersize(s->streamer) / 3);
    }
    SNDSTRM_purge(slot);
    return slot;
}

// Ties a streamer request to a free record and puts it at the end of the playing list. An id of 0
// means the streamer took nothing, and no record is used.
int Queue(int stream, int hold, int streamerId) {
    Stream* const s = At(stream);
    if (streamerId == 0) {
        return SNDERR_REFUSED;
    }
    const SNDSYSCRITICAL critical;
    Request* const r = s->free.head;
    if (r == nullptr) {
        return SNDERR_QUEUEFULL;
    }
    Unlink(s->free, r);
    *r = Request{};
    r->streamerId = streamerId;
    s->counter += 256;
    if (s->counter < 0) {
        s->counter = 0;
    }
    // The counter moves in steps of 256, which leaves the low byte for the stream: the third
    // request of stream 2 gets 768 | 2 = 770. A purge does not reset the counter, so handles from
    // before it do not match the requests queued next.
    r->handle = stream | s->counter;
    r->hold = hold;
    Append(s->playing, r);
    return r->handle;
}

// Runs a change inside the critical section. The answer is 0 whenever the stream exists, even if
// the change itself returned early, for example over a channel out of range.
template <typename Apply>
int WithStream(int stream, Apply apply) {
    const SNDSYSCRITICAL critical;
    Stream* const s = At(stream);
    return s == nullptr ? SNDERR_BADHANDLE : (apply(*s), 0);
}

}  // namespace snd_stream

using snd_stream::gStreams;

int SNDSTRM_overheadtap(int requests, int entries) {
    return static_cast<int>(snd_stream::LayoutOf(std::max(requests, 0), std::max(entries, 0)).end);
}

int SNDSTRM_overhead(int requests, int entries) {
    // The streamer's share uses the same arguments as the STREAM_create call in Create; the two
    // have to change together.
    return SNDSTRM_overheadtap(requests, entries) + STREAM_overhead(requests + 2, 1, 1);
}

int SNDSTRM_create(const SNDPLAYOPTS* opts, int requests, int entries, void* memory, int size) {
    return snd_stream::Create(opts, requests, entries, memory, size, nullptr, false);
}

int SNDSTRM_createtap(const SNDPLAYOPTS* opts, int requests, int entries, void* memory, int size,
                      STREAMHANDLE streamer) {
    return snd_stream::Create(opts, requests, entries, memory, size, streamer, true);
}

int SNDSTRM_queuefile(int stream, int hold, const char* file, int offset) {
    snd_stream::Stream* const s = snd_stream::At(stream);
    if (s == nullptr || s->tap) {
        return SNDERR_BADHANDLE;
    }
    // Checked before the streamer is asked, so that it is not given a request for which no record
    // is left.
    if (s->free.count == 0) {
        return SNDERR_QUEUEFULL;
    }
    return snd_stream::Queue(stream, hold, STREAM_queuefile(s->streamer, file, offset, static_cast<int>(SNDSTRM_END)));
}

int SNDSTRM_queuemem(int stream, int hold, const void* memory, int size) {
    snd_stream::Stream* const s = snd_stream::At(stream);
    if (s == nullptr || s->tap) {
        return SNDERR_BADHANDLE;
    }
    if (s->free.count == 0) {
        return SNDERR_QUEUEFULL;
    }
    // The request ends at the first end chunk, and the walk that finds it stays inside the memory.
    const int bytes = STREAM_memsize(memory, size, static_cast<int>(SNDSTRM_END));
    // Memory in which no usable size is found gives the id 0, which Queue answers with
    // SNDERR_REFUSED.
    return snd_stream::Queue(
        stream, hold, bytes > 0 ? STREAM_queuemem(s->streamer, memory, bytes, static_cast<int>(SNDSTRM_END)) : 0);
}

int SNDSTRM_queuerequestid(int stream, int hold, int requestid) {
    snd_stream::Stream* const s = snd_stream::At(stream);
    if (s == nullptr) {
        return SNDERR_BADHANDLE;
    }
    return snd_stream::Queue(stream, hold, requestid);
}

int SNDSTRM_purge(int stream) {
    return snd_stream::WithStream(stream, [](snd_stream::Stream& s) {
        // The player stops first: its release callbacks hand the held chunks back through the
        // streamer, which must happen before the streamer's requests are killed.
        SNDPKTPLAY_stop(s.player);
        s.sound = -1;
        // A tap's streamer is shared with its owner, so its requests are left running.
        if (!s.tap) {
            STREAM_kill(s.streamer);
        }
        while (s.playing.head != nullptr) {
            snd_stream::Finish(s, s.playing.head);
        }
        s.parsed = nullptr;
        s.discarding = false;
        s.state = snd_stream::kIdle;
        // Must precede the reset of `pendingAttr` below, which would lose the pointers to the
        // copies.
        snd_stream::FreeStretch(s.pendingAttr);
        s.format = s.pendingFormat = SNDSAMPLEFORMAT{};
        s.attr = s.pendingAttr = SNDSAMPLEATTR{};
    });
}

// Enters and leaves the critical section by hand so that STREAM_destroy can run outside it. The
// streamer handle is therefore read while the stream is still protected, and a tap's streamer is
// left to its owner.
int SNDSTRM_destroy(int stream) {
    SNDSYS_entercritical();
    snd_stream::Stream* const s = snd_stream::At(stream);
    if (s == nullptr) {
        SNDSYS_leavecritical();
        return SNDERR_BADHANDLE;
    }
    SNDSTRM_purge(stream);
    if (--gStreams.live == 0) {
        iSNDserverremoveclient(&SNDSTRMI_service);
        Snd::GetHooks().streamRestore = nullptr;
    }
    SNDPKTPLAY_destroy(s->player);
    gStreams.streams[static_cast<std::size_t>(stream)] = nullptr;
    const STREAMHANDLE streamer = s->tap ? nullptr : s->streamer;
    SNDSYS_leavecritical();
    if (streamer != nullptr) {
        STREAM_destroy(streamer);
    }
    return 0;
}

int SNDSTRM_status(int stream, SNDSTREAMSTATUS* status) {
    *status = SNDSTREAMSTATUS{};
    return snd_stream::WithStream(stream, [status](snd_stream::Stream& s) {
        status->outstandingrequests = s.playing.count;
        if (s.playing.head == nullptr) {
            return;
        }
        status->currentrequest = s.playing.head->handle;
        if (s.format.samplerate == 0) {
            return;
        }
        // 22050 frames at 44100 a second are 500 ms.
        status->timebuffered = SNDPKTPLAY_framesoutstanding(s.player) * 1000 / s.format.samplerate;
        // With nothing in the packet player, the time is estimated from the bytes waiting in the
        // streamer.
        if (status->timebuffered == 0 && s.playing.head->dataRate > 0) {
            status->timebuffered = static_cast<int>(
                static_cast<std::int64_t>(std::min(STREAM_gettable(s.streamer), snd_stream::kMaxBuffered)) * 1000 /
                s.playing.head->dataRate);
        }
    });
}

// The state is 0 before the first packet, 1 once data are submitted behind another request, 2 for
// a started request at the head and 3 when the request is no longer listed. The times are filled
// in only for states 1 and 2.
int SNDSTRM_requeststatus(int request, SNDREQUESTSTATUS* status) {
    *status = SNDREQUESTSTATUS{};
    SNDSYS_entercritical();
    snd_stream::Stream* s = nullptr;
    const snd_stream::Request* const r = snd_stream::Find(request, &s);
    int result = 0;
    if (s == nullptr) {
        result = SNDERR_BADHANDLE;
    } else if (r == nullptr) {
        status->state = 3;
    } else if (r->started) {
        const bool first = r == s->playing.head;
        status->state = first ? 2 : 1;
        // Requests behind the head may have another format, so their times use the pending one.
        const float rate = static_cast<float>(first ? s->format.samplerate : s->pendingFormat.samplerate);
        if (rate > 0.0f) {
            status->currenttime = SNDI_ftoifast(static_cast<float>(r->played) * 1000.0f / rate);
            status->timetoend = SNDI_ftoifast(static_cast<float>(r->total - r->played) * 1000.0f / rate);
            status->timebuffered = SNDI_ftoifast(static_cast<float>(r->submitted) * 1000.0f / rate);
        }
    }
    SNDSYS_leavecritical();
    return result;
}

// Setting 0 lets a request go that was queued with a negative hold; it starts at a following
// service call.
int SNDSTRM_modifyhold(int request, int hold) {
    SNDSYS_entercritical();
    snd_stream::Stream* s = nullptr;
    snd_stream::Request* const r = snd_stream::Find(request, &s);
    if (r != nullptr) {
        r->hold = static_cast<std::int16_t>(hold);
    }
    SNDSYS_leavecritical();
    return r != nullptr ? 0 : SNDERR_BADHANDLE;
}

int SNDSTRM_setvol(int stream, int channel, float vol) {
    return snd_stream::WithStream(stream, [channel, vol](snd_stream::Stream& s) {
        for (int k = 0; k < SNDSTRM_MAX_CHANNELS; ++k) {
            if (channel < 0 || channel == k) {
                s.channels[static_cast<std::size_t>(k)].volume = vol;
            }
        }
        snd_stream::ApplyVolume(s, channel);
    });
}

int SNDSTRM_setazimuth(int stream, int channel, float azimuth) {
    return snd_stream::WithStream(stream, [channel, azimuth](snd_stream::Stream& s) {
        if (channel >= SNDSTRM_MAX_CHANNELS) {
            return;
        }
        // From now on StartStream applies the stored directions again for every new sound.
        s.defaultAzimuth = false;
        for (int k = 0; k < SNDSTRM_MAX_CHANNELS; ++k) {
            if (channel < 0 || channel == k) {
                snd_stream::ChannelState& c = s.channels[static_cast<std::size_t>(k)];
                c.azimuth = azimuth;
                // A channel placed on its own gets exactly this direction; setting all channels at
                // once spreads them around it by the spacing table.
                c.explicitAzimuth = channel >= 0 && azimuth != SNDSTRM_DEFAULT_AZIMUTH;
            }
        }
        snd_stream::ApplyAzimuth(s, channel);
    });
}

int SNDSTRM_fxlevel(int stream, int bus, int level) {
    return snd_stream::WithStream(stream, [bus, level](snd_stream::Stream& s) {
        if (bus < 0 || bus >= Snd::gMaxFxBuses) {
            return;
        }
        // Kept for sounds started later, while the call below changes the one playing now. The
        // setters that follow work the same way through the stored options.
        s.sends[bus] = static_cast<float>(level) / 127.0f;
        SNDfxlevel(s.sound, bus, level);
    });
}

int SNDSTRM_drylevel(int stream, int level) {
    return snd_stream::WithStream(stream, [level](snd_stream::Stream& s) {
        s.opts.drylevel = static_cast<std::int8_t>(level);
        SNDCTRL_drylevel(s.sound, level);
    });
}

int SNDSTRM_lowpass(int stream, int value) {
    return snd_stream::WithStream(stream, [value](snd_stream::Stream& s) {
        s.opts.lowpasscutoff = static_cast<std::uint16_t>(value);
        SNDCTRL_lowpass(s.sound, value);
    });
}

int SNDSTRM_pitchmult(int stream, int mult) {
    return snd_stream::WithStream(stream, [mult](snd_stream::Stream& s) {
        s.opts.pitchmult = static_cast<std::uint16_t>(std::clamp(mult, 0, kSndMaxPitch));
        SNDpitchmult(s.sound, s.opts.pitchmult);
    });
}

int SNDSTRM_timemult(int stream, int mult) {
    return snd_stream::WithStream(stream, [mult](snd_stream::Stream& s) {
        s.opts.timemult = static_cast<std::uint16_t>(std::clamp(mult, 0x800, 0x2000));
        SNDCTRL_timemult(s.sound, s.opts.timemult);
    });
}

int SNDSTRM_getprogvol(int stream) {
    SNDSYS_entercritical();
    const snd_stream::Stream* const s = snd_stream::At(stream);
    int result = SNDERR_BADHANDLE;
    if (s != nullptr) {
        // With no voice to ask, the first channel's stored volume answers: 1.0 gives 127.
        result = SNDVOICEI_get(s->sound) >= 0 ? SNDCTRL_getprogvol(s->sound)
                                              : SNDI_ftoiround(s->channels[0].volume * 127.0f);
    }
    SNDSYS_leavecritical();
    return result;
}

int SNDSTRM_setgreedylevel(int stream, int level) {
    return snd_stream::WithStream(stream, [level](snd_stream::Stream& s) { STREAM_setgreedylevel(s.streamer, level); });
}

// Bytes a second, worked out per 256 frames of a channel: codec 7 in stereo at 48000 gives 48000 *
// 2 * 512 / 256 = 192000. Codecs 16 and 23 do not depend on the sample rate. An unknown codec
// gives 0, which turns off holds and the streamer-based time estimate.
int SNDSTRMI_calcdatarate(int rate, int channels, int codec) {
    switch (codec) {
        case 7:
            return rate * channels * 512 / 256;
        case 10:
            return rate * channels * 136 / 256;
        case 4:
            return rate * channels * 51 / 256;
        case 22:
            return rate * channels * 102 / 256;
        case 16:
        case 23:
            return 8 * channels;
        default:
            return 0;
    }
}

// The client the sound server calls while streams exist; a stream without requests is passed over.
void SNDSTRMI_service() {
    SNDSYS_entercritical();
    for (snd_stream::Stream* s : gStreams.streams) {
        if (s != nullptr && s->playing.count > 0) {
            snd_stream::Serve(*s);
        }
    }
    SNDSYS_leavecritical();
}

// The text of the latest refused chunk of any stream; a later success does not clear it.
const std::string& SNDSTRMI_refusal() {
    return gStreams.refusal;
}
