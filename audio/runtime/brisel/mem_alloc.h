// The event runtime's allocation hooks over its heap: every block carries its requested size and a name,
// the statistics feed the leak and peak reports, and an adapter lets other audio code allocate from the
// runtime heap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "audio/runtime/brisel/sound_semaphore.h"
#include "foundation/memory/allocator.h"

namespace audio::BriselRT {

struct CAllocInfo {
    std::uint32_t mSize = 0;
    std::uint32_t mTotalAllocs = 0;
    std::uint32_t mLargestAlloc = 0;  // the highest heap use seen
    std::uint32_t mTotalFrees = 0;
    std::uint32_t mTotalArrayNews = 0;
    std::uint32_t mTotalArrayDeletes = 0;
    std::uint32_t mColour = 0;
    bool mSafeAlloc = false;  // a failed allocation skips the heap report
};

extern CAllocInfo gAllocInfo;
extern CMTCheckData AudioAllocMTCheck;

// The header of a DefaultAudioAlloc block, inside the heap's block.
inline constexpr std::uint32_t kAllocHeaderBytes = 144;
inline constexpr std::uint32_t kAllocNameOffset = 16;
inline constexpr std::uint32_t kAllocNameBytes = 128;  // 127 characters and the terminator
inline constexpr std::uint32_t kLargeAllocWarning = 512000;

using AudioAllocFn = void* (*)(unsigned int size, const char* name, bool fromTop);
using AudioFreeFn = void (*)(void* p);
using AudioFailFn = void (*)(const char* name, unsigned int size);

void* DefaultAudioAlloc(unsigned int size, const char* name, bool fromTop);
void DefaultAudioFree(void* p);
void DefaultAudioFail(const char* name, unsigned int size);

extern AudioAllocFn AudioAlloc;
extern AudioFreeFn AudioFree;
extern AudioFailFn AudioFail;

// For code outside an entry point: holds the guard for the call when nobody holds it.
void* AudioAllocMTSafe(unsigned int size, const char* name, bool fromTop);
void AudioFreeMTSafe(void* p);

// The requested size and name a DefaultAudioAlloc block was made with.
[[nodiscard]] std::uint32_t AudioBlockSize(const void* p);
[[nodiscard]] const char* AudioBlockName(const void* p);

// An array with its count in a 16-byte word in front; null on failure or a size past 32 bits.
template <class T>
T* AudioArrayNewX(T*& array, std::uint32_t count, const char* name, bool fromTop, AudioAllocFn alloc) {
    array = nullptr;
    constexpr std::uint64_t kPrefix = 16;
    const std::uint64_t bytes = std::uint64_t{count} * sizeof(T) + kPrefix;
    if (bytes > UINT32_MAX) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(alloc(static_cast<unsigned int>(bytes), name, fromTop));
    if (block == nullptr) {
        return nullptr;
    }
    ++gAllocInfo.mTotalArrayNews;
    *reinterpret_cast<std::uint32_t*>(block) = count;
    T* elements = reinterpret_cast<T*>(block + kPrefix);
    for (std::uint32_t i = 0; i < count; ++i) {
        ::new (elements + i) T();
    }
    array = elements;
    return elements;
}

// Elements are not destroyed and no statistic changes.
template <class T>
void AudioArrayDeleteX(T* array, AudioFreeFn free) {
    if (array != nullptr) {
        free(reinterpret_cast<unsigned char*>(array) - 16);
    }
}

// An object in the runtime heap, made and destroyed through the allocation hooks (under the guard).
template <class T, class... Args>
T* AudioNew(const char* name, bool fromTop, Args&&... args) {
    void* memory = AudioAllocMTSafe(sizeof(T), name, fromTop);
    return memory != nullptr ? ::new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}
template <class T>
void AudioDelete(T* object) {
    if (object != nullptr) {
        object->~T();
        AudioFreeMTSafe(object);
    }
}

[[nodiscard]] std::uint32_t AudioAssigned();
[[nodiscard]] std::uint32_t AudioGetUsedMemory();
[[nodiscard]] std::uint32_t AudioGetMaxMemory();
// The sound engine's heap report.
int AudioGetMemoryReport(void* buffer, int size);

// Receives the heap-status lines.
class IMemoryView {
public:
    virtual void Line(const char* text) = 0;
    virtual ~IMemoryView() = default;
};

void AudioAllocSetMemoryView(IMemoryView* view);
void AudioAllocPrintfHeapStatus();
void AudioAllocGetHeapStatus();

// The runtime heap as an allocator for other audio code; tag 1 names a block, tag 4 chooses the end
// (the top unless told otherwise).
[[nodiscard]] QV::Allocator::IAllocator* GetBriselAllocator();

}  // namespace audio::BriselRT
