/*
 * Tries two text sources by key in turn, then falls back to widening the key's own bytes; a null
 * key gives an empty string.
 */
#include "frontend/screens/accounts/screen_text.h"

#include "entities/presentation/string_manager_services.h"
#include "framework/text/tx_data.h"

namespace ScreenText {

std::u16string Get(const char* key) {
    if (key == nullptr) {
        return {};
    }
    if (const char16_t* text = KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(key))) {
        return text;
    }
    if (iStringManagerServices* strings = Service<iStringManagerServices>::Get()) {
        if (const char16_t* text = strings->GetString(key)) {
            return text;
        }
    }
    std::u16string wide;
    for (const char* c = key; *c != '\0'; ++c) {
        // Without the unsigned char step, byte 0xE9 could sign-extend to 0xFFE9 instead of 0x00E9.
        wide += static_cast<char16_t>(static_cast<unsigned char>(*c));
    }
    return wide;
}

}  // namespace ScreenText
