/*
 * Vets a sample's header against the asset's real size, each check relying on the ones before it.
 */
#include "input/speaker/wiiwav_header.h"

bool CheckWiiWav(const void* data, std::uint32_t size, const char** why) {
    const auto fail = [why](const char* reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    if (data == nullptr || size < sizeof(WiiWavHeader)) {
        return fail("shorter than its header");
    }
    const auto& h = *static_cast<const WiiWavHeader*>(data);
    // Two units per data byte, in 64 bits so doubling cannot overflow: a 100-byte asset has 4 data
    // bytes, so addresses 0 to 7.
    const std::uint64_t nibbles = 2ull * (size - sizeof(WiiWavHeader));
    const std::uint32_t rate = h.sample_rate;
    if (rate == 0 || rate > 96000) {
        return fail("sample rate out of range");
    }
    // A header-only asset has 0 units and always fails here.
    if (h.end_address >= nibbles) {
        return fail("end address past the data");
    }
    if (h.current_address > h.end_address) {
        return fail("start address past the end");
    }
    // The end is already proven inside the data, so it bounds this too; without the flag the loop
    // start goes unchecked.
    if (h.loop_flag != 0 && h.loop_start > h.end_address) {
        return fail("loop start past the end");
    }
    return true;
}
