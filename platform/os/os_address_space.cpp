/*
 * Maps one zero-filled host region on first use and, from its fixed base, turns 32-bit offsets
 * into pointers and back, with 0 and null answering for whatever lies outside.
 */
#include "platform/os/os_address_space.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

#include "platform/os/os_leak_check.h"

namespace Host {

namespace {

std::byte* Reserve() {
    void* p = mmap(nullptr, kRegionSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        std::fprintf(stderr, "Host::AddressSpace - FATAL cannot reserve %u bytes for the console arenas\n",
                     kRegionSize);
        std::abort();
    }
    // The reserved page traps every use of console address 0.
    mprotect(p, kReservedPage, PROT_NONE);
    // Starts past the protected page, since reading that page would fault.
    AddLeakRoots(static_cast<std::byte*>(p) + kReservedPage, kRegionSize - kReservedPage);
    return static_cast<std::byte*>(p);
}

}  // namespace

std::byte* AddressSpace::Base() {
    static std::byte* const base = Reserve();
    return base;
}

void* AddressSpace::ToHost(ConsoleAddress address) {
    if (address < kReservedPage || address >= kRegionSize) {
        return nullptr;
    }
    return Base() + address;
}

ConsoleAddress AddressSpace::ToConsole(const void* pointer) {
    if (pointer == nullptr) {
        return 0;
    }
    const auto* p = static_cast<const std::byte*>(pointer);
    const std::byte* base = Base();
    if (p < base + kReservedPage || p >= base + kRegionSize) {
        return 0;
    }
    return static_cast<ConsoleAddress>(p - base);
}

bool AddressSpace::Contains(ConsoleAddress address, std::uint32_t size) {
    // Comparing with the room left avoids a 32-bit sum that wraps: 0x05000000 + 0xFF000000 would
    // give 0x04000000 and pass, yet 0x00800000 bytes remain. An empty range at the region's very
    // end passes.
    return address >= kReservedPage && address <= kRegionSize && size <= kRegionSize - address;
}

bool AddressSpace::ContainsHost(const void* pointer, std::size_t size) {
    const ConsoleAddress address = ToConsole(pointer);
    // The size is tested before the cast, which would cut 0x100000010 to 0x10.
    return address != 0 && size <= kRegionSize && Contains(address, static_cast<std::uint32_t>(size));
}

}  // namespace Host
