// A growable array of plain values. Storage grows to exactly the size needed (never doubling), and may
// start as caller storage with a preset capacity, which the array never frees.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/containers/tvp_container.h"

template <class T>
class ManagedArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memcpy");

public:
    // The allocator must not be null; the array holds a reference on it.
    ManagedArray(QV::Allocator::IAllocator* allocator, const QV::TagValuePair* tags) {
        allocator->AddRef();
        m_AllocatorParms.AddTVP(tags, allocator);
    }
    // Starts on caller storage of the given capacity, which stays the caller's.
    ManagedArray(QV::Allocator::IAllocator* allocator, const QV::TagValuePair* tags, T* storage, std::uint32_t capacity)
        : ManagedArray(allocator, tags) {
        m_arr = storage;
        m_Capacity = capacity;
    }
    ~ManagedArray() {
        if (m_arr_OwnedByMe) {
            m_AllocatorParms.Free(m_arr, 0);
        }
        m_AllocatorParms.GetAllocator()->Release();
    }
    ManagedArray(const ManagedArray&) = delete;
    ManagedArray& operator=(const ManagedArray&) = delete;

    [[nodiscard]] T& operator[](std::uint32_t i) { return m_arr[i]; }  // no bounds check
    [[nodiscard]] const T& operator[](std::uint32_t i) const { return m_arr[i]; }
    [[nodiscard]] std::uint32_t Size() const { return m_Size; }
    [[nodiscard]] std::uint32_t Capacity() const { return m_Capacity; }
    [[nodiscard]] const T* Data() const { return m_arr; }

    // Appends n copies of value. False (and nothing changes) when the storage cannot grow.
    bool Append(const T& value, std::uint32_t n) {
        if (n == 0) {
            return true;
        }
        if (n > UINT32_MAX - m_Size || !Reserve(m_Size + n)) {
            return false;
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            m_arr[m_Size + i] = value;
        }
        m_Size += n;
        return true;
    }

    // Growing leaves the new elements unset. False (and nothing changes) when the storage cannot grow.
    bool resize(std::uint32_t n) {
        if (!Reserve(n)) {
            return false;
        }
        m_Size = n;
        return true;
    }

private:
    bool Reserve(std::uint32_t n) {
        if (n <= m_Capacity) {
            return true;
        }
        T* storage = static_cast<T*>(m_AllocatorParms.AllocFlagged(static_cast<std::size_t>(n) * sizeof(T)));
        if (storage == nullptr) {
            return false;
        }
        if (m_Size != 0) {
            std::memcpy(storage, m_arr, static_cast<std::size_t>(m_Size) * sizeof(T));
        }
        if (m_arr_OwnedByMe) {
            m_AllocatorParms.Free(m_arr, 0);
        }
        m_arr = storage;
        m_arr_OwnedByMe = true;
        m_Capacity = n;
        return true;
    }

    T* m_arr = nullptr;
    bool m_arr_OwnedByMe = false;
    std::uint32_t m_Size = 0;
    std::uint32_t m_Capacity = 0;
    TOLV::Common::TVPContainer m_AllocatorParms;
};
