// Bitmap fonts: the file check, preparation of the texture shape and character lookups, on any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/text/alt_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    std::vector<std::uint8_t> file(data, data + size);  // prepared in place, so a copy
    KRELL::alt::Font font;
    if (font.Init("fuzz\\Fuzz.ttf", file.data(), static_cast<std::int32_t>(size)) == 0) {
        return 0;
    }
    const auto* table = font.GetCharacterTable();
    const std::size_t tableBytes = static_cast<std::size_t>(font.GetCharacterCount()) * font.CharStructSize();
    if (table < file.data() || table + tableBytes > file.data() + size) {
        __builtin_trap();  // a checked font keeps its table inside the file
    }
    for (std::size_t at = 0; at + 2 <= size; at += 2) {
        const auto code = static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
        const auto* record = font.GetUniCharacter(code);
        if (record != nullptr) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(record);
            if (p < table || p + font.CharStructSize() > table + tableBytes) {
                __builtin_trap();
            }
        }
        (void)font.GetCharacterAdvance(code);
    }
    font.Release();
    return 0;
}
