// The engine's own 32-bit address space: MEM1 and MEM2 of the console's sizes, side by side in one
// reserved host region. A console address is an offset from the region's base; 0 means none, so the
// first page is never handed out.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Host {

using ConsoleAddress = std::uint32_t;

inline constexpr std::uint32_t kMem1Size = 0x01800000;  // 24 MiB
inline constexpr std::uint32_t kMem2Size = 0x04000000;  // 64 MiB
inline constexpr ConsoleAddress kMem1Base = 0x00000000;
inline constexpr ConsoleAddress kMem2Base = kMem1Base + kMem1Size;
inline constexpr std::uint32_t kRegionSize = kMem1Size + kMem2Size;
inline constexpr std::uint32_t kReservedPage = 0x1000;  // address 0 stays "none"

class AddressSpace {
public:
    // The region is reserved on first use, so static constructors may rely on it.
    [[nodiscard]] static std::byte* Base();

    // Host pointer of a console address; null for 0 or an address outside the region.
    [[nodiscard]] static void* ToHost(ConsoleAddress address);
    // Console address of a host pointer; 0 for null or a pointer outside the region.
    [[nodiscard]] static ConsoleAddress ToConsole(const void* pointer);
    // True when [address, address + size) lies inside the region (and above the reserved page).
    [[nodiscard]] static bool Contains(ConsoleAddress address, std::uint32_t size);
    [[nodiscard]] static bool ContainsHost(const void* pointer, std::size_t size);
};

}  // namespace Host
