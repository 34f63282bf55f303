// Texts of card-status messages: the host's text of an id with its numbered parameters filled in.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "save/memvocard/memvo_types.h"

namespace Memvo::Locale {

inline constexpr int kTextBuffers = 5;         // the five latest texts stay valid
inline constexpr int kTextBufferChars = 1024;  // the terminator included

// One parameter: a wide text or a number; the argument-type string says which is used.
struct TextArg {
    TextArg(const char16_t* text) : mText(text) {}
    TextArg(int number) : mNumber(number) {}
    const char16_t* mText = nullptr;
    std::int64_t mNumber = 0;
};

void SetTextCallback(GetStringCallback callback);

// The text of `id` with "%k" replaced by argument k (1-based), whose type is character k of `types`:
// 's' a text, 'd' a decimal number; other types and missing arguments insert nothing. '"' is dropped.
// Null when the host has no text for the id. The result is cut to fit its buffer and terminated.
[[nodiscard]] const char16_t* GetString(int id, const char* types, std::initializer_list<TextArg> args = {});

}  // namespace Memvo::Locale
