/*
 * Forwards the calls of lower subsystems to the engine's own functions through one shared object
 * that keeps no state. InstallEngineServices puts that object in the service slot, where callers
 * find it, and RemoveEngineServices clears the slot. Failures of the stream calls that return a
 * value are mostly narrowed to a single fixed result.
 */
#include "audio/engine/snd_engine_services.h"

#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/streams/snd_stream.h"

namespace Snd {

namespace {
EngineServices gEngineServices;
}

bool EngineServices::IsInited() const {
    return System::IsInited();
}

void EngineServices::PlaySetDef(SNDPLAYOPTS* options) {
    SNDplaysetdef(options);
}

int EngineServices::OutputLatency() const {
    return SNDPROFILE_outputlatency();
}

int EngineServices::StreamCreateTap(STREAMHANDLE tap, const SNDPLAYOPTS& options, int channels, int milliseconds,
                                    void* buffer, int size) {
    // The tap moves from first argument to last, and the options go by address.
    const int stream = SNDSTRM_createtap(&options, channels, milliseconds, buffer, size, tap);
    return stream < 0 ? -1 : stream;
}

void EngineServices::StreamDestroy(int stream) {
    SNDSTRM_destroy(stream);
}

void EngineServices::StreamModifyHold(int request, int hold) {
    SNDSTRM_modifyhold(request, hold);
}

int EngineServices::StreamOverheadTap(int channels, int milliseconds) const {
    return SNDSTRM_overheadtap(channels, milliseconds);
}

void EngineServices::StreamPitchMult(int stream, int multiplier) {
    SNDSTRM_pitchmult(stream, multiplier);
}

int EngineServices::StreamQueueRequestId(int stream, int after, int chunkStreamRequest) {
    const int request = SNDSTRM_queuerequestid(stream, after, chunkStreamRequest);
    return request < 0 ? -1 : request;
}

int EngineServices::StreamStatus(int stream) const {
    // Left unset here, so currentrequest is read only once the call has succeeded.
    SNDSTREAMSTATUS status;
    return SNDSTRM_status(stream, &status) < 0 ? -1 : status.currentrequest;
}

int EngineServices::RequestStatus(int request) const {
    SNDREQUESTSTATUS status;
    // A failed query gives 0, not -1 as in StreamStatus, so callers cannot tell it from a request
    // at time 0.
    return SNDSTRM_requeststatus(request, &status) < 0 ? 0 : status.currenttime;
}

void EngineServices::EnterCritical() {
    SNDSYS_entercritical();
}

void EngineServices::LeaveCritical() {
    SNDSYS_leavecritical();
}

void InstallEngineServices() {
    // The first implementation installed stays; a repeated call changes nothing.
    if (Service<iSoundEngineServices>::Get() == nullptr) {
        Service<iSoundEngineServices>::Install(&gEngineServices);
    }
}

void RemoveEngineServices() {
    // Comparing addresses keeps another implementation in place if the slot holds one.
    if (Service<iSoundEngineServices>::Get() == &gEngineServices) {
        Service<iSoundEngineServices>::Install(nullptr);
    }
}

}  // namespace Snd
