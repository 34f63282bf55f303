/*
 * Hands out category slots and bank slots and ties the two together. Registering a fixed-up
 * category finds a free slot, takes a reference on the bank it names, draws a container from a
 * pool and writes the bank slot into the category's samples; removal undoes these steps. Bank data
 * registers separately under the same bank name, so a category and its bank may arrive in either
 * order. A bank entry lives until its count falls back to the container's own reference. Category
 * containers move between a free and a used list inside one heap block, allocated on demand.
 */
#include "audio/runtime/brisel/map_streamer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/mem_alloc.h"
#include "audio/runtime/brisel/sound_semaphore.h"

namespace audio::BriselRT {

namespace {
constexpr const char* kStreamerFile = "MapStreamer";
}

CEventData* CCategoryContainer::MapEvent(const TbAudioEvent& event) const {
    return mpCategory != nullptr ? FindEvent(*mpCategory, event.GetEvent()) : nullptr;
}

// Writes the bank slot into the category image itself, so the image must be fixed up and writable.
// For a category on bank slot 3, the mBankIndex of every sample under every sound of every event
// becomes 3.
void CCategoryContainer::SetSampleBankMappings(CCategoryData* category, const int bankSlot) {
    CEventData* events = Events(*category);
    for (std::uint32_t e = 0; e < category->mNumberOfEvents.Get(); ++e) {
        CSoundData* sounds = Sounds(events[e]);
        for (std::uint32_t s = 0; s < events[e].mNumberOfSounds.Get(); ++s) {
            CSampleData* samples = Samples(sounds[s]);
            for (std::uint32_t i = 0; i < sounds[s].mNumberOfSamples.Get(); ++i) {
                samples[i].mBankIndex.Set(static_cast<std::uint16_t>(bankSlot));
            }
        }
    }
}

void CCategoryContainer::ResetSampleBankMappings() {
    if (mpCategory != nullptr) {
        SetSampleBankMappings(mpCategory, 0);
    }
}

// Leaves mOwnIndex and the list links alone, so it can run while the container is still linked
// into the used list.
void CCategoryContainer::Clear() {
    mpCategory = nullptr;
    mGameIndex = 0;
    mBankIndex = 0;
}

TbMapStreamer::TbMapStreamer() = default;

TbMapStreamer::~TbMapStreamer() {
    // Containers hold only plain pointers and numbers, so the block can go without destroying them
    // one by one.
    if (mpBlock != nullptr) {
        AudioFreeMTSafe(mpBlock);
    }
}

bool TbMapStreamer::AddNewBlock() {
    // One block is enough: it holds 128 containers, while only slots 1 to 127 are handed out. A
    // failed allocation leaves the count at 0, so a later call may try again.
    if (mNumberOfBlocks >= 1) {
        DefaultAudioTraceFn("SOUND failed to add new CC block!\n");
        return false;
    }
    const auto bytes = static_cast<unsigned int>(kContainersPerBlock * sizeof(CCategoryContainer));
    mpBlock = AudioAllocMTSafe(bytes, "CCategoryContainer::CMemBlock", true);
    if (mpBlock == nullptr) {
        return false;
    }
    ++mNumberOfBlocks;
    auto* containers = static_cast<CCategoryContainer*>(mpBlock);
    for (std::uint32_t i = 0; i < kContainersPerBlock; ++i) {
        CCategoryContainer* item = ::new (containers + i) CCategoryContainer();
        // Each container is pushed on the front, so the last one built, index 127, is the first to
        // be handed out.
        item->mNext = mFreeItems;
        if (mFreeItems != nullptr) {
            mFreeItems->mPrevious = item;
        }
        mFreeItems = item;
    }
    return true;
}

// Unlike RemoveCategory, this never writes to the category images, so they may already be gone.
// The container block stays allocated and its containers return to the free list for reuse.
void TbMapStreamer::Reset() {
    for (std::uint32_t slot = 1; slot < kCategorySlots; ++slot) {
        if (mpCategoryList[slot] != nullptr) {
            mpCategoryList[slot]->Clear();
            MoveToFreeItemList(mpCategoryList[slot]);
            mpCategoryList[slot] = nullptr;
        }
    }
    for (std::uint32_t slot = 0; slot < kBankSlots; ++slot) {
        CBankContainer& container = mBankList[slot];
        // Drops the registrations but keeps the container's own reference, which the next AddRef
        // builds on. A count of 4 is released three times.
        while (container.GetRefCount() > 1) {
            container.Release();
        }
        if (container.mpBank != nullptr) {
            container.mpBank->DeInit();
            container.mpBank = nullptr;
        }
    }
    mpBankList.fill(nullptr);
}

// Affects only names built afterwards. Banks already registered keep their full names, so the same
// base name can lead to a different entry once the ending changes.
void TbMapStreamer::SetBankType(const char* text) {
    mBankNameEnd = std::string(text != nullptr ? text : "").substr(0, 11) + ".sdt";
}

// The container comes back already linked at the head of the used list. The caller must store it
// in mpCategoryList, since that is where Reset and RemoveCategory look for containers to give
// back.
CCategoryContainer* TbMapStreamer::NewCategoryContainerMemory(const std::uint32_t slot) {
    if (mFreeItems == nullptr && !AddNewBlock()) {
        return nullptr;
    }
    if (mFreeItems == nullptr) {
        return nullptr;
    }
    CCategoryContainer* item = mFreeItems;
    mFreeItems = item->mNext;
    if (mFreeItems != nullptr) {
        mFreeItems->mPrevious = nullptr;
    }
    item->mPrevious = nullptr;
    item->mNext = mUsedItems;
    if (mUsedItems != nullptr) {
        mUsedItems->mPrevious = item;
    }
    mUsedItems = item;
    item->SetOwnIndex(slot);
    return item;
}

// The item must be on the used list: without a previous link it is taken for that list's head, and
// mUsedItems is moved to its successor. Passing an item that is already free would corrupt both
// lists.
void TbMapStreamer::MoveToFreeItemList(CCategoryContainer* item) {
    if (item->mPrevious != nullptr) {
        item->mPrevious->mNext = item->mNext;
    } else {
        mUsedItems = item->mNext;
    }
    if (item->mNext != nullptr) {
        item->mNext->mPrevious = item->mPrevious;
    }
    item->mPrevious = nullptr;
    item->mNext = mFreeItems;
    if (mFreeItems != nullptr) {
        mFreeItems->mPrevious = item;
    }
    mFreeItems = item;
}

std::uint32_t TbMapStreamer::RegisterFixedUpCategoryData(const char* bankPath, void* data, std::uint32_t,
                                                         const std::uint32_t nameHash) {
    // The search starts at 1 because a return value of 0 means failure.
    std::uint32_t slot = 1;
    while (slot < kCategorySlots && mpCategoryList[slot] != nullptr) {
        ++slot;
    }
    if (slot == kCategorySlots) {
        DefaultAudioTraceFn("ERROR: GetFreeCategoryContainer() - no more available category indices\n");
        DefaultAudioTraceFn("ERROR: Unable to register category data\n");
        return 0;
    }
    const char* bankName = BankName(*CategoryHeader(data));
    std::string name = bankName != nullptr ? bankName : "";
    if (bankName == nullptr || !ModifyLocBankName(bankPath, name)) {
        DefaultAudioTraceFn("ERROR: Unable to register category data\n");
        return 0;
    }
    std::array<char, kBankNameBuffer> buffer{};
    std::memcpy(buffer.data(), name.c_str(), name.size() + 1);
    const CMTLockMain guard(kStreamerFile, 0);
    // The bank reference is taken before the container, so a failed container allocation has to
    // hand it back. ReleaseBank then takes CMTLockMain while it is already held here, so the lock
    // must allow nested entry.
    const int bankSlot = RegisterToBankContainer(buffer.data(), CategoryHeader(data)->mFlags);
    if (bankSlot < 0) {
        return 0;
    }
    CCategoryContainer* container = NewCategoryContainerMemory(slot);
    if (container == nullptr) {
        ReleaseBank(static_cast<std::uint32_t>(bankSlot));
        DefaultAudioTraceFn("ERROR: Unable to register category data\n");
        return 0;
    }
    // The container may be a recycled one, so old values are wiped before the new ones go in.
    container->Clear();
    mpCategoryList[slot] = container;
    container->mpCategory = CategoryRecord(data);
    container->mBankIndex = static_cast<std::int8_t>(bankSlot);
    container->mGameIndex = nameHash;
    container->SetSampleBankMappings(container->mpCategory, bankSlot);
    return slot;
}

bool TbMapStreamer::RemoveCategory(const std::uint32_t slot) {
    if (slot == 0 || slot >= kCategorySlots || mpCategoryList[slot] == nullptr) {
        AudioAssert(kStreamerFile, 0, "TbMapStreamer::RemoveCategory - trying to remove invalid category!");
        return false;
    }
    const CMTLockMain guard(kStreamerFile, 0);
    CCategoryContainer* container = mpCategoryList[slot];
    if (container->mpCategory != nullptr) {
        // The samples are reset and the bank released before Clear, which wipes both the category
        // pointer and the bank index these steps read. The image is written to here, so it must
        // stay in memory until the category is removed.
        container->ResetSampleBankMappings();
        ReleaseBank(static_cast<std::uint32_t>(container->mBankIndex));
        container->Clear();
    }
    MoveToFreeItemList(container);
    mpCategoryList[slot] = nullptr;
    return true;
}

CCategoryContainer* TbMapStreamer::GetContainer(const std::uint32_t slot) const {
    return slot >= 1 && slot < kCategorySlots ? mpCategoryList[slot] : nullptr;
}

int TbMapStreamer::RegisterToBankContainer(char* name, const std::uint32_t flags) {
    if (name == nullptr) {
        AudioAssert(kStreamerFile, 0, "TbMapStreamer::RegisterExistingBank - invalid bank path");
        return -1;
    }
    // Slashes are unified in the caller's buffer before the lookup, because BankExists compares
    // names exactly. With the default ending, "sfx\a" and "sfx/a" both become "sfx/aHD.sdt" and
    // share one slot.
    std::replace(name, name + std::strlen(name), '\\', '/');
    const std::string fullName = std::string(name) + mBankNameEnd;
    // A name as long as the buffer is refused too, as the copy below also needs room for the
    // terminator.
    if (fullName.size() >= kBankNameBuffer) {
        AudioAssert(kStreamerFile, 0, "TbMapStreamer::RegisterExistingBank - bank path too long");
        return -1;
    }
    int slot = BankExists(fullName.c_str());
    // Only the first registration of a name fills in the entry. Later ones add a reference, and
    // their flags are ignored.
    if (slot < 0) {
        slot = GetFreeBankIndex();
        if (slot < 0) {
            AudioAssert(kStreamerFile, 0, "SOUND - out of bank indexes");
            return -1;
        }
        CBankContainer& container = mBankList[static_cast<std::size_t>(slot)];
        mpBankList[static_cast<std::size_t>(slot)] = &container;
        std::memcpy(container.mBankName.data(), fullName.c_str(), fullName.size() + 1);
        container.mBankFlags = flags;
    }
    mpBankList[static_cast<std::size_t>(slot)]->AddRef();
    return slot;
}

int TbMapStreamer::RegisterBankObjectSlot(const char* name, const char* caller) {
    std::array<char, kBankNameBuffer> buffer{};
    // The name is copied because RegisterToBankContainer edits it in place. The zeroed buffer
    // keeps its last byte, so a longer name is cut but still terminated.
    std::strncpy(buffer.data(), name != nullptr ? name : "", buffer.size() - 1);
    const int bank = RegisterToBankContainer(name != nullptr ? buffer.data() : nullptr, 0);
    if (bank < 0) {
        return -1;
    }
    const CBankContainer& container = *mpBankList[static_cast<std::size_t>(bank)];
    if (container.mpBank != nullptr) {
        // The reference just added stays, as the registry has always kept it.
        AudioAssert(kStreamerFile, 0, "TbMapStreamer::%s(): Bank already registered! [%s]", caller,
                    container.mBankName.data());
        return -1;
    }
    return bank;
}

bool TbMapStreamer::RegisterMemoryBankData(const char* name, char* data, const std::uint32_t size, int& slot) {
    slot = -1;
    const int bank = RegisterBankObjectSlot(name, "RegisterMemoryBankData");
    if (bank < 0) {
        return false;
    }
    // The bank object sits at the same index as its container, so a bank slot finds it without a
    // search.
    CBankContainer& container = *mpBankList[static_cast<std::size_t>(bank)];
    Bank::CBankData& memory = mBankDataList[static_cast<std::size_t>(bank)];
    memory.Init(data, size, container.mBankName.data(), 1);
    if (!memory.RegisterData(container.mBankName.data(), data)) {
        memory.DeInit();
        return false;
    }
    // Published only after the data was accepted; until then GetBank returns null for this slot
    // and the caller's slot stays -1.
    container.mpBank = &memory;
    slot = bank;
    return true;
}

bool TbMapStreamer::RegisterStreamingBankHeader(const char* name, char* data, const std::uint32_t size, int& slot) {
    slot = -1;
    const int bank = RegisterBankObjectSlot(name, "RegisterStreamingBankHeader");
    if (bank < 0) {
        return false;
    }
    // Same sequence as RegisterMemoryBankData, with the object taken from mCSRMBankList. Each bank
    // slot has one object of either kind in reserve, and mpBank tells which is in use.
    CBankContainer& container = *mpBankList[static_cast<std::size_t>(bank)];
    Bank::CSRMBank& streamed = mCSRMBankList[static_cast<std::size_t>(bank)];
    streamed.Init(container.mBankName.data(), 0);
    if (!streamed.RegisterHeaderData(container.mBankName.data(), data, size)) {
        streamed.DeInit();
        return false;
    }
    container.mpBank = &streamed;
    slot = bank;
    return true;
}

bool TbMapStreamer::UnregisterBank(const std::uint32_t slot) {
    if (slot >= kBankSlots || mpBankList[slot] == nullptr) {
        AudioAssert(kStreamerFile, 0,
                    "TbMapStreamer::UnregisterStreamingBankHeader() : unregistering a non existing bank!");
        return false;
    }
    // An entry can exist without a bank object, for instance when only categories have named it.
    // Returning here leaves their references untouched.
    if (mpBankList[slot]->mpBank == nullptr) {
        DefaultAudioTraceFn("ERROR: TbMapStreamer::UnregisterStreamingBankHeader was already called on this bank\n");
        return false;
    }
    ReleaseBank(slot);
    return true;
}

void TbMapStreamer::ReleaseBank(const std::uint32_t slot) {
    if (slot >= kBankSlots) {
        return;
    }
    CBankContainer* container = mpBankList[slot];
    if (slot == 0 && container != nullptr) {
        DefaultAudioTraceFn("ReleaseBank [%s][%d]", container->mBankName.data(), container->GetRefCount());
    }
    const CMTLockMain guard(kStreamerFile, 0);
    // A result of 1 means that only the container's own reference is left. With two categories and
    // one bank registration the count is 4, and the third release brings it to 1 and tears the
    // entry down.
    if (container != nullptr && container->Release() == 1) {
        if (container->mpBank != nullptr) {
            if (mpBankLoadList != nullptr) {
                // The load list must drop the bank while the pointer is still set and before
                // DeInit, or a deferred load could reach a closed bank.
                mpBankLoadList->FlushFromBankLoadList(container->mpBank);
            }
            container->mpBank->DeInit();
            container->mpBank = nullptr;
        }
        // Clearing the pointer is what frees the slot, as GetFreeBankIndex looks for null entries
        // and takes the lowest.
        mpBankList[slot] = nullptr;
    }
}

int TbMapStreamer::BankExists(const char* fullName) const {
    for (std::uint32_t slot = 0; slot < kBankSlots; ++slot) {
        if (mpBankList[slot] != nullptr && std::strcmp(mpBankList[slot]->mBankName.data(), fullName) == 0) {
            return static_cast<int>(slot);
        }
    }
    return -1;
}

int TbMapStreamer::GetFreeBankIndex() const {
    for (std::uint32_t slot = 0; slot < kBankSlots; ++slot) {
        if (mpBankList[slot] == nullptr) {
            return static_cast<int>(slot);
        }
    }
    return -1;
}

// Turns a bad or empty slot into -1 after reporting it with the caller's text, so callers need
// just one sign check.
int TbMapStreamer::CheckedSlot(const int slot, const char* what) const {
    if (slot < 0 || slot >= static_cast<int>(kBankSlots) || mpBankList[static_cast<std::size_t>(slot)] == nullptr) {
        AudioAssert(kStreamerFile, 0, "%s", what);
        return -1;
    }
    return slot;
}

Bank::CBank* TbMapStreamer::GetBank(const int slot) const {
    const int checked = CheckedSlot(slot, "TbMapStreamer::GetBank() : invalid bank index!");
    return checked >= 0 ? mpBankList[static_cast<std::size_t>(checked)]->mpBank : nullptr;
}

bool TbMapStreamer::IsBankLoaded(const int slot) const {
    const int checked = CheckedSlot(slot, "TbMapStreamer::GetBank() : invalid bank index!");
    const Bank::CBank* bank = checked >= 0 ? mpBankList[static_cast<std::size_t>(checked)]->mpBank : nullptr;
    return bank != nullptr && bank->IsLoaded();
}

// Does not report a bad slot, unlike GetBank. The count includes the container's own reference, so
// a bank registered once gives 2.
int TbMapStreamer::GetBankRefCount(const int slot) const {
    return slot >= 0 && slot < static_cast<int>(kBankSlots) && mpBankList[static_cast<std::size_t>(slot)] != nullptr
               ? mpBankList[static_cast<std::size_t>(slot)]->GetRefCount()
               : 0;
}

}  // namespace audio::BriselRT
