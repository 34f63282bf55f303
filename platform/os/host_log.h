// What the host records for its tests (reads given to the drive, commands sent to a remote, the
// speaker's samples): only the newest entries, in the C heap, so that a whole game neither grows the
// record without end nor spends the game heap on it.
#pragma once
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "platform/os/host_allocator.h"

namespace Host {

template <class T, std::size_t Limit>
class HostLog {
    static_assert(Limit > 0, "a log keeps at least its newest entry");

public:
    static constexpr std::size_t kLimit = Limit;

    void Add(T entry) {
        if (mEntries.size() == Limit) {
            mEntries.pop_front();  // the oldest goes
        }
        mEntries.push_back(std::move(entry));
    }
    void Clear() { mEntries.clear(); }
    [[nodiscard]] std::size_t Size() const { return mEntries.size(); }
    // The entries kept, oldest first.
    [[nodiscard]] std::vector<T> Entries() const { return {mEntries.begin(), mEntries.end()}; }

private:
    std::deque<T, HostAllocator<T>> mEntries;
};

}  // namespace Host
