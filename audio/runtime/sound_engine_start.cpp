/*
 * Configures and starts the sound engine, and offers that start to other code through
 * iSoundStartServices. The service object installs itself during static initialisation, so a
 * caller needs only the interface.
 */
#include "audio/runtime/sound_engine_start.h"

#include <cstdint>

#include "audio/engine/core/snd_system.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/mixer/snd_unpackl3.h"
#include "audio/engine/snd_engine_services.h"
#include "framework/services/sound_start_services.h"

namespace audio {

namespace {

alignas(64) std::uint8_t gSoundHeap[kSoundHeapBytes];

class cSoundStartServices final : public iSoundStartServices {
public:
    cSoundStartServices() { Service<iSoundStartServices>::Install(this); }
    bool StartEngine() override { return StartSoundEngine(); }
};

cSoundStartServices gSoundStartServices;

}  // namespace

bool StartSoundEngine() {
    // A repeated call must not set the limits or hand over the heap again under a running engine.
    if (Snd::System::IsInited()) {
        return true;
    }
    SNDSYS_linkqvlayer3();
    Snd::System::VectorToOrvik6();
    Snd::System::SetMaxBanks(32);
    Snd::System::SetMaxStreams(16);
    Snd::System::SetStealEqualPriorityVoices(false);
    SNDSYS_linkmaincpumixer();
    Snd::System::SetVoices(Snd::kDeviceMainCpu, 8);
    Snd::System::SetVoices(Snd::kDeviceDsp, 48);
    Snd::Memory::SetHeap(Snd::kDeviceMainCpu, gSoundHeap, kSoundHeapBytes);
    // The engine's services are installed only when both the result and the engine's own state
    // report success.
    if (Snd::System::Init(0x90D01) < 0 || !Snd::System::IsInited()) {
        return false;
    }
    Snd::InstallEngineServices();
    return true;
}

void StopSoundEngine() {
    // Undoes the start in reverse: the services go before the engine is restored.
    Snd::RemoveEngineServices();
    Snd::System::Restore();
}

}  // namespace audio
