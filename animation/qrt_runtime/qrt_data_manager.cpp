/*
 * Keeps the loaded characters and motion banks and connects them in whichever order they arrive.
 * Asset handlers pass loads and unloads to the single manager, with the asset's data pointer as
 * the key for both. A bank joins a character by name ID or waits in a second list until one turns
 * up, and characters can also borrow banks from containers they reference. Two counters record
 * bank registrations and unloads. Each character keeps the values it last saw in nameID[3],
 * registrations in the low half and unloads in the high half, so clients can poll for changes and
 * then acknowledge them.
 */
#include "animation/qrt_runtime/qrt_data_manager.h"

#include <algorithm>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_view.h"
#include "assets/manager/asset_manager.h"
#include "foundation/memory/named_new.h"
#include "framework/services/service_hooks.h"
#include "platform/os/os_report.h"

namespace TOLV::Framework::Animation {

QRTDataManager* QRTDataManager::msSingleton = nullptr;

namespace {

constexpr std::uint32_t kLowHalf = 0xFFFFu;

std::uint32_t FullMask(std::size_t slots) {
    // Three slots give 7. The test for 32 is needed because shifting a 32-bit value by its full
    // width is undefined.
    return slots >= 32 ? 0xFFFFFFFFu : (1u << slots) - 1u;
}

const char* AssetName(const cVoskFileIdentifier* id, const char* type) {
    return id != nullptr && id->mpFileName != nullptr ? id->mpFileName : type;
}

void ReportRefusal(const QRTDataManager& manager) {
    if (!manager.LastRefusal().empty()) {
        OSReport("QRTDataManager: refused: %s\n", manager.LastRefusal().c_str());
    }
}

// The asset handlers of characters and banks: a refused image is accepted as an asset, with nothing
// registered, so that its clients learn of it and find no character.
template <void (QRTDataManager::*Load)(const std::uint8_t*, std::uint32_t, const char*),
          void (QRTDataManager::*UnLoad)(const std::uint8_t*)>
class cQRTAssetHandler final : public cVoskAssetHandler {
public:
    // Keeps only the pointer, so the type text must outlive the handler; both handlers below pass
    // string literals.
    explicit cQRTAssetHandler(const char* type) : mType(type) {}
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override {
        if (QRTDataManager* manager = QRTDataManager::GetSingleton()) {
            (manager->*Load)(static_cast<const std::uint8_t*>(data), size, AssetName(id, mType));
            ReportRefusal(*manager);
        }
        return true;
    }
    bool DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) override {
        if (QRTDataManager* manager = QRTDataManager::GetSingleton()) {
            (manager->*UnLoad)(static_cast<const std::uint8_t*>(data));
        }
        return true;
    }

private:
    const char* mType;
};

cQRTAssetHandler<&QRTDataManager::CharacterBankLoad, &QRTDataManager::CharacterBankUnLoad> gQRTRCBHandler("RCB");
cQRTAssetHandler<&QRTDataManager::MotionBankLoad, &QRTDataManager::MotionBankUnLoad> gQRTBNKHandler("BNK");

// The game services make the manager once; it lives for the whole run (never freed, so that no static
// destructor reaches the asset manager after it has gone).
bool OpenQRTDataManager(const char* allocationName) {
    if (QRTDataManager::GetSingleton() == nullptr) {
        // The constructor stores the object in msSingleton, so the pointer from new can be
        // dropped.
        static_cast<void>(new (allocationName != nullptr ? allocationName : "QRTDataManager") QRTDataManager);
    }
    return QRTDataManager::GetSingleton() != nullptr;
}

// Initialising this constant is what installs the hook. The manager itself, and with it any use of
// the asset manager, waits until the hook is called.
const bool gQRTDataManagerHookInstalled = [] {
    KRELL::InstallServiceHook(KRELL::ExternalService::QRTDataManager, {&OpenQRTDataManager, nullptr});
    return true;
}();

}  // namespace

QRTDataManager::QRTDataManager() {
    // Set before the handlers are added, since they reach the manager through the singleton.
    msSingleton = this;
    gVoskAssetManager.AssetHandlerAdd(&gQRTBNKHandler, "BNK");
    gVoskAssetManager.AssetHandlerAdd(&gQRTRCBHandler, "RCB");
}

QRTDataManager::~QRTDataManager() {
    // The handlers go first, so that no load or unload arrives while the characters are being
    // taken down.
    gVoskAssetManager.AssetHandlerRemove(&gQRTRCBHandler);
    gVoskAssetManager.AssetHandlerRemove(&gQRTBNKHandler);
    for (CharacterResource& c : m_characterArray) {
        QV::QRT::Character_DeInit(c.character.get());
    }
    if (msSingleton == this) {
        msSingleton = nullptr;
    }
}

// A refusal is stored and reported but not returned, so callers carry on with their bookkeeping
// either way.
void QRTDataManager::Register(BnkResource& bank, ChrCntl_ChrInfo_s& character) {
    std::string refusal;
    if (!QV::QRT::Character_RegisterMotionBank(*bank.bank, character, &refusal)) {
        mLastRefusal = refusal;
        ReportRefusal(*this);
    }
}

void QRTDataManager::CharacterBankLoad(const std::uint8_t* data, std::uint32_t size, const char* name) {
    // The image begins after a record of kAssetRecordBytes. Checking the size here keeps the
    // subtraction below from wrapping round.
    if (data == nullptr || size < kAssetRecordBytes) {
        return;
    }
    CharacterResource resource;
    resource.data = data;
    mLastRefusal.clear();
    resource.character = QV::QRT::Character_HookUpImage(name, data + kAssetRecordBytes, size - kAssetRecordBytes,
                                                        resource.store, &mLastRefusal);
    if (resource.character == nullptr) {
        return;
    }
    // A serial number that tells apart characters loaded with the same nameID[0]. Banks copy it
    // when they are attached, and MotionBankUnLoad compares both values to find the owner.
    resource.character->nameID[1] = ++m_CharacterUnique;
    QV::QRT::Character_Init(resource.character.get());
    // The pointer is taken from the stored resource, since the local one has been moved from.
    ChrCntl_ChrInfo_s* character = m_characterArray.emplace_back(std::move(resource)).character.get();
    // The character's own banks come first, because attaching them advances the registration
    // counter. The shared pass then stamps the character with the final value, so its own banks do
    // not look new to it.
    FindAndRegisterUnregisteredBanks(character);
    FindAndRegisterSharedBanksFor(character);
}

void QRTDataManager::CharacterBankUnLoad(const std::uint8_t* data) {
    const auto found = std::find_if(m_characterArray.begin(), m_characterArray.end(),
                                    [data](const CharacterResource& c) { return c.data == data; });
    if (found != m_characterArray.end()) {
        // Must run before the erase, which destroys the resource holding the character.
        QV::QRT::Character_DeInit(found->character.get());
        m_characterArray.erase(found);
    }
}

void QRTDataManager::MotionBankLoad(const std::uint8_t* data, std::uint32_t size, const char* name) {
    if (data == nullptr || size < kAssetRecordBytes) {
        return;
    }
    BnkResource resource;
    resource.data = data;
    mLastRefusal.clear();
    resource.bank = QV::QRT::MotionBank_HookUpImage(name, data + kAssetRecordBytes, size - kAssetRecordBytes,
                                                    &mLastRefusal);
    if (resource.bank == nullptr) {
        return;
    }
    QV::QRT::MotionBank& bank = *resource.bank;
    ChrCntl_ChrInfo_s* newest = nullptr;
    // Walks from the back, so the most recently loaded character of that name is chosen.
    for (auto c = m_characterArray.rbegin(); c != m_characterArray.rend() && newest == nullptr; ++c) {
        if (c->character->nameID[0] == bank.chrInfoNameID[0]) {
            newest = c->character.get();
        }
    }
    // The bank is attached at once only if the character has no state tree yet for the bank's
    // first state. Otherwise, or when the bank has no states or no character matches, it goes to
    // the waiting list.
    if (newest != nullptr && !bank.states.empty() &&
        QV::QRT::Character_GetStateTree(newest, QV::QRT::Character_MakeStateId(bank.states[0].stateName)) ==
            nullptr) {
        Register(resource, *newest);
        bank.chrInfoNameID[1] = newest->nameID[1];
        m_bnkArray.push_back(std::move(resource));
        ++m_TimestampRegisteredBanks;
        return;
    }
    m_unregisteredBnkArray.push_back(std::move(resource));
}

void QRTDataManager::FindAndRegisterUnregisteredBanks(ChrCntl_ChrInfo_s* character) {
    for (auto b = m_unregisteredBnkArray.begin(); b != m_unregisteredBnkArray.end();) {
        if (b->bank->chrInfoNameID[0] != character->nameID[0]) {
            ++b;
            continue;
        }
        Register(*b, *character);
        b->bank->chrInfoNameID[1] = character->nameID[1];
        // The successor is fetched before the splice, because b then belongs to m_bnkArray and
        // stepping from it would continue in the wrong list.
        const auto next = std::next(b);
        m_bnkArray.splice(m_bnkArray.end(), m_unregisteredBnkArray, b);
        ++m_TimestampRegisteredBanks;
        b = next;
    }
}

void QRTDataManager::FindAndRegisterSharedBanksFor(ChrCntl_ChrInfo_s* character) {
    const std::size_t slots = character->referencedContainerIds.size();
    if (slots >= 1 && slots <= kMaxSharedSlots) {
        // Bit i says that the container in referencedContainerIds[i] has been supplied. With three
        // references the mask is complete at 7, and the search stops.
        std::uint32_t& mask = character->nameID[2];
        // Attached banks are tried before waiting ones. Lending a bank does not move it between
        // the lists, so a waiting bank can still find its own character later.
        for (std::list<BnkResource>* list : {&m_bnkArray, &m_unregisteredBnkArray}) {
            for (BnkResource& b : *list) {
                if (mask == FullMask(slots)) {
                    break;
                }
                for (std::size_t i = 0; i < slots; ++i) {
                    if ((mask & (1u << i)) == 0 && character->referencedContainerIds[i] == b.bank->sourceCharNameId) {
                        Register(b, *character);
                        mask |= 1u << i;
                        break;  // a bank fills one slot at most
                    }
                }
            }
        }
    }
    // Replaces the low half only: 0x00030005 with a counter of 7 becomes 0x00030007. This happens
    // even when the character references no containers, so IsNewBankAvailable turns false
    // afterwards.
    character->nameID[3] = (character->nameID[3] & ~kLowHalf) | m_TimestampRegisteredBanks;
}

void QRTDataManager::MotionBankUnLoad(const std::uint8_t* data) {
    const auto isThis = [data](const BnkResource& b) { return b.data == data; };
    auto inRegistered = std::find_if(m_bnkArray.begin(), m_bnkArray.end(), isThis);
    auto inWaiting = std::find_if(m_unregisteredBnkArray.begin(), m_unregisteredBnkArray.end(), isThis);
    const bool listed = inRegistered != m_bnkArray.end() || inWaiting != m_unregisteredBnkArray.end();
    if (listed) {
        BnkResource& self = inRegistered != m_bnkArray.end() ? *inRegistered : *inWaiting;
        QV::QRT::MotionBank& bank = *self.bank;
        const auto sameContainer = [&](const BnkResource& b) {
            return &b != &self && b.bank->sourceCharNameId == bank.sourceCharNameId;
        };
        // Another loaded bank from the same container can take over for borrowing characters. A
        // waiting one is preferred to one already attached.
        BnkResource* replacement = nullptr;
        if (const auto w = std::find_if(m_unregisteredBnkArray.begin(), m_unregisteredBnkArray.end(), sameContainer);
            w != m_unregisteredBnkArray.end()) {
            replacement = &*w;
        } else if (const auto r = std::find_if(m_bnkArray.begin(), m_bnkArray.end(), sameContainer);
                   r != m_bnkArray.end()) {
            replacement = &*r;
        }
        // Detaches the bank from its owner, which must match in both name ID and serial.
        for (CharacterResource& c : m_characterArray) {
            if (c.character->nameID[0] == bank.chrInfoNameID[0] && c.character->nameID[1] == bank.chrInfoNameID[1]) {
                QV::QRT::Character_UnregisterMotionBank(bank, *c.character);
            }
        }
        for (CharacterResource& c : m_characterArray) {
            ChrCntl_ChrInfo_s& character = *c.character;
            const std::size_t slots = std::min<std::size_t>(character.referencedContainerIds.size(), kMaxSharedSlots);
            for (std::size_t i = 0; i < slots; ++i) {
                if ((character.nameID[2] & (1u << i)) != 0 &&
                    character.referencedContainerIds[i] == bank.sourceCharNameId) {
                    QV::QRT::Character_UnregisterMotionBank(bank, character);
                    // With a replacement the slot's bit stays set, as the slot is still filled.
                    // Without one the bit is cleared, so a later FindAndRegisterSharedBanks can
                    // fill it again.
                    if (replacement != nullptr) {
                        Register(*replacement, character);
                    } else {
                        character.nameID[2] &= ~(1u << i);
                    }
                    break;
                }
            }
        }
        // The erase comes last because self, bank and the lambda above refer into this list
        // element.
        if (inRegistered != m_bnkArray.end()) {
            m_bnkArray.erase(inRegistered);
        } else {
            m_unregisteredBnkArray.erase(inWaiting);
        }
    }
    // Counts each call, even when the data belonged to no listed bank.
    ++m_TimestampUnregisteredBanks;
}

// The result is borrowed: it stays valid until the character with this data is unloaded or the
// manager is destroyed.
ChrCntl_ChrInfo_s* QRTDataManager::CharacterOf(const std::uint8_t* data) {
    for (CharacterResource& c : m_characterArray) {
        if (c.data == data) {
            return c.character.get();
        }
    }
    return nullptr;
}

// Stays true until FindAndRegisterSharedBanks stamps the character with the current counter: a
// stored 5 against a counter of 6 reports a new bank.
bool QRTDataManager::IsNewBankAvailable(const ChrCntl_ChrInfo_s* character) {
    return msSingleton != nullptr && character != nullptr &&
           msSingleton->m_TimestampRegisteredBanks > (character->nameID[3] & kLowHalf);
}

void QRTDataManager::FindAndRegisterSharedBanks(ChrCntl_ChrInfo_s* character) {
    if (msSingleton != nullptr && character != nullptr) {
        msSingleton->FindAndRegisterSharedBanksFor(character);
    }
}

// Returns both halves together: 0x00030005 means 5 registrations and 3 unloads seen. A null
// character gives 0.
std::uint32_t QRTDataManager::GetCharacterTimestamp(const ChrCntl_ChrInfo_s* character) {
    return character != nullptr ? character->nameID[3] : 0;
}

bool QRTDataManager::HasBankBeenUnloaded(const ChrCntl_ChrInfo_s* character) {
    return msSingleton != nullptr && character != nullptr &&
           msSingleton->m_TimestampUnregisteredBanks > (character->nameID[3] >> 16);
}

// Acknowledges the unloads that HasBankBeenUnloaded reports. The low half is kept, so a pending
// new bank is still noticed: 0x00030005 with an unload counter of 4 becomes 0x00040005.
void QRTDataManager::UnloadBankChecked(ChrCntl_ChrInfo_s* character) {
    if (msSingleton != nullptr && character != nullptr) {
        character->nameID[3] = (character->nameID[3] & kLowHalf) |
                               (static_cast<std::uint32_t>(msSingleton->m_TimestampUnregisteredBanks) << 16);
    }
}

}  // namespace TOLV::Framework::Animation
