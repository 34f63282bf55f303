// What lower subsystems call of the audio runtime's main module (KRELL::Framework::AudioMain).
#pragma once
#include "foundation/core/service.h"

class iAudioRuntimeServices {
public:
    virtual ~iAudioRuntimeServices() = default;
    // True when every requested emitter stop has finished.
    [[nodiscard]] virtual bool AllStopsComplete() = 0;
    // Drives pending sound-bank loads; non-zero while they still need time.
    virtual int ProcessBankLoading() = 0;
    // Releases spare memory of the mixer and of the static allocators of the audio services.
    virtual void TrimStaticAllocators() = 0;
    // The per-frame audio step: mixer, services and synchronous tasks.
    virtual void Update() = 0;
};
