// The remote speaker's "WiiWAV" sounds: any bytes handed to the handler as a stream loads them (in the game
// heap, where voices address them), then, when taken, played on remote 0's speaker for a while and
// unloaded. A header whose addresses leave the data, or whose rate cannot be played, is refused, and what
// is taken plays only its own data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/memory/global_allocator.h"
#include "framework/services/asset_handler.h"
#include "input/speaker/wiimote_asset_handler.h"
#include "input/speaker/wiimote_speaker.h"
#include "platform/ax/ax.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"

namespace {

constexpr std::size_t kMaxSample = 16384;
constexpr const char* kPath = "Sounds\\Fuzz.wiiwav";

void Plug() {
    Host::Wpad::Reset();
    Host::Ax::Reset();
    gWiimoteSpeaker.ResetForTests();
    WiimoteSpeaker::InitForConnections();
    Host::Wpad::Connect(0, WPAD_DEV_CORE);
    for (int i = 0; i < 64 && Host::Wpad::RunCallbacks() > 0; ++i) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool simulated = [] {
        Host::Clock::SetMode(Host::Clock::Mode::Simulated);
        return true;
    }();
    static_cast<void>(simulated);
    if (size == 0 || size > kMaxSample) {
        return 0;
    }
    Plug();
    void* sample = KRELL::GlobalAllocator::GetSingleton()->Alloc(size, "FuzzWiiWav", 0, 32, 0);
    if (sample == nullptr) {
        return 0;
    }
    std::memcpy(sample, data, size);
    cVoskFileIdentifier id;
    id.SetFileName(kPath, "WiiWAV");
    const auto bytes = static_cast<std::uint32_t>(size);
    if (g_WiimoteAssetHandler.Init(sample, bytes, &id)) {
        gWiimoteSpeaker.PlaySampleUnique(WiimoteSpeaker::HashName("FUZZ.WIIWAV"), 0, 1.0f, 0);
        // The library's 3 ms audio frames, a simulation step each, for over half a second.
        for (int t = 0; t < 600; t += 3) {
            static_cast<void>(Host::Wpad::RunCallbacks());
            gWiimoteSpeaker.UpdateSim();
            Host::Ax::RunFrame();
            Host::AdvanceTimeMilliseconds(3);
        }
        gWiimoteSpeaker.StopAllSounds();
        Host::Ax::RunFrame();
        if (!g_WiimoteAssetHandler.DeInit(sample, bytes, &id)) {
            std::abort();  // taken, yet not registered
        }
    }
    gWiimoteSpeaker.ResetForTests();
    Host::Ax::Reset();
    KRELL::GlobalAllocator::GetSingleton()->Free(sample, 0);
    return 0;
}
