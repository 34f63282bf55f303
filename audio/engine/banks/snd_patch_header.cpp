/*
 * Turns the tagged headers of a bank image into plain structures. SNDI_gettag steps over one item
 * at a time and checks its bounds, ReadItems files the items by tag, and the two parsers then pick
 * out the tags they know, with a default for each absent value. SNDI_parsetimbre reads one timbre
 * and checks its tables and ranges for playing; SNDI_patchtohdr describes a patch as format,
 * attributes and sample addresses. Refusals are reported through image.Fail with an offset. Each
 * parser gathers items in a static table, so its calls must not overlap. SNDI_validrendermode
 * separately matches a parsed header against the configured render modes.
 */
#include "audio/engine/banks/snd_patch_header.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "platform/os/os_address_space.h"

namespace snd_patch {

// The highest tag kept in this range is 42, the loop data of the sixth channel.
constexpr int kTimbreTags = 43;  // 0..42
constexpr int kSampleTagFirst = 128;
constexpr int kSampleTagLast = 173;
constexpr std::uint32_t kCurveBytes = 128;
constexpr int kMaxEnvelopeSegments = 127;

// The sample tags by channel.
constexpr int kOffsetTags[SND_MAX_CHANNELS] = {0x88, 0x89, 0x94, 0x95, 0xA2, 0xA3};
// These tags lie in the timbre range, unlike the other channel tables, whose tags lie in the
// sample range.
constexpr int kLoopDataTags[SND_MAX_CHANNELS] = {26, 38, 39, 40, 41, 42};
constexpr int kAdpcmTags[SND_MAX_CHANNELS] = {0x8F, 0x90, 0x91, 0xAB, 0xAC, 0xAD};
// The numbers do not rise with the channel (the third is 0x8B), so a tag has to be looked up here
// and not computed from the first.
constexpr int kAdpcmLoopTags[SND_MAX_CHANNELS] = {0x8D, 0x8E, 0x8B, 0xA8, 0xA9, 0xAA};
constexpr int kTimeStretchTags[SND_MAX_CHANNELS] = {0x98, 0x99, 0x9A, 0x9B, 0xA4, 0xA5};
constexpr int kAzimuthTags[SND_MAX_CHANNELS] = {0x9C, 0x9D, 0x9E, 0x9F, 0xA6, 0xA7};

// data is an offset into the image, not a pointer. value has a meaning only for items of at most 4
// bytes.
struct Slot {
    bool present = false;
    std::int32_t value = 0;
    std::uint32_t data = 0;
    std::uint32_t length = 0;
};

// Every item of one timbre by tag.
struct Items {
    Slot slots[256];
    // Tag 20 may occur several times in a timbre, so its blocks are listed here in order instead
    // of sharing one slot.
    std::uint32_t userData[SND_MAX_USERDATA] = {};
    std::uint32_t userDataSize[SND_MAX_USERDATA] = {};
    int userDataCount = 0;
    [[nodiscard]] std::int32_t Get(int tag, std::int32_t fallback) const {
        return slots[tag].present ? slots[tag].value : fallback;
    }
};

const std::uint8_t* Bytes(const Image::ImageView& image, std::uint32_t offset) {
    return reinterpret_cast<const std::uint8_t*>(image.Data()) + offset;
}

// The table a pointer item leads to, checked to hold `size` bytes; null when absent.
bool PointerItem(const Image::ImageView& image, const Items& items, int tag, std::uint32_t size,
                 const std::uint8_t*& out) {
    out = nullptr;
    const Slot& s = items.slots[tag];
    if (!s.present) {
        return true;
    }
    // The stored value is relative to the item's own data: data at offset 100 holding 40 leads to
    // 140, and a 128-byte curve there needs an image of at least 268 bytes. The sum is signed and
    // 64 bits wide so that a negative distance is caught and does not wrap.
    const std::int64_t at = static_cast<std::int64_t>(s.data) + s.value;
    if (at < 0 || at + size > image.Size()) {
        image.Fail(s.data, "tag " + std::to_string(tag) + " points outside the header at " + std::to_string(at));
        return false;
    }
    out = Bytes(image, static_cast<std::uint32_t>(at));
    return true;
}

// An item whose own data is the table: it must hold `size` bytes.
bool DataItem(const Image::ImageView& image, const Items& items, int tag, std::uint32_t size, const std::uint8_t*& out) {
    out = nullptr;
    const Slot& s = items.slots[tag];
    if (!s.present) {
        return true;
    }
    // The size is a minimum: a longer item passes, and its further bytes are ignored.
    if (s.length < size) {
        image.Fail(s.data, "tag " + std::to_string(tag) + " holds " + std::to_string(s.length) + " bytes, not " +
                               std::to_string(size));
        return false;
    }
    out = Bytes(image, s.data);
    return true;
}

// Reads items up to 0xFE or 0xFF: 1, 0, or -1 when refused.
int ReadItems(const Image::ImageView& image, std::uint32_t* position, Items& items, bool stopAtTimbre) {
    // The walk uses its own position; the caller's is moved only when the read succeeds.
    SNDTAGINFO info{&image, *position, 0, 0, 0, 0};
    for (;;) {
        const int got = SNDI_gettag(&info);
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            *position = info.position;
            // The position stays on the end tag, whereas after a timbre separator it lies on the
            // first byte of the next timbre.
            return 0;
        }
        if (info.tag == SNDTAG_NEXTTIMBRE) {
            if (stopAtTimbre) {
                *position = info.position;
                return 1;
            }
            // When separators do not stop the read, the timbres run together and a tag found in
            // several of them keeps its last value.
            continue;
        }
        if (info.tag == SNDTAG_IGNORED) {
            continue;
        }
        if (info.tag == 20) {
            if (items.userDataCount >= SND_MAX_USERDATA) {
                image.Fail(info.data, "a timbre holds more than 4 user data blocks");
                return -1;
            }
            items.userData[items.userDataCount] = info.data;
            items.userDataSize[items.userDataCount] = info.length;
            ++items.userDataCount;
            continue;
        }
        // Tags outside the two ranges are passed over without an error. A repeated tag replaces
        // the earlier one.
        if (info.tag < kTimbreTags || (info.tag >= kSampleTagFirst && info.tag <= kSampleTagLast)) {
            items.slots[info.tag] = Slot{true, info.value, info.data, info.length};
        }
    }
}

std::uint16_t ChannelAzimuth(int channels, int channel, std::int32_t tagValue) {
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    const bool stereoLayout = Snd::gTotalOutputChannels == 2 || (Snd::gTotalOutputChannels == 0 && opts.set.outputChannels == 2);
    // A two-channel sample on a stereo layout takes the default azimuths alone; otherwise the
    // tag's value is added to the default as an offset. While gTotalOutputChannels is 0, the
    // configured channel count decides the layout.
    const std::int32_t own = stereoLayout && channels == 2 ? 0 : tagValue;
    return static_cast<std::uint16_t>(own + SNDI_defaultazimuth(channels, channel));
}

}  // namespace snd_patch

// Reads a big-endian signed number of 1 to 4 bytes; a longer n uses the first four, and none gives
// 0. The top bit of the first byte is the sign: 81 gives -127, while 00 81 gives 129.
std::int32_t SNDI_getb(const void* data, int n) {
    const auto* b = static_cast<const std::uint8_t*>(data);
    if (n <= 0) {
        return 0;
    }
    n = std::min(n, 4);
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        v = (v << 8) | b[i];
    }
    // Four bytes already fill the result, and shifting by 32 would be undefined.
    if (n < 4 && (b[0] & 0x80) != 0) {
        v |= ~0u << (8 * n);
    }
    return static_cast<std::int32_t>(v);
}

// Reads the item at info->position and moves past it: 1 for an item, 0 at the end tag, -1 when
// refused. An item is a tag byte, a length byte and its data, so 07 01 3C at offset 10 gives tag
// 7, data 12, length 1, value 60 and position 13.
int SNDI_gettag(SNDTAGINFO* info) {
    const Image::ImageView& image = *info->image;
    const std::uint32_t size = image.Size();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.Data());
    std::uint32_t at = info->position;
    while (at < size && bytes[at] == SNDTAG_PAD) {
        ++at;
    }
    if (at >= size) {
        image.Fail(at, "the header runs out before its end tag");
        return -1;
    }
    const std::uint8_t tag = bytes[at];
    info->tag = tag;
    if (tag == SNDTAG_END) {
        // Left on the end tag, so a further call gives 0 again.
        info->position = at;
        return 0;
    }
    // These two tags stand alone, with no length byte after them.
    if (tag == SNDTAG_NEXTTIMBRE || tag == SNDTAG_IGNORED) {
        info->position = at + 1;
        info->length = 0;
        return 1;
    }
    if (at + 2 > size) {
        image.Fail(at, "item " + std::to_string(tag) + " has no length");
        return -1;
    }
    std::uint32_t length = bytes[at + 1];
    std::uint32_t data = at + 2;
    // A length byte of 0xFF announces a 4-byte length in front of the data, for items of 255 bytes
    // or more.
    if (length == 0xFF) {
        if (data + 4 > size) {
            image.Fail(at, "item " + std::to_string(tag) + " has no 4-byte length");
            return -1;
        }
        length = static_cast<std::uint32_t>(SNDI_getb(bytes + data, 4));
        data += 4;
    }
    // Written as a subtraction because data + length could wrap; data is at most size here thanks
    // to the checks above. A 4-byte length with its top bit set becomes a huge unsigned number and
    // is refused.
    if (length > size - data) {
        image.Fail(at, "item " + std::to_string(tag) + " of " + std::to_string(length) + " bytes runs past the end");
        return -1;
    }
    // Longer items leave value untouched, and callers use data and length for them.
    if (length <= 4) {
        info->value = SNDI_getb(bytes + data, static_cast<int>(length));
    }
    info->data = data;
    info->length = length;
    info->position = data + length;
    return 1;
}

// Gives 1 when another timbre follows, with *position at its start, 0 for the last one and -1 when
// refused, so a caller can loop on the result.
int SNDI_parsetimbre(const Image::ImageView& image, std::uint32_t* position, SNDIPATCHHEADER* h) {
    using namespace snd_patch;
    static Items items;  // large; parsing runs inside the engine's critical section
    // Cleared for each timbre, so nothing carries over from the one before: an absent tag means
    // the default, not the previous timbre's value.
    items = Items{};
    *h = SNDIPATCHHEADER{};
    h->start = *position;
    const int more = ReadItems(image, position, items, true);
    if (more < 0) {
        return -1;
    }
    h->velocityLow = items.Get(1, 0);
    h->velocityHigh = items.Get(2, 127);
    h->keyLow = items.Get(3, 0);
    h->keyHigh = items.Get(4, 127);
    h->priority = items.Get(6, 0);
    h->rootKey = items.Get(7, 60);
    h->releaseSegment = items.Get(8, -1);
    h->envelopeSegments = items.Get(9, 1);
    h->bendRange = items.Get(10, 0);
    h->pan = items.Get(12, 64);
    h->panRange = items.Get(13, 0);
    h->volume = items.Get(14, 127);
    h->volumeRange = items.Get(15, 0);
    h->detune = items.Get(16, 0);
    h->detuneRange = items.Get(17, 0);
    h->fxLevel = items.Get(19, 0);
    h->envelopeStart = items.Get(28, 127);
    h->volSeqLength = items.Get(30, 0);
    h->volSeqRandom = items.Get(31, 0);
    h->pitchSeqLength = items.Get(33, 0);
    h->pitchSeqDepth = items.Get(34, 0);
    h->pitchSeqRandom = items.Get(35, 0);
    h->patchDetuneRange = items.Get(36, 0);
    h->tag37 = items.Get(37, 1);
    h->platformVersion = items.Get(0x80, 2);
    h->channels = items.Get(0x82, 1);
    h->sampleRate = items.Get(0x84, 24000);
    h->frames = items.Get(0x85, 0);
    // A negative loop end means no loop, and the loop start is then not checked.
    h->loopStart = items.Get(0x86, -1);
    h->loopEnd = items.Get(0x87, -1);
    h->renderMode = static_cast<std::uint16_t>(items.Get(0x8C, SNDRENDER_DSP));
    h->codec = items.Get(0xA0, SNDCODEC_PCM16);
    const std::uint32_t at = h->start;
    // The channel count bounds the per-channel arrays filled below, so it is checked before they
    // are touched.
    if (h->channels < 1 || h->channels > SND_MAX_CHANNELS) {
        image.Fail(at, "a timbre of " + std::to_string(h->channels) + " channels");
        return -1;
    }
    // A release segment of -1, the default, passes. The segment limit also keeps the size of the
    // envelope table, 8 bytes a segment, at 1016 or less.
    if (h->envelopeSegments < 1 || h->envelopeSegments > kMaxEnvelopeSegments || h->releaseSegment >= h->envelopeSegments) {
        image.Fail(at, "an envelope of " + std::to_string(h->envelopeSegments) + " segments released at " +
                           std::to_string(h->releaseSegment));
        return -1;
    }
    if (h->frames < 0 || h->sampleRate <= 0 || h->volSeqLength < 0 || h->volSeqLength > 255 || h->pitchSeqLength < 0 ||
        h->pitchSeqLength > 255) {
        image.Fail(at, "a timbre whose frames, rate or sequence lengths cannot be");
        return -1;
    }
    // The loop end is the last frame played, inclusive: with 1000 frames 999 is accepted and 1000
    // refused. A loop of a single frame is allowed.
    if (h->loopEnd >= 0 && (h->loopStart < 0 || h->loopStart > h->loopEnd || h->loopEnd >= std::max(h->frames, 1))) {
        image.Fail(at, "a loop from " + std::to_string(h->loopStart) + " to " + std::to_string(h->loopEnd) +
                           " outside its " + std::to_string(h->frames) + " frames");
        return -1;
    }
    // The table sizes come from counts checked above, so this has to follow those checks. The
    // chain ends at the first bad table, which is then the one reported.
    bool ok = PointerItem(image, items, 18, kCurveBytes, h->volumeCurve) &&
              PointerItem(image, items, 23, kCurveBytes, h->bendCurve) &&
              PointerItem(image, items, 25, static_cast<std::uint32_t>(h->envelopeSegments) * 8, h->envelope) &&
              PointerItem(image, items, 29, static_cast<std::uint32_t>(h->volSeqLength), h->volSequence) &&
              PointerItem(image, items, 32, static_cast<std::uint32_t>(h->pitchSeqLength), h->pitchSequence);
    const std::uint8_t* table = nullptr;
    ok = ok && DataItem(image, items, 0x8A, 4, table);
    h->addressTable = const_cast<std::uint8_t*>(table);
    h->userDataCount = items.userDataCount;
    for (int i = 0; i < items.userDataCount; ++i) {
        // These pointers, like the curves and tables, lead into the image itself, so the header
        // must not be used after the image's memory goes.
        h->userData[i] = Bytes(image, items.userData[i]);
        h->userDataSize[i] = items.userDataSize[i];
    }
    for (int c = 0; c < SND_MAX_CHANNELS && ok; ++c) {
        // Time-stretch data is taken for all six channels, even those beyond the timbre's channel
        // count; the rest of the loop is for real channels only.
        const Slot& ts = items.slots[kTimeStretchTags[c]];
        if (ts.present) {
            h->timeStretch[c] = Bytes(image, ts.data);
            h->timeStretchSize[c] = ts.length;
        }
        if (c >= h->channels) {
            continue;
        }
        h->sampleOffset[c] = items.Get(kOffsetTags[c], 0);
        h->loopDataOffset[c] = items.Get(kLoopDataTags[c], 0);
        h->azimuth[c] = ChannelAzimuth(h->channels, c, items.Get(kAzimuthTags[c], 0));
        ok = DataItem(image, items, kAdpcmTags[c], SND_ADPCM_BLOCK_BYTES, h->adpcm[c]) &&
             DataItem(image, items, kAdpcmLoopTags[c], SND_ADPCM_LOOP_BYTES, h->adpcmLoop[c]);
        // The decoder block is optional for other codecs, but DSP ADPCM is refused without one.
        if (ok && h->codec == SNDCODEC_DSPADPCM && h->adpcm[c] == nullptr) {
            image.Fail(at, "DSP ADPCM channel " + std::to_string(c) + " has no decoder block");
            ok = false;
        }
    }
    return ok ? more : -1;
}

// SNDI_patchtohdr starts from these values and reads no tag for volume or pan, so its attributes
// keep 127 and 64.
void SND_attrsetdef(SNDSAMPLEATTR* a) {
    *a = SNDSAMPLEATTR{};
    a->vol = 127;
    a->pan = 64;
    a->platformver = 2;
    a->rendermode = SNDRENDER_DSP;
}

bool SNDI_patchtohdr(const Image::ImageView& image, std::uint32_t offset, const std::uint8_t* base,
                     SNDSAMPLEFORMAT* format, SNDSAMPLEATTR* attr, SNDSAMPLEDESC* desc, std::uint8_t* generic) {
    using namespace snd_patch;
    // The offset is compared first, as the subtraction would wrap for an offset beyond the image.
    if (offset > image.Size() || image.Size() - offset < 8) {
        image.Fail(offset, "a patch shorter than its 8 leading bytes");
        return false;
    }
    const auto* bytes = Bytes(image, offset);
    const bool gstr = std::memcmp(bytes, "GSTR", 4) == 0;
    if (generic != nullptr) {
        *generic = gstr ? 1 : 0;
    }
    static Items items;
    items = Items{};
    // The items start after 8 bytes in a GSTR patch and after 4 in the other kind. GSTR reading
    // stops at the first timbre separator, while the other kind is read through to its end tag.
    std::uint32_t position = offset + (gstr ? 8 : 4);
    if (ReadItems(image, &position, items, gstr) < 0) {
        return false;
    }
    SND_attrsetdef(attr);
    *desc = SNDSAMPLEDESC{};
    // Checked before it is narrowed to a byte and used to index the arrays below.
    const int channels = items.Get(0x82, 1);
    if (channels < 1 || channels > SND_MAX_CHANNELS) {
        image.Fail(offset, "a patch of " + std::to_string(channels) + " channels");
        return false;
    }
    format->channels = static_cast<std::uint8_t>(channels);
    format->samplerate = static_cast<std::uint16_t>(items.Get(0x84, gstr ? 48000 : 24000));
    format->samplerep = static_cast<std::uint8_t>(items.Get(0xA0, gstr ? SNDCODEC_XA : SNDCODEC_PCM16));
    desc->totalframes = items.Get(0x85, 0);
    if (gstr) {
        // A GSTR patch has its render mode and platform version fixed here, whatever its tags say.
        attr->rendermode = SNDRENDER_MAINCPU;
        attr->platformver = 3;
    } else {
        attr->platformver = static_cast<std::uint8_t>(items.Get(0x80, 2));
        attr->priority = static_cast<std::int8_t>(items.Get(6, 0));
        attr->bendrange = static_cast<std::int8_t>(items.Get(10, 0));
        attr->fxlevel0 = static_cast<std::int8_t>(items.Get(19, 0));
        attr->rendermode = static_cast<std::uint16_t>(items.Get(0x8C, SNDRENDER_DSP));
    }
    for (int i = 0; i < items.userDataCount; ++i) {
        attr->puserdata[i] = Bytes(image, items.userData[i]);
        attr->userdatasize[i] = static_cast<std::int32_t>(items.userDataSize[i]);
    }
    const std::uint8_t* table = nullptr;
    if (!gstr && !DataItem(image, items, 0x8A, 4, table)) {
        return false;
    }
    for (int c = channels - 1; c >= 0; --c) {
        const Slot& ts = items.slots[kTimeStretchTags[c]];
        if (ts.present && !gstr) {
            attr->ptsdata[c] = Bytes(image, ts.data);
            attr->tsdatasize[c] = static_cast<std::int32_t>(ts.length);
        }
        attr->azimuth[c] = gstr ? SNDI_defaultazimuth(channels, c) : ChannelAzimuth(channels, c, items.Get(kAzimuthTags[c], 0));
        const std::int32_t sampleOffset = items.Get(kOffsetTags[c], 0);
        if (attr->rendermode == 0 || (attr->rendermode & SNDRENDER_MAINCPU) != 0) {
            // The offset counts from the base the caller gives; without a base the pointer stays
            // null.
            desc->psamples[c] = base != nullptr ? base + sampleOffset : nullptr;
        }
        if ((attr->rendermode & 0x308) != 0 && table != nullptr) {
            const std::int32_t first = SNDI_getb(table, 4);
            // The table's first entry is channel 0's address, and the others keep their distance
            // from it: with 0x1000 there and sample offsets 0x200 and 0x600, channel 1 lies at
            // 0x1000 + 0x400 = 0x1400. This replaces a pointer set from the base.
            const auto address = static_cast<Host::ConsoleAddress>(first + (sampleOffset - items.Get(kOffsetTags[0], 0)));
            desc->psamples[c] = static_cast<const std::uint8_t*>(Host::AddressSpace::ToHost(address));
        }
    }
    return true;
}

// Gives the next configured render mode that the header allows, or 0 when none is left. *iterator
// moves past each entry tried, so a caller starts it at 0 and calls again to get the next choice.
int SNDI_validrendermode(int* iterator, const SNDIPATCHHEADER* header) {
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    const int count = std::min<int>(opts.set.renderModeCount, SND_MAX_RENDER_MODES);
    while (*iterator < count) {
        const int m = opts.set.renderModes[*iterator];
        ++*iterator;
        int device = m & SNDRENDER_DEVICES;
        // A header without device bits accepts whatever devices the configured mode has; otherwise
        // only those in both count, and none in common rules the mode out. Formats follow the same
        // rule below.
        if ((header->renderMode & SNDRENDER_DEVICES) != 0) {
            device = header->renderMode & m & SNDRENDER_DEVICES;
            if (device == 0) {
                continue;
            }
        }
        int format = m & SNDRENDER_FORMATS;
        if ((header->renderMode & SNDRENDER_FORMATS) != 0) {
            format = header->renderMode & m & SNDRENDER_FORMATS;
            if (format == 0) {
                continue;
            }
        }
        // An entry with neither device nor format bits is skipped, as returning it would look like
        // the end of the list.
        if (device != 0 || format != 0) {
            return device | format;
        }
    }
    return 0;
}
