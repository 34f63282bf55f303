/*
 * Keeps a hashed table of streamed assets and connects them with the handler of their type and the
 * clients waiting for their identity. AssetLoad records the bytes, lets the handler relocate and
 * initialise them, then tells the record's clients; AssetUnLoad tells the clients first and the
 * handler second. Further copies of one identity hang in a chain behind the main record, and
 * clients move to a loaded copy when theirs leaves. Clients and handlers are linked through their
 * own fields, so they must stay alive while linked. Init empties the handler lists and so must
 * come before handlers are added.
 */
#include "assets/manager/asset_manager.h"

#include <cstring>

#include "platform/os/os_report.h"

namespace {

constinit cVoskAssetList gAssetManagerRecords;

// Lower subsystems register their handlers through the registry slot.
class AssetManagerRegistry final : public iVoskAssetHandlerRegistry {
public:
    AssetManagerRegistry() { Service<iVoskAssetHandlerRegistry>::Install(this); }
    void AssetHandlerAdd(cVoskAssetHandler* handler, const char* typeName) override {
        gVoskAssetManager.AssetHandlerAdd(handler, typeName);
    }
    void AssetHandlerRemove(cVoskAssetHandler* handler) override { gVoskAssetManager.AssetHandlerRemove(handler); }
};

}  // namespace

cVoskAssetManager gVoskAssetManager(&gAssetManagerRecords);

namespace {
// Defined after gVoskAssetManager because objects in one source file are initialised in order: the
// manager is constructed before the slot offers it to others.
const AssetManagerRegistry gAssetManagerRegistry;
}  // namespace

// ---- client defaults ----

void cVoskAssetClient::OnLoad(void*, std::uint32_t, cVoskFileIdentifier*) {}
void cVoskAssetClient::OnUnLoad(void*, std::uint32_t, cVoskFileIdentifier*) {}
void cVoskAssetClient::OnRelocate(void*, std::uint32_t, cVoskFileIdentifier*) {}

// ---- the record table ----

void cVoskAssetList::Clear() {
    mArray.fill(cVoskAsset{});
    mDuplicates.fill(cVoskAsset{});
    mCount = 0;
    mDuplicateIndex = 0;
    mDuplicateCount = 0;
    // Each last entry returns to its bucket's home, not to 0: with 0, a lookup in bucket 5 would
    // probe from record 80 round to record 0.
    mLastEntryInBucket = FirstEntriesInBuckets();
}

// Takes bits 4 to 11 of the combined hashes. Name 0x1230 and type 0x0450 combine to 0x1660, which
// gives bucket 0x66 (102), whose home is record 1632.
std::uint32_t cVoskAssetList::Bucket(const cVoskFileIdentifier& id) {
    return ((id.mNameHash ^ id.mExtHash) >> 4) & 0xFF;
}

// Probes from the bucket's home up to and including its last entry, wrapping at the table's end. A
// free record does not stop the probe, since a release can leave a gap before later records of the
// bucket.
cVoskAsset* cVoskAssetList::Find(const cVoskFileIdentifier& id) {
    const std::uint32_t bucket = Bucket(id);
    const std::uint32_t last = mLastEntryInBucket[bucket];
    for (std::uint32_t index = bucket * 16;; index = (index + 1) % kRecords) {
        cVoskAsset& record = mArray[index];
        if (!record.IsFree() && record.mFileID.mNameHash == id.mNameHash && record.mFileID.mExtHash == id.mExtHash) {
            return &record;
        }
        if (index == last) {
            return nullptr;
        }
    }
}

// Takes the first free record from the home onwards, even one in another bucket's stretch. It does
// not look for an existing record of the identity, so callers use Find first.
cVoskAsset* cVoskAssetList::Create(const cVoskFileIdentifier& id) {
    const std::uint32_t bucket = Bucket(id);
    const std::uint32_t home = bucket * 16;
    std::uint32_t index = home;
    while (!mArray[index].IsFree()) {
        index = (index + 1) % kRecords;
        if (index == home) {
            OSReport("cVoskAssetList::Create - FATAL asset table full (%u records), asset %08X:%08X refused\n",
                     kRecords, id.mNameHash, id.mExtHash);
            return nullptr;
        }
    }
    std::uint32_t& last = mLastEntryInBucket[bucket];
    // Tells whether the new record lies after the last entry in probe order, which may wrap. For
    // home 4080 and last 4090, records 4095 and 3 are beyond; once last is 3, record 5 is beyond
    // but 4085 is not.
    const bool beyond = last >= home ? (index > last || index < home) : (index > last && index < home);
    if (beyond) {
        last = index;
    }
    ++mCount;
    mArray[index] = cVoskAsset{};
    mArray[index].mFileID = id;
    return &mArray[index];
}

// Searches in a circle from a moving cursor and gives up when it is back at the start. The caller
// links the record into the chain of its main record.
cVoskAsset* cVoskAssetList::CreateDuplicate(const cVoskFileIdentifier& id) {
    const std::uint32_t start = mDuplicateIndex;
    for (;;) {
        cVoskAsset& record = mDuplicates[mDuplicateIndex];
        mDuplicateIndex = (mDuplicateIndex + 1) % kDuplicates;
        if (record.IsFree()) {
            ++mDuplicateCount;
            record = cVoskAsset{};
            record.mFileID = id;
            return &record;
        }
        if (mDuplicateIndex == start) {
            OSReport("cVoskAssetList::CreateDuplicate - FATAL no free duplicate record (%u), asset %08X:%08X refused\n",
                     kDuplicates, id.mNameHash, id.mExtHash);
            return nullptr;
        }
    }
}

bool cVoskAssetList::IsDuplicate(const cVoskAsset* record) const {
    return record >= mDuplicates.data() && record < mDuplicates.data() + kDuplicates;
}

void cVoskAssetList::Release(cVoskAsset* record) {
    if (IsDuplicate(record)) {
        *record = cVoskAsset{};
        // The cursor goes to the freed record, so the next CreateDuplicate finds it at once. The
        // chain is not repaired here: the caller must have unlinked the duplicate and moved its
        // clients.
        mDuplicateIndex = static_cast<std::uint32_t>(record - mDuplicates.data());
        --mDuplicateCount;
        return;
    }
    if (record->mpDuplicates != nullptr) {
        // The first duplicate takes over as the main record of the identity. With the table full no
        // new record can be made: the record being released takes the copy over itself instead, so
        // the duplicate and its clients are never orphaned.
        cVoskAsset* first = record->mpDuplicates;
        const bool inPlace = mCount >= kRecords;
        // The old record is still occupied here, so Create picks a different one; two main records
        // of the identity exist until ReleaseMain frees the old one.
        cVoskAsset* main = inPlace ? record : Create(first->mFileID);
        main->mpData = first->mpData;
        main->mSize = first->mSize;
        main->mpClients = first->mpClients;
        main->mFlags = first->mFlags;
        main->mpDuplicates = first->mpDuplicates;
        // Clients are repointed without a callback, because the bytes stay where they are and only
        // the record describing them changes.
        for (cVoskAssetClient* client = main->mpClients; client != nullptr; client = client->mpNext) {
            client->mpAsset = main;
            client->mpData = main->mpData;
            client->mSize = main->mSize;
        }
        Release(first);
        if (inPlace) {
            return;
        }
    }
    ReleaseMain(record);
}

void cVoskAssetList::ReleaseMain(cVoskAsset* record) {
    // The bucket has to be worked out before the record is cleared, as clearing wipes the hashes
    // it comes from.
    const std::uint32_t bucket = Bucket(record->mFileID);
    const auto index = static_cast<std::uint32_t>(record - mArray.data());
    *record = cVoskAsset{};
    --mCount;
    std::uint32_t& last = mLastEntryInBucket[bucket];
    const std::uint32_t home = bucket * 16;
    if (last != index) {
        return;
    }
    // Back to the nearest earlier record of the same bucket, or home.
    while (last != home) {
        // Steps back one record with wrap: from 0 to 4095. Records of other buckets in between are
        // passed over.
        last = (last + kRecords - 1) % kRecords;
        if (!mArray[last].IsFree() && Bucket(mArray[last].mFileID) == bucket) {
            return;
        }
    }
}

// ---- the manager ----

cVoskAssetManager::cVoskAssetManager(cVoskAssetList* assets) : mpAssets(assets) {}

// Folds the four bytes of the type hash into one: 0x12345678 gives 0x12 ^ 0x34 ^ 0x56 ^ 0x78 =
// 0x08.
std::uint32_t cVoskAssetManager::HandlerBucket(std::uint32_t h) {
    return (h ^ (h >> 8) ^ (h >> 16) ^ (h >> 24)) & 0xFF;
}

void cVoskAssetManager::Init(QV::Allocator::ITaggedAllocator* allocator) {
    mpHandlers = nullptr;
    HashAssetHandlerTable.fill(nullptr);
    mpAllocator = allocator;
}

// Puts the handler at the front of both its hash chain and the list of all handlers. It must not
// be added again while registered, or its links would form a loop.
void cVoskAssetManager::AssetHandlerAdd(cVoskAssetHandler* handler, const char* typeName) {
    if (handler == nullptr || typeName == nullptr) {
        return;
    }
    handler->mExtHash = cVoskFileIdentifier::TypeHashOf(typeName);
    cVoskAssetHandler*& bucket = HashAssetHandlerTable[HandlerBucket(handler->mExtHash)];
    handler->mpHashAssetHandlerNext = bucket;
    bucket = handler;
    handler->mpNext = mpHandlers;
    mpHandlers = handler;
}

// Finds the hash chain through the handler's stored type hash, which therefore must not change
// while it is registered. Walking the links themselves makes the first element no special case.
void cVoskAssetManager::AssetHandlerRemove(cVoskAssetHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    for (cVoskAssetHandler** link = &HashAssetHandlerTable[HandlerBucket(handler->mExtHash)]; *link != nullptr;
         link = &(*link)->mpHashAssetHandlerNext) {
        if (*link == handler) {
            *link = handler->mpHashAssetHandlerNext;
            handler->mpHashAssetHandlerNext = nullptr;
            break;
        }
    }
    for (cVoskAssetHandler** link = &mpHandlers; *link != nullptr; link = &(*link)->mpNext) {
        if (*link == handler) {
            *link = handler->mpNext;
            handler->mpNext = nullptr;
            break;
        }
    }
}

// Several handlers may share a type hash, so IsType decides among them. AssetUnLoad searches again
// with the size already 0, so IsType has to give the same answer then for DeInit to reach the
// handler that ran Init.
cVoskAssetHandler* cVoskAssetManager::AssetHandlerFind(cVoskAsset* record) {
    const std::uint32_t type = record->mFileID.mExtHash;
    for (cVoskAssetHandler* handler = HashAssetHandlerTable[HandlerBucket(type)]; handler != nullptr;
         handler = handler->mpHashAssetHandlerNext) {
        if (handler->mExtHash == type && handler->IsType(record->mpData, record->mSize, &record->mFileID)) {
            return handler;
        }
    }
    return nullptr;
}

// A client for an asset that has not arrived gets a record without data, which AssetLoad fills
// later. The client must not be attached already, since its link is overwritten without leaving
// the old list.
void cVoskAssetManager::AssetClientAdd(cVoskAssetClient* client, const cVoskFileIdentifier& id) {
    if (client == nullptr) {
        return;
    }
    client->mpAsset = nullptr;
    client->mpData = nullptr;
    client->mSize = 0;
    if (id.mNameHash == 0) {
        OSReport("cVoskAssetManager::AssetClientAdd - ERROR asset with an empty name\n");
        return;
    }
    cVoskAsset* record = mpAssets->Find(id);
    if (record == nullptr) {
        record = mpAssets->Create(id);
        if (record == nullptr) {
            return;
        }
    }
    // With several copies, a new client joins the one at the front of the chain instead of the
    // main record.
    if (record->mpDuplicates != nullptr) {
        record = record->mpDuplicates;
    }
    client->mpNext = record->mpClients;
    record->mpClients = client;
    client->mpAsset = record;
    if (record->mpData != nullptr && record->IsLoaded()) {
        client->mpData = record->mpData;
        client->mSize = record->mSize;
        client->OnLoad(record->mpData, record->mSize, &record->mFileID);
    }
}

void cVoskAssetManager::AssetClientRemove(cVoskAssetClient* client) {
    cVoskAsset* record = client != nullptr ? client->mpAsset : nullptr;
    if (record == nullptr) {
        return;
    }
    // AssetUnLoad sets the size to 0 before its own callbacks, so a client removed during them is
    // not told twice.
    if (record->mpData != nullptr && record->mSize != 0 && record->IsLoaded()) {
        client->OnUnLoad(record->mpData, record->mSize, &record->mFileID);
    }
    for (cVoskAssetClient** link = &record->mpClients; *link != nullptr; link = &(*link)->mpNext) {
        if (*link == client) {
            *link = client->mpNext;
            break;
        }
    }
    client->mpNext = nullptr;
    client->mpAsset = nullptr;
    client->mpData = nullptr;
    client->mSize = 0;
}

// Lets one client drop and rebuild what it made from the same bytes; the handler and the other
// clients are not involved.
void cVoskAssetManager::AssetClientReload(cVoskAssetClient* client) {
    cVoskAsset* record = client != nullptr ? client->mpAsset : nullptr;
    if (record == nullptr || record->mpData == nullptr || !record->IsLoaded()) {
        return;
    }
    client->OnUnLoad(record->mpData, record->mSize, &record->mFileID);
    client->OnLoad(record->mpData, record->mSize, &record->mFileID);
}

bool cVoskAssetManager::AssetLoad(void* data, std::uint32_t size, const cVoskFileIdentifier& id) {
    // A name hash of 0 marks a free record: such an identity could never be found or unloaded again.
    if (id.mNameHash == 0) {
        OSReport("cVoskAssetManager::AssetLoad - ERROR asset '%s' has an empty name hash, refused\n",
                 id.mpFileName != nullptr ? id.mpFileName : "");
        return false;
    }
    cVoskAsset* record = mpAssets->Find(id);
    if (record == nullptr) {
        // A record without data was left by waiting clients and is filled in place. One that holds
        // data keeps it, and the new arrival goes into a duplicate.
        record = mpAssets->Create(id);
    } else if (record->mpData != nullptr) {
        cVoskAsset* main = record;
        record = mpAssets->CreateDuplicate(id);
        if (record != nullptr) {
            record->mpDuplicates = main->mpDuplicates;
            main->mpDuplicates = record;
        }
    }
    if (record == nullptr) {
        return false;
    }
    record->mpData = data;
    record->mSize = size;
    record->mFileID = id;
    cVoskAssetHandler* handler = AssetHandlerFind(record);
    // Set before the handler runs, so the record counts as loaded during Relocate and Init. A
    // refusal clears the flag but keeps data and size, by which AssetUnLoad can still find and
    // free the record.
    record->mFlags |= cVoskAsset::kLoaded;
    bool accepted = true;
    if (handler != nullptr) {
        // Init runs only when Relocate succeeded. An asset without a handler counts as accepted.
        accepted = handler->Relocate(data, size, &record->mFileID) && handler->Init(data, size, &record->mFileID);
    }
    if (!accepted) {
        record->mFlags &= ~cVoskAsset::kLoaded;
        return false;
    }
    for (cVoskAssetClient* client = record->mpClients; client != nullptr; client = client->mpNext) {
        client->mpData = data;
        client->mSize = size;
        client->OnLoad(data, size, &record->mFileID);
    }
    return true;
}

// Looks at the main record first, then along the chain. The size test leaves out a copy that is in
// the middle of being unloaded.
cVoskAsset* cVoskAssetManager::OtherLoadedCopy(cVoskAsset* main, const cVoskAsset* except) const {
    for (cVoskAsset* copy = main; copy != nullptr; copy = copy->mpDuplicates) {
        if (copy != except && copy->mpData != nullptr && copy->mSize != 0 && copy->IsLoaded()) {
            return copy;
        }
    }
    return nullptr;
}

// The data pointer tells which copy of the identity is meant; the size argument is ignored.
void cVoskAssetManager::AssetUnLoad(void* data, std::uint32_t, const cVoskFileIdentifier& id) {
    cVoskAsset* main = mpAssets->Find(id);
    cVoskAsset* copy = main;
    cVoskAsset* previous = nullptr;
    while (copy != nullptr && copy->mpData != data) {
        previous = copy;
        copy = copy->mpDuplicates;
    }
    // A size of 0 also stops a nested call for the same copy made from one of the callbacks below.
    if (copy == nullptr || data == nullptr || copy->mSize == 0) {
        return;
    }
    copy->mSize = 0;
    if (copy->IsLoaded()) {
        for (cVoskAssetClient* client = copy->mpClients; client != nullptr; client = client->mpNext) {
            client->OnUnLoad(data, 0, &copy->mFileID);
        }
        if (cVoskAssetHandler* handler = AssetHandlerFind(copy)) {
            // Delocate follows only when DeInit returns true.
            if (handler->DeInit(data, 0, &copy->mFileID)) {
                handler->Delocate(data, 0, &copy->mFileID);
            }
        }
    }
    copy->mpData = nullptr;
    copy->mFlags &= ~cVoskAsset::kLoaded;
    // Done in a second pass, so clients could still read their own data pointer during OnUnLoad.
    for (cVoskAssetClient* client = copy->mpClients; client != nullptr; client = client->mpNext) {
        client->mpData = nullptr;
        client->mSize = 0;
    }

    cVoskAsset* other = OtherLoadedCopy(main, copy);
    if (other != nullptr) {
        // Moves the clients one by one to the remaining copy. OnRelocate runs before the client's
        // fields change, so the new address is known only from its arguments at that point.
        while (cVoskAssetClient* client = copy->mpClients) {
            copy->mpClients = client->mpNext;
            if (other->mpData != nullptr) {
                client->OnRelocate(other->mpData, other->mSize, &other->mFileID);
            }
            client->mpAsset = other;
            client->mpData = other->mpData;
            client->mSize = other->mSize;
            client->mpNext = other->mpClients;
            other->mpClients = client;
        }
        // A duplicate is taken out of the chain before its release. A main record keeps its chain,
        // so that Release can promote the first duplicate: with main A and duplicates C and B,
        // unloading A makes a main record from C with B behind it.
        if (copy != main) {
            previous->mpDuplicates = copy->mpDuplicates;
            copy->mpDuplicates = nullptr;
        }
        mpAssets->Release(copy);
        return;
    }
    // With no other loaded copy, a record that still has clients stays, so they are served when
    // the asset arrives again.
    if (copy->mpClients == nullptr) {
        if (copy != main) {
            previous->mpDuplicates = copy->mpDuplicates;
            copy->mpDuplicates = nullptr;
        }
        mpAssets->Release(copy);
    }
}
