/*
 * Keeps the table of sound banks and starts keys from their patches. A bank's patch table, timbres
 * and sample extents are checked before a slot takes it, and the playing code relies on that
 * check. A play call finds the patch, walks its timbres, starts a key for those whose key and
 * velocity ranges match, and groups the keys that result. One global object holds the slots, the
 * last refusal text, the running group number and the envelope copies that voices point to.
 * Registration is either SNDBANKI_reserve followed by SNDBANKI_fill, or SNDbankadd in one call,
 * and a slot cannot be played until its loading flag clears.
 */
#include "audio/engine/banks/snd_bank.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/engine/codecs/snd_xa.h"
#include "audio/engine/core/snd_errors.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/platform/snd_driver.h"
#include "platform/os/os_address_space.h"

namespace snd_bank {

// The segment count is stored in a voice's 8-bit signed envCount, and 127 is the largest value
// that holds.
constexpr int kMaxEnvelope = 127;

// A slot is free (used clear), reserved (used and loading set) or registered (used set, loading
// clear). A default-built Slot is a free one, which is how slots are emptied.
struct Slot {
    Image::ImageView image;
    bool used = false;
    bool loading = false;
};

struct Banks {
    // A bank's handle is its index here. The table is rebuilt only while no slot is used, so
    // handles and slot pointers stay good as long as a bank is held.
    std::vector<Slot> slots;
    // Holds the text of the latest refusal; accepting a bank does not clear it.
    std::string refusal;
    // The last group number handed out, 1 to 255 after the first call; 0 is left to mean no group.
    int lastKey = 0;
    // Each key's envelope in the voice's own byte order, by the key's first voice.
    std::array<std::array<SNDENVSEG, kMaxEnvelope>, 256> envelopes{};
};

constinit Banks gBanks;  // built by the compiler: no start-up code writes its envelope table

// Unsigned, so that a field with its top bit set stays positive in later sums. There is no range
// check: the caller must know that four bytes lie at `at`.
std::uint32_t U32(const Image::ImageView& image, std::uint32_t at) {
    return static_cast<std::uint32_t>(SNDI_getb(image.Data() + at, 4));
}

// The bytes of sample data a timbre plays from its first channel's offset, or 0 when the codec's data is
// not laid out channel after channel.
std::uint64_t SampleBytes(const SNDIPATCHHEADER& h) {
    const auto frames = static_cast<std::uint64_t>(h.frames);
    if (h.codec == SNDCODEC_DSPADPCM) {
        // Every 14 samples, or part of 14, take 8 bytes. With 100 frames, 113 / 14 gives 8 groups,
        // so 64 bytes for one channel and 128 for two.
        return (frames + 13) / 14 * 8 * static_cast<std::uint64_t>(h.channels);
    }
    if (h.codec == SNDCODEC_PCM16) {
        return frames * 2 * static_cast<std::uint64_t>(h.channels);
    }
    return 0;
}

// Whether `frames` samples of one XA channel starting at `at` lie in the bank, walked block by block (a
// block's first byte tells a raw block from a packed one).
bool XaFits(const Image::ImageView& image, std::uint64_t at, std::int32_t frames) {
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(image.Data());
    // Rounded up, so a partly used last block has to be present in full. A negative frame count
    // gives no blocks.
    const std::uint64_t blocks =
        (static_cast<std::uint64_t>(std::max(frames, 0)) + Snd::kXaBlockSamples - 1) / Snd::kXaBlockSamples;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        // Tested before the mark byte is read, as the previous block may have ended at or beyond
        // the end of the bank.
        if (at >= image.Size()) {
            return false;
        }
        at += bytes[at] == Snd::kXaRawMark ? Snd::kXaRawBlockBytes : Snd::kXaBlockBytes;
    }
    // The loop tests where blocks start; this tests where the last one ends. Ending exactly at the
    // bank's end is accepted.
    return at <= image.Size();
}

// The fewest bytes `frames` samples of a packet codec can take: a Layer III granule of 576 samples has a
// separator, a header and at least 64 bits of side information; an MT frame of 432 samples at least 200
// bits (its coefficients, four subframes' pitch and gain, and the shortest excitation).
std::uint64_t LeastCodedBytes(int codec, std::int32_t frames) {
    const auto samples = static_cast<std::uint64_t>(std::max(frames, 0));
    if (codec == SNDCODEC_LAYER3) {
        // The 64 bits are 8 bytes, and the separator and header make it 10. The division rounds
        // down so that a valid bank is not refused for a partial granule: 1200 samples ask for 2 *
        // 10 = 20 bytes.
        return samples / 576 * 10;
    }
    if (codec == SNDCODEC_MT || codec == SNDCODEC_MT22) {
        // 200 bits are 25 bytes, so 1000 samples, two full frames, ask for at least 50.
        return samples / 432 * 25;
    }
    return 0;
}

// Tests each channel's sample extent and records the reason in the image when one does not fit.
bool CheckSamples(const Image::ImageView& image, const SNDIPATCHHEADER& h) {
    const std::uint64_t bytes = SampleBytes(h);
    // The software mixer reads 16-bit samples straight from the bank: every channel lies inside it.
    const bool pcm = h.codec == SNDCODEC_PCM16;
    for (int c = 0; c < h.channels; ++c) {
        const std::int64_t at = h.sampleOffset[c];
        // SampleBytes covers all channels from the first one's offset, so it counts for channel 0
        // alone; later PCM channels are measured singly. For 100 stereo PCM16 frames, channel 0
        // needs 400 bytes and channel 1 needs 200. The least coded size raises the demand for
        // packet codecs, whose exact length is not known here.
        const std::uint64_t need =
            std::max(c == 0 ? bytes : (pcm ? static_cast<std::uint64_t>(std::max(h.frames, 0)) * 2 : 0),
                     LeastCodedBytes(h.codec, h.frames));
        // Each XA channel is a block stream of its own, played to its frame count.
        const bool xaFits =
            h.codec != SNDCODEC_XA || (at >= 0 && XaFits(image, static_cast<std::uint64_t>(at), h.frames));
        if (at < 0 || static_cast<std::uint64_t>(at) + need > image.Size() || !xaFits) {
            image.Fail(h.start, "channel " + std::to_string(c) + "'s sample data at " + std::to_string(at) + " for " +
                                    std::to_string(h.frames) + " frames leaves the bank");
            return false;
        }
    }
    return true;
}

// The offset of patch `index`, 0 for an empty entry; the table is known to lie inside the image.
std::uint32_t PatchAt(const Image::ImageView& image, int index, bool& ok) {
    const std::uint32_t entry = SND_BANK_HEADER_BYTES + 4 * static_cast<std::uint32_t>(index);
    const std::int32_t distance = SNDI_getb(image.Data() + entry, 4);
    // Both an empty entry and a bad one return 0, so `ok` is what tells them apart.
    ok = true;
    if (distance == 0) {
        return 0;
    }
    // The distance counts from the table entry itself, not from the start of the bank. Entry 3
    // lies 12 bytes past the header, and a distance of 100 puts its patch 112 bytes past the
    // header. The sum is 64-bit, so it cannot wrap.
    const std::int64_t at = static_cast<std::int64_t>(entry) + distance;
    // A patch may not start inside the header, and its first four bytes must be readable, since
    // ForTimbres steps over them.
    if (at < SND_BANK_HEADER_BYTES || at + 4 > static_cast<std::int64_t>(image.Size())) {
        image.Fail(entry, "patch " + std::to_string(index) + " lies outside the bank at " + std::to_string(at));
        ok = false;
        return 0;
    }
    return static_cast<std::uint32_t>(at);
}

// The cast to 16 unsigned bits keeps counts above 32767 from turning negative. The image must be
// known to hold a full header.
int PatchCount(const Image::ImageView& image) {
    return static_cast<std::uint16_t>(SNDI_getb(image.Data() + 6, 2));
}

// Calls each(header) for every timbre of the patch at `at`; false when one is refused.
template <typename Each>
bool ForTimbres(const Image::ImageView& image, std::uint32_t at, Each each) {
    std::uint32_t position = at + 4;
    SNDIPATCHHEADER header;
    for (;;) {
        // Negative means a refused timbre, 0 the last one and a positive value that more follow.
        // The last timbre still goes to `each` before the walk ends. One header object serves the
        // whole walk, so a callback must not keep a reference to it.
        const int more = SNDI_parsetimbre(image, &position, &header);
        if (more < 0 || !each(header)) {
            return false;
        }
        if (more == 0) {
            return true;
        }
    }
}

// The tests build on one another: the header must be there before the count is read, and the table
// must fit before its entries are. Later code reads the table without repeating these tests.
bool Check(const Image::ImageView& image) {
    if (image.Data() == nullptr || image.Size() < SND_BANK_HEADER_BYTES) {
        image.Fail(0, "a bank shorter than its " + std::to_string(SND_BANK_HEADER_BYTES) + "-byte header");
        return false;
    }
    const int count = PatchCount(image);
    if (SND_BANK_HEADER_BYTES + 4ull * static_cast<unsigned>(count) > image.Size()) {
        image.Fail(6, "a table of " + std::to_string(count) + " patches runs past the end");
        return false;
    }
    // Added in 64 bits, so that two large sizes cannot wrap round to a small sum and pass.
    if (static_cast<std::uint64_t>(U32(image, 8)) + U32(image, 12) > image.Size()) {
        image.Fail(8, "header sizes beyond the bank");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        bool ok = true;
        const std::uint32_t at = PatchAt(image, i, ok);
        if (!ok) {
            return false;
        }
        if (at == 0) {
            continue;
        }
        SNDSAMPLEFORMAT format;
        SNDSAMPLEATTR attr;
        SNDSAMPLEDESC desc;
        // Sample extents are tested first; then the patch is described once with no base address
        // and the results dropped, just to learn whether it can be described.
        if (!ForTimbres(image, at, [&image](const SNDIPATCHHEADER& h) { return CheckSamples(image, h); }) ||
            !SNDI_patchtohdr(image, at, nullptr, &format, &attr, &desc, nullptr)) {
            return false;
        }
    }
    return true;
}

// Hands every user-data block of every timbre of the bank to the clients.
void UserData(const Image::ImageView& image, int type) {
    const int count = PatchCount(image);
    for (int i = 0; i < count; ++i) {
        bool ok = true;
        const std::uint32_t at = PatchAt(image, i, ok);
        // `ok` needs no look here: the bank has passed Check, so 0 can only be an empty entry.
        if (at == 0) {
            continue;
        }
        ForTimbres(image, at, [type](const SNDIPATCHHEADER& h) {
            for (int u = 0; u < h.userDataCount; ++u) {
                // The type is 0 when a bank is added and 2 when it is removed. No key is involved
                // in either case, hence the -1; PlayPatch sends type 1 with a key's handle.
                SNDUSERDATACBINFO info{type, h.userData[u], static_cast<std::int32_t>(h.userDataSize[u]), -1};
                SNDSYSI_userdata(&info);
            }
            return true;
        });
    }
}

// Null for a slot that is still loading as well as for a free or out-of-range one, so such a bank
// can be neither played nor removed. SNDBANKI_valid tells these cases apart.
Slot* Registered(int bank) {
    if (bank < 0 || bank >= static_cast<int>(gBanks.slots.size())) {
        return nullptr;
    }
    Slot& s = gBanks.slots[static_cast<std::size_t>(bank)];
    return s.used && !s.loading ? &s : nullptr;
}

// Values of a bank's items are any 32-bit numbers: sums are taken wide and held to the field's range.
int Within(std::int64_t value, int low, int high) {
    return static_cast<int>(std::clamp<std::int64_t>(value, low, high));
}

// Starts one timbre as a key. It tries the render modes in turn until one has free voices and the
// platform accepts the timbre, and returns the key's handle, or SNDERR_NOFREE when the modes run
// out.
int PlayTimbre(int bank, int patch, std::uint8_t* base, const SNDPLAYOPTS& opts, SNDIPATCHHEADER& h, int keynum,
               int velocity, int detune) {
    int iterator = 0;
    for (;;) {
        const int mode = SNDI_validrendermode(&iterator, &h);
        if (mode == 0) {
            return SNDERR_NOFREE;
        }
        int first = 0;
        int end = 0;
        SNDPLATFORM_getvoicerange(mode, &first, &end);
        int handle = -1;
        const int voice = SNDVOICEI_alloc(h.channels, h.priority, &handle, first, end);
        if (voice < 0) {
            continue;
        }
        // The key's first voice carries what the whole key shares; the channel loop below copies
        // the envelope state from it to the others.
        CHANPUB& key = SNDVOICEI_voice(voice);
        key.baseAzimuth = SNDI_pantoazimuth(Within(std::int64_t{h.pan} + randrange(h.panRange), 0, 127));
        // One key of distance is worth 100 units. With root key 60, key 64 and no other detune, 0
        // - (60 - 64) * 100 gives 400 up.
        key.detune = static_cast<std::int16_t>(Within(
            std::int64_t{h.detune} - (std::int64_t{h.rootKey} - keynum) * 100 + detune + randrange(h.detuneRange),
            INT16_MIN, INT16_MAX));
        key.bendCurve = h.bendCurve;
        key.bendRange = static_cast<std::int16_t>(Within(std::int64_t{h.bendRange} * 100, INT16_MIN, INT16_MAX));
        key.bend = opts.bend;
        // The segments are copied out of the bank because voices keep a pointer to them while they
        // sound. The table belongs to the program, so that pointer does not depend on the bank's
        // memory.
        auto& envelope = gBanks.envelopes[static_cast<std::size_t>(voice)];
        // At least one segment, because segment 0 is entered below whatever the timbre says.
        const int segments = std::clamp(h.envelopeSegments, 1, kMaxEnvelope);
        for (int s = 0; s < segments; ++s) {
            // Levels beyond the scale would overflow the 16.16 arithmetic: they are held at its ends.
            envelope[static_cast<std::size_t>(s)] =
                h.envelope == nullptr ? snddefaultenvelope[0]
                                      : SNDENVSEG{SNDI_getb(h.envelope + 8 * s, 4),
                                                  std::clamp(SNDI_getb(h.envelope + 8 * s + 4, 4), 0, 127)};
        }
        key.envelope = envelope.data();
        // Levels are 16.16 fixed point: 100 becomes 6553600, and the top value of 127 still fits
        // easily in 32 bits.
        key.envLevel = std::clamp(h.envelopeStart, 0, 127) * 65536;
        // Must follow the envelope pointer and start level and precede the channel loop, which
        // copies the resulting envTicks and envStep.
        SNDVOICEI_entersegment(key, 0);
        key.pitchSequence = h.pitchSequence;
        key.pitchSeqLength = static_cast<std::uint8_t>(h.pitchSeqLength);
        key.pitchSeqDepth = static_cast<std::int16_t>(h.pitchSeqDepth);
        // A random start never lies past its sequence.
        if (h.volSeqRandom != 0 && h.volSeqLength > 0) {
            // The first remainder limits the random spread, the second keeps it inside the
            // sequence. A draw of 1000 with a spread of 16 and a length of 5 gives 8, then 3.
            key.volSeqPos = static_cast<std::uint8_t>(iSNDrandom() % static_cast<std::uint32_t>(h.volSeqRandom) %
                                                      static_cast<std::uint32_t>(h.volSeqLength));
        }
        // Here the random field is just a switch; the start is drawn over the whole sequence.
        if (h.pitchSeqRandom != 0 && h.pitchSeqLength > 0) {
            key.pitchSeqPos = static_cast<std::uint8_t>(iSNDrandom() % static_cast<std::uint32_t>(h.pitchSeqLength));
        }
        key.timeMult = opts.timemult;
        key.pitchMult = opts.pitchmult;
        key.linearPitch = 0;
        // Takes nothing but the voice number, so the detune, bend and multipliers have to be
        // stored before it.
        iSNDcalcpitch(voice);
        // SNDbankremove finds the keys it must stop by this number.
        key.bank = static_cast<std::int16_t>(bank);
        key.patch = static_cast<std::int16_t>(patch);
        key.loop = h.loopEnd >= 0 ? 1 : 0;
        key.frames = h.frames;
        key.sampleRate = static_cast<std::uint16_t>(h.sampleRate);
        key.codec = static_cast<std::uint8_t>(h.codec);
        const int channels = key.channels;
        for (int k = 0; k < channels; ++k) {
            CHANPUB& v = SNDVOICEI_voice(key.voiceList[k]);
            v.renderFlags = static_cast<std::uint16_t>(mode);
            // Velocity scales the volume on a base of 127: volume 100 at velocity 64 gives 6400 /
            // 127 = 50.
            v.volume = static_cast<std::int8_t>(Within(std::int64_t{h.volume} + randrange(h.volumeRange), 0, 127) *
                                                velocity / 127);
            v.dryLevel = static_cast<std::uint8_t>(opts.drylevel);
            v.fadeLevel = static_cast<float>(opts.vol) / 127.0f;
            v.fadeRate = 0.0f;
            v.volumeCurve = h.volumeCurve;
            v.envelope = key.envelope;
            v.envLevel = key.envLevel;
            v.envTicks = key.envTicks;
            v.envStep = key.envStep;
            v.envCount = static_cast<std::int8_t>(segments);
            v.envRelease = static_cast<std::int8_t>(h.releaseSegment);
            v.envSegment = 0;
            v.volSequence = h.volSequence;
            v.volSeqLength = static_cast<std::uint8_t>(h.volSeqLength);
            v.volSeqPos = key.volSeqPos;
            iSNDcalcvol(key.voiceList[k]);
            v.lfe = k == 5 ? 1 : 0;
            // Kept as the difference from the channel's default direction, so it can be added to
            // another base below. A timbre azimuth of 35 where the default is 30 stores 5.
            key.azimuthOffset[k] = static_cast<std::int16_t>(h.azimuth[k] - SNDI_defaultazimuth(channels, k));
            v.fxLevel = static_cast<std::uint8_t>(opts.fxlevel0);
            for (int b = 0; b < Snd::gMaxFxBuses; ++b) {
                v.sends[b] = static_cast<float>(opts.fxlevel0) / 127.0f;
            }
        }
        if (channels == 1) {
            // The caller's azimuth steers mono timbres; in the other branch the channels keep
            // their folded-down places. The cast wraps to 16 bits, so a sum of -100 is stored as
            // 65436.
            key.azimuth = static_cast<std::uint16_t>(key.azimuthOffset[0] + key.baseAzimuth + opts.azimuth);
            key.elevation = opts.elevation;
        } else {
            for (int k = 0; k < channels; ++k) {
                CHANPUB& v = SNDVOICEI_voice(key.voiceList[k]);
                v.azimuth = static_cast<std::uint16_t>(SNDI_folddownazimuth(channels, k) + key.azimuthOffset[k]);
                v.elevation = 0;
            }
        }
        if (SNDPLATFORM_playtimbre(&h, base, voice, opts.timemult, opts.lowpasscutoff, opts.highpasscutoff) >= 0) {
            return handle;
        }
        // `key` refers to an entry in the voice table, and freeing voices may change it; the copy
        // keeps the channel count and voice list readable to the end. The outer loop then tries
        // the next mode.
        const CHANPUB copy = key;
        for (int k = 0; k < copy.channels; ++k) {
            SNDVOICEI_free(copy.voiceList[k]);
        }
    }
}

// Starts every timbre of the patch that matches, or none: a failure part way stops the keys
// already started. The result is the handle of the last key started, SNDERR_NOFREE when no timbre
// matched.
int PlayPatch(Slot& slot, int bank, int patch, std::uint32_t at, const SNDPLAYOPTS& opts) {
    if (at == 0) {
        return SNDERR_BADHANDLE;
    }
    const int group = SNDBANKI_findfreekey();
    auto* base = reinterpret_cast<std::uint8_t*>(slot.image.Data());
    int kept[SND_MAX_PATCH_KEYS];
    int keys = 0;
    int last = SNDERR_NOFREE;
    int offset = 0;
    bool firstTimbre = true;
    // ForTimbres also stops early when the key limit is reached, so its result is not used; this
    // value alone marks a real failure, and keys started up to the limit are kept.
    int failure = 0;
    ForTimbres(slot.image, at, [&](SNDIPATCHHEADER& h) {
        // Drawn once, from the first timbre even if that one does not match, so the keys of a
        // patch are shifted together and stay in tune with one another.
        if (firstTimbre && h.patchDetuneRange != 0) {
            offset = randrange(h.patchDetuneRange);
        }
        firstTimbre = false;
        if (opts.velocity < h.velocityLow || opts.velocity > h.velocityHigh || opts.keynum < h.keyLow ||
            opts.keynum > h.keyHigh) {
            return true;
        }
        if (keys == SND_MAX_PATCH_KEYS) {
            return false;  // a patch starts at most this many keys
        }
        last = PlayTimbre(bank, patch, base, opts, h, opts.keynum, opts.velocity, offset);
        if (last < 0) {
            failure = last;
            return false;
        }
        kept[keys++] = last;
        for (int u = 0; u < h.userDataCount; ++u) {
            SNDUSERDATACBINFO info{1, h.userData[u], static_cast<std::int32_t>(h.userDataSize[u]), last};
            SNDSYSI_userdata(&info);
        }
        return true;
    });
    if (failure < 0) {
        for (int k = 0; k < keys; ++k) {
            SNDstop(kept[k]);
        }
        return failure;
    }
    int alive = 0;
    // Some keys may already be over, and their voices must not be given a group, so the list is
    // packed down to those still sounding.
    for (int k = 0; k < keys; ++k) {
        if (SNDover(kept[k]) == 0) {
            kept[alive++] = kept[k];
        }
    }
    if (alive == 1) {
        // The low eight bits of a handle are the index of the key's first voice.
        CHANPUB& v = SNDVOICEI_voice(kept[0] & 0xFF);
        v.keyGroup = 0;
        v.primaryKey = 0;
    } else if (alive > 1) {
        for (int k = 0; k < alive; ++k) {
            CHANPUB& v = SNDVOICEI_voice(kept[k] & 0xFF);
            v.keyGroup = static_cast<std::uint8_t>(group);
            // Exactly one key of a group is primary, the last one still sounding.
            v.primaryKey = k == alive - 1 ? 1 : 0;
        }
    }
    return last;
}

}  // namespace snd_bank

using snd_bank::gBanks;

// Steps round 1 to 255, starting after the last number given: 255 % 255 + 1 returns to 1, so 0
// never comes out. There is no failure value; after 255 tries the number reached is returned as it
// is.
int SNDBANKI_findfreekey() {
    CHANPUB* voices = SNDVOICEI_table();
    const int count = SNDVOICEI_count();
    for (int tries = 0; tries < 255; ++tries) {
        gBanks.lastKey = gBanks.lastKey % 255 + 1;
        bool used = false;
        for (int i = 0; i < count && !used; ++i) {
            used = voices[i].state != kVoiceFree && voices[i].keyGroup == gBanks.lastKey;
        }
        if (!used) {
            break;
        }
    }
    return gBanks.lastKey;
}

namespace snd_bank {

// The first free slot, the table sized by the options while no bank holds one; null when none is free.
Slot* FirstFree() {
    Snd::GetHooks().bankRestore = [](int b) { static_cast<void>(SNDbankremove(b)); };
    auto& slots = gBanks.slots;
    // Rebuilding the table moves its slots and would lose registered banks, so a changed bank
    // count in the options takes effect only when no slot is used.
    if (std::none_of(slots.begin(), slots.end(), [](const Slot& s) { return s.used; })) {
        SNDSYSOPTS opts;
        SNDSYS_getopts(&opts);
        slots.assign(static_cast<std::size_t>(std::max<int>(opts.set.banks, 0)), Slot{});
    }
    const auto free = std::find_if(slots.begin(), slots.end(), [](const Slot& s) { return !s.used; });
    return free == slots.end() ? nullptr : &*free;
}

}  // namespace snd_bank

// Marks the slot before any image exists, so a second reservation cannot get it. The caller has to
// follow with SNDBANKI_fill or SNDBANKI_unreserve, or the slot stays taken.
int SNDBANKI_reserve() {
    snd_bank::Slot* free = snd_bank::FirstFree();
    if (free == nullptr) {
        return SNDERR_NOFREE;
    }
    free->used = true;
    free->loading = true;
    return static_cast<int>(free - gBanks.slots.data());
}

// Empties the slot with no user-data call and no stopping of keys, which suits a slot that was
// never filled. SNDbankremove is the one for a registered bank.
void SNDBANKI_unreserve(int bank) {
    if (bank >= 0 && bank < static_cast<int>(gBanks.slots.size())) {
        gBanks.slots[static_cast<std::size_t>(bank)] = snd_bank::Slot{};
    }
}

// A refusal also gives the reservation up, so the handle must not be used again after false.
bool SNDBANKI_fill(int bank, const Image::ImageView& image) {
    if (bank < 0 || bank >= static_cast<int>(gBanks.slots.size()) || !snd_bank::Check(image)) {
        gBanks.refusal = image.Error();
        SNDBANKI_unreserve(bank);
        return false;
    }
    snd_bank::Slot& slot = gBanks.slots[static_cast<std::size_t>(bank)];
    slot.image = image;
    snd_bank::UserData(slot.image, 0);
    // Cleared after the clients have had the user data, so a client that tries to play the bank
    // from its callback gets SNDERR_BADHANDLE.
    slot.loading = false;
    return true;
}

// On failure the error code goes into *handle as well as the result, so no old index is left
// behind. The image is checked before a slot is looked for, so a refused bank takes none.
int SNDbankadd(int* handle, const Image::ImageView& bank) {
    const Image::ImageView image = bank;
    if (!snd_bank::Check(image)) {
        gBanks.refusal = image.Error();
        *handle = SNDERR_REFUSED;
        return SNDERR_REFUSED;
    }
    snd_bank::Slot* free = snd_bank::FirstFree();
    if (free == nullptr) {
        *handle = SNDERR_NOFREE;
        return SNDERR_NOFREE;
    }
    *handle = static_cast<int>(free - gBanks.slots.data());
    free->image = image;
    free->used = true;
    free->loading = true;
    snd_bank::UserData(free->image, 0);
    free->loading = false;
    return SNDBANK_ADDED;
}

// Refers to the stored string, which the next refusal overwrites; copy it to keep it.
const std::string& SNDBANKI_refusal() {
    return gBanks.refusal;
}

// Passing -1 removes every registered bank and returns 0 even if there were none.
int SNDbankremove(int bank) {
    if (bank == -1) {
        for (int b = 0; b < static_cast<int>(gBanks.slots.size()); ++b) {
            static_cast<void>(SNDbankremove(b));
        }
        return 0;
    }
    snd_bank::Slot* slot = snd_bank::Registered(bank);
    if (slot == nullptr) {
        return SNDERR_BADHANDLE;
    }
    SNDSYS_entercritical();
    for (int i = 0; i < SNDVOICEI_count(); ++i) {
        const CHANPUB& v = SNDVOICEI_voice(i);
        // firstVoice is negative on a key's first voice, so a key with several channels is stopped
        // once.
        if (v.state != kVoiceFree && v.firstVoice < 0 && v.bank == bank) {
            SNDstop(v.handle);
        }
    }
    // The blocks lie in the bank's image, so the clients get them before the slot lets go of it.
    snd_bank::UserData(slot->image, 2);
    *slot = snd_bank::Slot{};
    SNDSYS_leavecritical();
    return 0;
}

int SNDBANKI_valid(int bank) {
    if (bank < 0 || bank >= static_cast<int>(gBanks.slots.size()) ||
        !gBanks.slots[static_cast<std::size_t>(bank)].used) {
        return SNDERR_BADHANDLE;
    }
    return gBanks.slots[static_cast<std::size_t>(bank)].loading ? SNDERR_LOADING : 0;
}

// Returns 1 for a patch, 0 for an empty entry or an index outside the table, and a negative error
// for the bank itself.
int SNDbankpatpresent(int bank, int patch) {
    const snd_bank::Slot* slot = snd_bank::Registered(bank);
    if (slot == nullptr) {
        return SNDERR_BADHANDLE;
    }
    if (patch < 0 || patch >= snd_bank::PatchCount(slot->image)) {
        return 0;
    }
    bool ok = true;
    return snd_bank::PatchAt(slot->image, patch, ok) != 0 ? 1 : 0;
}

int SNDBANK_play(int bank, int patch, SNDPLAYOPTS* opts) {
    SNDI_checkplayopts(opts);
    snd_bank::Slot* slot = snd_bank::Registered(bank);
    if (slot == nullptr || patch < 0 || patch >= snd_bank::PatchCount(slot->image)) {
        return SNDERR_BADHANDLE;
    }
    bool ok = true;
    const std::uint32_t at = snd_bank::PatchAt(slot->image, patch, ok);
    // Held over the whole patch, from the first timbre's start to the grouping of the keys.
    SNDSYS_entercritical();
    const int result = snd_bank::PlayPatch(*slot, bank, patch, at, *opts);
    SNDSYS_leavecritical();
    return result;
}

int SNDBANK_patchinfo(int bank, int patch, SNDSAMPLEFORMAT* format, SNDSAMPLEATTR* attr, SNDSAMPLEDESC* desc) {
    // Compared with 1 because an error code is nonzero too; past this point the bank and patch
    // index are known to be good.
    if (SNDbankpatpresent(bank, patch) != 1) {
        return SNDERR_BADHANDLE;
    }
    const snd_bank::Slot& slot = gBanks.slots[static_cast<std::size_t>(bank)];
    bool ok = true;
    const std::uint32_t at = snd_bank::PatchAt(slot.image, patch, ok);
    SNDSYS_entercritical();
    const bool described = SNDI_patchtohdr(slot.image, at, reinterpret_cast<const std::uint8_t*>(slot.image.Data()),
                                           format, attr, desc, nullptr);
    for (int c = 0; c < SND_MAX_CHANNELS; ++c) {  // time-stretch data is not copied out
        attr->ptsdata[c] = nullptr;
        attr->tsdatasize[c] = 0;
    }
    SNDSYS_leavecritical();
    return described ? 0 : SNDERR_BADHANDLE;
}

int SNDbankheadersize(int bank) {
    const snd_bank::Slot* slot = snd_bank::Registered(bank);
    if (slot == nullptr) {
        return SNDERR_BADHANDLE;
    }
    return static_cast<int>(snd_bank::U32(slot->image, 8) + snd_bank::U32(slot->image, 12));
}

// `dest` needs room for SNDbankheadersize bytes and must stay allocated while the bank is
// registered, as the slot reads from it afterwards.
int SNDbankheadercopy(void* dest, int bank) {
    const int size = SNDbankheadersize(bank);
    if (size < 0) {
        return size;
    }
    snd_bank::Slot& slot = gBanks.slots[static_cast<std::size_t>(bank)];
    // The copy holds only the header: it must stand alone before the slot moves to it.
    const Image::ImageView header(slot.image.Name(), slot.image.Data(), static_cast<std::uint32_t>(size),
                                  slot.image.Address());
    // The view is cut to the header size, so a patch whose samples lie beyond it is refused here,
    // with `dest` unwritten and the slot unchanged.
    if (!snd_bank::Check(header)) {
        gBanks.refusal = header.Error();
        return SNDERR_REFUSED;
    }
    // memmove, since `dest` may overlap the bank, for instance when the header is moved within the
    // same memory.
    std::memmove(dest, slot.image.Data(), static_cast<std::size_t>(size));
    slot.image = Image::ImageView(slot.image.Name(), static_cast<std::byte*>(dest), static_cast<std::uint32_t>(size),
                                  Host::AddressSpace::ToConsole(dest));
    return 0;
}

// The bank is registered before this returns, which is why SNDBANK_asyncloadmemdone can answer 1
// at any time.
int SNDBANK_asyncloadmem(int* handle, const Image::ImageView& bank) {
    return SNDbankadd(handle, bank);
}

int SNDBANK_asyncloadmemdone() {
    return 1;
}
