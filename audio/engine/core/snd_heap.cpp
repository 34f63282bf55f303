/*
 * Manages the sound engine's heap inside one block that the caller provides. Its state lives in
 * that block, as control fields and records; only gBlock stands outside, and while it is null
 * there is no heap. Data grows up from dataBase and records grow down from tableEnd, so the two
 * share the room between them. SNDMEMI_init must come first; allocation and release then keep the
 * records sorted and without holes. Neither takes a lock, while SNDMEM_report enters the critical
 * section.
 */
#include "audio/engine/core/snd_heap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/engine/core/snd_system.h"
#include "platform/os/os_report.h"

namespace snd_heap {

// The control block, 24 bytes at the block's start, as offsets from the block.
struct Control {
    std::uint32_t dataBase;
    std::uint32_t tableEnd;
    std::uint32_t total;
    // The highest end a new allocation may have, counted from dataBase and not from the block. It
    // falls by 8 with each record added and rises by 8 with each one removed.
    std::uint32_t limit;
    // The smallest room yet seen between a new allocation's end and the limit. A release does not
    // raise it, which makes it a peak mark.
    std::uint32_t lowestFree;
    std::int32_t negatedCount;
};
static_assert(sizeof(Control) == 24);

std::uint8_t* gBlock = nullptr;

Control& C() {
    return *reinterpret_cast<Control*>(gBlock);
}

int Count() {
    return -C().negatedCount;
}

// Record i (0 is the lowest offset) lies i slots below the table end.
SNDMEMREC& Record(int i) {
    return *reinterpret_cast<SNDMEMREC*>(gBlock + C().tableEnd - 8u * static_cast<std::uint32_t>(i));
}

std::uint8_t* Data() {
    return gBlock + C().dataBase;
}

}  // namespace snd_heap

using snd_heap::C;
using snd_heap::Record;

void SNDMEMI_init(void* block, int size) {
    auto* const bytes = static_cast<std::uint8_t*>(block);
    std::memset(bytes, 0, static_cast<std::size_t>(size));
    snd_heap::gBlock = bytes;
    const auto start = reinterpret_cast<std::uintptr_t>(bytes);
    const std::uintptr_t base = (start + 24 + 15) & ~static_cast<std::uintptr_t>(15);
    snd_heap::Control& c = C();
    c.dataBase = static_cast<std::uint32_t>(base - start);
    c.tableEnd = static_cast<std::uint32_t>(size - 8);
    c.total = static_cast<std::uint32_t>(size);
    // 47 is 24 + 15 + 8: the control block, the worst alignment and the first record's slot. A
    // block of 1024 bytes starts with a limit of 977.
    c.limit = static_cast<std::uint32_t>(size - 47);
    c.lowestFree = static_cast<std::uint32_t>(size - 15);
    c.negatedCount = 0;
}

void SNDMEMI_restore() {
    snd_heap::gBlock = nullptr;
}

void* SNDMEMI_allocz(int size) {
    if (snd_heap::gBlock == nullptr || size < 0) {
        return nullptr;
    }
    const std::uint32_t want = (static_cast<std::uint32_t>(size) + 15u) & ~15u;
    snd_heap::Control& c = C();
    const int count = snd_heap::Count();
    std::uint32_t start = 0;
    // Gap i lies between the end of record i - 1 and the start of record i; i == count stands for
    // the room after the last one. With records {0, 112} and {112, 32}, freeing the first lets a
    // 16-byte request land at offset 0 again.
    for (int i = 0; i <= count; ++i) {
        std::uint32_t end = i < count ? Record(i).offset : c.limit;
        if (end > c.limit) {
            end = c.limit;
        }
        if (end >= start && end - start >= want) {
            // The table's new slot must not reach into a block (the limit alone lets an old block that
            // reached higher than today's limit be overwritten as the table grows).
            const std::uint32_t top = count > 0 && i < count ? Record(count - 1).offset + Record(count - 1).size
                                                              : start + want;
            // Giving up here loses nothing, as a later gap would have the same top or a higher
            // one.
            if (c.dataBase + top > c.tableEnd - 8u * static_cast<std::uint32_t>(count)) {
                return nullptr;
            }
            // Shifts from the far end, so no record is overwritten before it is copied.
            for (int j = count; j > i; --j) {
                Record(j) = Record(j - 1);
            }
            Record(i) = SNDMEMREC{start, want};
            --c.negatedCount;
            c.limit -= 8;
            // A block may end above the lowered limit: the space left is then none.
            const std::int64_t left = static_cast<std::int64_t>(c.limit) - (start + want);
            c.lowestFree = static_cast<std::uint32_t>(std::min<std::int64_t>(c.lowestFree, std::max<std::int64_t>(left, 0)));
            return snd_heap::Data() + start;
        }
        if (i < count) {
            start = Record(i).offset + Record(i).size;
        }
    }
    return nullptr;
}

void SNDMEMI_free(void* p) {
    if (snd_heap::gBlock == nullptr || p == nullptr) {
        return;
    }
    const auto* const at = static_cast<std::uint8_t*>(p);
    if (at < snd_heap::Data() || at >= snd_heap::gBlock + C().total) {
        return;
    }
    const auto offset = static_cast<std::uint32_t>(at - snd_heap::Data());
    const int count = snd_heap::Count();
    for (int i = 0; i < count; ++i) {
        // Only the exact start of a block matches; a pointer into its middle changes nothing.
        if (Record(i).offset == offset) {
            for (int j = i; j + 1 < count; ++j) {
                Record(j) = Record(j + 1);
            }
            ++C().negatedCount;
            C().limit += 8;
            return;
        }
    }
}

int SNDMEM_gethighwater() {
    if (snd_heap::gBlock == nullptr || C().total == 0) {
        return 0;
    }
    // Rounded down: in a 1024-byte heap a first request of 100 takes 112, lowers the limit to 969
    // and leaves 857, so (1024 - 857) * 100 / 1024 gives 16.
    return static_cast<int>((static_cast<std::uint64_t>(C().total) - C().lowestFree) * 100 / C().total);
}

int SNDMEM_overhead(int size, int blocks) {
    // The size cancels out and leaves the 47 that SNDMEMI_init takes off, so 10 blocks give 127.
    return static_cast<int>(size - (size - 47)) + 8 * blocks;
}

namespace snd_heap {

// One line into the buffer (or to the console); false when the buffer lacks `need` bytes.
bool Put(char*& buf, int& size, int need, const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    if (buf == nullptr) {
        OSReport("%s", text);
        return true;
    }
    // A line can be refused by need even if its text would fit. The length must stay below size
    // because the terminator is copied too.
    if (size < need || size <= length) {
        return false;
    }
    std::memcpy(buf, text, static_cast<std::size_t>(length) + 1);
    buf += length;
    size -= length;
    return true;
}

}  // namespace snd_heap

int SNDMEM_report(char* buf, int size) {
    if (buf != nullptr && size < 64) {
        return -6;
    }
    if (snd_heap::gBlock == nullptr) {
        return -6;
    }
    SNDSYS_entercritical();
    bool ok = snd_heap::Put(buf, size, 0, "\n") && snd_heap::Put(buf, size, 0, "SND library main RAM heap map.\n") &&
              snd_heap::Put(buf, size, 0, "------------------------------\n");
    std::uint64_t total = 0;
    char line[64];
    for (int i = 0; ok && i < snd_heap::Count(); ++i) {
        const SNDMEMREC r = Record(i);
        std::snprintf(line, sizeof(line), "addr: %-6i size: %i\n", static_cast<int>(r.offset), static_cast<int>(r.size));
        ok = snd_heap::Put(buf, size, 30, line);
        total += r.size;
    }
    if (ok) {
        std::snprintf(line, sizeof(line), "   Total main RAM in use: %i\n\n", static_cast<int>(total));
        ok = snd_heap::Put(buf, size, 32, line);
    }
    SNDSYS_leavecritical();
    return -6;  // the platform's memory display step answers "not supported"
}
