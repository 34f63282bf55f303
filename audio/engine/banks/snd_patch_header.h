// Tagged patch headers: byte strings of (tag, length, value) items that describe a sound, one timbre
// after another, parsed into the header playback uses, turned into the public description records, and
// matched against the platform's render modes. Every item and every table an item points at is checked
// against the image that holds it: a bad one refuses the header whole, naming the image and the offset.
#pragma once
#include <cstdint>

#include "foundation/image/image_view.h"

inline constexpr int SND_MAX_CHANNELS = 6;
inline constexpr int SND_MAX_USERDATA = 4;
inline constexpr std::uint8_t SNDTAG_PAD = 0xFC;
inline constexpr std::uint8_t SNDTAG_IGNORED = 0xFD;
inline constexpr std::uint8_t SNDTAG_NEXTTIMBRE = 0xFE;
inline constexpr std::uint8_t SNDTAG_END = 0xFF;
inline constexpr int SNDCODEC_PCM16 = 7;
inline constexpr int SNDCODEC_XA = 10;
inline constexpr int SNDCODEC_DSPADPCM = 18;
inline constexpr int SNDCODEC_MT = 4;  // and 22, the same block speech codec
inline constexpr int SNDCODEC_MT22 = 22;
inline constexpr int SNDCODEC_LAYER3 = 23;
inline constexpr std::uint16_t SNDRENDER_MAINCPU = 0x004;
inline constexpr std::uint16_t SNDRENDER_DSP = 0x200;
inline constexpr std::uint16_t SNDRENDER_DEVICES = 0x70C;
inline constexpr std::uint16_t SNDRENDER_FORMATS = 0x060;
inline constexpr int SND_ADPCM_BLOCK_BYTES = 33;  // 16 coefficients, then the predictor and scale
inline constexpr int SND_ADPCM_LOOP_BYTES = 5;    // two history samples, then the predictor and scale

struct SNDTAGINFO {
    const Image::ImageView* image;
    std::uint32_t position;  // the next item
    int tag;
    std::int32_t value;  // of the last item of 0 to 4 bytes
    std::uint32_t data;  // the item's data
    std::uint32_t length;
};

struct SNDIPATCHHEADER {
    std::int32_t patchDetuneRange;
    std::int32_t platformVersion;
    std::int32_t channels;
    std::int32_t detune;
    std::int32_t detuneRange;
    std::int32_t velocityLow, velocityHigh;
    std::int32_t keyLow, keyHigh;
    std::int32_t priority;
    std::int32_t rootKey;
    std::int32_t releaseSegment;
    std::int32_t envelopeSegments;
    std::int32_t bendRange;
    std::int32_t pan;
    std::int32_t panRange;
    std::int32_t codec;
    std::int32_t volume;
    std::int32_t volumeRange;
    std::int32_t fxLevel;
    std::int32_t userDataCount;
    std::uint16_t renderMode;
    std::int32_t envelopeStart;
    std::int32_t volSeqLength;
    std::int32_t volSeqRandom;
    std::int32_t pitchSeqLength;
    std::int32_t pitchSeqRandom;
    std::int32_t tag37;
    const std::uint8_t* volumeCurve;
    const std::uint8_t* bendCurve;
    const std::uint8_t* envelope;  // big-endian {duration, level} pairs; null: the default envelope
    const std::uint8_t* volSequence;
    const std::uint8_t* pitchSequence;
    const std::uint8_t* userData[SND_MAX_USERDATA];
    std::uint32_t userDataSize[SND_MAX_USERDATA];
    std::int32_t pitchSeqDepth;
    std::int32_t sampleRate;
    std::int32_t frames;
    std::int32_t loopStart;
    std::int32_t loopEnd;
    std::uint8_t* addressTable;  // the DSP path writes channel 0's address into its first word
    std::int32_t sampleOffset[SND_MAX_CHANNELS];
    std::int32_t loopDataOffset[SND_MAX_CHANNELS];
    const std::uint8_t* timeStretch[SND_MAX_CHANNELS];
    std::uint32_t timeStretchSize[SND_MAX_CHANNELS];
    std::uint16_t azimuth[SND_MAX_CHANNELS];
    const std::uint8_t* adpcm[SND_MAX_CHANNELS];
    const std::uint8_t* adpcmLoop[SND_MAX_CHANNELS];
    std::uint32_t start;  // where the timbre's items began
};

struct SNDSAMPLEFORMAT {
    std::uint16_t samplerate;
    std::uint8_t channels;
    std::uint8_t samplerep;
};

struct SNDSAMPLEATTR {
    std::int16_t detune;
    std::int8_t priority, vol, pan, fxlevel0, bendrange;
    std::uint8_t platformver;
    std::uint16_t rendermode;
    std::uint8_t padchar[2];
    std::uint16_t azimuth[SND_MAX_CHANNELS];
    const std::uint8_t* ptsdata[SND_MAX_CHANNELS];
    std::int32_t tsdatasize[SND_MAX_CHANNELS];
    const std::uint8_t* puserdata[SND_MAX_USERDATA];
    std::int32_t userdatasize[SND_MAX_USERDATA];
};

struct SNDSAMPLEDESC {
    std::int32_t totalframes;
    const std::uint8_t* psamples[SND_MAX_CHANNELS];
};

// Big-endian signed value of n bytes (0 to 4; 1 to 3 sign-extended).
[[nodiscard]] std::int32_t SNDI_getb(const void* data, int n);
// The next item: 1, 0 at the end tag, -1 for an item that leaves the image (recorded in the image).
int SNDI_gettag(SNDTAGINFO* info);
// One timbre at *position: 1 when another follows, 0 at the last, -1 when refused (recorded in the image).
int SNDI_parsetimbre(const Image::ImageView& image, std::uint32_t* position, SNDIPATCHHEADER* header);
void SND_attrsetdef(SNDSAMPLEATTR* attr);
// The records of a patch at `offset` of the image (its 4 leading bytes, then its timbres, or a "GSTR"
// header); sample offsets of main-processor data are added to `base`. False when refused.
bool SNDI_patchtohdr(const Image::ImageView& image, std::uint32_t offset, const std::uint8_t* base,
                     SNDSAMPLEFORMAT* format, SNDSAMPLEATTR* attr, SNDSAMPLEDESC* desc, std::uint8_t* generic);
// The next usable render mode of the platform's list for the header, or 0.
int SNDI_validrendermode(int* iterator, const SNDIPATCHHEADER* header);
