// The registry of categories and banks: a fixed-up category image gets a slot (1 to 127), the bank it
// plays from gets a bank slot (0 to 31) shared by every category that names it, and every sample of the
// category is pointed at that bank slot. Banks count one reference per registration on top of their own.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "audio/runtime/brisel/audio_event.h"
#include "audio/runtime/brisel/category_data.h"
#include "audio/runtime/brisel/ref_release.h"
#include "audio/runtime/brisel/sound_bank.h"

namespace audio::BriselRT {

inline constexpr std::uint32_t kCategorySlots = 128;  // slot 0 is never handed out
inline constexpr std::uint32_t kBankSlots = 32;
inline constexpr std::uint32_t kCategorySlotMarker = 0xFF00FF00;

// Told when a bank goes away, so that no deferred load still names it (the back end's load list).
class IBankLoadList {
public:
    virtual void FlushFromBankLoadList(Bank::CBank* bank) = 0;
    virtual ~IBankLoadList() = default;
};

// Names a category's hash for diagnostics.
class IGameInfo {
public:
    virtual ~IGameInfo() = default;
    [[nodiscard]] virtual const char* Lookup(std::uint32_t nameHash) const = 0;
};

class CCategoryContainer {
public:
    [[nodiscard]] CCategoryData* GetCategory() const { return mpCategory; }
    // The event record of a request, or null (identifier 0, unknown, or an event without sounds).
    [[nodiscard]] CEventData* MapEvent(const TbAudioEvent& event) const;
    void SetSampleBankMappings(CCategoryData* category, int bankSlot);
    void ResetSampleBankMappings();
    void SetOwnIndex(std::uint32_t slot) { mOwnIndex = slot; }
    void Clear();

    CCategoryContainer* mNext = nullptr;
    CCategoryContainer* mPrevious = nullptr;
    CCategoryData* mpCategory = nullptr;
    std::uint32_t mOwnIndex = 0;
    std::uint32_t mGameIndex = 0;  // the category's name hash
    std::int8_t mBankIndex = 0;
};

class CBankContainer final : public TbRefRelease {
public:
    Bank::CBank* mpBank = nullptr;
    std::array<char, kBankNameBuffer> mBankName{};
    std::uint32_t mBankFlags = 0;
    std::int8_t mPriority = 0;
};

class TbMapStreamer {
public:
    static constexpr std::uint32_t kContainersPerBlock = 128;

    TbMapStreamer();
    ~TbMapStreamer();
    TbMapStreamer(const TbMapStreamer&) = delete;
    TbMapStreamer& operator=(const TbMapStreamer&) = delete;

    // The one container block, from the top of the runtime heap.
    bool AddNewBlock();
    // Frees every category slot and bank entry without releasing banks one by one (runtime stop).
    void Reset();

    void SetBankLoadList(IBankLoadList* list) { mpBankLoadList = list; }
    // The bank file ending: the text (at most 11 characters) followed by ".sdt".
    void SetBankType(const char* text);

    // The category's slot, or 0. The image must have been fixed up.
    std::uint32_t RegisterFixedUpCategoryData(const char* bankPath, void* data, std::uint32_t size,
                                              std::uint32_t nameHash);
    bool RemoveCategory(std::uint32_t slot);
    [[nodiscard]] CCategoryContainer* GetContainer(std::uint32_t slot) const;

    // A bank slot for the name, counting one more reference; -1 when none.
    int RegisterToBankContainer(char* name, std::uint32_t flags);
    bool RegisterMemoryBankData(const char* name, char* data, std::uint32_t size, int& slot);
    bool RegisterStreamingBankHeader(const char* name, char* data, std::uint32_t size, int& slot);
    bool UnregisterBank(std::uint32_t slot);
    void ReleaseBank(std::uint32_t slot);
    [[nodiscard]] int BankExists(const char* fullName) const;
    [[nodiscard]] int GetFreeBankIndex() const;
    [[nodiscard]] Bank::CBank* GetBank(int slot) const;
    [[nodiscard]] bool IsBankLoaded(int slot) const;
    [[nodiscard]] int GetBankRefCount(int slot) const;

private:
    CCategoryContainer* NewCategoryContainerMemory(std::uint32_t slot);
    // The bank slot of a name whose container has no bank object yet, or -1 (reported).
    int RegisterBankObjectSlot(const char* name, const char* caller);
    void MoveToFreeItemList(CCategoryContainer* item);
    [[nodiscard]] int CheckedSlot(int slot, const char* what) const;

    std::array<CCategoryContainer*, kCategorySlots> mpCategoryList{};
    std::array<CBankContainer*, kBankSlots> mpBankList{};
    std::array<CBankContainer, kBankSlots> mBankList;
    std::array<Bank::CBankData, kBankSlots> mBankDataList;
    std::array<Bank::CSRMBank, kBankSlots> mCSRMBankList;
    void* mpBlock = nullptr;
    CCategoryContainer* mFreeItems = nullptr;
    CCategoryContainer* mUsedItems = nullptr;
    std::uint32_t mNumberOfBlocks = 0;
    std::string mBankNameEnd = "HD.sdt";
    IBankLoadList* mpBankLoadList = nullptr;

public:
    IGameInfo* mpGameInfo = nullptr;
    bool mLoadBanksImmediately = false;
};

}  // namespace audio::BriselRT
