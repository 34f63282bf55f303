// The engine's own formatting of 16-bit text, and its conversion to UTF-8 for the console.
//
// Conversions: %d %i %u %x %X %o %c %s %% with the flags '-', '0', '+', ' ', a width and a precision
// (numbers or '*') and the length modifiers h, hh, l, ll, z. In a wide format %s and %ls take 16-bit
// text (const char16_t*) and %hs takes narrow text (const char*, one byte a character); %c takes a
// 16-bit character. A null text prints as "(null)". An unknown conversion is copied as it stands.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

namespace KRELL::Text {

// Writes at most capacity - 1 characters and a terminator (nothing when capacity is 0); returns the
// length the whole text would have, so a result of capacity or more means it was cut.
std::size_t VFormat(char16_t* dst, std::size_t capacity, const char16_t* format, std::va_list args);
std::size_t Format(char16_t* dst, std::size_t capacity, const char16_t* format, ...);

[[nodiscard]] std::size_t Length(const char16_t* text);

// Copies at most capacity - 1 characters and terminates; returns the characters copied.
std::size_t Copy(char16_t* dst, std::size_t capacity, const char16_t* src);

// Converts 16-bit text to UTF-8: at most capacity - 1 bytes and a terminator, never a partial
// character; a lone surrogate becomes U+FFFD. Returns the bytes written before the terminator.
std::size_t ToUtf8(char* dst, std::size_t capacity, const char16_t* text);
[[nodiscard]] std::string ToUtf8(const std::u16string& text);

// Narrow text (one byte a character) widened to 16 bits.
[[nodiscard]] std::u16string Widen(const char* text);

}  // namespace KRELL::Text
