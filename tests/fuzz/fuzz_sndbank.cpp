// Sample bank images: any bytes registered as a bank; a refused image says why, and every patch of an
// accepted one describes itself and plays at a few keys without reading outside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "platform/ax/ax.h"
#include "platform/os/os_address_space.h"

namespace {

constexpr std::uint32_t kFuzzBankMax = 1u << 16;
constexpr Host::ConsoleAddress kFuzzBankAt = Host::kMem2Base + Host::kMem2Size - 2 * kFuzzBankMax;

bool StartSoundOnce() {
    alignas(16) static std::uint8_t heap[0x37000];
    Host::Ax::Reset();
    Snd::System::SetMaxBanks(4);
    Snd::System::SetVoices(Snd::kDeviceMainCpu, 8);
    Snd::System::SetVoices(Snd::kDeviceDsp, 48);
    Snd::Memory::SetHeap(Snd::kDeviceMainCpu, heap, sizeof(heap));
    return Snd::System::Init(0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartSoundOnce();
    if (!started || size > kFuzzBankMax) {
        return 0;
    }
    // The bank lies in console memory, with a guard of bytes after it that the checks must never reach.
    auto* at = static_cast<std::uint8_t*>(Host::AddressSpace::ToHost(kFuzzBankAt));
    if (size > 0) {
        std::memcpy(at, data, size);
    }
    const Image::ImageView image("fuzz.bnk", reinterpret_cast<std::byte*>(at), static_cast<std::uint32_t>(size),
                                 kFuzzBankAt);
    int bank = -1;
    const int added = SNDbankadd(&bank, image);
    if (added != SNDBANK_ADDED) {
        if (SNDBANKI_refusal().find("fuzz.bnk") == std::string::npos) {
            __builtin_trap();  // a refusal always names the image
        }
        return 0;
    }
    for (int patch = 0; patch < 8; ++patch) {
        SNDSAMPLEFORMAT format;
        SNDSAMPLEATTR attr;
        SNDSAMPLEDESC desc;
        static_cast<void>(SNDBANK_patchinfo(bank, patch, &format, &attr, &desc));
        for (const int key : {0, 60, 127}) {
            SNDPLAYOPTS opts;
            SNDplaysetdef(&opts);
            opts.keynum = static_cast<std::int8_t>(key);
            const int handle = SNDBANK_play(bank, patch, &opts);
            if (handle >= 0) {
                SNDSYS_entercritical();
                SNDVOICEI_serve();
                SNDSYS_leavecritical();
            }
        }
    }
    if (SNDbankremove(-1) != 0) {
        __builtin_trap();
    }
    return 0;
}
