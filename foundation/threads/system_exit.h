// Exit functions and the processor record of the system library. Nothing in this system calls the
// exit functions: there is no orderly shutdown.
#pragma once
#include <cstdint>

using SYSTEMEXITFN = void (*)();

inline constexpr int kExitFunctionSlots = 64;

// Stores the function in the first empty slot, unless it is there already or every slot is taken.
void SYSTEM_addexit(SYSTEMEXITFN function);

// The processor information record: nothing fills it.
struct CPUINFO {
    std::uint32_t words[5];
};
[[nodiscard]] CPUINFO* CPU_getinfo();

namespace SystemExit {
extern SYSTEMEXITFN exitfunctions[kExitFunctionSlots];
}
