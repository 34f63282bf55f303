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

    struct ClassicGameSlot {
        std::uint32_t mFlags = 0;  // bit 0: a game is in progress
        LoadData mLoadData;
        ClassicRuleSet mHouseRules;
        cVNBoardSaveData mSaveData;
    };

    Options mOptions;
    ClassicGameSlot mClassicGameSlot;
};
