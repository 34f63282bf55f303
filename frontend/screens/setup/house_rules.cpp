/*
 * Edits the house rules of a classic game on a working copy, gRules, which holds for each rule its
 * choices and the index of the current one. Initialize fills it with the presets from kRules and
 * lays the profile's stored values over them; the plus and minus messages then move the indices
 * and redraw a row. Only SaveOptions writes rules back to the profile, so leaving by the back
 * message drops the edits, after a question if a rule was changed. Money rules carry two columns
 * of values, and the board's theme decides which is shown and saved.
 */
#include "frontend/screens/setup/house_rules.h"

#include "audio/game/audio_interface.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/format/locale.h"
#include "game/rules/vantor.h"

namespace {

using RuleSet = cVantorProfile::ClassicRuleSet;

constexpr std::int32_t kNone = -1;  // the stored value of the open-ended choices

// One choice of a rule. With label set, text is a key for the localised strings; otherwise it is
// shown as it stands. plain is the value stored on ordinary boards and tellus the one for the
// Tellus theme, 10000 times as large: 1500 becomes 15000000.
struct ChoiceDef {
    const char* text;
    bool label;
    std::int32_t plain;
    std::int32_t tellus;  // money rules only
};

// One rule with its choices. name is also the label of the rule's row, count says how many entries
// of choices are used, and preset is an index into them, not a value: StartingCash has preset 2,
// which is 1500.
struct RuleDef {
    const char* name;
    std::uint32_t count;
    std::uint32_t preset;
    bool money;
    ChoiceDef choices[4];
};

// These numbers index kRules, kFields and gRules alike, so the order must be the same in all of
// them. A rule added or moved in one place only would be saved into another rule's field.
enum Rule : std::uint32_t {
    kStartingCash,
    kSalary,
    kDoubleSalaryOnGo,
    kHousesPerHotel,
    kHousesAvailable,
    kHotelsAvailable,
    kIncomeTax,
    kLuxuryTax,
    kFreeParking,
    kTurnsInJail,
    kBail,
    kMortgageRate,
    kForceAuctions,
    kMaxTurns,
    kEvenBuild,
    kPropertiesDealt,
};

// clang-format off
constexpr RuleDef kRules[cFeClassicHouseRules::kNumRules] = {
    {"StartingCash", 4, 2, true,
     {{"500", false, 500, 5000000}, {"1000", false, 1000, 10000000}, {"1500", false, 1500, 15000000},
      {"2000", false, 2000, 20000000}}},
    {"Salary", 4, 2, true,
     {{"0", false, 0, 0}, {"100", false, 100, 1000000}, {"200", false, 200, 2000000}, {"400", false, 400, 4000000}}},
    {"Collect2xSalaryGo", 2, 1, false, {{"Yes", true, 2, 0}, {"No", true, 1, 0}}},
    {"HousesPerHotel", 2, 1, false, {{"3", false, 4, 0}, {"4", false, 5, 0}}},  // houses per hotel plus one
    {"HousesAvailable", 4, 1, false,
     {{"12", false, 12, 0}, {"32", false, 32, 0}, {"60", false, 60, 0}, {"88", false, 88, 0}}},
    {"HotelsAvailable", 4, 1, false,
     {{"4", false, 4, 0}, {"12", false, 12, 0}, {"16", false, 16, 0}, {"22", false, 22, 0}}},
    {"IncomeTaxAmount", 4, 2, true,
     {{"0", false, 0, 0}, {"100", false, 100, 1000000}, {"200", false, 200, 2000000}, {"400", false, 400, 4000000}}},
    {"LuxuryTaxAmount", 4, 1, true,
     {{"0", false, 0, 0}, {"100", false, 100, 1000000}, {"150", false, 150, 1500000}, {"300", false, 300, 3000000}}},
    {"FreeParkingPayout", 4, 0, true,
     {{"0", false, 0, 0}, {"250", false, 250, 2500000}, {"500", false, 500, 5000000}, {"TaxCaps", true, kNone, kNone}}},
    {"MaxTurnsInJail", 4, 2, false, {{"1", false, 1, 0}, {"2", false, 2, 0}, {"3", false, 3, 0}, {"4", false, 4, 0}}},
    {"BailAmount", 4, 1, true,
     {{"0", false, 0, 0}, {"50", false, 50, 500000}, {"100", false, 100, 1000000}, {"200", false, 200, 2000000}}},
    {"MortgageRate", 4, 2, false,
     {{"0%", false, 0, 0}, {"5%", false, 5, 0}, {"10%", false, 10, 0}, {"15%", false, 15, 0}}},
    {"ForceAuctions", 2, 1, false, {{"Yes", true, 1, 0}, {"No", true, 0, 0}}},
    {"MaxTurns", 4, 3, false,
     {{"25", false, 25, 0}, {"50", false, 50, 0}, {"100", false, 100, 0}, {"Infinite", true, kNone, 0}}},
    {"EvenBuildRule", 2, 0, false, {{"Yes", true, 1, 0}, {"No", true, 0, 0}}},
    {"PropDealtAtStart", 4, 0, false,
     {{"0", false, 0, 0}, {"2", false, 2, 0}, {"4", false, 4, 0}, {"AllCaps", true, kNone, 0}}},
};
// clang-format on

void CopyText(char (&to)[128], const char* from) {
    // Copies at most 127 characters and ends the text in every case, so a longer text is cut
    // rather than written past the array.
    std::size_t n = 0;
    for (; from[n] != '\0' && n + 1 < sizeof(to); ++n) {
        to[n] = from[n];
    }
    to[n] = '\0';
}

// Where each rule is kept in the rule set: a wide or a narrow field.
struct FieldRef {
    // One of the two pointers is set in each row and the other is null; Field and SetField test
    // wide first.
    std::int32_t RuleSet::*wide;
    std::int16_t RuleSet::*narrow;
};
// Rows follow the order of Rule. The money amounts need the wide fields, since 20000000 does not
// fit in 16 bits.
constexpr FieldRef kFields[cFeClassicHouseRules::kNumRules] = {
    {&RuleSet::mStartCash, nullptr},
    {&RuleSet::mSalary, nullptr},
    {nullptr, &RuleSet::mSalaryMultiplierOnGo},
    {nullptr, &RuleSet::mHotelLockLevel},
    {nullptr, &RuleSet::mTotalNumHouses},
    {nullptr, &RuleSet::mTotalNumHotels},
    {&RuleSet::mIncomeTaxAmount, nullptr},
    {&RuleSet::mLuxuryTaxAmount, nullptr},
    {&RuleSet::mFreeParkingPayout, nullptr},
    {nullptr, &RuleSet::mMaxNumTurnsInJail},
    {&RuleSet::mBailAmount, nullptr},
    {nullptr, &RuleSet::mMortgageRate},
    {nullptr, &RuleSet::mForceAuctions},
    {nullptr, &RuleSet::mMaxNumTurns},
    {&RuleSet::mEvenlyBuildHouses, nullptr},
    {nullptr, &RuleSet::mPropertiesDealtAtStart},
};

// A narrow field is widened with its sign, so a stored -1 reads back as kNone.
std::int32_t Field(const RuleSet& rules, const std::uint32_t rule) {
    const FieldRef& field = kFields[rule];
    return field.wide != nullptr ? rules.*field.wide : rules.*field.narrow;
}

void SetField(RuleSet& rules, const std::uint32_t rule, const std::int32_t value) {
    const FieldRef& field = kFields[rule];
    if (field.wide != nullptr) {
        rules.*field.wide = value;
    } else {
        rules.*field.narrow = static_cast<std::int16_t>(value);  // every choice of a narrow field fits
    }
}

// Without load options this is false, and the plain values are used.
bool OnTellusBoard() {
    const cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
    return options != nullptr && options->GetTheme() == cVantorProfile::LoadData::THEME_TELLUS;
}

// Choices are held unsigned; the cast back restores -1 from 0xFFFFFFFF for the open-ended ones.
std::int32_t Value(const cMPOption& option) {
    return static_cast<std::int32_t>(option.mValue32);
}

void Play(const BrimboAudio::AudioEventDefinition& sound) {
    gAudioInterface.PlaySFX(&sound, false);
}

}  // namespace

// Puts every rule back to its preset and rebuilds its choices, dropping whatever was picked.
// Column 0 of mOptions gets the text and plain value, column 1 the Tellus value, which is filled
// for money rules only.
void cFeClassicHouseRules::InitialiseRules() {
    for (std::uint32_t r = 0; r < kNumRules; ++r) {
        const RuleDef& def = kRules[r];
        sMPRule& rule = gRules[r];
        rule = sMPRule{};
        CopyText(rule.mName, def.name);
        rule.mNumOptions = def.count;
        rule.mCurrOption = def.preset;
        rule.mHasLocalValues = def.money;
        for (std::uint32_t c = 0; c < def.count; ++c) {
            const ChoiceDef& choice = def.choices[c];
            cMPOption& shown = rule.mOptions[0][c];
            shown.mType = cMPOption::kText;
            CopyText(shown.mValueChar, choice.text);
            shown.mIsLabel = choice.label;
            shown.mValue32 = static_cast<std::uint32_t>(choice.plain);
            if (!def.money) {
                continue;
            }
            cMPOption& local = rule.mOptions[1][c];
            // No text is copied for an amount: SetValue formats the number when it is shown, so
            // that it follows the locale.
            local.mValue32 = static_cast<std::uint32_t>(choice.tellus);
            if (choice.label) {  // the open-ended choice is named, not counted, on every board
                local.mType = cMPOption::kText;
                CopyText(local.mValueChar, choice.text);
                local.mIsLabel = true;
            }
        }
    }
}

// Turns the stored values back into choice indices. It needs InitialiseRules to have run, both for
// the choices it searches and because a missing slot or a value that matches no choice leaves the
// preset in place.
void cFeClassicHouseRules::LoadOptions() {
    const cVantorProfile::ClassicGameSlot* slot = gVantor.GetClassicGameSlot();
    if (slot == nullptr) {
        return;
    }
    for (std::uint32_t r = 0; r < kNumRules; ++r) {
        sMPRule& rule = gRules[r];
        const std::int32_t stored = Field(slot->mHouseRules, r);
        if (r == kForceAuctions || r == kEvenBuild) {
            // Both of these rules list Yes as choice 0 and No as choice 1, so the index is the
            // reverse of the stored flag.
            rule.mCurrOption = stored != 0 ? 0 : 1;  // any value but 0 is on
            continue;
        }
        for (std::uint32_t c = 0; c < rule.mNumOptions; ++c) {
            // Money matches in either scale, whatever the board.
            if (stored == Value(rule.mOptions[0][c]) ||
                (rule.mHasLocalValues && stored == Value(rule.mOptions[1][c]))) {
                // A starting cash of 15000000 matches in column 1 and one of 1500 in column 0, and
                // both give choice 2. Rules saved on one kind of board are thus found again on the
                // other.
                rule.mCurrOption = c;
                break;
            }
        }
    }
}

// Writes the current choices into the classic game slot in the scale of the chosen board: choice 3
// of the starting cash is stored as 20000000 on the Tellus board and as 2000 elsewhere. Without a
// slot nothing is written and no sound is played.
void cFeClassicHouseRules::SaveOptions() {
    cVantorProfile::ClassicGameSlot* slot = gVantor.GetClassicGameSlot();
    if (slot == nullptr) {
        return;
    }
    const bool tellus = OnTellusBoard();
    for (std::uint32_t r = 0; r < kNumRules; ++r) {
        const sMPRule& rule = gRules[r];
        // An index outside the choices falls back to the first one; SetValue does the same, so
        // what is saved is what was shown.
        const std::uint32_t c = rule.mCurrOption < rule.mNumOptions ? rule.mCurrOption : 0;
        SetField(slot->mHouseRules, r, Value(rule.mOptions[tellus && rule.mHasLocalValues ? 1 : 0][c]));
    }
    // The players' money is copied from the slot, so this must follow the loop that stores the new
    // starting cash there.
    if (cVNBoardSaveData* save = gVantor.GetProfileSaveData(); save != nullptr) {
        for (cVNBoardSaveData::cPlayerInfo& player : save->m_pPlayers) {
            player.m_Money = slot->mHouseRules.mStartCash;
        }
    }
    // The flag is cleared when the screen gets its initialize message, so it is set again only by
    // a save.
    slot->mFlags |= kCustomisedFlag;
    Play(Sounds::SFX::GUI::g_Select);
}

// Shows the current choice of a rule in one of three ways: a Tellus amount formatted as currency,
// a label looked up in the localised strings, or the plain text as it stands.
void cFeClassicHouseRules::SetValue(const std::uint32_t rule, FEString* text) {
    if (text == nullptr || rule >= kNumRules) {
        return;
    }
    const sMPRule& r = gRules[rule];
    const std::uint32_t c = r.mCurrOption < r.mNumOptions ? r.mCurrOption : 0;
    const cMPOption& local = r.mOptions[1][c];
    // An open-ended choice such as TaxCaps has type kText in this column, so it passes by the
    // currency format and is shown as a label below; otherwise its -1 would appear as an amount.
    if (OnTellusBoard() && r.mHasLocalValues && local.mType == cMPOption::kNumber) {
        using namespace Vant::Locale;
        char16_t money[128] = {};
        if (g_pDefaultCountryFormatting == nullptr || g_pDefaultCountryFormatting->m_pCurrencyFormat == nullptr ||
            !g_pDefaultCountryFormatting->m_pCurrencyFormat->Format(money, 128, g_pDefaultNumberFormat,
                                                                    g_pDefaultCurrencySymbol, Value(local))) {
            // With no currency format, or when formatting fails, the text is left empty rather
            // than half written.
            money[0] = u'\0';
        }
        SetObjectString(text, money);
        return;
    }
    const cMPOption& shown = r.mOptions[0][c];
    if (shown.mIsLabel) {
        SetObjectString(text,
                        KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(shown.mValueChar)));
        return;
    }
    char16_t literal[128] = {};
    for (std::size_t n = 0; n + 1 < 128 && shown.mValueChar[n] != '\0'; ++n) {
        // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended: 0xE9
        // becomes 0x00E9, not 0xFFE9. The buffer starts as zeros and the loop leaves its last
        // element alone, so the text is ended.
        literal[n] = static_cast<char16_t>(static_cast<unsigned char>(shown.mValueChar[n]));
    }
    SetObjectString(text, literal);
}

void cFeClassicHouseRules::FixStringScale(FEString* text) {
    if (text == nullptr) {
        return;
    }
    // The row texts are reused on every page, so size and width are set afresh before fitting;
    // each name then starts from the same scale whatever the last one needed.
    SetStringSize(text, 1.2f, 1.2f);
    text->MaxWidth = 240;
    ScaleFEStringToFit(text, 60.0f);
}

// Resets the rules on all pages, though only the current page is redrawn. The profile keeps its
// old values until SaveOptions runs.
void cFeClassicHouseRules::SetDefaultOptions() {
    InitialiseRules();
    SetRules(kRulesPerPage * muCurrentPageIdx);
}

void cFeClassicHouseRules::IncrementRule(const std::uint32_t rule, const std::uint32_t valueTextHash) {
    if (rule >= kNumRules) {
        return;
    }
    sMPRule& r = gRules[rule];
    // Steps past the last choice back to the first: with 4 choices, 3 goes to 0.
    r.mCurrOption = r.mCurrOption + 1 < r.mNumOptions ? r.mCurrOption + 1 : 0;
    mWasRuleChanged = true;
    SetValue(rule, FindString(valueTextHash));
}

void cFeClassicHouseRules::DecrementRule(const std::uint32_t rule, const std::uint32_t valueTextHash) {
    if (rule >= kNumRules) {
        return;
    }
    sMPRule& r = gRules[rule];
    // Steps from the first choice round to the last, so with 4 choices 0 goes to 3. An index
    // beyond the count also lands on the last choice.
    r.mCurrOption = r.mCurrOption > 0 && r.mCurrOption <= r.mNumOptions ? r.mCurrOption - 1 : r.mNumOptions - 1;
    mWasRuleChanged = true;
    SetValue(rule, FindString(valueTextHash));
}

// Fills one row of the page with a rule. A rule number past the end means the last page is not
// full, and the row is hidden and its bar ignored.
void cFeClassicHouseRules::ShowRow(const std::uint32_t row, const std::uint32_t rule) {
    if (rule >= kNumRules) {
        IgnoreAndHideObject(kRowGroup[row]);
        IgnoreObject(kRowBar[row]);
        return;
    }
    // A row below the first may have been hidden by a shorter page, so it is brought back here.
    if (row > 0) {
        UnIgnoreAndUnHideObject(kRowGroup[row]);
        UnIgnoreObject(kRowBar[row]);
    }
    if (FEString* name = FindString(kRowText[row]); name != nullptr) {
        name->SetLabel(gRules[rule].mName);
        FixStringScale(name);
    }
    SetValue(rule, FindString(kRowValue[row]));
}

void cFeClassicHouseRules::SetRules(const std::uint32_t firstRule) {
    for (std::uint32_t row = 0; row < kRulesPerPage; ++row) {
        ShowRow(row, firstRule + row);
    }
}

void cFeClassicHouseRules::ChangePage(const std::uint32_t page) {
    // A page past the end becomes the last page. The index counts from 0 and the text from 1, so
    // index 0 is shown as page 1.
    muCurrentPageIdx = page < kNumPages ? page : kNumPages - 1;
    using namespace Vant::Locale;
    const IntParam shown(static_cast<std::int32_t>(muCurrentPageIdx + 1), g_pDefaultNumberFormat);
    const IntParam total(static_cast<std::int32_t>(kNumPages), g_pDefaultNumberFormat);
    char16_t text[128] = {};
    const char16_t* format = KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash("PAGESLASH"));
    if (!Format(text, 128, format, 2, static_cast<const Param*>(&shown), static_cast<const Param*>(&total))) {
        text[0] = u'\0';
    }
    SetObjectString(kTotalPages, text);

    if (muCurrentPageIdx == 0) {
        SetInitialButton(kNextButton);
        // There is nothing before the first page, so its button is ignored as well as hidden from
        // view; the last page treats the next button the same way.
        IgnoreAndHideObject(kPrevGroup);
        IgnoreObject(kPrevButton);
        mWasPrevious = false;
    } else if (muCurrentPageIdx == kNumPages - 1) {
        SetInitialButton(kPrevButton);
        IgnoreAndHideObject(kNextGroup);
        IgnoreObject(kNextButton);
        mWasPrevious = true;
    } else {
        UnIgnoreAndUnHideObject(kPrevGroup);
        UnIgnoreAndUnHideObject(kNextGroup);
        UnIgnoreObject(kPrevButton);
        UnIgnoreObject(kNextButton);
        // The focus stays on the side the player came from.
        const std::uint32_t restart = mWasPrevious ? kNextButton : kPrevButton;
        // The button that does not get the focus is put back to its INIT script.
        if (FEObject* button = FindObject(restart); button != nullptr) {
            button->SetScript(FEHashUpper("INIT"), false);
        }
        SetInitialButton(mWasPrevious ? kPrevButton : kNextButton);
    }
    SetRules(kRulesPerPage * muCurrentPageIdx);
}

void cFeClassicHouseRules::SwitchToPrevPage() {
    // Without this test 0 - 1 would wrap to the largest unsigned value, and ChangePage would turn
    // that into the last page.
    if (muCurrentPageIdx > 0) {
        ChangePage(muCurrentPageIdx - 1);
    }
}

void cFeClassicHouseRules::SwitchToNextPage() {
    if (muCurrentPageIdx + 1 < kNumPages) {
        ChangePage(muCurrentPageIdx + 1);
    }
}

void cFeClassicHouseRules::Initialize() {
    cFeMenuScreen::Initialize();
    // The presets must come first, because LoadOptions changes only the rules it can match.
    InitialiseRules();
    LoadOptions();
    UpdateStrings();
    for (const std::uint32_t bar : kRowBar) {
        if (FEObject* object = FindObject(bar); object != nullptr) {
            object->Flags |= kBarFlag;
        }
    }
    ChangePage(muCurrentPageIdx);
    // Loading is not an edit, so the screen starts unchanged and the back message can leave
    // without asking.
    mWasRuleChanged = false;
    // Comes after ChangePage, which sets the focus to one of the page buttons.
    SetInitialButton(kOkButton);
}

void cFeClassicHouseRules::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                               FEPackage* package) {
    if (msg == kMsgInitialize) {
        if (cVantorProfile::ClassicGameSlot* slot = gVantor.GetClassicGameSlot(); slot != nullptr) {
            slot->mFlags &= ~kCustomisedFlag;
        }
    } else if (msg == kMsgPrevPage) {
        SwitchToPrevPage();
        Play(Sounds::SFX::GUI::g_Select);
    } else if (msg == kMsgNextPage) {
        SwitchToNextPage();
        Play(Sounds::SFX::GUI::g_Select);
    } else if (msg == kMsgDefault) {
        SetDefaultOptions();
    } else if (msg == kMsgNext) {
        // Saves before the package is popped; the back branch pops without saving.
        SaveOptions();
        VantorFEng::PopPackage(GetPackage());
    } else if (msg == kMsgBack) {
        if (mWasRuleChanged) {
            ConfirmLoseRuleChange::sOptions = false;
            ConfirmLoseRuleChange::AllocateAndPush(false);
        } else {
            VantorFEng::PopPackage(GetPackage());
        }
    } else {
        for (std::uint32_t row = 0; row < kRulesPerPage; ++row) {
            // The messages name only a row, so the rule is worked out from the page as well. On a
            // page that is not full the result can lie past the last rule, which DecrementRule and
            // IncrementRule ignore.
            const std::uint32_t rule = kRulesPerPage * muCurrentPageIdx + row;
            if (msg == kMsgMinus[row]) {
                DecrementRule(rule, kRowValue[row]);
                Play(Sounds::SFX::GUI::g_ArrowSelect);
            } else if (msg == kMsgPlus[row]) {
                IncrementRule(rule, kRowValue[row]);
                Play(Sounds::SFX::GUI::g_ArrowSelect);
            }
        }
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

cFeMenuScreen* CreateClassicHouseRulesScreen(const ScreenConstructorData& data) {
    return new cFeClassicHouseRules(data);
}
