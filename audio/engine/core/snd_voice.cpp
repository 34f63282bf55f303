/*
 * Hands out voices to sounds, keeps their volume, pitch and envelope state, and turns azimuths
 * into output gains. A control call checks its handle with SNDVOICEI_get, walks the playing keys
 * of that sound with iSNDpatchkey and, where a setting is per channel, the channels of each key,
 * then passes the changed record to the platform layer. All state sits in gVoices, so
 * SNDVOICEI_init must run before any voice is used, and SNDI_spkrconfig before an azimuth gives
 * any gain. SNDVOICEI_serve moves the playing voices on by one tick and can stop keys while it
 * walks the table.
 */
#include "audio/engine/core/snd_voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/engine/core/snd_errors.h"
#include "audio/engine/core/snd_heap.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_util.h"
#include "audio/engine/platform/snd_driver.h"

// Azimuths are 16-bit fractions of a full circle, so 0x4000 is 90 degrees and 0xC000 is 270. Pan 0
// maps to 270 degrees, pan 64 to exactly 0, and pan 127 to just under 90.
const std::uint16_t sndpantoazimuthtab[128] = {
    0xC000, 0xC007, 0xC016, 0xC02F, 0xC052, 0xC07E, 0xC0B5, 0xC0F5, 0xC13F, 0xC192, 0xC1EF, 0xC256, 0xC2C6,
    0xC340, 0xC3C3, 0xC44F, 0xC4E4, 0xC583, 0xC62A, 0xC6DB, 0xC794, 0xC856, 0xC921, 0xC9F4, 0xCACF, 0xCBB3,
    0xCC9E, 0xCD92, 0xCE8D, 0xCF90, 0xD09A, 0xD1AC, 0xD2C5, 0xD3E4, 0xD50B, 0xD638, 0xD76C, 0xD8A6, 0xD9E5,
    0xDB2B, 0xDC77, 0xDDC8, 0xDF1E, 0xE079, 0xE1D9, 0xE33E, 0xE4A7, 0xE615, 0xE786, 0xE8FB, 0xEA74, 0xEBF0,
    0xED6F, 0xEEF1, 0xF076, 0xF1FD, 0xF386, 0xF511, 0xF69E, 0xF82C, 0xF9BB, 0xFB4C, 0xFCDD, 0xFE6F, 0x0000,
    0x0198, 0x0330, 0x04C7, 0x065E, 0x07F4, 0x0988, 0x0B1B, 0x0CAC, 0x0E3B, 0x0FC8, 0x1152, 0x12DA, 0x145F,
    0x15E0, 0x175E, 0x18D8, 0x1A4E, 0x1BC0, 0x1D2E, 0x1E97, 0x1FFB, 0x215A, 0x22B4, 0x2408, 0x2557, 0x269F,
    0x27E2, 0x291E, 0x2A53, 0x2B82, 0x2CAA, 0x2DCB, 0x2EE4, 0x2FF7, 0x3101, 0x3204, 0x32FE, 0x33F1, 0x34DB,
    0x35BD, 0x3697, 0x3767, 0x382F, 0x38EE, 0x39A4, 0x3A51, 0x3AF4, 0x3B8E, 0x3C1F, 0x3CA6, 0x3D24, 0x3D97,
    0x3E01, 0x3E61, 0x3EB7, 0x3F04, 0x3F46, 0x3F7E, 0x3FAC, 0x3FD0, 0x3FEA, 0x3FF9, 0x3FFF};

// One segment at full level that lasts 0x7FFFFFFF ticks, about 248 days at 100 Hz, so in practice
// it does not run out.
const SNDENVSEG snddefaultenvelope[1] = {{0x7FFFFFFF, 127}};

namespace snd_voice {

// Added word by word to the seed, so that a seed of 0 still starts the generator from six
// different words.
constexpr std::uint32_t kRandomBase[6] = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};
constexpr int kMaxOutputs = 6;

// The layout picks the azimuth tables, while outputs gives the number of rows. The two differ in
// detail: five and six outputs share layout 3 and its five positions.
struct Speakers {
    int outputs = 0;
    int layout = 0;  // the fold-down target
    float positions[kMaxOutputs] = {};
    std::uint8_t* rows = nullptr;  // outputs x 256, in the sound heap
};

struct Voices {
    CHANPUB* table = nullptr;
    int count = 0;
    // Grows by 256 for each allocation, which leaves the low 8 bits of a handle free for the voice
    // number.
    std::int32_t counter = 0;
    // One wide number for iSNDrandom, with the least significant word last.
    std::uint32_t random[6] = {};
    std::uint8_t lastGroup = 0;
    Speakers speakers;
    std::uint16_t defaults[7][kMaxOutputs] = {};  // default azimuths by channel count
};

Voices gVoices;

// 2^(i/256) above 1, x 256, rounded.
const std::uint8_t* Cents() {
    // Built on the first call and kept. Entry 128 is (1.41421 - 1) x 256 = 106; entry 255 rounds
    // to 255, so every value fits a byte.
    static const auto table = [] {
        struct Table {
            std::uint8_t v[256];
        } t{};
        for (int i = 0; i < 256; ++i) {
            t.v[i] = static_cast<std::uint8_t>(std::lround((std::exp2(i / 256.0) - 1.0) * 256.0));
        }
        return t;
    }();
    return table.v;
}

CHANPUB& V(int voice) {
    // No range check: the number must lie in 0..count-1, as those from SNDVOICEI_get, iSNDpatchkey
    // and a key's voiceList do.
    return gVoices.table[voice];
}

std::int32_t KeyHandle(int voice) {
    // Only a key's first voice carries the handle, so any other channel has to go through
    // firstVoice to name its key.
    const CHANPUB& v = V(voice);
    return v.firstVoice < 0 ? v.handle : V(v.firstVoice).handle;
}

// Every key of a live handle; -8 for a bad one.
template <typename Each>
int ForKeys(int handle, Each each) {
    const int voice = SNDVOICEI_get(handle);
    if (voice < 0) {
        return voice;
    }
    int iterator = 0;
    // The iterator already stands past a key when each runs on it, so the walk does not depend on
    // that key still playing afterwards.
    for (int key = iSNDpatchkey(voice, &iterator); key >= 0; key = iSNDpatchkey(voice, &iterator)) {
        each(key);
    }
    return voice;
}

// The step is worked out from the level the voice has now, not from the previous segment's target,
// so what the division drops does not add up over segments. From 0 to 127 in 100 ticks the step is
// 8323072 / 100 = 83230, which ends a hair under 127.
void EnterSegment(CHANPUB& v, int segment) {
    v.envSegment = static_cast<std::int8_t>(segment);
    const SNDENVSEG& s = v.envelope[segment];
    // With so many ticks the step comes out as 0 for levels in 0..127: an endless segment holds
    // the level the voice entered it with.
    v.envTicks = s.duration < 0 ? 0x7FFFFFFF : s.duration;
    const std::int32_t target = static_cast<std::int32_t>(s.level & 0xFFFF) * 65536;
    // Zero ticks would divide by zero. Such a segment leaves the level alone and ends at the next
    // tick. The difference is taken in 64 bits before it is divided.
    v.envStep =
        v.envTicks == 0 ? 0 : static_cast<std::int32_t>((static_cast<std::int64_t>(target) - v.envLevel) / v.envTicks);
}

}  // namespace snd_voice

using snd_voice::gVoices;
using snd_voice::V;

// Allocates one block for all voices of both devices. A count of zero is valid and leaves an empty
// table, so a null block is an error only when voices were asked for.
int SNDVOICEI_init() {
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    const int count = opts.set.voices[Snd::kDeviceMainCpu] + opts.set.voices[Snd::kDeviceDsp];
    const int record = static_cast<int>(sizeof(CHANPUB)) + Snd::gMaxFxBuses * static_cast<int>(sizeof(float));
    // Rounding each record up to 16 bytes makes the block at least as large as the packed records
    // plus all the sends laid out below.
    auto* block = static_cast<std::uint8_t*>(SNDMEMI_allocz(count * ((record + 15) & ~15)));
    if (block == nullptr && count > 0) {
        return SNDERR_SPACE;
    }
    gVoices.table = reinterpret_cast<CHANPUB*>(block);
    gVoices.count = count;
    // Records first, then the sends of every voice, in the same block.
    auto* sends = reinterpret_cast<float*>(block + static_cast<std::size_t>(count) * sizeof(CHANPUB));
    for (int i = 0; i < count; ++i) {
        CHANPUB& v = V(i);
        v = CHANPUB{};
        // Zero would be a meaningful value in these three fields: a possible handle, voice 0 as
        // the key's first voice, and segment 0 as the release. Hence -1 for none.
        v.handle = -1;
        v.firstVoice = -1;
        v.envRelease = -1;
        v.sends = sends + static_cast<std::ptrdiff_t>(i) * Snd::gMaxFxBuses;
        for (int b = 0; b < Snd::gMaxFxBuses; ++b) {
            v.sends[b] = 0.0f;
        }
    }
    gVoices.counter = 0;
    gVoices.lastGroup = 0;
    SNDI_randomseed(opts.set.randomSeed);
    return 0;
}

// The sends go with the table because they share its block. Setting the count to 0 makes
// SNDVOICEI_get refuse any handle still held by a caller.
void SNDVOICEI_restore() {
    SNDI_freespkrconfig();
    SNDMEMI_free(gVoices.table);
    gVoices.table = nullptr;
    gVoices.count = 0;
}

CHANPUB* SNDVOICEI_table() {
    return gVoices.table;
}

int SNDVOICEI_count() {
    return gVoices.count;
}

CHANPUB& SNDVOICEI_voice(int voice) {
    return V(voice);
}

// Works in two stages: all voices are chosen first, and only then are playing ones stopped, so a
// request that fails with SNDERR_NOFREE has silenced nothing. The chosen voices become one key,
// with the lowest voice number as its first voice. The range is trimmed to the table, and the
// count to 1..6.
int SNDVOICEI_alloc(int count, int priority, int* handle, int first, int end) {
    count = std::clamp(count, 1, SND_MAX_KEY_VOICES);
    first = std::max(first, 0);
    end = std::min(end, gVoices.count);
    int reserved[SND_MAX_KEY_VOICES];
    int found = 0;
    gVoices.counter += 256;
    if (gVoices.counter < 0) {
        gVoices.counter = 0;
    }
    const auto isReserved = [&](int voice) { return std::find(reserved, reserved + found, voice) != reserved + found; };
    // Free voices come first, the one with the oldest time stamp ahead of the others. Since
    // freeing renews the stamp, a voice that has just ended is reused last.
    for (int n = 0; n < count; ++n) {
        int best = -1;
        for (int i = first; i < end; ++i) {
            if (V(i).state == kVoiceFree && !isReserved(i) && (best < 0 || V(i).timeStamp < V(best).timeStamp)) {
                best = i;
            }
        }
        if (best >= 0) {
            reserved[found++] = best;
        }
    }
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    // A voice may be taken when its priority is at or below this. For a request at 50 that is 50
    // with the option set, otherwise 49.
    const int threshold = opts.set.stealEqualPriority != 0 ? priority : priority - 1;
    // Runs only when the free voices did not suffice, so the candidates here are playing or held.
    // The lowest priority goes first, and among equals the oldest.
    while (found < count) {
        int best = -1;
        for (int i = first; i < end; ++i) {
            const CHANPUB& v = V(i);
            if (isReserved(i) || v.priority > SND_PRIORITY_UNSTEALABLE || v.priority > threshold) {
                continue;
            }
            if (best < 0 || v.priority < V(best).priority ||
                (v.priority == V(best).priority && v.timeStamp < V(best).timeStamp)) {
                best = i;
            }
        }
        if (best < 0) {
            return SNDERR_NOFREE;
        }
        reserved[found++] = best;
    }
    // Sorting makes the first voice the lowest number, so SNDVOICEI_serve reaches it before the
    // key's other channels.
    for (int i = 1; i < found; ++i) {  // at most six: ascending by insertion
        for (int j = i; j > 0 && reserved[j - 1] > reserved[j]; --j) {
            std::swap(reserved[j - 1], reserved[j]);
        }
    }
    const std::uint32_t now = SNDSYSI_ticks();
    for (int n = 0; n < found; ++n) {
        const int voice = reserved[n];
        // The state is read again here because stopping one key can also end other voices chosen
        // above, such as its further channels. The stop takes the whole key, even if only one of
        // its channels is needed.
        if (V(voice).state != kVoiceFree) {
            SNDstop(snd_voice::KeyHandle(voice));
        }
        CHANPUB& v = V(voice);
        // The pointer belongs to the table's block and has to survive the reset of the record.
        float* const sends = v.sends;
        v = CHANPUB{};
        v.sends = sends;
        v.envRelease = -1;
        v.state = kVoicePlaying;
        v.timeStamp = now;
        v.priority = static_cast<std::uint8_t>(priority);
    }
    const int head = reserved[0];
    CHANPUB& key = V(head);
    // With the counter at 512 and first voice 5 the handle is 517, and 517 & 0xFF gives voice 5
    // back.
    key.handle = gVoices.counter + head;
    key.firstVoice = -1;
    key.channels = static_cast<std::uint8_t>(found);
    for (int n = 0; n < found; ++n) {
        key.voiceList[n] = static_cast<std::int16_t>(reserved[n]);
        if (n > 0) {
            // A handle of -1 means SNDVOICEI_get cannot match this voice directly; it is reached
            // through the first voice's list.
            V(reserved[n]).handle = -1;
            V(reserved[n]).firstVoice = static_cast<std::int16_t>(head);
        }
    }
    *handle = key.handle;
    return head;
}

// A sound's keys share a keyGroup, and the caller's handle may belong to the primary key. If that
// key ends first it is held instead of freed, so the handle stays valid until the rest are done.
// With primary 3 and keys 5 and 7: freeing 3 holds it, freeing 5 frees only 5, and freeing 7 frees
// both 7 and 3. Numbers outside the table are ignored.
void SNDVOICEI_free(int voice) {
    if (voice < 0 || voice >= gVoices.count) {
        return;
    }
    CHANPUB& v = V(voice);
    const auto makeFree = [](CHANPUB& f) {
        f.state = kVoiceFree;
        f.keyGroup = 0;
        f.primaryKey = 0;
        // The stamp now tells when the voice became free, which SNDVOICEI_alloc uses to pick the
        // longest idle one.
        f.timeStamp = SNDSYSI_ticks();
    };
    if (v.keyGroup == 0) {
        makeFree(v);
        return;
    }
    int inUse = 0;
    int primary = -1;
    for (int i = 0; i < gVoices.count; ++i) {
        const CHANPUB& o = V(i);
        // Only first voices count, so a key with several channels is one key here. Held keys are
        // included.
        if (o.state != kVoiceFree && o.firstVoice < 0 && o.keyGroup == v.keyGroup) {
            ++inUse;
            if (o.primaryKey != 0) {
                primary = i;
            }
        }
    }
    if (inUse == 1 || primary < 0) {
        makeFree(v);
    } else if (V(primary).state == kVoiceHeld && primary != voice && inUse == 2) {
        makeFree(v);
        makeFree(V(primary));
    } else if (primary == voice && V(primary).state == kVoicePlaying) {
        v.state = kVoiceHeld;
    } else {
        makeFree(v);
    }
}

int SNDVOICEI_get(int handle) {
    if (handle < 0) {
        return SNDERR_BADHANDLE;
    }
    const int voice = handle & 0xFF;
    // The whole handle is compared, not just the voice number. Once voice 5 has been given out
    // again as 773, the old handle 517 no longer matches. A held voice still passes.
    if (voice >= gVoices.count || V(voice).state == kVoiceFree || V(voice).handle != handle) {
        return SNDERR_BADHANDLE;
    }
    return voice;
}

// A voice without a group is its own only key and comes back once. For a group the iterator is a
// table index, and the scan skips held voices, so the handle of a held primary leads to the keys
// that still play.
int iSNDpatchkey(int voice, int* iterator) {
    const CHANPUB& v = V(voice);
    if (v.keyGroup == 0) {
        return (*iterator)++ == 0 ? voice : -1;
    }
    for (int i = *iterator; i < gVoices.count; ++i) {
        const CHANPUB& o = V(i);
        if (o.state == kVoicePlaying && o.firstVoice < 0 && o.keyGroup == v.keyGroup) {
            *iterator = i + 1;
            return i;
        }
    }
    *iterator = gVoices.count;
    return -1;
}

// Multiplies envelope, volume and fade, then applies the sequence, the curve and the master
// volume, in that order. 16129 is 127 x 127, so full envelope and volume with fade level 1 give
// 1.0. The result is only stored; the caller has to pass it on with SetVol.
void iSNDcalcvol(int voice) {
    CHANPUB& v = V(voice);
    float level = static_cast<float>(v.envLevel >> 16) * static_cast<float>(v.volume) * v.fadeLevel / 16129.0f;
    if (v.volSequence != nullptr && v.volSeqLength > 0) {
        level = level * static_cast<float>(v.volSequence[v.volSeqPos]) / 127.0f;
    }
    if (v.volumeCurve != nullptr) {
        // Clamped because the rounded level indexes a curve whose entries are read at 0..127 only.
        const int at = std::clamp(SNDI_ftoiround(127.0f * level), 0, 127);
        level = static_cast<float>(v.volumeCurve[at]) / 127.0f;
    }
    v.computedVolume = level * Snd::gMasterVol;
}

void iSNDcalcpitch(int voice) {
    CHANPUB& v = V(voice);
    // Zero marks the pitch as not yet computed. Anything that changes detune, bend or the pitch
    // sequence position has to reset it, or the old value is used again.
    if (v.linearPitch == 0) {
        int cents = v.detune;
        if (v.bendRange != 0) {
            const int bend = v.bendCurve != nullptr ? v.bendCurve[static_cast<std::uint8_t>(v.bend) & 0x7F] : v.bend;
            // A bend of 64 is the centre. With a range of 200, bend 0 gives -200 cents and bend
            // 127 gives (63 x 200) >> 6 = 196.
            cents += ((bend - 64) * v.bendRange) >> 6;
        }
        if (v.pitchSequence != nullptr && v.pitchSeqLength > 0) {
            cents += ((static_cast<int>(v.pitchSequence[v.pitchSeqPos]) - 64) * v.pitchSeqDepth) >> 6;
        }
        // The lower limit is 1, so that a very low pitch is not mistaken for one still to be
        // computed.
        v.linearPitch = static_cast<std::uint16_t>(std::clamp(iSNDdetunetolinear(cents), 1, 0xFFFF));
    }
    v.finalPitch = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(static_cast<std::uint32_t>(v.linearPitch) * v.pitchMult / 4096u, 0xFFFF));
}

// Returns a 4.12 ratio. Whole octaves double or halve the base, and the rest is looked up in 256
// steps an octave. For 700 cents the step is 149, the table gives 127, and 4096 x 383 >> 8 = 6128,
// about 1.496.
int iSNDdetunetolinear(int cents) {
    int base = 4096;
    while (cents >= 1200 && base < (1 << 24)) {
        cents -= 1200;
        base *= 2;
    }
    while (cents <= -1200 && base > 1) {
        cents += 1200;
        base /= 2;
    }
    // Past the range of octaves the rest is within one octave of the end.
    cents = std::clamp(cents, -1199, 1199);
    // 13981 / 65536 is close to 256 / 1200, which turns cents into table steps. The shift rounds
    // down, so the result lies in -256..255.
    const int step = (cents * 13981) >> 16;
    const std::uint8_t* cent = snd_voice::Cents();
    // The base can reach 2^24, and times 511 that no longer fits 32 bits.
    const std::int64_t wide = base;
    if (step >= 0) {
        return static_cast<int>(wide * (cent[step] + 256) >> 8);
    }
    // A negative step is taken from the octave below: index up by 256, then one more bit of shift.
    // For -700 cents the step is -150, entry 106 is 85, and 4096 x 341 >> 9 = 2728, about 0.666.
    return static_cast<int>(wide * (cent[step + 256] + 256) >> 9);
}

std::uint16_t SNDI_pantoazimuth(int pan) {
    return sndpantoazimuthtab[std::clamp(pan, 0, 127)];
}

// Fills one row of 256 gains for each output, one gain for every 1/256 of the circle, and sets the
// default azimuths. It frees the earlier rows first, so it can be called again for a new
// configuration.
int SNDI_spkrconfig(int outputs) {
    snd_voice::Speakers& s = gVoices.speakers;
    SNDI_freespkrconfig();
    outputs = std::clamp(outputs, 1, snd_voice::kMaxOutputs);
    s.outputs = outputs;
    const float positions4[] = {45.0f, 135.0f, 225.0f, 315.0f};
    const float positions6[] = {0.0f, 45.0f, 135.0f, 225.0f, 315.0f};
    int count = 1;
    if (outputs == 1) {
        s.layout = 0;
        s.positions[0] = 0.0f;
    } else if (outputs == 2) {
        s.layout = 1;
        s.positions[0] = 90.0f;
        s.positions[1] = 270.0f;
        count = 2;
    } else if (outputs <= 4) {
        s.layout = 2;
        std::copy(std::begin(positions4), std::end(positions4), s.positions);
        count = 4;
    } else {
        // Five and six outputs use the same five positions. With six, the last row stays zero.
        s.layout = 3;
        std::copy(std::begin(positions6), std::end(positions6), s.positions);
        count = 5;
    }
    s.outputs = outputs == 3 ? 4 : outputs;  // three outputs play as four
    s.rows = static_cast<std::uint8_t*>(SNDMEMI_allocz(s.outputs * 256));
    if (s.rows == nullptr) {
        return SNDERR_SPACE;
    }
    std::memset(s.rows, 0, static_cast<std::size_t>(s.outputs) * 256);
    const auto put = [&s](int row, int i, float gain) {
        s.rows[row * 256 + i] = static_cast<std::uint8_t>(SNDI_ftoiround(255.0f * gain));
    };
    // Crossfades between two neighbouring speakers. f runs from 0 at q to 1 at p, and sine and
    // cosine keep the sum of the squared gains at 1. Halfway between them both get 0.7071 x 255 =
    // 180.
    const auto pair = [&](int i, float a, int rp, float p, int rq, float q) {
        const float f = (a - q) / (p - q);
        put(rp, i, std::sin(f * 1.5707964f));
        put(rq, i, std::cos(f * 1.5707964f));
    };
    for (int i = 0; i < 256; ++i) {
        // 360 / 256 = 1.40625 degrees for each step.
        const float a = static_cast<float>(i) * 1.40625f;
        if (outputs == 1) {
            s.rows[i] = 127;
            continue;
        }
        const float firstPos = s.positions[0];
        const float lastPos = s.positions[count - 1];
        // Before the first speaker the neighbour is the last one, moved back by a full turn so
        // that the angles stay in order. With five positions the first is at 0 degrees, so only
        // step 0 comes here and it can use the next speaker instead.
        if (a <= firstPos) {
            if (count >= 5) {
                pair(i, a, 1, s.positions[1], 0, firstPos);
            } else {
                pair(i, a, 0, firstPos, count - 1, lastPos - 360.0f);
            }
        } else if (a >= lastPos) {
            // Past the last speaker both the azimuth and that speaker move back a turn. With five
            // positions, 337.5 degrees becomes -22.5, halfway between -45 and 0.
            pair(i, a - 360.0f, 0, firstPos, count - 1, lastPos - 360.0f);
        } else {
            for (int k = 0; k + 1 < count; ++k) {
                if (s.positions[k] <= a && a <= s.positions[k + 1]) {
                    pair(i, a, k + 1, s.positions[k + 1], k, s.positions[k]);
                    break;
                }
            }
        }
    }
    // Default azimuths by channel count.
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    auto& d = gVoices.defaults;
    std::memset(d, 0, sizeof(d));
    // Two outputs stand at 90 and 270 degrees, so a stereo pair goes right onto them; otherwise it
    // is placed at 315 and 45.
    if (outputs == 2) {
        d[2][0] = 0xC000;
        d[2][1] = 0x4000;
    } else {
        d[2][0] = 0xE000;
        d[2][1] = 0x2000;
    }
    for (int c = 0; c < 3; ++c) {
        d[3][c] = static_cast<std::uint16_t>(opts.set.azimuth3[c]);
    }
    const std::uint16_t four[] = {0xE000, 0x2000, 0xA000, 0x6000};
    const std::uint16_t five[] = {0xE000, 0, 0x2000, 0xA000, 0x6000};
    const std::uint16_t six[] = {0xE000, 0, 0x2000, 0xA000, 0x6000, 0};
    std::copy(std::begin(four), std::end(four), d[4]);
    std::copy(std::begin(five), std::end(five), d[5]);
    std::copy(std::begin(six), std::end(six), d[6]);
    return 0;
}

void SNDI_freespkrconfig() {
    SNDMEMI_free(gVoices.speakers.rows);
    // With no rows, SNDI_aztospkrvol returns zero gains until the next configuration.
    gVoices.speakers.rows = nullptr;
}

std::uint16_t SNDI_defaultazimuth(int channels, int channel) {
    if (channels < 0 || channels > 6 || channel < 0 || channel >= snd_voice::kMaxOutputs) {
        return 0;
    }
    return gVoices.defaults[channels][channel];
}

std::uint16_t SNDI_folddownazimuth(int channels, int channel) {
    // By layout (one, two, four, six speakers) and channel count 2, 4, 6: azimuths in units of 256.
    static constexpr std::uint8_t kTwo[2][2] = {{0xC0, 0x40}, {0xE0, 0x20}};
    static constexpr std::uint8_t kFour[2][4] = {{0xC0, 0x40, 0xC0, 0x40}, {0xE0, 0x20, 0xA0, 0x60}};
    static constexpr std::uint8_t kSix[2][6] = {{0xC0, 0x00, 0x40, 0xC0, 0x40, 0x00},
                                                {0xE0, 0x00, 0x20, 0xA0, 0x60, 0x00}};
    const int layout = gVoices.speakers.layout;
    if (layout == 0 || channel < 0 || channel >= channels) {
        return 0;
    }
    // Two speakers use the first row, where rear channels land on the same two azimuths as the
    // front ones. Larger layouts use the second.
    const int row = layout == 1 ? 0 : 1;
    switch (channels) {
        case 2:
            return static_cast<std::uint16_t>(kTwo[row][channel] << 8);
        case 4:
            return static_cast<std::uint16_t>(kFour[row][channel] << 8);
        case 6:
            return static_cast<std::uint16_t>(kSix[row][channel] << 8);
        case 3:
        case 5:
            return 0x100;
        default:
            return 0;
    }
}

// Writes one gain for each configured output, so the caller's array needs room for up to six. The
// top byte of the azimuth picks the column: 0x2000 gives 32, which is 45 degrees.
void SNDI_aztospkrvol(int azimuth, float* gains) {
    const snd_voice::Speakers& s = gVoices.speakers;
    const int index = (azimuth >> 8) & 0xFF;
    for (int c = 0; c < s.outputs; ++c) {
        gains[c] = s.rows == nullptr ? 0.0f : static_cast<float>(s.rows[c * 256 + index]) / 255.0f;
    }
    if (s.outputs == 6) {
        gains[5] = 0.0f;
    }
}

// Each word adds its lower neighbour, which has just been updated, along with the carry of the
// step before; then the whole number goes up by one. The state changes in place, so the order of
// calls decides the sequence.
std::uint32_t iSNDrandom() {
    std::uint32_t* w = gVoices.random;
    std::uint32_t carry = 0;
    const auto add = [&carry](std::uint32_t& into, std::uint32_t value) {
        const std::uint64_t sum = static_cast<std::uint64_t>(into) + value + carry;
        into = static_cast<std::uint32_t>(sum);
        carry = static_cast<std::uint32_t>(sum >> 32);
    };
    add(w[4], w[5]);
    add(w[3], w[4]);
    add(w[2], w[3]);
    add(w[1], w[2]);
    add(w[0], w[1]);
    for (int i = 5; i >= 0; --i) {
        // The increment moves on to the next higher word only when this one wrapped to 0.
        if (++w[i] != 0) {
            break;
        }
    }
    return w[0];
}

void SNDI_randomseed(std::uint32_t seed) {
    for (int i = 0; i < 6; ++i) {
        gVoices.random[i] = seed + snd_voice::kRandomBase[i];
    }
}

// Gives a value from -n up to n - 1, or 0 for n = 0. For n = 100, r = -16384 gives -100 and r =
// 16383 gives 99. The clamp to 65536 keeps the product within 2^30.
int randrange(int n) {
    n = std::clamp(n, 0, 65536);
    const int r = static_cast<int>(iSNDrandom() & 0x7FFF) - 0x4000;
    return (n * r) >> 14;
}

void SNDVOICEI_entersegment(CHANPUB& voice, int segment) {
    snd_voice::EnterSegment(voice, segment);
}

// Sequences, fade and envelope each change their own factor first, so the volume is computed and
// sent at most once a tick for each voice.
void SNDVOICEI_serve() {
    for (int i = 0; i < gVoices.count; ++i) {
        CHANPUB& v = V(i);
        if (v.state != kVoicePlaying) {
            continue;
        }
        bool volume = false;
        if (v.firstVoice < 0 && v.pitchSequence != nullptr && v.pitchSeqLength > 0) {
            v.pitchSeqPos = static_cast<std::uint8_t>((v.pitchSeqPos + 1) % v.pitchSeqLength);
            // Forces iSNDcalcpitch to work out the cents again with the new sequence position.
            v.linearPitch = 0;
            iSNDcalcpitch(i);
            SNDPLATFORM_setpitch(i);
        }
        if (v.volSequence != nullptr && v.volSeqLength > 0) {
            v.volSeqPos = static_cast<std::uint8_t>((v.volSeqPos + 1) % v.volSeqLength);
            volume = true;
        }
        if (v.fadeRate != 0.0f) {
            v.fadeLevel += v.fadeRate;
            // The sign of the rate tells which side the target is approached from. Landing on the
            // target exactly also removes any overshoot of the last step.
            if ((v.fadeRate < 0.0f && v.fadeLevel <= v.fadeTarget) ||
                (v.fadeRate > 0.0f && v.fadeLevel >= v.fadeTarget)) {
                v.fadeLevel = v.fadeTarget;
                v.fadeRate = 0.0f;
            }
            // A fade toward a target below zero ends in a stop, whereas a target of exactly 0
            // leaves the voice playing at fade level 0.
            if (v.fadeLevel < 0.0f) {
                SNDstop(v.handle);
                continue;
            }
            volume = true;
        }
        if (v.envelope != nullptr) {
            --v.envTicks;
            if (v.envStep != 0) {
                v.envLevel += v.envStep;
                volume = true;
            }
            if (v.envTicks <= 0) {
                // The envelope has run out, and that ends the whole key, whichever of its channels
                // got there first. The rest of the tick is skipped because the record may no
                // longer be in use.
                if (v.envSegment + 1 >= v.envCount) {
                    SNDstop(snd_voice::KeyHandle(i));
                    continue;
                }
                snd_voice::EnterSegment(v, v.envSegment + 1);
            }
        }
        if (volume) {
            iSNDcalcvol(i);
            Snd::Hal::SetVol(i);
        }
    }
}

// Neutral values: 0x1000 is 1.0 in 4.12, and bend 64 is the centre that adds no cents.
void SNDplaysetdef(SNDPLAYOPTS* o) {
    *o = SNDPLAYOPTS{};
    o->vol = 127;
    o->bend = 64;
    o->keynum = 60;
    o->velocity = 127;
    o->drylevel = 127;
    o->pitchmult = 0x1000;
    o->timemult = 0x1000;
    o->tempomult = 0x1000;
    o->lowpasscutoff = 0xFFFF;
}

void SNDI_checkplayopts(SNDPLAYOPTS* o) {
    // Half to double speed, the same limits as in SNDCTRL_timemult.
    o->timemult = std::clamp<std::uint16_t>(o->timemult, 0x800, 0x2000);
}

int SNDstop(int handle) {
    return snd_voice::ForKeys(handle, [](int key) { SNDPLATFORM_stop(key); });
}

int SNDrelease(int handle) {
    return snd_voice::ForKeys(handle, [](int key) {
        bool stopped = false;
        SNDVOICEI_forchannels(key, [key, &stopped](int c) {
            if (stopped) {
                return;
            }
            CHANPUB& v = V(c);
            // Without a release segment there is nothing to fade through, so the key stops at
            // once, and the flag keeps its remaining channels from stopping it again.
            if (v.envRelease < 0) {
                SNDPLATFORM_stop(key);
                // A channel already in its release segment or beyond is left alone, so a second
                // release does not restart it.
                stopped = true;
            } else if (v.envSegment < v.envRelease && v.envelope != nullptr) {
                snd_voice::EnterSegment(v, v.envRelease);
            }
        });
    });
}

int SNDover(int handle) {
    // A held primary key still counts as live, so this stays 0 until the other keys of the sound
    // have ended too.
    return SNDVOICEI_get(handle) < 0 ? 1 : 0;
}

int SNDvol(int handle, int vol) {
    const float level = static_cast<float>(vol) / 127.0f;
    return snd_voice::ForKeys(handle, [level](int key) {
        SNDVOICEI_forchannels(key, [level](int c) {
            CHANPUB& v = V(c);
            // An explicit volume cancels a running fade, which would otherwise move the level away
            // again at the next tick.
            v.fadeRate = 0.0f;
            if (v.fadeLevel != level) {
                v.fadeLevel = level;
                iSNDcalcvol(c);
                Snd::Hal::SetVol(c);
            }
        });
    });
}

int SNDCTRL_getprogvol(int handle) {
    const int voice = SNDVOICEI_get(handle);
    // The inverse of SNDvol; during a fade it gives the level reached so far.
    return voice < 0 ? voice : SNDI_ftoiround(V(voice).fadeLevel * 127.0f);
}

int SNDpitchmult(int handle, int mult) {
    const int voice = SNDVOICEI_get(handle);
    if (voice < 0) {
        return voice;
    }
    int iterator = 0;
    for (int key = iSNDpatchkey(voice, &iterator); key >= 0; key = iSNDpatchkey(voice, &iterator)) {
        CHANPUB& v = V(key);
        if (v.pitchMult == mult) {
            return 0;
        }
        v.pitchMult = static_cast<std::uint16_t>(mult);
        // Only the multiplier changed, so a linearPitch computed earlier is used as it is.
        iSNDcalcpitch(key);
        SNDPLATFORM_setpitch(key);
    }
    return voice;
}

int SNDCTRL_timemult(int handle, int mult) {
    const auto m = static_cast<std::uint16_t>(std::clamp(mult, 0x800, 0x2000));
    return snd_voice::ForKeys(handle, [m](int key) {
        V(key).timeMult = m;
        SNDPLATFORM_timemult(key);
    });
}

int SNDfxlevel(int handle, int bus, int level) {
    if (bus < 0 || bus >= Snd::gMaxFxBuses) {
        // The handle is tested even for a bus out of range, so a dead sound is reported as such
        // and not as a missing bus.
        return SNDVOICEI_get(handle) < 0 ? SNDERR_BADHANDLE : SNDERR_NOTAVAIL;
    }
    const SNDSYSCRITICAL critical;  // the sound thread's mix reads the send gains
    return snd_voice::ForKeys(handle, [bus, level](int key) {
        SNDVOICEI_forchannels(key, [bus, level](int c) {
            V(c).sends[bus] = static_cast<float>(level) / 127.0f;
            SNDPLATFORM_setfxlevel(c, bus);
        });
    });
}

int SNDCTRL_drylevel(int handle, int level) {
    return snd_voice::ForKeys(handle, [level](int key) {
        SNDVOICEI_forchannels(key, [level](int c) {
            V(c).dryLevel = static_cast<std::uint8_t>(level);
            Snd::Hal::SetDry(c);
        });
    });
}

int SNDCTRL_lowpass(int handle, int value) {
    return snd_voice::ForKeys(handle, [value](int key) { SNDPLATFORM_lowpass(key, value); });
}

int SNDCTRL_filteradd(int handle, const SNDFILTERDEF* def) {
    return snd_voice::ForKeys(handle, [def](int key) { SNDPLATFORM_filteradd(key, def); });
}

int SND3dpos(int handle, unsigned azimuth, int elevation) {
    elevation = std::clamp(elevation, -0x4000, 0x3FFF);
    return snd_voice::ForKeys(handle, [azimuth, elevation](int key) {
        CHANPUB& v = V(key);
        if (v.channels != 1) {
            return;  // keys of more than one channel keep their layout
        }
        // The sum wraps at 16 bits, which is one full turn: 0xE000 + 0x4000 gives 0x2000, so 315
        // degrees plus 90 is 45.
        v.azimuth =
            static_cast<std::uint16_t>(v.baseAzimuth + azimuth + static_cast<std::uint16_t>(v.azimuthOffset[0]));
        if (gVoices.speakers.layout == 0) {
            v.azimuth = 0;
        }
        v.elevation = static_cast<std::int16_t>(elevation);
        Snd::Hal::SetPan(key);
    });
}

// Returns hundredths of a second for the key that lasts longest. Looping keys and those without a
// frame position or rate are passed over; if none is left, the result is SNDERR_NOTAVAIL, as it is
// for a bad handle.
int SNDtimeremaining(int handle) {
    int best = SNDERR_NOTAVAIL;
    const int voice = snd_voice::ForKeys(handle, [&best](int key) {
        const CHANPUB& v = V(key);
        const int frame = SNDPLATFORM_getcurframe(key);
        if (v.loop > 0 || frame < 0 || v.sampleRate == 0) {
            return;
        }
        int remaining = 0x7FFFFFFF;
        if (v.finalPitch > 16) {
            // 44100 frames left at 22050 Hz make 200. A final pitch of 8192, twice normal, halves
            // that to 100, and a time multiplier of 8192 would halve it again.
            std::int64_t r = static_cast<std::int64_t>(v.frames - frame) * 100 / v.sampleRate;
            r = r * 4096 / v.finalPitch;
            r = r * 4096 / std::max<int>(v.timeMult, 1);
            remaining = static_cast<int>(std::clamp<std::int64_t>(r, 0, 0x7FFFFFFF));
        }
        best = std::max(best, remaining);
    });
    return voice < 0 ? SNDERR_NOTAVAIL : best;
}
