/*
 * Allocates and frees the audio runtime's memory from gHeap, putting a 144-byte header with the
 * requested size and a name in front of each block. Callers go through the replaceable AudioAlloc
 * and AudioFree pointers, directly when they hold the audio guard or through the MTSafe wrappers
 * when they may not. A shared flag reports calls that overlap. The heap reports walk the used
 * blocks and read the same headers back, so they depend on the layout DefaultAudioAlloc writes.
 */
#include "audio/runtime/brisel/mem_alloc.h"

#include <cstdio>
#include <cstring>

#include "audio/engine/core/snd_heap.h"
#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "platform/os/os_address_space.h"

namespace audio::BriselRT {

CAllocInfo gAllocInfo;
CMTCheckData AudioAllocMTCheck;
// Replace AudioAlloc and AudioFree as a pair: DefaultAudioFree steps back 144 bytes from the
// pointer and expects the header DefaultAudioAlloc wrote there.
AudioAllocFn AudioAlloc = DefaultAudioAlloc;
AudioFreeFn AudioFree = DefaultAudioFree;
AudioFailFn AudioFail = DefaultAudioFail;

namespace {

IMemoryView* gpAudioAllocMemoryView = nullptr;

// Traces print addresses as 32 bits: the console address inside the engine's region.
unsigned int TraceAddress(const void* p) {
    const Host::ConsoleAddress console = Host::AddressSpace::ToConsole(p);
    // Zero means the pointer has no console address. The low 32 bits of the host address are
    // printed instead, which is enough to match trace lines but not to find the memory.
    return console != 0 ? console : static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(p));
}

int LiveAllocations() {
    return static_cast<int>(gHeap.GetAllocationCount() - gHeap.GetDeallocationCount());
}

// Reports a call made without the guard, or one that starts while another is still running. It
// only asserts and then carries on, so each successful entry must be paired with LeaveEntry.
void CheckEntry() {
    if (!TbAudioSemaphore.IsLocked()) {
        AudioAssert("MemAlloc", 0, "Unguarded entry into re-entrant function.");
    }
    if (AudioAllocMTCheck.mMTCheck) {
        AudioAssert("TbDebug", 0, "%s", "");
    }
    AudioAllocMTCheck.mMTCheck = true;
}

void LeaveEntry() {
    if (!AudioAllocMTCheck.mMTCheck) {
        AudioAssert("TbDebug", 0, "%s", "");
    }
    AudioAllocMTCheck.mMTCheck = false;
}

// Holds the guard for one call when nobody holds it.
class GuardForCall {
public:
    // EnterMain is tried only when the main lock is not held, and mTook records whether it
    // succeeded. The destructor therefore never gives up a lock that an outer caller took.
    GuardForCall() : mTook(!TbAudioSemaphore.IsMainLocked() && TbAudioSemaphore.EnterMain()) {}
    ~GuardForCall() {
        if (mTook) {
            TbAudioSemaphore.LeaveMain();
        }
    }
    GuardForCall(const GuardForCall&) = delete;
    GuardForCall& operator=(const GuardForCall&) = delete;

private:
    bool mTook;
};

const unsigned char* BlockOf(const void* p) {
    return static_cast<const unsigned char*>(p) - kAllocHeaderBytes;
}

// Calls the default functions directly, so replacing the AudioAlloc or AudioFree pointers does not
// affect memory obtained here.
class AudioHeapAdapter final : public QV::Allocator::IAllocator {
public:
    void* Alloc(const std::size_t size, const QV::TagValuePair* tags) override {
        const char* name = nullptr;
        bool fromTop = true;
        for (const QV::TagValuePair* tag = tags; tag != nullptr; tag = tag->mNext) {
            if (tag->mTag == QV::TagValuePair::kName) {
                name = reinterpret_cast<const char*>(tag->mValue);
            } else if (tag->mTag == QV::TagValuePair::kFlags) {
                fromTop = tag->mValue != 0;
            }
        }
        // Checked before the cast to 32 bits, which would otherwise turn an oversized request into
        // a small block.
        if (size > UINT32_MAX) {
            return nullptr;
        }
        const GuardForCall guard;
        return DefaultAudioAlloc(static_cast<unsigned int>(size), name, fromTop);
    }
    void Free(void* p, std::size_t) override {
        const GuardForCall guard;
        DefaultAudioFree(p);
    }
    // The adapter is a static object that is never deleted, so reference counting has no effect.
    int AddRef() override { return 1; }
    int Release() override { return 0; }
};

// Walks the used blocks once per report, skipping a block that repeats the one before.
template <class Line>
void ForEachReportedBlock(Line line) {
    std::int64_t lastPosition = -1;
    std::uint32_t lastSize = 0;
    gHeap.ForEachUsed([&](const CMemHeader& header, const unsigned char* at) {
        const std::int64_t position = at - gHeap.FreeListBase();
        if (position == lastPosition && header.mSize == lastSize) {
            return;
        }
        lastPosition = position;
        lastSize = header.mSize;
        // Two headers lie before the user data: the heap's own, then the 144 bytes from
        // DefaultAudioAlloc. A block taken straight from gHeap would have no second header, and
        // its size and name would be read from its contents.
        const unsigned char* block = at + CAudioHeap::HeaderSize();
        const void* user = block + kAllocHeaderBytes;
        line(static_cast<int>(position), header.mSize, AudioBlockSize(user), AudioBlockName(user));
    });
}

}  // namespace

void* DefaultAudioAlloc(const unsigned int size, const char* name, const bool fromTop) {
    CheckEntry();
    const char* shown = name != nullptr ? name : "";
    // The sum is made in 64 bits so that it cannot wrap. The largest request that passes without a
    // warning is 511856 bytes, as 511856 + 144 = 512000.
    if (std::uint64_t{size} + kAllocHeaderBytes > kLargeAllocWarning) {
        DefaultAudioTraceFn("BriselRT: WARNING - single allocation of %d bytes for %s - is this intended?\n",
                            static_cast<int>(size), shown);
    }
    // Requests that would wrap once the header is added count as failures. A size of 4294967200
    // plus 144 would wrap to 48 bytes, far less than the caller asked for.
    auto* block = size <= UINT32_MAX - kAllocHeaderBytes
                      ? static_cast<unsigned char*>(gHeap.Alloc(size + kAllocHeaderBytes, fromTop))
                      : nullptr;
    if (block == nullptr) {
        const int shownSize = static_cast<int>(size + kAllocHeaderBytes);
        DefaultAudioTraceFn("AudioAlloc() : ERROR Couldnt allocate %d bytes for \"%s\"\n", shownSize, shown);
        AudioAssert("MemAlloc", 0, "AudioAlloc() : ERROR Couldnt allocate %d bytes for \"%s\"\n", shownSize, shown);
        if (!gAllocInfo.mSafeAlloc) {
            AudioAllocPrintfHeapStatus();
        }
        // The handler runs while mSafeAlloc is still set and cannot supply memory; the caller gets
        // null whatever it does.
        AudioFail(name, size);
        // mSafeAlloc covers one allocation, failed or not, so it has to be set again before the
        // next. The entry flag is cleared here because LeaveEntry is not reached; left set, it
        // would make the next call assert.
        gAllocInfo.mSafeAlloc = false;
        AudioAllocMTCheck.mMTCheck = false;
        return nullptr;
    }
    gAllocInfo.mSafeAlloc = false;
    ++gAllocInfo.mTotalAllocs;
    if (gHeap.GetUsed() > gAllocInfo.mLargestAlloc) {
        gAllocInfo.mLargestAlloc = gHeap.GetUsed();
    }
    // Zeroing the header first also terminates the name: at most 127 characters are copied into
    // its 128 bytes at offset 16. Only the header is cleared here, not the caller's bytes.
    std::memset(block, 0, kAllocHeaderBytes);
    std::memcpy(block, &size, sizeof size);
    if (name != nullptr) {
        std::strncpy(reinterpret_cast<char*>(block + kAllocNameOffset), name, kAllocNameBytes - 1);
    }
    void* user = block + kAllocHeaderBytes;
    ChannelTrace(kTraceMemory)("AudioAlloc()\t:  %d bytes at %x,\t used %d[max %d],\t +%s(%d)\n",
                               static_cast<int>(size), TraceAddress(user), static_cast<int>(gHeap.GetUsed()),
                               static_cast<int>(gHeap.GetMaxAllocation()), shown, LiveAllocations());
    LeaveEntry();
    return user;
}

void DefaultAudioFree(void* p) {
    // Null returns before CheckEntry, so freeing it needs no guard.
    if (p == nullptr) {
        return;
    }
    CheckEntry();
    // Size and name are copied out before the block goes back to the heap, because the trace below
    // still prints them.
    const std::uint32_t size = AudioBlockSize(p);
    char name[kAllocNameBytes];
    std::memcpy(name, AudioBlockName(p), sizeof name);
    ++gAllocInfo.mTotalFrees;
    gHeap.Free(static_cast<unsigned char*>(p) - kAllocHeaderBytes);
    ChannelTrace(kTraceMemory)("AudioFree() \t: %d bytes at %x,\t used %d,\t -%s(%d)\n", -static_cast<int>(size),
                               TraceAddress(p), static_cast<int>(gHeap.GetUsed()), name, LiveAllocations());
    LeaveEntry();
}

void DefaultAudioFail(const char*, unsigned int) {}

void* AudioAllocMTSafe(const unsigned int size, const char* name, const bool fromTop) {
    const GuardForCall guard;
    return AudioAlloc(size, name, fromTop);
}

void AudioFreeMTSafe(void* p) {
    const GuardForCall guard;
    AudioFree(p);
}

std::uint32_t AudioBlockSize(const void* p) {
    std::uint32_t size = 0;
    std::memcpy(&size, BlockOf(p), sizeof size);
    return size;
}

const char* AudioBlockName(const void* p) {
    return reinterpret_cast<const char*>(BlockOf(p) + kAllocNameOffset);
}

std::uint32_t AudioAssigned() {
    return gAllocInfo.mSize;
}

std::uint32_t AudioGetUsedMemory() {
    return gHeap.GetUsed();
}

std::uint32_t AudioGetMaxMemory() {
    return gAllocInfo.mLargestAlloc;
}

int AudioGetMemoryReport(void* buffer, const int size) {
    return SNDMEM_report(static_cast<char*>(buffer), size);
}

void AudioAllocSetMemoryView(IMemoryView* view) {
    // Only the pointer is kept, so the view must outlive its use or be replaced with null first.
    gpAudioAllocMemoryView = view;
}

// Also runs inside a failing DefaultAudioAlloc, while the entry flag is set, so nothing called
// from here may allocate through these hooks.
void AudioAllocPrintfHeapStatus() {
    ForEachReportedBlock([](int position, std::uint32_t blockSize, std::uint32_t requested, const char* name) {
        HostAudioTraceFn("%d:%d:%d:'%s'\n", position, static_cast<int>(blockSize), static_cast<int>(requested), name);
    });
    HostAudioTraceFn("\nBrisel heap total\t\t\t%d\n", static_cast<int>(gHeap.GetTotalAvailable()));
    HostAudioTraceFn("Brisel heap used\t\t\t%d\n", static_cast<int>(gHeap.GetUsed()));
    HostAudioTraceFn("Brisel heap free\t\t\t%d\n", static_cast<int>(gHeap.GetAvailable()));
}

void AudioAllocGetHeapStatus() {
    IMemoryView* view = gpAudioAllocMemoryView;
    char line[128];
    // One buffer serves every line, so a view that wants to keep the text must copy it. Without a
    // view the lines are still formatted but go nowhere.
    const auto send = [&] {
        if (view != nullptr) {
            view->Line(line);
        }
    };
    std::snprintf(line, sizeof line, "Address\tBlock size\tReq Size\tTotal\n");
    send();
    std::uint32_t total = 0;
    ForEachReportedBlock([&](int position, std::uint32_t blockSize, std::uint32_t requested, const char* name) {
        // The running total adds heap block sizes, not requested sizes: blocks of 160 and 320
        // bytes show totals of 160 and 480.
        total += blockSize;
        std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t'%s'\n", position, static_cast<int>(blockSize),
                      static_cast<int>(requested), static_cast<int>(total), name);
        send();
    });
    std::snprintf(line, sizeof line, "\n\nBrisel heap total\t\t\t%d\n", static_cast<int>(gHeap.GetTotalAvailable()));
    send();
    std::snprintf(line, sizeof line, "Brisel heap used\t\t\t%d\n", static_cast<int>(gHeap.GetUsed()));
    send();
    std::snprintf(line, sizeof line, "Brisel heap free\t\t\t%d\n", static_cast<int>(gHeap.GetAvailable()));
    send();
}

QV::Allocator::IAllocator* GetBriselAllocator() {
    static AudioHeapAdapter adapter;
    return &adapter;
}

}  // namespace audio::BriselRT
