// The classic game's sixteen house rules, three to a page on six pages, each stepped through two or four
// choices. The choices start from the profile's classic rule set and go back into it only on accept;
// money is shown and stored in the board's own scale (the Tellus board counts 10,000 times larger).
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/vantor_profile.h"

// One choice of a rule.
struct cMPOption {
    static constexpr std::uint32_t kNumber = 0;
    static constexpr std::uint32_t kText = 1;

    std::uint32_t mType = kNumber;
    char mValueChar[128] = {};   // the text shown, or its string-table key when mIsLabel
    std::uint32_t mValue32 = 0;  // the stored value (0xFFFFFFFF is -1)
    bool mIsLabel = false;
};

// One house rule: row 0 holds the choices shown and their plain values, row 1 the Tellus board's values
// of the money rules.
struct sMPRule {
    char mName[128] = {};  // the label of the rule's name
    cMPOption mOptions[2][4];
    std::uint32_t mCurrOption = 0;
    std::uint32_t mNumOptions = 0;
    bool mHasLocalValues = false;
};

class cFeClassicHouseRules : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "ClassicHouseRules.fng";
    static constexpr std::uint32_t kNumRules = 16;
    static constexpr std::uint32_t kNumPages = 6;
    static constexpr std::uint32_t kRulesPerPage = 3;
    static constexpr std::uint32_t kCustomisedFlag = cVantorProfile::kSlotCustomised;

    static constexpr std::uint32_t kMsgPrevPage = FEHashUpper("PREVIOUSPAGEBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgNextPage = FEHashUpper("NEXTPAGEBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgMinus[kRulesPerPage] = {FEHashUpper("RULE1_MINUS"), FEHashUpper("RULE2_MINUS"),
                                                               FEHashUpper("RULE3_MINUS")};
    static constexpr std::uint32_t kMsgPlus[kRulesPerPage] = {FEHashUpper("RULE1_PLUS"), FEHashUpper("RULE2_PLUS"),
                                                              FEHashUpper("RULE3_PLUS")};
    static constexpr std::uint32_t kMsgDefault = FEHashUpper("DEFAULTBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgNext = FEHashUpper("NEXTBUTTON_PRESSED");
    static constexpr std::uint32_t kMsgBack = FEHashUpper("BACKBUTTON_PRESSED");

    static constexpr std::uint32_t kRowText[kRulesPerPage] = {FEHashUpper("RULE1_TEXT"), FEHashUpper("RULE2_TEXT"),
                                                              FEHashUpper("RULE3_TEXT")};
    static constexpr std::uint32_t kRowValue[kRulesPerPage] = {
        FEHashUpper("RULE1_TEXT_VALUE"), FEHashUpper("RULE2_TEXT_VALUE"), FEHashUpper("RULE3_TEXT_VALUE")};
    static constexpr std::uint32_t kRowGroup[kRulesPerPage] = {FEHashUpper("RULE1_GROUP"), FEHashUpper("RULE2_GROUP"),
                                                               FEHashUpper("RULE3_GROUP")};
    static constexpr std::uint32_t kRowBar[kRulesPerPage] = {FEHashUpper("RULE1_BAR"), FEHashUpper("RULE2_BAR"),
                                                             FEHashUpper("RULE3_BAR")};
    static constexpr std::uint32_t kTotalPages = FEHashUpper("TOTALPAGES_TEXT");
    static constexpr std::uint32_t kPrevGroup = FEHashUpper("PREVIOUSPAGEBUTTONGROUP");
    static constexpr std::uint32_t kPrevButton = FEHashUpper("PREVIOUSPAGEBUTTONBODY");
    static constexpr std::uint32_t kNextGroup = FEHashUpper("NEXTPAGEBUTTONGROUP");
    static constexpr std::uint32_t kNextButton = FEHashUpper("NEXTPAGEBUTTONBODY");
    static constexpr std::uint32_t kOkButton = FEHashUpper("OKBUTTONBODY");
    static constexpr std::uint32_t kBarFlag = 0x00002000u;  // the engine's option-bar flag

    // The rules as the screen holds them, rebuilt each time it starts.
    static inline sMPRule gRules[kNumRules];

    explicit cFeClassicHouseRules(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void UpdateStrings() override {}

    static void InitialiseRules();
    // Picks each rule's choice from the profile's classic rule set; a value that matches none keeps the default.
    static void LoadOptions();
    // Writes the choices into the profile and the starting cash into the saved players.
    static void SaveOptions();
    void SetDefaultOptions();
    void IncrementRule(std::uint32_t rule, std::uint32_t valueTextHash);
    void DecrementRule(std::uint32_t rule, std::uint32_t valueTextHash);
    static void SetValue(std::uint32_t rule, FEString* text);
    static void FixStringScale(FEString* text);
    void ChangePage(std::uint32_t page);
    void SetRules(std::uint32_t firstRule);
    void SwitchToPrevPage();
    void SwitchToNextPage();

    [[nodiscard]] std::uint32_t CurrentPage() const { return muCurrentPageIdx; }
    [[nodiscard]] bool WasRuleChanged() const { return mWasRuleChanged; }

private:
    void ShowRow(std::uint32_t row, std::uint32_t rule);

    bool mWasRuleChanged = false;
    std::uint32_t muCurrentPageIdx = 0;
    bool mWasPrevious = false;
};

[[nodiscard]] cFeMenuScreen* CreateClassicHouseRulesScreen(const ScreenConstructorData& data);
