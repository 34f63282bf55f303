// The player profile: the options, the passport, one Classic game slot and three quick-play slots,
// each with its set-up, rules and saved board position. Read and changed in place by the whole game;
// its 8192-byte image is written and read by the profile manager. It sits with the rules, which read its
// set-ups and rule sets; the profile defines its out-of-line members.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "game/rules/classic/board_save_data.h"
#include "save/save_services.h"

class cVantorProfile {
public:
    static constexpr std::int32_t kVersion = 14;
    static constexpr char kMagic[4] = {'V', 'N', 'S', 'D'};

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
        static constexpr int kNumSeats = 4;
        static constexpr std::int32_t kNumTokens = 30;

        [[nodiscard]] std::int32_t GetTheme() const { return mVantThemeID; }
        // Stores the theme and sets up what it brings: number format, currency, names stream.
        void SetTheme(eTheme theme) {
            mVantThemeID = theme;
            SetupStaticDataForCurrentTheme();
        }
        // The first theme whose board-stream name matches, in any letter case; an unknown name changes
        // nothing.
        void SetTheme(const char* name);
        [[nodiscard]] const char* GetThemeName() const;
        void SetupStaticDataForCurrentTheme() {
            if (iSaveServices* save = Service<iSaveServices>::Get()) {
                save->SetupThemeStaticData(mVantThemeID, mBoardNamesStream);
            }
        }
        // At most 127 characters and a terminator.
        void SetBoardNames(const char* name);
        void SetTokenID(std::int32_t seat, std::int32_t token);
        // Each backslash is stored twice; at most 127 stored characters. A doubled backslash that would
        // not fit whole is left out, so the name stays terminated.
        void SetPlayerName(std::int32_t seat, const char16_t* name);
        // The text "P%1" with the seat number, or an empty name without it.
        void SetDefaultPlayerName(std::int32_t seat);
        [[nodiscard]] std::int32_t GetNumberHumanPlayers() const {
            std::int32_t humans = 0;
            for (const std::int32_t type : mPlayerTypes) {
                humans += type == ePT_Human ? 1 : 0;
            }
            return humans;
        }

        std::int32_t mVantThemeID = THEME_TELLUS;
        std::int32_t mPlayerTypes[kNumSeats] = {ePT_Invalid, ePT_Invalid, ePT_Invalid, ePT_Invalid};
        char16_t mPlayerNames[kNumSeats][kNameLength] = {};
        std::int32_t mPlayerTokenID[kNumSeats] = {0, 2, 3, 5};
        char mBoardNamesStream[kNameLength] = {};
        std::int32_t mControllerMode = 1;  // 0 one remote shared, 1 one remote each
    };

    struct ClassicRuleSet {
        // The defaults of the theme of the game being set up (theme 0 without one).
        void SetDefaults();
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
        static constexpr std::uint32_t kSubtitles = 1;
        static constexpr std::uint32_t kAutosave = 2;
        static constexpr std::uint32_t kDefaultsApplied = 4;

        // Applies the options to the running game: subtitles on or off.
        void RefreshGameState() const;

        std::uint32_t mFlags = 0;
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
        // A new order from the shared random table, seeded by the real-time clock, in which no two
        // neighbours of the cycle are of one kind; the index back to 0.
        void RandomiseMinigameOrder();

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

    enum PassportLevel : std::int32_t { NO_PASSPORT = 0, FIRST_PASSPORT = 1, SEVENTH_PASSPORT = 7, NUM_PASSPORTS = 8 };

    struct MetaGame {
        static constexpr std::int32_t kMaxStamps = 252;
        static constexpr std::int32_t kNumProperties = 28;
        static constexpr std::uint32_t kLevelAchievement = 33;
        static constexpr std::uint32_t kAllStampsAchievement = 34;
        struct PassportStampInfo {
            PassportLevel mLevel;
            std::int16_t mStampsNeeded;
        };
        static constexpr PassportStampInfo mscaPassportStampInfos[NUM_PASSPORTS] = {
            {NO_PASSPORT, 0},       {FIRST_PASSPORT, 6},     {PassportLevel{2}, 22},  {PassportLevel{3}, 56},
            {PassportLevel{4}, 84}, {PassportLevel{5}, 112}, {PassportLevel{6}, 168}, {SEVENTH_PASSPORT, 224}};

        struct Stamp {
            std::int8_t mPropertyIndex = -1;
            std::int8_t mThemeID = -1;
        };

        void SetDefaults() { *this = MetaGame{}; }
        [[nodiscard]] PassportLevel GetPassportLevel() const;
        [[nodiscard]] std::int16_t GetNumStampsNeededForNextPassportLevel() const;
        [[nodiscard]] bool IsStampSet(std::int32_t property, std::int32_t theme) const;
        // Adds the stamp unless it is held or the passport is full; a new level and the last stamp
        // each earn the player an achievement.
        bool SetStamp(std::int32_t property, std::int32_t theme, std::int32_t playerID);

        Stamp mStamps[kMaxStamps];
        std::int32_t mNumStamps = 0;
        std::int16_t mLastViewedPassportLevel = 0;
        std::int16_t mUsedPassport = 0;
        std::int32_t mn16UnlockedMinigames = 1;
        ShownPopups mbfShownPopups;
    };

    // Slot flags.
    static constexpr std::uint32_t kSlotInProgress = 1;
    static constexpr std::uint32_t kSlotCustomised = 2;

    struct ClassicGameSlot {
        std::uint32_t mFlags = 0;
        LoadData mLoadData;
        ClassicRuleSet mHouseRules;
        cVNBoardSaveData mSaveData;
    };

    struct QuickPlayGameSlot {
        std::uint32_t mFlags = 0;
        LoadData mLoadData;
        MiniGameData mMiniGameData;
        QuickPlayRuleSet mHouseRules;
        cVNBoardSaveData mSaveData;
    };

    // The whole profile to its defaults.
    void SetDefaults();
    // One set-up to its defaults: theme 0, tokens 0, 2, 3, 5, default names, open seats.
    static void SetDefaults(LoadData& data);
    // A fresh game in the Classic slot (-1) or a quick-play slot (its type): both slot flags cleared, the
    // set-up and the rules to their defaults, and for quick play a new mini-game order. Another number
    // changes nothing.
    void ResetGameSlot(std::int32_t quickPlayType);

    [[nodiscard]] static const char* GetBoardStreamNameFromTheme(std::int32_t theme);
    [[nodiscard]] static const char* GetNamesStreamNameFromTheme(std::int32_t theme);
    // The complement of the standard CRC-32 of the bytes (0xFFFFFFFF for none).
    [[nodiscard]] std::uint32_t MakeCheckSum(const void* data, unsigned long length) const;

    char mMagic[4] = {};
    std::int32_t mVersion = 0;
    Options mOptions;
    MetaGame mMetaGame;
    ClassicGameSlot mClassicGameSlot;
    QuickPlayGameSlot mQuickPlayGameSlots[3];
};
