// Sound streams: any bytes read as a memory stream of header, data and end chunks; the stream service
// parses them and the mixer plays what it takes, without reading outside the stream; a refused chunk says
// why.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/mixer/snd_mix.h"
#include "audio/engine/streams/snd_pktplay.h"
#include "audio/engine/streams/snd_stream.h"
#include "platform/ax/ax.h"

namespace {

constexpr std::size_t kFuzzStreamMax = 1u << 14;
constexpr int kFuzzSlices = 24;

int StartStreamOnce() {
    alignas(16) static std::uint8_t heap[0x37000];
    alignas(16) static std::uint8_t memory[64 * 1024];
    if (!Snd::System::IsInited()) {
        Host::Ax::Reset();
        Snd::System::SetVoices(Snd::kDeviceMainCpu, 8);
        Snd::System::SetVoices(Snd::kDeviceDsp, 48);
        Snd::Memory::SetHeap(Snd::kDeviceMainCpu, heap, sizeof(heap));
        if (Snd::System::Init(0) != 0) {
            return -1;
        }
    }
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    return SNDSTRM_create(&opts, 2, 8, memory, sizeof(memory));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int stream = StartStreamOnce();
    if (stream < 0 || size > kFuzzStreamMax) {
        return 0;
    }
    // The input, then an end chunk so that the memory request has its end.
    std::vector<std::uint8_t> bytes(data, data + size);
    const std::uint8_t end[8] = {'S', 'C', 'E', 'l', 8, 0, 0, 0};
    bytes.insert(bytes.end(), end, end + 8);
    if (SNDSTRM_queuemem(stream, 0, bytes.data(), static_cast<int>(bytes.size())) < 0) {
        return 0;
    }
    std::int32_t out[4][MIX_SLICE];
    std::int32_t* outputs[] = {out[0], out[1], out[2], out[3]};
    for (int slice = 0; slice < kFuzzSlices; ++slice) {
        SNDSYS_service();
        SNDSYS_entercritical();
        MIX_audioslice(outputs, MIX_SLICE);
        SNDPKTPLAYI_flushcallbackdata();
        SNDSYS_leavecritical();
    }
    const std::string& refusal = SNDSTRMI_refusal();
    if (!refusal.empty() && refusal.find("stream") == std::string::npos) {
        __builtin_trap();  // a refusal names the chunk it was made of
    }
    if (SNDSTRM_purge(stream) != 0) {
        __builtin_trap();
    }
    return 0;
}
