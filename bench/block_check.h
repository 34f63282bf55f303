// What the allocators of the allocation benchmarks must do for a trace, ours and the peers alike: give a
// block for every request, aligned as promised, overlapping no block still held, and keep what was written
// into it until it is freed. Each benchmark replays its trace once through a side with these checks
// before timing it.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace bench_check {


class BlockCheck {
public:
    explicit BlockCheck(std::size_t slots) : mHeld(slots) {}

    // False, with the reason in Error(), for a null, misaligned or overlapping block.
    bool Allocated(std::uint32_t slot, void* block, std::size_t size, std::size_t alignment) {
        ++mOperation;
        auto* const bytes = static_cast<unsigned char*>(block);
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        if (block == nullptr) {
            return Fail("no block for " + std::to_string(size) + " bytes");
        }
        if (alignment > 1 && start % alignment != 0) {
            return Fail("a block of " + std::to_string(size) + " bytes not on a multiple of " + std::to_string(alignment));
        }
        const auto after = mLive.lower_bound(start);
        const bool overlapsAfter = after != mLive.end() && after->first < start + size;
        const bool overlapsBefore = after != mLive.begin() && std::prev(after)->first + std::prev(after)->second > start;
        if (overlapsAfter || overlapsBefore) {
            return Fail("a block overlapping one still held");
        }
        mLive.emplace(start, size);
        mHeld[slot] = {bytes, size};
        Stamp(slot, false);
        return true;
    }

    // False when the block's bytes were changed while it was held.
    bool Freed(std::uint32_t slot) {
        ++mOperation;
        if (!Stamp(slot, true)) {
            return Fail("a held block's bytes changed");
        }
        mLive.erase(reinterpret_cast<std::uintptr_t>(mHeld[slot].block));
        mHeld[slot] = {};
        return true;
    }

    [[nodiscard]] void* Block(std::uint32_t slot) const { return mHeld[slot].block; }
    [[nodiscard]] const std::string& Error() const { return mError; }

private:
    struct Held {
        unsigned char* block = nullptr;
        std::size_t size = 0;
    };
    static constexpr std::size_t kEnds = 64;  // bytes written and checked at each end of a block

    // Writes (or checks) the slot's pattern over the block's first and last bytes.
    bool Stamp(std::uint32_t slot, bool check) const {
        const Held& held = mHeld[slot];
        bool same = true;
        for (std::size_t i = 0; i < held.size; i = (i + 1 == kEnds && held.size > 2 * kEnds) ? held.size - kEnds : i + 1) {
            const auto value = static_cast<unsigned char>(slot * 131u + i * 7u + 1u);
            if (check) {
                same = same && held.block[i] == value;
            } else {
                held.block[i] = value;
            }
        }
        return same;
    }

    bool Fail(const std::string& what) {
        mError = what + " at operation " + std::to_string(mOperation);
        return false;
    }

    std::vector<Held> mHeld;
    std::map<std::uintptr_t, std::size_t> mLive;  // held blocks by start
    std::uint64_t mOperation = 0;
    std::string mError;
};

// One operation of a trace: a request of size bytes for the slot, or with size 0 the slot's release.
struct Request {
    std::uint32_t slot;
    std::size_t size;
};

// A trace through one side, checked: request(op) says what each operation asks, allocate(op) makes its
// block, release(block) frees one; blocks still held at the end are released. The error, or "".
template <class Trace, class Describe, class Allocate, class Release>
std::string CheckTrace(const Trace& trace, std::size_t slots, std::size_t alignment, Describe request,
                       Allocate allocate, Release release) {
    BlockCheck check(slots);
    for (const auto& op : trace) {
        const Request r = request(op);
        if (r.size != 0) {
            // No block need be aligned beyond what an object of its size needs.
            if (!check.Allocated(r.slot, allocate(op), r.size, std::min(alignment, std::bit_floor(r.size)))) {
                return check.Error();
            }
        } else if (void* block = check.Block(r.slot); block != nullptr) {
            if (!check.Freed(r.slot)) {
                return check.Error();
            }
            release(block);
        }
    }
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        if (void* block = check.Block(slot); block != nullptr) {
            if (!check.Freed(slot)) {
                return check.Error();
            }
            release(block);
        }
    }
    return {};
}

}  // namespace bench_check
