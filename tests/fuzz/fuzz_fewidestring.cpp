// Front-end wide strings: escapes packed into special units and expanded back into buffers of every
// small size, on any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/memory/allocator_adaptors.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_wide_string.h"

// Reads one input three ways, as plain char, unsigned char and 16-bit text, and packs each into a
// wide string. Each string is then expanded into fixed buffers and into another wide string, whose
// text is packed once more. The strings live in an inner scope so that they are gone before the
// pool closes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 14)) {
        return 0;
    }
    InitFEngMemoryPool(&gSmem);
    {
        std::vector<char> narrow(data, data + size);
        // ConvertToSpecial is given no length, so this zero is what bounds its read.
        narrow.push_back('\0');
        // The extra unit stays zero as the terminator. Five bytes give three units: two filled,
        // low byte first, and one zero; the odd byte is dropped.
        std::vector<char16_t> wide(size / 2 + 1, 0);
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            wide[i / 2] = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        }
        FEWideString fromNarrow;
        fromNarrow.ConvertToSpecial(narrow.data());
        FEWideString fromUnsigned;
        fromUnsigned.ConvertToSpecial(reinterpret_cast<const unsigned char*>(narrow.data()));
        FEWideString fromWide;
        fromWide.ConvertToSpecial(wide.data());
        for (const FEWideString* s : {&fromNarrow, &fromUnsigned, &fromWide}) {
            for (std::size_t capacity = 0; capacity < 24; ++capacity) {
                // Each buffer has exactly the stated capacity, from 0 to 23, so a write past it
                // leaves the allocation.
                std::vector<char> out(capacity);
                std::vector<char16_t> outWide(capacity);
                (void)s->ConvertFromSpecial(out.data(), capacity);
                (void)s->ConvertFromSpecial(outWide.data(), capacity);
                (void)s->Convert(out.data(), capacity);
            }
            FEWideString back;
            if (!s->ConvertFromSpecial(back)) {
                __builtin_trap();  // a string always fits a target grown for it
            }
            FEWideString again;
            again.ConvertToSpecial(back.Get());
        }
    }
    CloseFEngMemoryPool();
    return 0;
}
