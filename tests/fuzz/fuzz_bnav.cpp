// Button-navigation graphs: any bytes registered as a file, then looked up for many buttons and every
// direction with a small output array.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/engine/button_nav.h"
#include "platform/os/os_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Host::ReportCapture quiet;
    static ButtonNavManager manager;
    manager.Reset();
    const std::vector<std::uint8_t> file(data, data + size);
    manager.OnLoad(file.data(), file.size(), "fuzz.bnav");
    const IButtonNav* nav = manager.FindButtonNav(ButtonNavManager::GetFilenameHash("fuzz.fng"));
    if (nav == nullptr) {
        __builtin_trap();  // a file is always registered
    }
    // Keys worth asking for: every 32-bit word of the input, big-endian, at every offset.
    for (std::size_t at = 0; at + 4 <= size && at < 512; ++at) {
        const std::uint32_t key =
            static_cast<std::uint32_t>(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        for (std::int32_t d = 0; d < 4; ++d) {
            std::uint32_t out[3];
            if (nav->FindNav(key, static_cast<ButtonNavDirection::Enum>(d), out, 3) > 3) {
                __builtin_trap();
            }
        }
    }
    manager.OnUnload(file.data());
    return 0;
}
