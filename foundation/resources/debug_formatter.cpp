/*
 * Builds debug lines in a caller's buffer by appending one piece after another, and looks after
 * the shared formatter that does so. FormatLine packs its variable arguments and hands them to the
 * virtual Format. The class's own operator new and delete draw on Manager::sAllocator, so
 * CreateInstance has to come before the formatter can be used.
 */
#include "foundation/resources/debug_formatter.h"

#include <cstdio>
#include <cstring>

namespace zt::core::debug {

namespace debug_formatter {

// Appends printf-style text after what destination holds, never past size bytes.
void Append(char* destination, std::size_t size, const char* format, std::va_list args) {
    // The destination must already hold a terminated string. With size 8 and "abcde" present, 3
    // bytes remain, so at most two characters and the terminator are added; a full buffer is left
    // as it is.
    const std::size_t length = std::strlen(destination);
    if (length + 1 < size) {
        std::vsnprintf(destination + length, size - length, format, args);
    }
}

void AppendText(char* destination, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void AppendText(char* destination, std::size_t size, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    Append(destination, size, format, args);
    va_end(args);
}

}  // namespace debug_formatter

bool IFormatter::FormatLine(char* destination, std::size_t size, const Channel& channel, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const bool result = Format(destination, size, channel, format, args);
    va_end(args);
    return result;
}

void* IFormatter::operator new(std::size_t size) noexcept {
    // A descriptor holds 32-bit sizes, so a larger request is refused before the cast can shorten
    // it.
    if (Manager::sAllocator == nullptr || size > UINT32_MAX) {
        return nullptr;
    }
    // At least the host's pointer alignment, as the object holds one.
    constexpr std::uint32_t kAlignment = alignof(void*) > 4 ? alignof(void*) : 4;
    return Manager::sAllocator->DoAllocate(ResourceDescriptor(static_cast<std::uint32_t>(size), kAlignment), nullptr)
        .GetMemory();
}

// Uses the allocator held now, not one recorded with the block, so sAllocator must still be the
// one that supplied it.
void IFormatter::operator delete(void* block) noexcept {
    if (block != nullptr && Manager::sAllocator != nullptr) {
        Manager::sAllocator->DoFree(Resource(block));
    }
}

bool Formatter::Format(char* destination, std::size_t size, const Channel& channel, const char* format,
                       std::va_list args) {
    using debug_formatter::AppendText;
    if (size == 0) {
        return true;
    }
    // Each append starts at the end of the text already there, so the buffer must begin as an
    // empty string.
    destination[0] = '\0';
    const bool located = channel.file != nullptr;
    if ((channel.flags & Channel::kShowName) != 0) {
        AppendText(destination, size, "%s,", channel.name);
    }
    if (located && (channel.flags & Channel::kShowFile) != 0) {
        AppendText(destination, size, "%s,", channel.file);
    }
    if (located && (channel.flags & Channel::kShowLine) != 0) {
        char number[32];
        std::snprintf(number, sizeof(number), "%d", channel.line);
        AppendText(destination, size, "%s,", number);
    }
    if ((channel.flags & Channel::kShowDate) != 0) {
        AppendText(destination, size, "%s,", "Date not available on this platform");
    }
    if ((channel.flags & Channel::kShowTime) != 0) {
        AppendText(destination, size, "%s,", "Time not available on this platform");
    }
    debug_formatter::Append(destination, size, format, args);
    if ((channel.flags & Channel::kNewline) != 0) {
        AppendText(destination, size, "\n");
    }
    return true;
}

void Manager::CreateInstance(IResourceAllocator* allocator) {
    // Set first, because the new below takes its memory from sAllocator.
    sAllocator = allocator;
    IFormatter* formatter = new Formatter();
    if (formatter != nullptr) {
        sFormatter = formatter;
    }
}

void Manager::DestroyInstance() {
    delete sFormatter;
    sFormatter = nullptr;
}

}  // namespace zt::core::debug
