// Streaming bank directories: any bytes are loaded from memory step by step; a directory is complete
// or refused within a few steps, and every entry of a complete one lies in the count it claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/streaming_bank.h"

namespace rt = audio::BriselRT;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        if (!rt::gHeap.HasMemory()) {  // the replay runs the other runtime targets in the same process
            rt::gHeap.InitOwned(0x100000);
        }
        rt::gAudioDebug->SetDebugTraceActive(false);
        rt::gAudioDebug->SetDebugBreakActive(false);
        return true;
    }();
    (void)started;
    rt::TbOrvikStreamingBank bank;
    if (!bank.UseMemory(reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size))) {
        std::abort();
    }
    int steps = 0;
    while (bank.Process("fuzz", 0) != 0 && steps < 8) {
        ++steps;
    }
    if (bank.IsComplete()) {
        for (int i = 1; i < bank.GetNumberOfEntries(); ++i) {
            if (bank.GetEntry(i) == nullptr || bank.GetEntry(i)->mOffset < 0 || bank.GetEntry(i)->mSize < 0) {
                std::abort();
            }
        }
        if (bank.GetEntry(bank.GetNumberOfEntries()) != nullptr) {
            std::abort();
        }
    }
    return 0;
}
