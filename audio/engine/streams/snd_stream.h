// Streams: long sounds played from a chunked byte stream instead of from memory. Each stream owns a
// packet player and a chunk streamer (a file streamer it makes, or a tap its caller feeds). Callers queue
// requests; the stream service pulls chunks, turns "SCHl" headers into the sound's format and "SCDl"
// data into packets, and follows each request as its frames are played. A stream handle is its slot;
// a request handle is the slot in its low byte and a counter above it.
#pragma once
#include <cstdint>
#include <string>

#include "assets/chunk/chunk_stream.h"
#include "audio/engine/sound_engine_services.h"

inline constexpr int SNDSTRM_MAX_STREAMS = 32;
inline constexpr int SNDSTRM_MAX_CHANNELS = 6;
inline constexpr std::uint32_t SNDSTRM_HEADER = 0x6C484353;  // "SCHl" read little-endian
inline constexpr std::uint32_t SNDSTRM_DATA = 0x6C444353;    // "SCDl"
inline constexpr std::uint32_t SNDSTRM_END = 0x6C454353;     // "SCEl"
inline constexpr float SNDSTRM_DEFAULT_AZIMUTH = -1000000.0f;

namespace Snd {
// Where each channel of a sound of n channels (the row) sits around a stream's direction, in units of
// 256 of a turn: the engine's default spread for that many channels.
inline constexpr std::uint8_t gAzimuthSpacingsLut[SNDSTRM_MAX_CHANNELS + 1][SNDSTRM_MAX_CHANNELS] = {
    {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},
    {0xE0, 0x20, 0, 0, 0, 0},
    {0xE0, 0x00, 0x20, 0, 0, 0},
    {0xE0, 0x20, 0xA0, 0x60, 0, 0},
    {0xE0, 0x00, 0x20, 0xA0, 0x60, 0},
    {0xE0, 0x00, 0x20, 0xA0, 0x60, 0x00},
};
}  // namespace Snd

struct SNDSTREAMSTATUS {
    std::int32_t outstandingrequests;
    std::int32_t currentrequest;
    std::int32_t timebuffered;  // ms
};

struct SNDREQUESTSTATUS {
    std::int32_t state;  // 0 not started, 1 queued behind, 2 playing, 3 done
    std::int32_t currenttime;
    std::int32_t timetoend;
    std::int32_t timebuffered;
};

// Bytes of the caller's memory a stream of `requests` requests and `entries` packets takes; a file
// stream's memory holds its streamer's ring beyond that.
[[nodiscard]] int SNDSTRM_overhead(int requests, int entries);
[[nodiscard]] int SNDSTRM_overheadtap(int requests, int entries);
// The stream, -9 when no slot, packet player or streamer can be had.
int SNDSTRM_create(const SNDPLAYOPTS* opts, int requests, int entries, void* memory, int size);
int SNDSTRM_createtap(const SNDPLAYOPTS* opts, int requests, int entries, void* memory, int size,
                      STREAMHANDLE streamer);
// The request handle; -8 for a bad stream, -13 with no request free, -1 when the streamer refuses. A
// memory request is the chunks up to and including the first end chunk within the `size` bytes the
// memory holds; -1 when there is none.
int SNDSTRM_queuefile(int stream, int hold, const char* file, int offset);
int SNDSTRM_queuemem(int stream, int hold, const void* memory, int size);
int SNDSTRM_queuerequestid(int stream, int hold, int requestid);
int SNDSTRM_purge(int stream);
int SNDSTRM_destroy(int stream);
int SNDSTRM_status(int stream, SNDSTREAMSTATUS* status);
int SNDSTRM_requeststatus(int request, SNDREQUESTSTATUS* status);
// Hold in ms: below 0 for ever, 0 none; a request is held until that much is buffered.
int SNDSTRM_modifyhold(int request, int hold);
int SNDSTRM_setvol(int stream, int channel, float vol);
// Degrees clockwise from the front, for every channel (-1: spread by the spacing table) or one
// channel alone; SNDSTRM_DEFAULT_AZIMUTH puts the channels back at the layout's defaults. Until the
// first call a stream plays at the defaults.
int SNDSTRM_setazimuth(int stream, int channel, float azimuth);
int SNDSTRM_fxlevel(int stream, int bus, int level);
int SNDSTRM_drylevel(int stream, int level);
int SNDSTRM_lowpass(int stream, int value);
int SNDSTRM_pitchmult(int stream, int mult);
int SNDSTRM_timemult(int stream, int mult);
[[nodiscard]] int SNDSTRM_getprogvol(int stream);
int SNDSTRM_setgreedylevel(int stream, int level);
// The data rate in bytes a second of a format's sample data.
[[nodiscard]] int SNDSTRMI_calcdatarate(int rate, int channels, int codec);
// The stream service (a service client of the engine, run by SNDSYS_service).
void SNDSTRMI_service();
// Why the last header or data chunk was refused (image and offset), or empty.
[[nodiscard]] const std::string& SNDSTRMI_refusal();
