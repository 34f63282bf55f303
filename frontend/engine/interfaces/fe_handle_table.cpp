/*
 * Hands out numbers for records kept in one vector: handle n is the record at index n - 1, which
 * leaves 0 free to mean none. Adding takes a released slot before growing the vector, lookups
 * check range and kind together, and releasing blanks the slot and queues its index.
 */
#include "frontend/engine/interfaces/fe_handle_table.h"

#include <algorithm>

std::uint32_t FEHandleTable::Add(const FEHandleKind kind, FEPackage* package) {
    std::uint32_t index = 0;
    if (!mFree.empty()) {
        // The slot released last is used first: after releasing 2 and then 5, the next handle is 5
        // again. A released number must therefore not be kept, as it may come to name a new
        // record.
        index = mFree.back();
        mFree.pop_back();
    } else {
        index = static_cast<std::uint32_t>(mEntries.size());
        // Growing can move the records, so a pointer got from a lookup must not be held across an
        // add.
        mEntries.emplace_back();
    }
    Entry& e = mEntries[index];
    e = Entry{};
    e.kind = kind;
    e.package = package;
    return index + 1;
}

std::uint32_t FEHandleTable::AddPackageData(const std::uint8_t* data, const std::size_t size) {
    const std::uint32_t handle = Add(FEHandleKind::PackageData, nullptr);
    mEntries[handle - 1].data = FEngPackageData{data, size};
    return handle;
}

FEHandleTable::Entry* FEHandleTable::Find(const std::uint32_t handle, const FEHandleKind kind) {
    if (handle == 0 || handle > mEntries.size() || mEntries[handle - 1].kind != kind) {
        return nullptr;
    }
    return &mEntries[handle - 1];
}

const FEHandleTable::Entry* FEHandleTable::Find(const std::uint32_t handle, const FEHandleKind kind) const {
    if (handle == 0 || handle > mEntries.size() || mEntries[handle - 1].kind != kind) {
        return nullptr;
    }
    return &mEntries[handle - 1];
}

FEngImageHandle* FEHandleTable::Image(const std::uint32_t handle) {
    Entry* e = Find(handle, FEHandleKind::Image);
    return e != nullptr ? &e->image : nullptr;
}

FEngFontHandle* FEHandleTable::Font(const std::uint32_t handle) {
    Entry* e = Find(handle, FEHandleKind::Font);
    return e != nullptr ? &e->font : nullptr;
}

const FEngPackageData* FEHandleTable::PackageData(const std::uint32_t handle) const {
    const Entry* e = Find(handle, FEHandleKind::PackageData);
    return e != nullptr ? &e->data : nullptr;
}

FEPackage* FEHandleTable::Package(const std::uint32_t handle) const {
    const Entry* e = Find(handle, FEHandleKind::Package);
    return e != nullptr ? e->package : nullptr;
}

FEHandleKind FEHandleTable::KindOf(const std::uint32_t handle) const {
    return handle != 0 && handle <= mEntries.size() ? mEntries[handle - 1].kind : FEHandleKind::None;
}

void FEHandleTable::Release(const std::uint32_t handle) {
    // This also stops a second release from queueing the same index twice, which would give two
    // later owners one slot.
    if (KindOf(handle) == FEHandleKind::None) {
        return;
    }
    mEntries[handle - 1] = Entry{};
    mFree.push_back(handle - 1);
}

std::size_t FEHandleTable::LiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.kind != FEHandleKind::None; }));
}
