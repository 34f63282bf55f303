// Pairs characters ("RCB") with motion banks ("BNK") as both load and unload in any order: a bank joins
// the newest character of its type, waits for one when none is loaded, and shared banks fill the
// characters' container slots. Two generation counters tell the animate plug-in that banks came or went.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "animation/qrt_runtime/chr_image.h"

namespace TOLV::Framework::Animation {

class QRTDataManager {
public:
    static constexpr std::uint32_t kAssetRecordBytes = 16;  // the manager's record before the data
    static constexpr std::uint32_t kMaxSharedSlots = 30;

    QRTDataManager();
    ~QRTDataManager();
    QRTDataManager(const QRTDataManager&) = delete;
    QRTDataManager& operator=(const QRTDataManager&) = delete;

    [[nodiscard]] static QRTDataManager* GetSingleton() { return msSingleton; }

    // Whole assets, record bytes first. A refused image loads nothing (LastRefusal says why).
    void CharacterBankLoad(const std::uint8_t* data, std::uint32_t size, const char* name);
    void CharacterBankUnLoad(const std::uint8_t* data);
    void MotionBankLoad(const std::uint8_t* data, std::uint32_t size, const char* name);
    void MotionBankUnLoad(const std::uint8_t* data);

    void FindAndRegisterUnregisteredBanks(ChrCntl_ChrInfo_s* character);
    void FindAndRegisterSharedBanksFor(ChrCntl_ChrInfo_s* character);

    // The loaded character of an asset, or null.
    [[nodiscard]] ChrCntl_ChrInfo_s* CharacterOf(const std::uint8_t* data);
    [[nodiscard]] std::uint16_t BankGeneration() const { return m_TimestampRegisteredBanks; }
    [[nodiscard]] std::uint16_t UnloadGeneration() const { return m_TimestampUnregisteredBanks; }
    [[nodiscard]] std::size_t RegisteredBanks() const { return m_bnkArray.size(); }
    [[nodiscard]] std::size_t UnregisteredBanks() const { return m_unregisteredBnkArray.size(); }
    [[nodiscard]] const std::string& LastRefusal() const { return mLastRefusal; }

    // What the animate plug-in asks of its character; the singleton's counters, none without one.
    [[nodiscard]] static bool IsNewBankAvailable(const ChrCntl_ChrInfo_s* character);
    static void FindAndRegisterSharedBanks(ChrCntl_ChrInfo_s* character);
    [[nodiscard]] static std::uint32_t GetCharacterTimestamp(const ChrCntl_ChrInfo_s* character);
    [[nodiscard]] static bool HasBankBeenUnloaded(const ChrCntl_ChrInfo_s* character);
    static void UnloadBankChecked(ChrCntl_ChrInfo_s* character);

private:
    struct CharacterResource {
        const std::uint8_t* data = nullptr;
        QV::QRT::CharacterImageStore store;
        std::unique_ptr<ChrCntl_ChrInfo_s> character;
    };
    struct BnkResource {
        const std::uint8_t* data = nullptr;
        std::unique_ptr<QV::QRT::MotionBank> bank;
    };
    void Register(BnkResource& bank, ChrCntl_ChrInfo_s& character);

    static QRTDataManager* msSingleton;

    std::list<CharacterResource> m_characterArray;
    std::list<BnkResource> m_bnkArray;
    std::list<BnkResource> m_unregisteredBnkArray;
    std::uint32_t m_CharacterUnique = 1;
    std::uint16_t m_TimestampRegisteredBanks = 0;
    std::uint16_t m_TimestampUnregisteredBanks = 0;
    std::string mLastRefusal;
};

}  // namespace TOLV::Framework::Animation
