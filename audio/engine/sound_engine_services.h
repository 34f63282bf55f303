// What lower subsystems call of the sound engine: its state and the streamed sounds fed from a chunk
// stream's tap, which the movie library plays its sound through. The sound engine installs the
// implementation; with the slot empty the sound engine counts as not started.
#pragma once
#include <cstdint>

#include "assets/chunk/chunk_stream.h"
#include "foundation/core/service.h"

// A play-options record; SNDplaysetdef fills it with the defaults.
struct SNDPLAYOPTS {
    std::int8_t vol;
    std::int8_t bend;  // 64: centre
    std::int8_t keynum;
    std::int8_t velocity;
    std::int8_t drylevel;
    std::int8_t fxlevel0;
    std::uint8_t pad[2];
    std::uint16_t azimuth;
    std::int16_t elevation;
    std::uint16_t pitchmult;  // 4.12
    std::uint16_t timemult;
    std::uint16_t tempomult;
    std::uint16_t pad2;
    std::uint16_t lowpasscutoff;
    std::uint16_t highpasscutoff;
};
static_assert(sizeof(SNDPLAYOPTS) == 24);

inline constexpr int kSndNormalPitch = 4096;
inline constexpr int kSndMaxPitch = 0x4000;

class iSoundEngineServices {
public:
    virtual ~iSoundEngineServices() = default;
    [[nodiscard]] virtual bool IsInited() const = 0;      // Snd::System::IsInited
    virtual void PlaySetDef(SNDPLAYOPTS* options) = 0;    // SNDplaysetdef
    [[nodiscard]] virtual int OutputLatency() const = 0;  // SNDPROFILE_outputlatency, milliseconds
    // SNDSTRM_createtap(tap, options, channels, milliseconds, buffer, size): the stream, or -1.
    virtual int StreamCreateTap(STREAMHANDLE tap, const SNDPLAYOPTS& options, int channels, int milliseconds,
                                void* buffer, int size) = 0;
    virtual void StreamDestroy(int stream) = 0;                                             // SNDSTRM_destroy
    virtual void StreamModifyHold(int request, int hold) = 0;                               // SNDSTRM_modifyhold
    [[nodiscard]] virtual int StreamOverheadTap(int channels, int milliseconds) const = 0;  // SNDSTRM_overheadtap
    virtual void StreamPitchMult(int stream, int multiplier) = 0;                           // SNDSTRM_pitchmult
    // SNDSTRM_queuerequestid(stream, after, chunk-stream request): the request, held, or -1.
    virtual int StreamQueueRequestId(int stream, int after, int chunkStreamRequest) = 0;
    [[nodiscard]] virtual int StreamStatus(int stream) const = 0;    // SNDSTRM_status: the current request
    [[nodiscard]] virtual int RequestStatus(int request) const = 0;  // SNDSTRM_requeststatus: position, ms
    virtual void EnterCritical() = 0;                                // SNDSYS_entercritical
    virtual void LeaveCritical() = 0;                                // SNDSYS_leavecritical
};

// The sound engine's nesting critical section for a scope.
class SndCriticalSection {
public:
    explicit SndCriticalSection(iSoundEngineServices& sound) : mSound(sound) { mSound.EnterCritical(); }
    ~SndCriticalSection() { mSound.LeaveCritical(); }
    SndCriticalSection(const SndCriticalSection&) = delete;
    SndCriticalSection& operator=(const SndCriticalSection&) = delete;

private:
    iSoundEngineServices& mSound;
};
