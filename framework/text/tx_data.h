// Localised text by string id. The string tables reach it through the string-table asset handler;
// until that handler feeds tables in, no text is found and callers show nothing.
#pragma once
#include <cstdint>

namespace KRELL {

class TxData {
public:
    // FNV-1 over the bytes of the name with A-Z folded to lower case; a null name hashes to 0.
    [[nodiscard]] static std::uint32_t GetLocalizedStringHash(const char* name);
    [[nodiscard]] static std::uint32_t GetFilenameHash(const char* name) { return GetLocalizedStringHash(name); }
    // The text of a string id, or null when no loaded table holds it.
    [[nodiscard]] static const char16_t* GetLocalizedString(std::uint32_t id);
};

}  // namespace KRELL
