/*
 * Checks how the manager joins motion banks to characters whichever is loaded first, and what
 * happens to a character's states when banks leave. Each load helper builds an asset, hands it to
 * the manager and returns its data pointer, which later finds the character or unloads the asset.
 * A bank without a taker waits as unregistered until a fitting character arrives or a slot falls
 * free. The manager's two generation counters move as banks register and unload, and a character's
 * own stamps tell whether it has caught up with them.
 */
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/qrt_data_manager.h"
#include "animation/tests/chr_image_fixture.h"

namespace {

using TOLV::Framework::Animation::QRTDataManager;

// Assets as the asset manager hands them over: the manager's 16 record bytes, then the image.
class DataManagerTest : public ::testing::Test {
protected:
    const std::vector<std::uint8_t>& Asset(const std::vector<std::uint8_t>& image) {
        std::vector<std::uint8_t>& asset = mAssets.emplace_back(QRTDataManager::kAssetRecordBytes, 0);
        asset.insert(asset.end(), image.begin(), image.end());
        return asset;
    }
    const std::uint8_t* LoadCharacter(std::uint32_t typeId = 0x1234, std::vector<std::uint32_t> containers = {}) {
        const auto& asset = Asset(image_test::CharacterImage({}, typeId, containers));
        mManager.CharacterBankLoad(asset.data(), static_cast<std::uint32_t>(asset.size()), "hero.rcb");
        return asset.data();
    }
    const std::uint8_t* LoadBank(const char* state, std::uint32_t container = 0x55) {
        const auto& asset = Asset(image_test::BankImage({}, state, container));
        mManager.MotionBankLoad(asset.data(), static_cast<std::uint32_t>(asset.size()), "hero.bnk");
        return asset.data();
    }
    // State ids ignore case, so a bank loaded with "Walk" is found as "walk".
    bool Has(const std::uint8_t* character, const char* state) {
        return QV::QRT::Character_GetStateTree(mManager.CharacterOf(character),
                                               QV::QRT::Character_MakeStateId(state)) != nullptr;
    }

    // A list never moves its elements, so references returned by Asset hold as more assets are
    // added.
    std::list<std::vector<std::uint8_t>> mAssets;
    // Declared after mAssets and so destroyed first, while the bytes it was given still exist.
    QRTDataManager mManager;
};

TEST_F(DataManagerTest, BanksAndCharactersMeetInEitherOrder) {
    LoadBank("Walk");
    EXPECT_EQ(mManager.UnregisteredBanks(), 1u);
    // A waiting bank does not move the generation; registration does.
    EXPECT_EQ(mManager.BankGeneration(), 0);
    const std::uint8_t* first = LoadCharacter();
    EXPECT_TRUE(Has(first, "walk"));
    EXPECT_EQ(mManager.RegisteredBanks(), 1u);
    EXPECT_EQ(mManager.BankGeneration(), 1);
    ChrCntl_ChrInfo_s* character = mManager.CharacterOf(first);
    EXPECT_EQ(character->nameID[1], 2u);                          // the first instance counted
    EXPECT_FALSE(QRTDataManager::IsNewBankAvailable(character));  // stamped at load

    // A second instance: a bank joins the newest instance only while it lacks the bank's first state.
    const std::uint8_t* second = LoadCharacter();
    LoadBank("Walk");
    EXPECT_TRUE(Has(second, "Walk"));
    EXPECT_EQ(mManager.BankGeneration(), 2);
    // Now both instances have the state, so this bank waits and the generation stays at 2.
    LoadBank("Walk");
    EXPECT_EQ(mManager.UnregisteredBanks(), 1u);
    EXPECT_EQ(mManager.BankGeneration(), 2);
    // The first instance was stamped at generation 1 and the manager has reached 2. The next call
    // stamps it anew, although this character names no containers.
    EXPECT_TRUE(QRTDataManager::IsNewBankAvailable(character));
    QRTDataManager::FindAndRegisterSharedBanks(character);
    EXPECT_FALSE(QRTDataManager::IsNewBankAvailable(character));

    // Another version is ignored: nothing registered, no generation moves.
    auto old = image_test::BankImage();
    // Changed in the bare image, before Asset puts the record bytes in front; the version then
    // reads as 10.
    old[7] = 10;
    const auto& asset = Asset(old);
    mManager.MotionBankLoad(asset.data(), static_cast<std::uint32_t>(asset.size()), "old.bnk");
    EXPECT_NE(mManager.LastRefusal().find("version 10"), std::string::npos);
    EXPECT_EQ(mManager.BankGeneration(), 2);
    EXPECT_EQ(mManager.UnregisteredBanks(), 1u);
}

TEST_F(DataManagerTest, SharedBanksFillContainerSlotsAndAreReplacedOnUnload) {
    const std::uint8_t* run = LoadBank("Run", 0x77);  // its character type is not loaded: it waits
    // Same container and same state as the first bank, so it can stand in for it.
    const std::uint8_t* spare = LoadBank("Run", 0x77);
    const std::uint8_t* hero = LoadCharacter(0x999, {0x77});
    ChrCntl_ChrInfo_s* character = mManager.CharacterOf(hero);
    EXPECT_TRUE(Has(hero, "run"));
    EXPECT_EQ(character->nameID[2], 1u);  // one slot, filled once

    mManager.MotionBankUnLoad(run);  // the spare takes its place
    EXPECT_EQ(character->nameID[2], 1u);
    EXPECT_TRUE(Has(hero, "run"));
    EXPECT_EQ(mManager.UnloadGeneration(), 1);
    EXPECT_TRUE(QRTDataManager::HasBankBeenUnloaded(character));
    // Brings the character's unload stamp up to date; without this call it would go on reporting
    // an unloaded bank.
    QRTDataManager::UnloadBankChecked(character);
    EXPECT_FALSE(QRTDataManager::HasBankBeenUnloaded(character));

    mManager.MotionBankUnLoad(spare);  // none left: the slot empties
    EXPECT_EQ(character->nameID[2], 0u);
    EXPECT_FALSE(Has(hero, "run"));

    // More containers than the slots can count: no shared banks, still stamped.
    LoadBank("Run", 0x78);
    // The waiting bank matches the container id 0x78, so the missing state comes from the count of
    // 31 and not from a lack of banks.
    const std::uint8_t* crowd = LoadCharacter(0x998, std::vector<std::uint32_t>(31, 0x78));
    EXPECT_FALSE(Has(crowd, "run"));
    // The low 16 bits of nameID[3] hold the bank generation the character was last stamped with.
    EXPECT_EQ(mManager.CharacterOf(crowd)->nameID[3] & 0xFFFFu, mManager.BankGeneration());
    mManager.CharacterBankUnLoad(crowd);
    EXPECT_EQ(mManager.CharacterOf(crowd), nullptr);
}

}  // namespace
