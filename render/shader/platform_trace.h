// The program's diagnostic hooks: the printf-style trace, the wide-text formatting that feeds it, and
// the border flash of the memory-failure handlers.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Formats the message by the C library's printf rules into 2048 characters (a longer message is cut)
// and prints it through the console output. The caller ends the message with "\n"; no prefix, line
// end or time stamp is added.
void PlatformTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats a wide format with its arguments into 2048 wide characters and converts the result to
// UTF-8 into dst: at most capacity bytes, always terminated.
void vswprintftombs(char* dst, std::size_t capacity, const char16_t* format, std::va_list args);

namespace BorderFlash {
enum eBorderColours : std::uint32_t {};
// Does nothing on this platform; the memory-failure handlers call it while the heaps are exhausted.
inline void FlashColours(eBorderColours, eBorderColours, bool) {}
}  // namespace BorderFlash
