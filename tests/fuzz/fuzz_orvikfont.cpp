// The render framework's bitmap fonts: the file check, loading (palette ramp, texture and material)
// and character lookups, on any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/os/os_report.h"
#include "render/framework/text/orvik_font.h"
#include "tests/fuzz/font_managers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    if (!fuzz_fonts::StartFontManagers()) {
        return 0;
    }
    Host::ReportCapture quiet;
    std::vector<char> file(data, data + size);  // written in place, so a copy
    KRELL::RFW::cOrvikFont font;
    if (!font.Load("Fuzz", file.data(), static_cast<std::int32_t>(size), "FE")) {
        return 0;
    }
    const auto* begin = reinterpret_cast<const std::uint8_t*>(file.data());
    for (std::size_t at = 0; at + 2 <= size; at += 2) {
        const auto* record = font.GetUniCharacter(static_cast<std::uint32_t>(data[at] << 8 | data[at + 1]));
        const auto* p = reinterpret_cast<const std::uint8_t*>(record);
        if (record != nullptr && (p < begin || p + font.CharStructSize() > begin + size)) {
            __builtin_trap();  // a loaded font keeps its records inside the file
        }
    }
    font.UnLoad();
    return 0;
}
