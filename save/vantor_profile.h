// The player profile as the game reads it: per game slot, the set-up data, the house rules and the
// saved board position.
#pragma once
#include <cstdint>

#include "game/rules/classic/board_save_data.h"

class cVantorProfile {
public:
    struct LoadData {
        enum eTheme : std::int32_t {
            THEME_TELLUS = 0,
            THEME_CARDBOARD = 1,
            THEME_CLASSIC = 2,
            THEME_CHEESE = 3,
            THEME_DECO = 4,
            THEME_ICE = 5,
            THEME_JUNGLE = 6,
            THEME_RUZUZ = 7,
            THEME_SWEET = 8,
            THEME_NUMBOARDS = 9,
        };
        enum ePlayerType : std::int32_t {
            ePT_Invalid = -1,
            ePT_Human = 0,
            ePT_EasyAI = 1,
            ePT_MediumAI = 2,
            ePT_HardAI = 3,
            ePT_None = 4,
            ePT_Count = 5,
        };
        static constexpr int kNameLength = 128;

        [[nodiscard]] std::int32_t GetTheme() const { return mVantThemeID; }
        void SetTheme(eTheme theme) { mVantThemeID = theme; }
        [[nodiscard]] std::int32_t GetNumberHumanPlayers() const {
            std::int32_t humans = 0;
            for (const std::int32_t type : mPlayerTypes) {
                humans += type == ePT_Human ? 1 : 0;
            }
            return humans;
        }

        std::int32_t mVantThemeID = THEME_TELLUS;
        std::int32_t mPlayerTypes[4] = {ePT_Invalid, ePT_Invalid, ePT_Invalid, ePT_Invalid};
        char16_t mPlayerNames[4][kNameLength] = {};
        std::int32_t mPlayerTokenID[4] = {0, 2, 3, 5};
        char mBoardNamesStream[kNameLength] = {};
        std::int32_t mControllerMode = 1;
    };

    struct ClassicRuleSet {
        // The defaults; the money amounts are 10,000 times larger on the theme-0 board.
        void SetDefaults(std::int32_t theme) {
            const std::int32_t unit = theme == LoadData::THEME_TELLUS ? 10000 : 1;
            *this = ClassicRuleSet{};
            mStartCash = 1500 * unit;
            mSalary = 200 * unit;
            mIncomeTaxAmount = 200 * unit;
            mLuxuryTaxAmount = 100 * unit;
            mBailAmount = 50 * unit;
        }

        std::int32_t mFreeParkingPayout = 0;
        std::int32_t mStartCash = 1500;
        std::int32_t mSalary = 200;
        std::int32_t mIncomeTaxAmount = 200;
        std::int32_t mLuxuryTaxAmount = 100;
        std::int32_t mBailAmount = 50;
        std::int16_t mHotelLockLevel = 5;
        std::int16_t mTotalNumHouses = 32;
        std::int16_t mTotalNumHotels = 12;
        std::int16_t mIncomeTaxRate = 10;
        std::int16_t mMaxNumTurnsInJail = 3;
        std::int16_t mMortgageRate = 10;
        std::int16_t mPropertiesDealtAtStart = 0;
        std::int16_t mSalaryMultiplierOnGo = 1;
        std::int16_t mForceAuctions = 0;
        std::int16_t mMaxNumTurns = -1;
        std::int32_t mEvenlyBuildHouses = 1;
    };

    struct Options {
        std::uint32_t mFlags = 0;  // bit value 2: autosave on
    };

    enum QuickPlayType : std::int32_t { eQuickPlay_SuperQuick = 0, eQuickPlay_Fast = 1, eQuickPlay_Richest = 2 };

    // The rules of one quick-play mode.
    struct QuickPlayRuleSet {
        // The mode's defaults; another type changes nothing.
        void SetDefaults(std::int32_t type) {
            static constexpr std::int16_t kDefaults[3][10] = {
                {6, 2, -1, 0, 2, 2, 3, 0, 1, 1}, {9, 2, -1, 0, 1, 3, 3, 0, 1, 1}, {12, 3, -1, 1, 0, 4, 0, 3, 1, 1}};
            if (type < 0 || type > 2) {
                return;
            }
            const std::int16_t* d = kDefaults[type];
            mNumRounds = d[0];
            mHotelLockLevel = d[1];
            mRentForUtilityVantor = d[2];
            mTradingEnabled = d[3];
            mZevaderizOdiveRange[0] = d[4];
            mZevaderizOdiveRange[1] = d[5];
            mZevaderizOdiveDefault = d[6];
            mTradingFrequency = d[7];
            mRentType = d[8];
            mMinigamesActive = d[9];
        }

        std::int16_t mNumRounds = 6;
        std::int16_t mHotelLockLevel = 2;
        std::int16_t mRentForUtilityVantor = -1;
        std::int16_t mTradingEnabled = 0;
        std::int16_t mZevaderizOdiveRange[2] = {2, 2};  // first and last card index
        std::int16_t mZevaderizOdiveDefault = 3;
        std::int16_t mTradingFrequency = 0;
        std::int16_t mRentType = 1;
        std::int16_t mMinigamesActive = 1;
    };

    // The order in which a quick-play slot plays the twelve mini-games.
    struct MiniGameData {
        static constexpr std::int32_t kNumMiniGames = 12;
        [[nodiscard]] std::int32_t GetNextMinigame() const {
            return m_CurrentMiniGameIndex >= 0 && m_CurrentMiniGameIndex < kNumMiniGames
                       ? m_MiniGamePlayOrder[m_CurrentMiniGameIndex]
                       : m_MiniGamePlayOrder[0];
        }
        void NextRound() {
            m_CurrentMiniGameIndex = m_CurrentMiniGameIndex >= kNumMiniGames - 1 ? 0 : m_CurrentMiniGameIndex + 1;
        }

        std::int32_t m_MiniGamePlayOrder[kNumMiniGames] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        std::int32_t m_CurrentMiniGameIndex = 0;
    };

    // Tutorial popups already shown: bit n of low for popup n below 32, bit n - 32 of high for the others.
    struct ShownPopups {
        [[nodiscard]] bool IsShown(std::uint32_t popup) const {
            return popup < 64 && ((popup < 32 ? low >> popup : high >> (popup - 32)) & 1u) != 0;
        }
        void SetShown(std::uint32_t popup) {
            if (popup < 32) {
                low |= 1u << popup;
            } else if (popup < 64) {
                high |= 1u << (popup - 32);
            }
        }
        std::uint32_t low = 0;
        std::uint32_t high = 0;
    };

    struct MetaGame {
        ShownPopups mbfShownPopups;
    };

    struct ClassicGameSlot {
        std::uint32_t mFlags = 0;  // bit 0: a game is in progress
        LoadData mLoadData;
        ClassicRuleSet mHouseRules;
        cVNBoardSaveData mSaveData;
    };

    struct QuickPlayGameSlot {
        std::uint32_t mFlags = 0;  // bit 0: a game is in progress
        LoadData mLoadData;
        MiniGameData mMiniGameData;
        QuickPlayRuleSet mHouseRules;
        cVNBoardSaveData mSaveData;
    };

    Options mOptions;
    MetaGame mMetaGame;
    ClassicGameSlot mClassicGameSlot;
    QuickPlayGameSlot mQuickPlayGameSlots[3];
};
