/*
 * Puts a profile and its game slots into their starting state, and holds the setters for a slot's
 * theme, tokens and player names. SetDefaults resets the options, then the load data, minigame
 * orders, turns, house rules and slot flags, and last the money and the meta game. ResetGameSlot
 * does a smaller reset of one slot. Choosing a theme through SetTheme or the load data defaults
 * also changes the process-wide number format and currency symbol, which the default player names
 * then use.
 */
#include <strings.h>
#include <cstdio>
#include <cstring>

#include "framework/text/locale.h"
#include "framework/text/tx_data.h"
#include "game/rules/format/locale.h"
#include "game/rules/services/frontend_engine_services.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_packages.h"
#include "game/rules/vantor_profile.h"
#include "save/profile/profile_theme.h"

namespace profile_defaults_detail {

// The current language code, or an empty one before the locale module exists.
const char* LanguageCode() {
    // Either step can yield null; the empty string lets callers pass the result straight to
    // strcmp.
    KRELL::Modules::Locale* locale = KRELL::Modules::Locale::GetSingletonPtr();
    const char* code = locale != nullptr ? locale->Language().Get() : nullptr;
    return code != nullptr ? code : "";
}

}  // namespace profile_defaults_detail

using LoadData = cVantorProfile::LoadData;

// Hands the subtitle flag to the front end. Without that service nothing happens, so the flag has
// to be pushed again once the service exists.
void cVantorProfile::Options::RefreshGameState() const {
    if (iFrontEndEngineServices* frontEnd = Service<iFrontEndEngineServices>::Get()) {
        frontEnd->SetSubtitles((mFlags & kSubtitles) != 0);
    }
}

void cVantorProfile::SetDefaults() {
    using namespace profile_defaults_detail;
    // Before the locale module exists (at program start) the options stay as they are.
    if (KRELL::Modules::Locale::GetSingletonPtr() != nullptr) {
        // Only the autosave bit is cleared here. The subtitle bit is set for Finnish and Swedish
        // below, and in other languages it keeps the value it had.
        mOptions.mFlags &= ~Options::kAutosave;
        mOptions.RefreshGameState();
        mOptions.mFlags |= Options::kDefaultsApplied;
        mOptions.RefreshGameState();
        const char* language = LanguageCode();
        if (std::strcmp(language, "FI-FI") == 0 || std::strcmp(language, "SV-SE") == 0) {
            mOptions.mFlags |= Options::kSubtitles;
            mOptions.RefreshGameState();
        }
    }
    SetDefaults(mClassicGameSlot.mLoadData);
    for (QuickPlayGameSlot& slot : mQuickPlayGameSlots) {
        SetDefaults(slot.mLoadData);
    }
    for (QuickPlayGameSlot& slot : mQuickPlayGameSlots) {
        slot.mMiniGameData.RandomiseMinigameOrder();
    }
    mClassicGameSlot.mSaveData.ClearTurn();
    for (QuickPlayGameSlot& slot : mQuickPlayGameSlots) {
        slot.mSaveData.ClearTurn();
    }
    mClassicGameSlot.mHouseRules.SetDefaults();
    // The index is also the quick play type that selects the rule defaults, so the order of the
    // slots matters.
    for (std::int32_t type = 0; type < 3; ++type) {
        mQuickPlayGameSlots[type].mHouseRules.SetDefaults(type);
    }
    mClassicGameSlot.mFlags &= ~(kSlotInProgress | kSlotCustomised);
    for (QuickPlayGameSlot& slot : mQuickPlayGameSlots) {
        slot.mFlags &= ~(kSlotInProgress | kSlotCustomised);
    }
    // Has to follow the house rules' defaults above, since the players' money is copied from
    // mStartCash.
    for (cVNBoardSaveData::cPlayerInfo& player : mClassicGameSlot.mSaveData.m_pPlayers) {
        player.m_Money = mClassicGameSlot.mHouseRules.mStartCash;
    }
    mMetaGame.SetDefaults();
}

void cVantorProfile::SetDefaults(LoadData& data) {
    data.mVantThemeID = LoadData::THEME_TELLUS;
    // Comes before the names: it sets the default number format that SetDefaultPlayerName uses for
    // the seat number.
    SetupProfileThemeStaticData(data.mVantThemeID, data.mBoardNamesStream);
    static constexpr std::int32_t kTokens[LoadData::kNumSeats] = {0, 2, 3, 5};
    for (std::int32_t seat = 0; seat < LoadData::kNumSeats; ++seat) {
        data.SetTokenID(seat, kTokens[seat]);
        data.SetDefaultPlayerName(seat);
        data.mPlayerTypes[seat] = LoadData::ePT_Invalid;
    }
    data.mControllerMode = 1;
}

// Takes -1 for the classic slot and 0 to 2 for a quick play slot; other values are ignored. Unlike
// SetDefaults it leaves mSaveData alone, so the old turn and money stay there and only the cleared
// flags mark the slot as not in progress.
void cVantorProfile::ResetGameSlot(const std::int32_t quickPlayType) {
    if (quickPlayType == -1) {
        mClassicGameSlot.mFlags &= ~(kSlotInProgress | kSlotCustomised);
        SetDefaults(mClassicGameSlot.mLoadData);
        mClassicGameSlot.mHouseRules.SetDefaults();
        return;
    }
    if (quickPlayType < 0 || quickPlayType > 2) {
        return;
    }
    QuickPlayGameSlot& slot = mQuickPlayGameSlots[quickPlayType];
    slot.mFlags &= ~(kSlotInProgress | kSlotCustomised);
    SetDefaults(slot.mLoadData);
    slot.mMiniGameData.RandomiseMinigameOrder();
    slot.mHouseRules.SetDefaults(quickPlayType);
}

// Chooses a theme and leaves the amounts to the overload that takes one. The theme comes from the
// current load options, not from the slot that owns this rule set.
void cVantorProfile::ClassicRuleSet::SetDefaults() {
    // Without a save service no game is being set up (and at program start the game module may not
    // exist yet): the theme-0 amounts.
    std::int32_t theme = LoadData::THEME_TELLUS;
    if (Service<iSaveServices>::Get() != nullptr) {
        if (const LoadData* data = gVantor.GetProfileLoadOptions()) {
            theme = data->GetTheme();
        }
    }
    SetDefaults(theme);
}

// Never returns null, so SetTheme can compare the result without a test.
const char* cVantorProfile::GetBoardStreamNameFromTheme(std::int32_t theme) {
    const char* name = VantorPackages::ThemeStreamName(theme);
    return name != nullptr ? name : "Unknown";
}

const char* cVantorProfile::GetNamesStreamNameFromTheme(std::int32_t theme) {
    // Only the Classic theme asks the game module, which may not exist yet at program start.
    const char* name = VantorPackages::NamesStreamOfTheme(
        theme, theme == LoadData::THEME_CLASSIC ? gVantor.m_ClassicBoardName : nullptr);
    return name != nullptr ? name : "Unknown";
}

// Finds the theme by its stream name, ignoring case, and takes the first match. A null or unknown
// name leaves both the theme and the locale choices as they were.
void cVantorProfile::LoadData::SetTheme(const char* name) {
    if (name == nullptr) {
        return;
    }
    for (std::int32_t theme = 0; theme < THEME_NUMBOARDS; ++theme) {
        if (strcasecmp(name, GetBoardStreamNameFromTheme(theme)) == 0) {
            mVantThemeID = theme;
            SetupProfileThemeStaticData(mVantThemeID, mBoardNamesStream);
            return;
        }
    }
}

const char* cVantorProfile::LoadData::GetThemeName() const {
    return GetBoardStreamNameFromTheme(mVantThemeID);
}

void cVantorProfile::LoadData::SetBoardNames(const char* name) {
    // Null becomes an empty name, and a name that is too long is cut to leave room for the
    // terminator.
    std::snprintf(mBoardNamesStream, sizeof mBoardNamesStream, "%s", name != nullptr ? name : "");
}

void cVantorProfile::LoadData::SetTokenID(std::int32_t seat, std::int32_t token) {
    if (seat >= 0 && seat < kNumSeats) {
        mPlayerTokenID[seat] = token;
    }
}

// Stores a name with each backslash doubled, so the name a\b takes four characters. The argument
// has to be plain text: passing a stored name back in would double its backslashes again. Null
// gives an empty name, and a seat out of range is ignored.
void cVantorProfile::LoadData::SetPlayerName(std::int32_t seat, const char16_t* name) {
    if (seat < 0 || seat >= kNumSeats) {
        return;
    }
    // One element is kept for the terminator, which leaves 127 characters. A backslash met with
    // 125 stored still fits as a pair; with 126 stored it ends the name.
    constexpr std::int32_t kMaxStored = kNameLength - 1;
    char16_t* stored = mPlayerNames[seat];
    std::int32_t count = 0;
    for (const char16_t* c = name != nullptr ? name : u""; *c != 0 && count < kMaxStored; ++c) {
        if (*c == u'\\') {
            // Deliberate: half a doubled backslash would read as an escape, so one that does not fit
            // whole ends the name.
            if (count + 2 > kMaxStored) {
                break;
            }
            stored[count++] = u'\\';
        }
        stored[count++] = *c;
    }
    // Only the terminator is written, so the rest of a longer earlier name stays in the array
    // behind it.
    stored[count] = 0;
}

// Formats the localized text with the seat counted from one, so seat 0 is shown as 1. If the text
// is missing or formatting fails, the name becomes empty.
void cVantorProfile::LoadData::SetDefaultPlayerName(std::int32_t seat) {
    char16_t text[kNameLength] = {};
    const char16_t* format = KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash("P%1"));
    if (format != nullptr) {
        const Vant::Locale::IntParam number(seat + 1, Vant::Locale::g_pDefaultNumberFormat);
        const Vant::Locale::Param* params[1] = {&number};
        if (!Vant::Locale::FormatParams(text, kNameLength, format, 1, params)) {
            // Drops whatever a failed format may have left in the buffer.
            text[0] = 0;
        }
    }
    SetPlayerName(seat, text);
}

// The save service's half of setting a theme: the locale choices live with the rules engine.
void SetupProfileThemeStaticData(std::int32_t theme, char* boardNamesStream) {
    namespace Locale = Vant::Locale;
    // May be null, in which case the number format stays as it was and only the currency symbol
    // changes.
    const Locale::CountryFormatting* country = Locale::g_pDefaultCountryFormatting;
    if (theme == LoadData::THEME_TELLUS) {
        if (country != nullptr) {
            Locale::g_pDefaultNumberFormat = country->m_pCompressedNumberFormat;
        }
        Locale::g_pDefaultCurrencySymbol = &Locale::g_VantorDollars_CurrencySymbol;
    } else {
        if (country != nullptr) {
            Locale::g_pDefaultNumberFormat = country->m_pNormalNumberFormat;
        }
        // Dollars proper are used only for US English outside the Tellus theme; every other case
        // gets the Vantor symbol.
        Locale::g_pDefaultCurrencySymbol = std::strcmp(profile_defaults_detail::LanguageCode(), "EN-US") == 0
                                               ? &Locale::g_USD_CurrencySymbol
                                               : &Locale::g_VantorDollars_CurrencySymbol;
    }
    // The pointer carries no size, so the caller's buffer must hold at least kNameLength
    // characters.
    std::snprintf(boardNamesStream, LoadData::kNameLength, "%s", cVantorProfile::GetNamesStreamNameFromTheme(theme));
}
