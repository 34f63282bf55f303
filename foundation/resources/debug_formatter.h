// The engine core's debug output formatter: one line per message, prefixed with what the channel
// asks to show. The formatter's memory comes from the allocator given to the manager.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "foundation/resources/resource_allocator.h"

namespace zt::core::debug {

struct Channel {
    enum : std::uint32_t {
        kShowName = 1u << 0,
        kShowFile = 1u << 1,
        kShowLine = 1u << 2,
        kShowDate = 1u << 3,
        kShowTime = 1u << 4,
        kNewline = 1u << 5,
    };

    const char* name = "";
    std::uint32_t flags = 0;
    const char* file = nullptr;  // the source location, when the channel carries one
    int line = 0;
};

class IFormatter {
public:
    virtual ~IFormatter() = default;
    // Builds one line into destination (size bytes, terminator included); always true.
    virtual bool Format(char* destination, std::size_t size, const Channel& channel, const char* format,
                        std::va_list args) = 0;
    bool FormatLine(char* destination, std::size_t size, const Channel& channel, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    // Memory from Manager::sAllocator; null when it has none (the object is then not constructed).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

class Formatter final : public IFormatter {
public:
    bool Format(char* destination, std::size_t size, const Channel& channel, const char* format,
                std::va_list args) override;
};

class Manager {
public:
    // Keeps the allocator and makes the formatter from it; the formatter is installed only when that works.
    static void CreateInstance(IResourceAllocator* allocator);
    // Gives the formatter back to the allocator it came from.
    static void DestroyInstance();

    static inline IResourceAllocator* sAllocator = nullptr;
    static inline IFormatter* sFormatter = nullptr;
};

}  // namespace zt::core::debug
