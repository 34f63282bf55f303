// The string table of the text game, on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "world/strings/text_string_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    StringManager::cTextStringDatabase strings;
    std::string error;
    const bool read = strings.Load(text.data(), text.size(), &error);
    if (read != error.empty() || (read && strings.Count() == 0)) {
        __builtin_trap();  // a taken table holds texts, a refused one says why
    }
    (void)strings.GetString("Go00a");
    return 0;
}
