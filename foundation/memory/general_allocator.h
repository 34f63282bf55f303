// The heap engine under every heap: caller-supplied memory regions ("cores") managed as boundary-tagged
// chunks with fast bins, an unsorted list, size-class bins with a bitmap and a top chunk. A moving fence
// in the middle of the top chunk splits the free space into low memory (ordinary requests grow up from
// the bottom) and high memory (requests flagged high grow down from the top). Every public operation
// takes the heap's own recursive mutex.
//
// Chunk headers keep the console's layout: two 32-bit words before every block, and two 32-bit links in
// a free chunk, so that the smallest chunk is 16 bytes and a block's usable size is its chunk size less
// 4. Links hold console addresses, so cores must lie in the console address region.
#pragma once
#include <cstddef>
#include <cstdint>

struct OSMutex;

namespace QV::Allocator {

class GeneralAllocator {
public:
    struct Chunk {
        std::uint32_t mnPriorSize;  // size of the previous chunk while it is free; else its data
        std::uint32_t mnSize;       // chunk size with the flags below
        std::uint32_t mpPrevChunk;  // backward link while free; start of data while in use
        std::uint32_t mpNextChunk;  // forward link while free; the only link in a fast bin
    };

    // Releases a core; returns the bytes released.
    using CoreFreeFunction = std::size_t (*)(GeneralAllocator* heap, void* core, std::size_t size, void* context);
    // Called when a request cannot be met, with the mutex fully released; true asks for a retry.
    using MallocFailureFunction = bool (*)(GeneralAllocator* heap, std::size_t requested, std::size_t required,
                                           void* context);

    struct AssertionFailureInfo {
        const char* mpExpression = nullptr;
        const char* mpDescription = nullptr;
    };
    using AssertionFailureFunction = void (*)(AssertionFailureInfo* info, void* context);
    using TraceFunction = void (*)(const char* text, void* context);
    // Told after Init (true) and at Shutdown (false).
    using InitCallback = void (*)(GeneralAllocator* heap, bool initialised, void* context);
    struct InitCallbackNode {
        InitCallback mpFunction = nullptr;
        void* mpContext = nullptr;
        InitCallbackNode* mpNext = nullptr;
    };

    struct CoreBlock {
        Chunk* mpCore = nullptr;  // first chunk
        std::uint32_t mnSize = 0;
        std::uint32_t mnReservedSize = 0;
        bool mbMMappedMemory = false;
        bool mbShouldFree = false;
        bool mbShouldFreeOnShutdown = false;
        bool mbShouldTrim = false;
        CoreFreeFunction mpCoreFreeFunction = nullptr;
        void* mpCoreFreeFunctionContext = nullptr;
        CoreBlock* mpPrevCoreBlock = nullptr;
        CoreBlock* mpNextCoreBlock = nullptr;
    };

    enum BlockType : std::int8_t {
        kBlockTypeNone = 0,
        kBlockTypeInvalid = 1,
        kBlockTypeAllocated = 2,
        kBlockTypeFree = 4,
        kBlockTypeCore = 8,
        kBlockTypeInternal = 16,
        kBlockTypeAll = 0x1F,
    };

    // One report record.
    struct BlockInfo {
        const Chunk* mpCore;  // first chunk of the core holding the block
        const Chunk* mpBlock;
        std::uint32_t mnBlockSize;
        void* mpData;
        std::uint32_t mnDataSize;
        std::int8_t mBlockType;
        bool mbMemoryMapped;
    };

    enum Option {
        kOptionEnableThreadSafety = 1,
        kOptionEnableHighAllocation = 2,  // no effect
        kOptionEnableSystemAlloc = 3,
        kOptionNewCoreSize = 4,
        kOptionCoreIncrementSize = 5,
        kOptionMaxFastBinRequestSize = 6,
        kOptionTrimThreshold = 7,
        kOptionTopPad = 8,
        kOptionMMapThreshold = 9,
        kOptionMMapMaxAllowed = 10,
        kOptionMMapTopDown = 11,
        kOptionTraceInternalMemory = 12,
        kOptionMaxMallocFailureCount = 13,
    };

    enum AllocFlags : unsigned {
        kAllocFlagHigh = 0x1,
        kAllocFlagPlacement = 0x2 | 0x4,  // both bits: placement search for aligned requests
        kAllocFlagPreferLow = 0x100,
        kAllocFlagTopFirst = 0x200,
        kAllocFlagAlwaysAligned = 0x400,
        kAllocFlagSecondPass = 0x40000000,
    };

    enum HeapValidationLevel {
        kHeapValidationLevelNone = 0,
        kHeapValidationLevelBasic = 1,
        kHeapValidationLevelDetail = 2,
        kHeapValidationLevelFull = 3,
    };

    // ValidateAddress modes.
    enum : int { kValidateCoreOnly = -1, kValidateAnyAddress = 0, kValidateBlockStart = 1 };

    static constexpr std::uint32_t kSnapshotMagic = 0x534E4150;  // "SNAP"

    // With a core (or a size) the heap starts with it; see AddCore.
    explicit GeneralAllocator(void* core = nullptr, std::size_t coreSize = 0, bool shouldFree = false,
                              bool shouldTrim = false, CoreFreeFunction coreFree = nullptr,
                              void* coreFreeContext = nullptr);
    ~GeneralAllocator();
    GeneralAllocator(const GeneralAllocator&) = delete;
    GeneralAllocator& operator=(const GeneralAllocator&) = delete;

    bool Init(void* core, std::size_t coreSize, bool shouldFree, bool shouldTrim, CoreFreeFunction coreFree,
              void* coreFreeContext);
    bool Shutdown();
    void SetOption(int option, int value);
    void SetMallocFailureFunction(MallocFailureFunction function, void* context);
    void SetAutoHeapValidation(HeapValidationLevel level, unsigned frequency);

    [[nodiscard]] void* Malloc(std::size_t size, unsigned flags = 0);
    // The block's address plus alignmentOffset is a multiple of alignment.
    [[nodiscard]] void* MallocAligned(std::size_t size, std::size_t alignment, std::size_t alignmentOffset = 0,
                                      unsigned flags = 0);
    [[nodiscard]] void* Realloc(void* block, std::size_t size, unsigned flags = 0);
    [[nodiscard]] void* Calloc(std::size_t count, std::size_t size, unsigned flags = 0);
    void Free(void* block);

    [[nodiscard]] std::size_t GetUsableSize(const void* block);
    [[nodiscard]] std::size_t GetBlockSize(const void* block, bool unused = false);
    [[nodiscard]] std::size_t GetLargestFreeBlock(bool clearCache);
    // Empties the fast bins into the bins.
    void ClearCache();

    // Adds memory; false for no core and no size, for a size below 64, or for a core too small, misaligned
    // or outside the console region. Should-free sets both release flags.
    bool AddCore(void* core, std::size_t size, bool shouldFree, bool shouldTrim, CoreFreeFunction coreFree,
                 void* coreFreeContext);
    [[nodiscard]] CoreBlock* FindCoreBlockForAddress(const void* address);
    // Releases wholly free cores that may be released; returns the bytes released.
    std::size_t TrimCore(std::size_t pad);

    // Reports (live walks and copied snapshots).
    [[nodiscard]] void* TakeSnapshot(int typeMask, bool makeCopy, void* buffer, std::size_t bufferSize);
    [[nodiscard]] void* ReportBegin(void* context, int typeMask, bool makeCopy, void* buffer, std::size_t bufferSize);
    [[nodiscard]] const BlockInfo* ReportNext(void* context, int typeMask);
    void ReportEnd(void* context);
    void FreeSnapshot(void* context);
    void GetBlockInfoForChunk(const Chunk* chunk, BlockInfo* info, const CoreBlock* core) const;
    // The block holding an address (see the modes), or null.
    [[nodiscard]] void* ValidateAddress(const void* address, int mode);

    // Bytes of a live-walk context; a caller buffer of this size (8-byte aligned) avoids a heap block.
    [[nodiscard]] static std::size_t LiveReportContextSize();
    // Whether a chunk carries the internal mark (fast-bin chunks and the heap's own blocks).
    [[nodiscard]] static bool HasInternalMark(const Chunk* chunk);

    static InitCallbackNode* mpInitCallbackNode;

private:
    friend struct GeneralAllocatorTestAccess;
    class LockScope;

    // Links and bins.
    [[nodiscard]] std::uintptr_t BinLinkBase() const;
    [[nodiscard]] std::uint32_t EncodeLink(const Chunk* chunk) const;  // any chunk or pseudo-chunk, or null
    [[nodiscard]] std::uint32_t ChunkLink(const Chunk* chunk) const;   // a chunk of a core
    [[nodiscard]] Chunk* DecodeLink(std::uint32_t link) const;         // any link; 0 gives null
    [[nodiscard]] Chunk* ListLinkTarget(std::uint32_t link) const;     // a link that is not 0
    [[nodiscard]] Chunk* Forward(const Chunk* chunk) const { return ListLinkTarget(chunk->mpNextChunk); }
    [[nodiscard]] Chunk* Backward(const Chunk* chunk) const { return ListLinkTarget(chunk->mpPrevChunk); }
    void SetForward(Chunk* chunk, const Chunk* to) { chunk->mpNextChunk = EncodeLink(to); }
    void SetBackward(Chunk* chunk, const Chunk* to) { chunk->mpPrevChunk = EncodeLink(to); }
    [[nodiscard]] Chunk* BinAt(unsigned index);
    [[nodiscard]] Chunk* UnsortedList() { return BinAt(1); }
    void Unlink(Chunk* chunk);  // from whichever list holds it
    void InsertBack(Chunk* bin, Chunk* chunk);
    void InsertBefore(Chunk* position, Chunk* chunk);
    void InsertUnsorted(Chunk* chunk);  // at the back of the unsorted list
    void PlaceInBin(Chunk* chunk, std::uint32_t size);
    void MarkBin(unsigned index);
    [[nodiscard]] bool IsBinMarked(unsigned index) const;
    [[nodiscard]] unsigned NextMarkedBin(unsigned from) const;  // the bin count when none is marked
    void UnmarkBin(unsigned index);

    // Side lists. While there is a top, each bin from 3 up also threads its chunks into two more lists,
    // those below the top and those above it, each in the bin's own order. The fence lies inside the
    // top, so a binned chunk's side decides its fence test, and a search reads the first chunk of the
    // side it needs instead of walking past the chunks the fence rules out. The links live in the free
    // chunk's body (bytes 16 to 23, which every chunk of 24 bytes or more has), encoded like the bin
    // links but with the heads in their own array; a forward side link of 0 marks a chunk of 24 bytes
    // or more that is in no side list (in the unsorted list, the top, or a bin while there is no top).
    struct SideLinks;
    [[nodiscard]] static SideLinks& SideOf(const Chunk* chunk);
    [[nodiscard]] Chunk* SideHead(unsigned index, bool above);
    [[nodiscard]] std::uintptr_t SideLinkBase() const;
    [[nodiscard]] Chunk* SideLinkTarget(std::uint32_t link) const;
    [[nodiscard]] Chunk* SideForward(const Chunk* chunk) const;
    [[nodiscard]] bool IsAboveTop(const Chunk* chunk) const { return chunk > mpTopChunk; }
    // Whether a binned chunk's side gives its fence test: there is a top and the fence is its middle.
    [[nodiscard]] bool SidesDecideFence() const { return HasTop() && !mbHighFenceInternallyDisabled; }
    void SideInsertBefore(Chunk* position, Chunk* chunk);
    void SideUnlink(Chunk* chunk);
    static void ClearSide(Chunk* chunk, std::uint32_t size);
    // Threads every binned chunk into the side lists of the current top (or of none).
    void RebuildSideLists();

    // Top and fence.
    [[nodiscard]] bool HasTop() const { return mpTopChunk != mpInitialTopChunk; }
    [[nodiscard]] std::uint32_t TopSize() const;
    void SetTop(Chunk* chunk);
    [[nodiscard]] bool PassesFence(const Chunk* chunk, std::uint32_t size, bool high) const;
    Chunk* CarveTopStart(std::uint32_t chunkSize);
    Chunk* CarveTopEnd(std::uint32_t chunkSize);

    // Fast bins.
    [[nodiscard]] std::uint32_t FastBinLimit() const { return mnMaxFastBinChunkSize & ~1u; }
    [[nodiscard]] bool HaveFastChunks() const { return (mnMaxFastBinChunkSize & 1u) != 0; }
    void ConsolidateFastBins();

    // Allocation and release, under the lock.
    void* MallocInternal(std::size_t size, unsigned flags);
    [[nodiscard]] Chunk* TakeCachedChunk(std::uint32_t chunkSize, bool high);
    [[nodiscard]] Chunk* FirstFitInBin(unsigned index, std::uint32_t chunkSize, bool high);
    Chunk* MallocPass(std::uint32_t chunkSize, unsigned& flags);
    Chunk* SplitFront(Chunk* chunk, std::uint32_t size, std::uint32_t chunkSize);
    void FreeInternal(void* block);
    void ReleaseChunk(Chunk* chunk, bool mayTrim);
    void* MallocAlignedInternal(std::size_t size, std::size_t alignment, std::size_t alignmentOffset, unsigned flags);
    Chunk* PlacementSearch(std::uint32_t chunkSize, std::uint32_t alignment, std::uint32_t offset, unsigned flags,
                           std::uint64_t overAllocation);
    Chunk* CarveFromFree(Chunk* chunk, std::uint32_t size, Chunk* block, std::uint32_t chunkSize, bool wasTop);
    void* ReallocInternal(void* block, std::size_t size, unsigned flags);
    void* CallocInternal(std::size_t count, std::size_t size, unsigned flags);
    void* AllocateInternalBlock(std::size_t size);
    [[nodiscard]] bool RunFailureFunction(std::size_t size);

    // Cores.
    bool AddCoreLocked(void* core, std::size_t size, bool shouldFree, bool shouldFreeOnShutdown, bool shouldTrim,
                       CoreFreeFunction coreFree, void* coreFreeContext);
    CoreBlock* AddCoreInternal(std::size_t size);
    Chunk* ExtendCoreInternal(std::uint32_t chunkSize);
    [[nodiscard]] CoreBlock* FindCoreLocked(const void* address);
    void UnlinkCoreBlock(CoreBlock* core);
    void FreeCore(CoreBlock* core, bool shutdown);
    void FindAndSetNewTopChunk();
    [[nodiscard]] static std::byte* CoreEnd(const CoreBlock* core);
    [[nodiscard]] static Chunk* CoreLastChunkEnd(const CoreBlock* core);  // the first fencepost

    // Reports.
    [[nodiscard]] bool ChunkMatches(const Chunk* chunk, int typeMask) const;
    [[nodiscard]] const BlockInfo* LiveReportNext(void* context, int typeMask);
    void NotifyObservers(bool initialised);
    void ResetBins();

    bool mbInitialized = false;
    std::uint32_t mnMaxFastBinChunkSize = 0;
    Chunk* mpFastBinArray[10] = {};
    std::uint32_t mpBinArray[256] = {};  // bin i: backward link 2i, forward link 2i + 1
    std::uint32_t mBinBitmap[4] = {};
    // Side list heads: list 2i + (0 below the top, 1 above it) of bin i, backward link 2k and forward
    // link 2k + 1 for list k.
    alignas(8) std::uint32_t mSideLinkArray[512] = {};
    Chunk* mpTopChunk = nullptr;
    Chunk* mpLastRemainderChunk = nullptr;
    CoreBlock mHeadCoreBlock;
    std::byte* mpHighFence = nullptr;
    bool mbHighFenceInternallyDisabled = false;
    bool mbSystemAllocEnabled = true;
    std::int32_t mnCheckChunkReentrancyCount = 0;
    std::uint8_t mcTraceFieldDelimiter = '\t';
    std::uint8_t mcTraceRecordDelimiter = '\n';
    HeapValidationLevel mAutoHeapValidationLevel = kHeapValidationLevelNone;
    unsigned mnAutoHeapValidationFrequency = 1;
    unsigned mnAutoHeapValidationEventCount = 0;
    bool mbHeapValidationActive = false;
    std::int32_t mnMMapCount = 0;
    std::uint32_t mnMMapMallocTotal = 0;
    std::int32_t mnMMapMaxAllowed = 0;
    std::uint32_t mnMMapThreshold = 0;
    bool mbMMapTopDown = false;
    Chunk mHeadMMapChunk{};
    MallocFailureFunction mpMallocFailureFunction = nullptr;
    void* mpMallocFailureFunctionContext = nullptr;
    unsigned mnMaxMallocFailureCount = 256;
    AssertionFailureFunction mpAssertionFailureFunction = nullptr;
    void* mpAssertionFailureFunctionContext = nullptr;
    TraceFunction mpTraceFunction = nullptr;
    void* mpTraceFunctionContext = nullptr;
    std::uint32_t mnTrimThreshold = 0;
    std::uint32_t mnTopPad = 0;
    Chunk* mpInitialTopChunk = nullptr;
    std::uint32_t mnPageSize = 4096;
    std::uint32_t mnNewCoreSize = 0x800000;
    std::uint32_t mnCoreIncrementSize = 0x200000;
    bool mbTraceInternalMemory = false;
    OSMutex* mpMutex = nullptr;
    alignas(16) std::byte mpMutexData[64];
    bool mbMutexConstructed = false;
    unsigned mnLockDepth = 0;  // how often the owner holds the mutex; read by the failure path
    std::uint8_t mnFillFree = 0xDD;
    std::uint8_t mnFillDelayedFree = 0xDE;
    std::uint8_t mnFillNew = 0xCD;
    std::uint8_t mnFillGuard = 0xAB;
    std::uint8_t mnFillUnusedCore = 0xFE;
    const char* mpName = nullptr;
    std::int8_t mNotifyInitState = 0;
    std::byte* mpRegionBase = nullptr;  // base of the console region, for links
};

}  // namespace QV::Allocator
