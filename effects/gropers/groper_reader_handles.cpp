/*
 * Hands out small numbers for reader pointers, filling returned places before growing the list; it
 * does not own the readers.
 */
#include "effects/gropers/groper_reader_handles.h"

std::uint32_t cGroperReaderHandles::Add(cScubiReader* reader) {
    if (reader == nullptr) {
        return 0;
    }
    if (!mFree.empty()) {
        const std::uint32_t entry = mFree.back();
        mFree.pop_back();
        mReaders[entry] = reader;
        return entry + 1;
    }
    mReaders.push_back(reader);
    return static_cast<std::uint32_t>(mReaders.size());
}

cScubiReader* cGroperReaderHandles::Get(std::uint32_t handle) const {
    return handle != 0 && handle <= mReaders.size() ? mReaders[handle - 1] : nullptr;
}

cScubiReader* cGroperReaderHandles::Take(std::uint32_t handle) {
    cScubiReader* const reader = Get(handle);
    if (reader != nullptr) {
        // The emptied entry makes a second Take of this handle return null, so its place is not
        // put on the free list twice.
        mReaders[handle - 1] = nullptr;
        mFree.push_back(handle - 1);
    }
    return reader;
}
