/*
 * Plays sound voices either on the hardware voices of the AX library or on the software mixer, as
 * render flag 0x200 and the voice number decide. Starting a timbre on the hardware takes a voice
 * for each channel, fills in addresses, pitch and mix, and sets it running; mixer voices go
 * through the mixer's hooks instead. Volume, pan and send changes for hardware voices are first
 * noted in gMix, and ApplyMix turns them into one ramped mix, at the start or in
 * SNDDRV_UpdateDspVoices. That pass, run by the sound thread, also gives back hardware voices that
 * ended or were marked by DropCallback.
 */
#include <algorithm>
#include <array>
#include <cstdint>

#include "audio/engine/banks/snd_patch_header.h"
#include "audio/engine/core/snd_errors.h"
#include "audio/engine/core/snd_util.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/platform/snd_driver.h"
#include "platform/ax/ax.h"
#include "platform/os/os_address_space.h"

namespace snd_dsp {

constexpr int kMixValues = 7;  // left, right, rear left, rear right (aux C left), aux A left, right, surround

// The hardware voice held for a voice number, if any, and its speaker gains. SetPan writes the
// gains, and SetVolInternal reads them again on each volume change of a mixer voice.
struct Entry {
    float gains[6] = {};
    // Address of the channel's data in the hardware's units, nibbles for ADPCM and 16-bit samples
    // for PCM; -1 when nothing has been started.
    std::int32_t start = -1;
    std::int8_t packetPlayer = -1;
    bool freeNextFrame = false;
    bool playing = false;
    bool stopped = true;
    _AXVPB* ax = nullptr;
};

// Levels asked for (target, volume) and those the last ramp led to (previous, previousVolume). The
// setters change the first pair and raise changed; ApplyMix copies it to the second.
struct MixChannel {
    bool changed = false;
    int previousVolume = 0;
    int volume = 0;  // 0..32766
    std::array<int, kMixValues> previous = {};
    std::array<int, kMixValues> target = {};
};

std::array<Entry, SNDDRV_MAX_VOICES> gEntries;
std::array<MixChannel, SNDDRV_MAX_VOICES> gMix;

// The range is tested before the voice is looked up, and the limit at the end makes a true answer
// also mean a valid index into gEntries and gMix.
bool IsDsp(int voice) {
    return voice >= 0 && voice < SNDVOICEI_count() && (SNDVOICEI_voice(voice).renderFlags & 0x200) != 0 &&
           voice < SNDDRV_MAX_VOICES;
}

int FirstOf(int voice) {
    const CHANPUB& v = SNDVOICEI_voice(voice);
    return v.firstVoice < 0 ? voice : v.firstVoice;
}

// The first voice number the software mixer plays.
int MixBase() {
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    return opts.set.voices[Snd::kDeviceDsp];
}

// The mixer voice of a main-processor voice, or -1 when the mixer does not play it.
int MixVoice(int voice) {
    if (voice < 0 || voice >= SNDVOICEI_count() || (SNDVOICEI_voice(voice).renderFlags & 0x200) != 0 ||
        !SNDDRV_mixeron()) {
        return -1;
    }
    // DSP voices are numbered first: with 96 of them, voice 98 is mixer voice 2.
    const int mix = voice - MixBase();
    return SndMix::Voice(mix) != nullptr ? mix : -1;
}

bool FourChannels() {
    return AXGetMode() == AX_MODE_DPL2;
}

// The context pointer carries the voice number that SNDDRV_allocateaxvoice packed into it. Losing
// one channel ends the whole key: the dropped voice is kind 1, its siblings kind 2, since their
// hardware voices are still held and must wait for the next pass.
void DropCallback(void* context) {
    const int dropped = static_cast<int>(reinterpret_cast<std::intptr_t>(context));
    if (dropped < 0 || dropped >= SNDVOICEI_count()) {
        return;
    }
    const int first = FirstOf(dropped);
    SNDVOICEI_forchannels(first, [dropped](int c) { SNDDRV_freeaxvoice(c, c == dropped ? 1 : 2); });
}

// Linear between the table's anchors.
constexpr std::array<SNDDRVBALANCE, 256> MakeBalances() {
    struct Anchor {
        int at;
        SNDDRVBALANCE b;
    };
    // The last anchor is just the end of the final span: its index 256 lies outside the table, and
    // its levels equal those of entry 0, which closes the circle.
    constexpr Anchor anchors[] = {{0, {23170, 23170, 0, 0}},       {32, {0, 32767, 0, 0}},
                                  {64, {0, 23170, 11357, 20196}},  {128, {0, 0, 23170, 23170}},
                                  {192, {23170, 0, 20196, 11357}}, {224, {32768, 0, 0, 0}},
                                  {256, {23170, 23170, 0, 0}}};
    std::array<SNDDRVBALANCE, 256> table{};
    for (int k = 0; k + 1 < static_cast<int>(std::size(anchors)); ++k) {
        const Anchor& a = anchors[k];
        const Anchor& b = anchors[k + 1];
        for (int i = a.at; i < b.at; ++i) {
            const auto mix = [&](std::uint16_t x, std::uint16_t y) {
                // Entry 16 lies halfway between anchors 0 and 32: left is 23170 + (0 - 23170) * 16
                // / 32 = 11585, and right is 23170 + 9597 * 16 / 32 = 27968. The difference is
                // signed, so levels may fall along a span.
                return static_cast<std::uint16_t>(x + (static_cast<int>(y) - x) * (i - a.at) / (b.at - a.at));
            };
            table[static_cast<std::size_t>(i)] = {mix(a.b.left, b.b.left), mix(a.b.right, b.b.right),
                                                  mix(a.b.surroundLeft, b.b.surroundLeft),
                                                  mix(a.b.surroundRight, b.b.surroundRight)};
        }
    }
    return table;
}

}  // namespace snd_dsp

extern const std::array<SNDDRVBALANCE, 256> SNDDRV_dolbypl2balances = snd_dsp::MakeBalances();

using snd_dsp::gEntries;
using snd_dsp::gMix;

int SNDDRV_getmastervoice(int mixvoice) {
    const int voice = mixvoice + snd_dsp::MixBase();
    if (voice < 0 || voice >= SNDVOICEI_count()) {
        return -1;
    }
    return snd_dsp::FirstOf(voice);
}

int SNDDRV_getsamplechan(int mixvoice) {
    const int voice = mixvoice + snd_dsp::MixBase();
    const int first = SNDDRV_getmastervoice(mixvoice);
    if (first < 0) {
        return -1;
    }
    const CHANPUB& key = SNDVOICEI_voice(first);
    for (int c = 0; c < key.channels && c < SND_MAX_KEY_VOICES; ++c) {
        if (key.voiceList[c] == voice) {
            return c;
        }
    }
    return -1;
}

void SNDDRV_mixvoicefree(int mixvoice) {
    SNDVOICEI_free(mixvoice + snd_dsp::MixBase());
}

// Forgets the hardware voices without freeing them, so it belongs at start-up, where
// SNDPLATFORM_init calls it after AXInit, and not while voices play.
void SNDDRV_resetvoices() {
    gEntries.fill(snd_dsp::Entry{});
    gMix.fill(snd_dsp::MixChannel{});
}

std::uint32_t SNDDRV_axpriority(int priority) {
    if (priority == 101) {
        return AX_PRIORITY_MAX;
    }
    // 50 gives 15 and 100 gives 30; 1 gives 0.3, which ends up at the lower bound of 1.
    return static_cast<std::uint32_t>(std::clamp(SNDI_ftoiround(static_cast<float>(priority) * 0.3f), 1, 31));
}

_AXVPB* SNDDRV_axvoice(int voice) {
    return voice >= 0 && voice < SNDDRV_MAX_VOICES ? gEntries[static_cast<std::size_t>(voice)].ax : nullptr;
}

// Takes a hardware voice for all channels of the key or for none. On failure it frees the sound
// voices as well as the hardware voices taken so far, so the key is gone when SNDERR_NOFREE comes
// back.
int SNDDRV_allocateaxvoice(int voice) {
    const CHANPUB& key = SNDVOICEI_voice(voice);
    const std::uint32_t priority = SNDDRV_axpriority(key.priority);
    bool failed = false;
    SNDVOICEI_forchannels(voice, [&](int c) {
        if (failed) {
            return;
        }
        _AXVPB* ax =
            AXAcquireVoice(priority, &snd_dsp::DropCallback, reinterpret_cast<void*>(static_cast<std::intptr_t>(c)));
        if (ax == nullptr) {
            failed = true;
            return;
        }
        gEntries[static_cast<std::size_t>(c)].ax = ax;
    });
    if (failed) {
        SNDVOICEI_forchannels(voice, [](int c) {
            snd_dsp::Entry& e = gEntries[static_cast<std::size_t>(c)];
            if (e.ax != nullptr) {
                AXFreeVoice(e.ax);
                e.ax = nullptr;
            }
            SNDVOICEI_free(c);
        });
        return SNDERR_NOFREE;
    }
    // This only fills gMix: for a DSP voice SetPan leaves the volume alone, so both calls are
    // needed before ApplyMix has a full dry mix to send.
    SNDVOICEI_forchannels(voice, [](int c) {
        Snd::Hal::SetPan(c);
        Snd::Hal::SetVolInternal(c);
    });
    return 0;
}

void SNDDRV_freeaxvoice(int voice, int kind) {
    if (voice < 0 || voice >= SNDDRV_MAX_VOICES) {
        return;
    }
    snd_dsp::Entry& e = gEntries[static_cast<std::size_t>(voice)];
    // Back to zero levels, so the next key on this voice number ramps up from silence and not from
    // this one's last mix.
    gMix[static_cast<std::size_t>(voice)] = snd_dsp::MixChannel{};
    e.start = -1;
    e.playing = false;
    e.stopped = true;
    if (SNDVOICEI_voice(voice).state != kVoiceFree) {
        SNDVOICEI_free(voice);
    }
    if (kind == 0) {
        if (e.ax != nullptr) {
            AXFreeVoice(e.ax);
        }
        e.ax = nullptr;
    } else if (kind == 1) {
        e.ax = nullptr;  // the library took it back itself
    } else {
        e.freeNextFrame = true;  // inside the library's callback: freed by the thread's next pass
    }
}

namespace snd_dsp {

void ApplyMix(std::size_t i);

void SetHalves(std::uint32_t value, std::uint16_t& hi, std::uint16_t& lo) {
    hi = static_cast<std::uint16_t>(value >> 16);
    lo = static_cast<std::uint16_t>(value & 0xFFFF);
}

// Sample position p of DSP ADPCM data as a nibble offset, past its frame's header.
std::uint32_t AdpcmNibble(std::int32_t p) {
    // 14 samples fill a frame of 16 nibbles whose first 2 are the header: sample 0 is nibble 2,
    // sample 14 is nibble 18, and sample 30 is 2 + 32 + 2 = 36.
    return static_cast<std::uint32_t>(p % 14 + (p / 14) * 16 + 2);
}

}  // namespace snd_dsp

namespace snd_dsp {

// Pitch, time, filters and the start, once every channel of a main-processor key is set up.
void StartMixerKey(int voice, int lowpass, int highpass) {
    // Each setter takes the key's first voice and walks the channels itself, so one call serves
    // the whole key.
    SNDPLATFORM_setpitch(voice);
    SNDPLATFORM_timemult(voice);
    SNDPLATFORM_lowpass(voice, lowpass);
    SNDPLATFORM_highpass(voice, highpass);
    SNDVOICEI_forchannels(voice, [](int c) { SNDSYSI_mixerhooks()->play(MixVoice(c)); });
}

int PlayOnMixer(const SNDIPATCHHEADER* h, const std::uint8_t* base, int voice, int lowpass, int highpass) {
    if (MixVoice(voice) < 0) {
        return SNDERR_UNSUPPORTED;  // no software mixer
    }
    CHANPUB& key = SNDVOICEI_voice(voice);
    key.sampleRate = static_cast<std::uint16_t>(h->sampleRate);
    key.frames = h->frames;
    key.codec = static_cast<std::uint8_t>(h->codec);
    const int channels = std::clamp<int>(key.channels, 1, SND_MAX_KEY_VOICES);
    for (int c = 0; c < channels; ++c) {
        const int v = key.voiceList[c];
        SNDSYSI_mixerhooks()->playinit(MixVoice(v), h->codec, 1, base + h->sampleOffset[c], base + h->loopDataOffset[c],
                                       h->timeStretch[c], h->channels, h->frames, h->loopStart, h->loopEnd, 0, 0,
                                       h->platformVersion, c);
        // For a mixer voice SetPan also sets the volume and the wet gains, so no separate calls
        // are needed here.
        Snd::Hal::SetPan(v);
    }
    StartMixerKey(voice, lowpass, highpass);
    return 0;
}

}  // namespace snd_dsp

int SNDPLATFORM_packetplay(int player, int voice, int, int lowpass, int highpass, const SNDSAMPLEFORMAT* format,
                           const SNDSAMPLEATTR* attr) {
    if (snd_dsp::IsDsp(voice) || snd_dsp::MixVoice(voice) < 0) {
        return SNDERR_UNSUPPORTED;  // packets play on the software mixer only
    }
    CHANPUB& key = SNDVOICEI_voice(voice);
    key.sampleRate = format->samplerate;
    const int channels = std::clamp<int>(key.channels, 1, SND_MAX_KEY_VOICES);
    for (int c = 0; c < channels; ++c) {
        const int v = key.voiceList[c];
        gEntries[static_cast<std::size_t>(v)].packetPlayer = static_cast<std::int8_t>(player);
        // Unlike a timbre, a packet sound hands over no sample pointers, length or loop points;
        // the channel gets its ptsdata instead.
        SNDSYSI_mixerhooks()->playinit(snd_dsp::MixVoice(v), format->samplerep, 0, nullptr, nullptr, attr->ptsdata[c],
                                       format->channels, 0, -1, -1, 0, 0, attr->platformver, c);
        Snd::Hal::SetPan(v);
    }
    snd_dsp::StartMixerKey(voice, lowpass, highpass);
    return 0;
}

int SNDPLATFORM_playtimbre(SNDIPATCHHEADER* h, void* base, int voice, int, int lowpass, int highpass) {
    if (!snd_dsp::IsDsp(voice)) {
        return snd_dsp::PlayOnMixer(h, static_cast<const std::uint8_t*>(base), voice, lowpass, highpass);
    }
    if (h->codec != SNDCODEC_DSPADPCM && h->codec != SNDCODEC_PCM16) {
        return SNDERR_UNSUPPORTED;  // the hardware plays only these two
    }
    CHANPUB& key = SNDVOICEI_voice(voice);
    key.sampleRate = static_cast<std::uint16_t>(h->sampleRate);
    key.frames = h->frames;
    key.codec = static_cast<std::uint8_t>(h->codec);
    // A negative loopEnd means no loop, and the end is then the last sample: 1000 frames end at
    // 999.
    const bool loop = h->loopEnd >= 0;
    const std::int32_t loopStart = loop ? h->loopStart : 0;
    const std::int32_t end = loop ? h->loopEnd : h->frames - 1;
    const Host::ConsoleAddress data =
        Host::AddressSpace::ToConsole(static_cast<const std::uint8_t*>(base) + h->sampleOffset[0]);
    if (data == 0) {
        return SNDERR_BADHANDLE;  // sample data outside the console's memory cannot play on the hardware
    }
    if (h->addressTable != nullptr) {
        for (int b = 0; b < 4; ++b) {
            h->addressTable[b] = static_cast<std::uint8_t>(data >> (24 - 8 * b));
        }
    }
    const bool adpcm = h->codec == SNDCODEC_DSPADPCM;
    // The hardware counts ADPCM addresses in nibbles and PCM16 addresses in samples: byte address
    // 0x1000 becomes 0x2000 or 0x800.
    const std::uint32_t start = adpcm ? data * 2 : data / 2;
    // Length of one channel in those units, with ADPCM rounded up to whole frames: 100 samples
    // need 8 frames of 14, so 8 * 16 = 128 nibbles. The channels lie one after another at this
    // distance, which is why only the header's first sample offset is used.
    const std::uint32_t length =
        adpcm ? static_cast<std::uint32_t>((h->frames + 13) / 14) * 16 : static_cast<std::uint32_t>(h->frames);
    // The checks that can refuse the sound come before this, so none of them leaves hardware
    // voices to give back.
    const int result = SNDDRV_allocateaxvoice(voice);
    if (result < 0) {
        return result;
    }
    const int channels = std::clamp<int>(key.channels, 1, SND_MAX_KEY_VOICES);
    // Comes before the ratio, which reads finalPitch; 4096 is normal pitch. A 16000 Hz sample at
    // pitch 8192 gives 0.5 * 2 = 1.
    iSNDcalcpitch(voice);
    const float ratio = static_cast<float>(h->sampleRate) / static_cast<float>(SNDDRV_OUTPUT_RATE) *
                        static_cast<float>(key.finalPitch) / 4096.0f;
    for (int c = 0; c < channels; ++c) {
        const int v = key.voiceList[c];
        _AXVPB* const ax = gEntries[static_cast<std::size_t>(v)].ax;
        const std::uint32_t first = start + static_cast<std::uint32_t>(c) * length;
        AXSetVoiceSrcType(ax, AX_SRC_TYPE_LINEAR);
        AXSetVoiceSrcRatio(ax, ratio);
        AXPBADDR addr = {};
        addr.loopFlag = loop ? 1 : 0;
        addr.format = adpcm ? AX_PB_FORMAT_ADPCM : AX_PB_FORMAT_PCM16;
        const std::uint32_t loopAt =
            first + (adpcm ? snd_dsp::AdpcmNibble(loopStart) : static_cast<std::uint32_t>(loopStart));
        const std::uint32_t endAt = first + (adpcm ? snd_dsp::AdpcmNibble(end) : static_cast<std::uint32_t>(end));
        // Playing begins past the 2 header nibbles of the first ADPCM frame; the scale goes to the
        // hardware separately as pred_scale.
        const std::uint32_t current = first + (adpcm ? 2u : 0u);
        snd_dsp::SetHalves(loopAt, addr.loopAddressHi, addr.loopAddressLo);
        snd_dsp::SetHalves(endAt, addr.endAddressHi, addr.endAddressLo);
        snd_dsp::SetHalves(current, addr.currentAddressHi, addr.currentAddressLo);
        AXPBADPCM coefficients = {};
        if (adpcm) {
            // A channel without a coefficient block of its own uses the first channel's. The block
            // holds 16 two-byte values, then the scale byte at 32.
            const std::uint8_t* block = h->adpcm[c] != nullptr ? h->adpcm[c] : h->adpcm[0];
            for (int k = 0; k < 16; ++k) {
                coefficients.a[k / 2][k % 2] = static_cast<std::uint16_t>(SNDI_getb(block + 2 * k, 2));
            }
            coefficients.pred_scale = block[32];
            // ADPCM decoding builds on the two samples before, so a jump back to the loop start
            // needs those two and the scale as they were there.
            if (loop && h->adpcmLoop[c] != nullptr) {
                const std::uint8_t* context = h->adpcmLoop[c];
                const AXPBADPCMLOOP loopContext = {context[4], static_cast<std::uint16_t>(SNDI_getb(context, 2)),
                                                   static_cast<std::uint16_t>(SNDI_getb(context + 2, 2))};
                AXSetVoiceAdpcmLoop(ax, &loopContext);
            }
        } else {
            coefficients.gain = 0x800;
        }
        AXSetVoiceAdpcm(ax, &coefficients);
        AXSetVoiceAddr(ax, &addr);
        AXSetVoiceType(ax, AX_PB_TYPE_NORMAL);
        // The volume rides on the mix values: the voice's own envelope stays at full.
        const _AXPBVE full = {0x8000, 0};
        AXSetVoiceVe(ax, &full);
        AXSetVoiceRmtOn(ax, 0);  // voices are not routed to the remotes' speakers
        // The mix is sent before the voice runs, so the first frame already has its levels instead
        // of waiting for the next update pass.
        static_cast<void>(SNDPLATFORM_setfxlevel(v, 0));
        snd_dsp::ApplyMix(static_cast<std::size_t>(v));
        snd_dsp::Entry& e = gEntries[static_cast<std::size_t>(v)];
        e.start = static_cast<std::int32_t>(first);  // before the first frame's header
        e.playing = true;
        e.stopped = false;
        AXSetVoiceState(ax, AX_PB_STATE_RUN);
    }
    return 0;
}

void SNDDRV_UpdateDspVoices() {
    for (int i = 0; i < SNDDRV_MAX_VOICES && i < SNDVOICEI_count(); ++i) {
        snd_dsp::Entry& e = gEntries[static_cast<std::size_t>(i)];
        const CHANPUB& v = SNDVOICEI_voice(i);
        // The first voice speaks for its key: when its hardware voice has stopped by itself, the
        // channels are freed together. The playing flag leaves out a voice that holds hardware but
        // has not been started.
        if (e.ax != nullptr && v.firstVoice < 0 && e.playing && e.ax->pb.state == AX_PB_STATE_STOP) {
            SNDVOICEI_forchannels(i, [](int c) { SNDDRV_freeaxvoice(c, 0); });
        }
    }
    // Siblings left by DropCallback: their sound voices were released there, and just the hardware
    // voice is given back here.
    for (snd_dsp::Entry& e : gEntries) {
        if (e.freeNextFrame) {
            e.freeNextFrame = false;
            if (e.ax != nullptr) {
                AXFreeVoice(e.ax);
                e.ax = nullptr;
            }
        }
    }
    // The mixer channels: each changed value ramps over the next frame.
    for (std::size_t i = 0; i < gMix.size(); ++i) {
        snd_dsp::ApplyMix(i);
    }
}

void snd_dsp::ApplyMix(std::size_t i) {
    snd_dsp::MixChannel& m = gMix[i];
    _AXVPB* const ax = gEntries[i].ax;
    if (!m.changed || ax == nullptr) {
        return;
    }
    m.changed = false;
    int start[snd_dsp::kMixValues];
    int step[snd_dsp::kMixValues];
    for (int k = 0; k < snd_dsp::kMixValues; ++k) {
        // Only the four dry levels are scaled by the volume here; the sends already contain it
        // from SNDPLATFORM_setfxlevel. A target of 23170 at volume 16383 comes to 11585.
        const bool followsVolume = k < 4;
        const int from = followsVolume ? m.previous[static_cast<std::size_t>(k)] * m.previousVolume / 32766
                                       : m.previous[static_cast<std::size_t>(k)];
        const int to = followsVolume ? m.target[static_cast<std::size_t>(k)] * m.volume / 32766
                                     : m.target[static_cast<std::size_t>(k)];
        start[k] = from;
        // Change per sample, cut to a whole number: going from 0 to 1000 gives 10, which reaches
        // 960 in 96 samples. The next ramp starts from the stored target, 1000, so the remainders
        // do not add up.
        step[k] = (to - from) / SNDDRV_FRAME_SAMPLES;
    }
    _AXPBMIX mix = {};
    const auto put = [](std::uint16_t& value, std::uint16_t& delta, int s, int d) {
        value = static_cast<std::uint16_t>(std::clamp(s, 0, 0xFFFF));
        // A falling level needs a negative step, kept as two's complement in the unsigned field:
        // -10 is stored as 65526.
        delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(d, -32768, 32767)));
    };
    put(mix.vL, mix.vDeltaL, start[0], step[0]);
    put(mix.vR, mix.vDeltaR, start[1], step[1]);
    put(mix.vS, mix.vDeltaS, start[2], step[2]);
    put(mix.vAuxCL, mix.vDeltaAuxCL, start[3], step[3]);
    put(mix.vAuxAL, mix.vDeltaAuxAL, start[4], step[4]);
    put(mix.vAuxAR, mix.vDeltaAuxAR, start[5], step[5]);
    put(mix.vAuxAS, mix.vDeltaAuxAS, start[6], step[6]);
    AXSetVoiceMix(ax, &mix);
    m.previous = m.target;
    m.previousVolume = m.volume;
}

int SNDPLATFORM_stop(int voice) {
    if (voice < 0 || voice >= SNDVOICEI_count()) {
        return SNDERR_BADHANDLE;
    }
    if (snd_dsp::IsDsp(voice)) {
        if (gEntries[static_cast<std::size_t>(voice)].ax == nullptr) {
            return SNDERR_BADHANDLE;
        }
        // The hardware is stopped first, since SNDDRV_freeaxvoice clears the pointer through which
        // it is reached.
        SNDVOICEI_forchannels(voice, [](int c) {
            if (_AXVPB* ax = gEntries[static_cast<std::size_t>(c)].ax) {
                AXSetVoiceState(ax, AX_PB_STATE_STOP);
            }
            SNDDRV_freeaxvoice(c, 0);
        });
        return 0;
    }
    SNDVOICEI_forchannels(voice, [](int c) {
        if (const int mix = snd_dsp::MixVoice(c); mix >= 0) {
            SNDSYSI_mixerhooks()->stop(mix);
        }
        gEntries[static_cast<std::size_t>(std::min(c, SNDDRV_MAX_VOICES - 1))].packetPlayer = -1;
        SNDVOICEI_free(c);
    });
    return 0;
}

void SNDPLATFORM_setpitch(int voice) {
    if (snd_dsp::MixVoice(voice) >= 0) {
        const CHANPUB& v = SNDVOICEI_voice(voice);
        // A 32000 Hz sound at pitch 4096 gives 32768 * 4096 >> 11 = 65536, the mixer ratio for
        // normal speed.
        const auto ratio = static_cast<std::uint32_t>((v.sampleRate * 32768 / SNDDRV_OUTPUT_RATE) * v.finalPitch) >> 11;
        SNDVOICEI_forchannels(voice, [ratio](int c) { SNDSYSI_mixerhooks()->setpitch(snd_dsp::MixVoice(c), ratio); });
        return;
    }
    if (!snd_dsp::IsDsp(voice)) {
        return;
    }
    const CHANPUB& v = SNDVOICEI_voice(voice);
    // The same in 4096ths: 16000 Hz at pitch 4096 gives 2048, sent as 0.5. finalPitch is used as
    // it stands, so it has to be current before the call.
    const int ratio = (v.sampleRate * 4096 / SNDDRV_OUTPUT_RATE) * v.finalPitch >> 12;
    SNDVOICEI_forchannels(voice, [ratio](int c) {
        if (_AXVPB* ax = gEntries[static_cast<std::size_t>(c)].ax) {
            AXSetVoiceSrcRatio(ax, static_cast<float>(ratio) / 4096.0f);
        }
    });
}

int SNDPLATFORM_setfxlevel(int voice, int bus) {
    if (const int mix = snd_dsp::MixVoice(voice); mix >= 0) {
        const CHANPUB& v = SNDVOICEI_voice(voice);
        SNDMIX_setwetgain(mix, bus, v.computedVolume * v.sends[bus]);
        return 0;
    }
    if (!snd_dsp::IsDsp(voice)) {
        return SNDERR_UNSUPPORTED;
    }
    const CHANPUB& v = SNDVOICEI_voice(voice);
    // The send is taken after the volume: 0.5 * 0.5 gives 8191 of 32767. So it has to be renewed
    // whenever the volume changes, which SetVol does.
    const int send = static_cast<int>(32767.0f * v.computedVolume * v.sends[bus]);
    snd_dsp::MixChannel& m = gMix[static_cast<std::size_t>(voice)];
    m.target[4] = send;
    m.target[5] = send;
    m.target[6] = snd_dsp::FourChannels() ? send : 0;
    m.changed = true;
    return 0;
}

// Returns 0 even when no mixer voice takes the value; only DSP voices are refused. The two filter
// setters below answer the same way.
int SNDPLATFORM_timemult(int voice) {
    if (snd_dsp::IsDsp(voice)) {
        return SNDERR_UNSUPPORTED;
    }
    const int mult = SNDVOICEI_voice(voice).timeMult;
    SNDVOICEI_forchannels(voice, [mult](int c) {
        if (const int mix = snd_dsp::MixVoice(c); mix >= 0) {
            MIX_settimemult(mix, mult);
        }
    });
    return 0;
}

int SNDPLATFORM_highpass(int voice, int value) {
    if (snd_dsp::IsDsp(voice)) {
        return SNDERR_UNSUPPORTED;
    }
    SNDVOICEI_forchannels(voice, [value](int c) {
        if (const int mix = snd_dsp::MixVoice(c); mix >= 0) {
            MIX_sethighpass(mix, value);
        }
    });
    return 0;
}

int SNDPLATFORM_lowpass(int voice, int value) {
    if (snd_dsp::IsDsp(voice)) {
        return SNDERR_UNSUPPORTED;
    }
    // Cutoff as a share of half the output rate: 8000 gives 8000 / 16000 = 0.5.
    const float cutoff = static_cast<float>(value) * 1.0f / (0.5f * static_cast<float>(SNDDRV_OUTPUT_RATE));
    SNDVOICEI_forchannels(voice, [cutoff](int c) {
        if (const int mix = snd_dsp::MixVoice(c); mix >= 0) {
            MIX_setlowpass(mix, cutoff);
        }
    });
    return 0;
}

int SNDPLATFORM_filteradd(int voice, const SNDFILTERDEF* def) {
    if (snd_dsp::MixVoice(voice) < 0) {
        return SNDERR_NOTAVAIL;
    }
    int channel = 0;
    SNDVOICEI_forchannels(voice, [def, &channel](int c) {
        if (const int mix = snd_dsp::MixVoice(c); mix >= 0) {
            MIX_filteradd(mix, channel, def);
        }
        // Counted for channels the mixer does not play too, so the number stays the place in the
        // key.
        ++channel;
    });
    return 0;
}

int SNDPLATFORM_getcurframe(int voice) {
    if (const int mix = snd_dsp::MixVoice(voice); mix >= 0) {
        return MIX_getframe(mix);
    }
    if (!snd_dsp::IsDsp(voice)) {
        return -1;
    }
    const snd_dsp::Entry& e = gEntries[static_cast<std::size_t>(voice)];
    if (e.ax == nullptr || e.start < 0) {
        return -1;
    }
    const CHANPUB& v = SNDVOICEI_voice(voice);
    const auto at = static_cast<std::int64_t>(AXGetVoiceCurrentAddress(e.ax)) - e.start;
    // Codec 18 turns nibbles into samples, 14 for every 16 with the headers included: 32 gives 28.
    return static_cast<int>(v.codec == 18 ? at * 7 / 8 : at);
}

namespace Snd::Hal {

// The sends contain the volume, so they are renewed with it: bus 0 for a DSP voice, the buses
// below gMaxFxBuses for a mixer voice.
void SetVol(int voice) {
    SetVolInternal(voice);
    if (snd_dsp::IsDsp(voice)) {
        static_cast<void>(SNDPLATFORM_setfxlevel(voice, 0));
    } else if (snd_dsp::MixVoice(voice) >= 0) {
        for (int b = 0; b < Snd::gMaxFxBuses; ++b) {
            static_cast<void>(SNDPLATFORM_setfxlevel(voice, b));
        }
    }
}

void SetVolInternal(int voice) {
    if (const int mix = snd_dsp::MixVoice(voice); mix >= 0) {
        const CHANPUB& v = SNDVOICEI_voice(voice);
        const float* const gains = gEntries[static_cast<std::size_t>(std::min(voice, SNDDRV_MAX_VOICES - 1))].gains;
        // The mixer takes finished gains, so volume, dry level (127 is full) and the speaker's pan
        // gain are multiplied here. For a hardware voice only the first two go into m.volume, and
        // ApplyMix brings in the pan.
        const float level = v.computedVolume * static_cast<float>(v.dryLevel) / 127.0f;
        for (int c = 0; c < SndMix::Channels(); ++c) {
            SNDMIX_setdrygain(mix, c, level * gains[c]);
        }
        return;
    }
    if (!snd_dsp::IsDsp(voice)) {
        return;
    }
    const CHANPUB& v = SNDVOICEI_voice(voice);
    // Full volume and dry level give 1 * 127 * 258 = 32766, the divisor ApplyMix uses.
    snd_dsp::MixChannel& m = gMix[static_cast<std::size_t>(voice)];
    // Curves and sequences from a bank may lift a level past full: the hardware's range holds it.
    m.volume = std::clamp(static_cast<int>(v.computedVolume * static_cast<float>(v.dryLevel) * 258.0f), 0, 32766);
    m.changed = true;
}

// The dry level is a factor in SetVolInternal, so a change of it goes the same way as a volume
// change.
void SetDry(int voice) {
    SetVol(voice);
}

void SetPan(int voice) {
    CHANPUB& v = SNDVOICEI_voice(voice);
    float* const gains = gEntries[static_cast<std::size_t>(std::min(voice, SNDDRV_MAX_VOICES - 1))].gains;
    std::fill(gains, gains + 6, 0.0f);
    // A voice with lfe set keeps zero gains and so gives no dry sound; its sends do not depend on
    // the pan.
    if (v.lfe == 0) {
        SNDI_aztospkrvol(v.azimuth, gains);
    }
    if (snd_dsp::MixVoice(voice) >= 0) {
        if (SndMix::Channels() >= 3 && v.lfe == 0) {
            const SNDDRVBALANCE& b = SNDDRV_dolbypl2balances[static_cast<std::size_t>(v.azimuth >> 8)];
            // In the order of the mixer's outputs: front right, rear right, rear left, front left,
            // as kSurroundReturns in snd_driver.cpp expects.
            const float four[] = {b.right / 32767.0f, b.surroundRight / 32767.0f, b.surroundLeft / 32767.0f,
                                  b.left / 32767.0f};
            std::fill(gains, gains + 6, 0.0f);
            std::copy(std::begin(four), std::end(four), gains);
        }
        // The mixer's gains are products of pan and volume, so a new pan reaches it only by way of
        // SetVol.
        SetVol(voice);
        return;
    }
    if (!snd_dsp::IsDsp(voice)) {
        return;
    }
    snd_dsp::MixChannel& m = gMix[static_cast<std::size_t>(voice)];
    if (snd_dsp::FourChannels()) {
        // The azimuth's high byte picks the entry: 0x4000 gives entry 64, with left 0, right 23170
        // and the rear pair 11357 and 20196.
        const SNDDRVBALANCE& b = SNDDRV_dolbypl2balances[static_cast<std::size_t>(v.azimuth >> 8)];
        m.target[0] = v.lfe != 0 ? 0 : b.left;
        m.target[1] = v.lfe != 0 ? 0 : b.right;
        m.target[2] = v.lfe != 0 ? 0 : b.surroundLeft;
        m.target[3] = v.lfe != 0 ? 0 : b.surroundRight;
    } else {
        // gains holds right before left, so the indexes are crossed here.
        m.target[0] = static_cast<int>(32767.0f * gains[1]);
        m.target[1] = static_cast<int>(32767.0f * gains[0]);
        m.target[2] = 0;
        m.target[3] = 0;
    }
    m.changed = true;
}

}  // namespace Snd::Hal
