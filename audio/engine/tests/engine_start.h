// Starts the sound engine as the game does (32 banks, 16 streams, 8 + 48 voices, no equal-priority
// stealing, a 0x37000-byte heap) over a fresh audio library, and shuts it down again.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "audio/engine/core/snd_system.h"
#include "platform/ax/ax.h"

namespace engine_start {

inline constexpr int kGameHeapBytes = 0x37000;

inline void Start(bool stealEqualPriority = false) {
    alignas(16) static std::uint8_t heap[kGameHeapBytes];
    Host::Ax::Reset();
    Snd::System::SetMaxBanks(32);
    Snd::System::SetMaxStreams(16);
    Snd::System::SetVoices(Snd::kDeviceMainCpu, 8);
    Snd::System::SetVoices(Snd::kDeviceDsp, 48);
    Snd::System::SetStealEqualPriorityVoices(stealEqualPriority);
    Snd::Memory::SetHeap(Snd::kDeviceMainCpu, heap, sizeof(heap));
    ASSERT_EQ(Snd::System::Init(0), 0);
    ASSERT_TRUE(Snd::System::IsInited());
}

inline void Stop() {
    Snd::System::Restore();
    Host::Ax::Reset();
}

}  // namespace engine_start
