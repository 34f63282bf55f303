// The registry between streamed asset bytes and the code that understands them. Handlers register by
// type name; each asset arrives with its identity and its bytes inside a stream buffer and is handed to
// the handler of its type, then to every client that asked for it by identity. Clients may attach
// before the asset arrives. Two loaded copies of one identity are kept in a duplicate chain, and
// clients move between copies when one leaves. Records live in fixed arrays: nothing is allocated.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/memory/allocator.h"
#include "framework/services/asset_handler.h"

struct cVoskAsset;

class cVoskAssetClient {
public:
    cVoskAssetClient() = default;
    virtual ~cVoskAssetClient() = default;
    cVoskAssetClient(const cVoskAssetClient&) = delete;
    cVoskAssetClient& operator=(const cVoskAssetClient&) = delete;

    virtual void OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id);
    virtual void OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id);
    virtual void OnRelocate(void* data, std::uint32_t size, cVoskFileIdentifier* id);
    [[nodiscard]] virtual bool IsLoaded() const { return mpData != nullptr; }

    cVoskAsset* mpAsset = nullptr;
    void* mpData = nullptr;
    std::uint32_t mSize = 0;
    cVoskAssetClient* mpNext = nullptr;
};

struct cVoskAsset {
    static constexpr std::uint32_t kLoaded = 0x80000000u;

    [[nodiscard]] bool IsFree() const { return mFileID.mNameHash == 0; }
    [[nodiscard]] bool IsLoaded() const { return (mFlags & kLoaded) != 0; }

    cVoskFileIdentifier mFileID;         // name hash 0: a free record
    cVoskAsset* mpDuplicates = nullptr;  // further loaded copies, newest first
    void* mpData = nullptr;
    std::uint32_t mSize = 0;  // 0 also marks a copy being unloaded
    cVoskAssetClient* mpClients = nullptr;
    std::uint32_t mFlags = 0;
};

class cVoskAssetList {
public:
    static constexpr std::uint32_t kRecords = 4096;
    static constexpr std::uint32_t kBuckets = 256;
    static constexpr std::uint32_t kDuplicates = 256;

    // Constant-initialised, so that a program that loads no asset never touches the table's pages.
    constexpr cVoskAssetList() : mLastEntryInBucket(FirstEntriesInBuckets()) {}

    // The main record of an identity, or null.
    [[nodiscard]] cVoskAsset* Find(const cVoskFileIdentifier& id);
    // A new main record for an identity; null (with a report) when the table is full.
    [[nodiscard]] cVoskAsset* Create(const cVoskFileIdentifier& id);
    // A free duplicate record; null (with a report) when all are in use.
    [[nodiscard]] cVoskAsset* CreateDuplicate(const cVoskFileIdentifier& id);
    // Frees a record; a main record with duplicates is replaced by its first duplicate.
    void Release(cVoskAsset* record);

    // Every record free again (tests).
    void Clear();

    [[nodiscard]] bool IsDuplicate(const cVoskAsset* record) const;
    [[nodiscard]] std::uint32_t Count() const { return mCount; }
    [[nodiscard]] std::uint32_t DuplicateCount() const { return mDuplicateCount; }

    [[nodiscard]] static std::uint32_t Bucket(const cVoskFileIdentifier& id);

private:
    // Each bucket's records start 16 apart.
    static constexpr std::array<std::uint32_t, kBuckets> FirstEntriesInBuckets() {
        std::array<std::uint32_t, kBuckets> entries{};
        for (std::uint32_t bucket = 0; bucket < kBuckets; ++bucket) {
            entries[bucket] = bucket * 16;
        }
        return entries;
    }
    void ReleaseMain(cVoskAsset* record);

    std::array<cVoskAsset, kRecords> mArray{};
    std::array<std::uint32_t, kBuckets> mLastEntryInBucket{};  // last record of each bucket in probe order
    std::array<cVoskAsset, kDuplicates> mDuplicates{};
    std::uint32_t mCount = 0;
    std::uint32_t mDuplicateIndex = 0;
    std::uint32_t mDuplicateCount = 0;
};

class cVoskAssetManager {
public:
    static constexpr std::uint32_t kHandlerBuckets = 256;

    // Works over the given record table (the global manager has its own).
    explicit cVoskAssetManager(cVoskAssetList* assets);
    cVoskAssetManager(const cVoskAssetManager&) = delete;
    cVoskAssetManager& operator=(const cVoskAssetManager&) = delete;

    void Init(QV::Allocator::ITaggedAllocator* allocator);
    void DeInit() {}

    // The type name may start with '.', which is skipped. A second handler of one type is asked first.
    void AssetHandlerAdd(cVoskAssetHandler* handler, const char* typeName);
    void AssetHandlerRemove(cVoskAssetHandler* handler);
    [[nodiscard]] cVoskAssetHandler* AssetHandlerFind(cVoskAsset* record);

    void AssetClientAdd(cVoskAssetClient* client, const cVoskFileIdentifier& id);
    void AssetClientRemove(cVoskAssetClient* client);
    void AssetClientReload(cVoskAssetClient* client);

    // An asset arrived; false when it could not be recorded (reported), so nothing was handed over, or when
    // its handler refused it (it stays recorded, unloaded, until it is unloaded).
    bool AssetLoad(void* data, std::uint32_t size, const cVoskFileIdentifier& id);
    void AssetUnLoad(void* data, std::uint32_t size, const cVoskFileIdentifier& id);

    [[nodiscard]] cVoskAssetList& Assets() { return *mpAssets; }
    [[nodiscard]] static std::uint32_t HandlerBucket(std::uint32_t typeHash);

private:
    [[nodiscard]] cVoskAsset* OtherLoadedCopy(cVoskAsset* main, const cVoskAsset* except) const;

    cVoskAssetHandler* mpHandlers = nullptr;
    cVoskAssetList* mpAssets;
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    std::array<cVoskAssetHandler*, kHandlerBuckets> HashAssetHandlerTable{};
};

extern cVoskAssetManager gVoskAssetManager;
