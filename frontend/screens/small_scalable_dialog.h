// The in-game pop-up over the board: a title on a coloured bar chosen by the kind of event, the name and
// highlight of the player it addresses, an optional card picture, a body of at most 12 visible lines and
// up to three buttons. The tutorial form hands the addressed player's pointer over while it is open.
#pragma once
#include <cstdint>

#include "frontend/screens/scalable_dialog_base.h"
#include "game/rules/classic/scene_card.h"  // the title-bar, card and card-colour kinds

class FEImage;

// Filled by a caller before the dialog opens or refreshes. The text pointers are held without a
// copy, so the strings have to live as long as the dialog can read them.
struct SmallScalableDialogData : cFeScalableDialogBase::ScalableDialogDataBase {
    void Clear() override;
    void InitialiseFromPopup(std::int32_t popup, long player) override;

    // A null text means the button is absent. The texts shape the layout as well: a set
    // m_Button2Text widens the frame to 600.
    const char16_t* m_OkButtonText = nullptr;
    const char16_t* m_Button1Text = nullptr;
    const char16_t* m_Button2Text = nullptr;
    TitleBarType::Enum m_TitleBarType = TitleBarType::Default;
    bool m_ScreenFade = true;
    // Marks new content for an open dialog. Without it an update message starts no refresh, and
    // Refresh clears it once the content is in.
    bool m_Refresh = false;
    bool m_bTakePointerControl = true;
    CardType::Enum m_CardType = CardType::None;
    CardColour::Enum m_CardColour = CardColour::None;
    // Added to the y of the whole dialog; a positive value moves it down.
    float m_OriginY = 0.0f;
};

// One set of layout code serves both dialogs: it reaches its record through GetSmallScalableData,
// which the tutorial class overrides.
class cFeSmallScalableDialog : public cFeScalableDialogBase {
public:
    static constexpr const char* kPackage = "SmallScalableDialog.fng";
    static constexpr std::int32_t kVisibleLines = 12;

    // Hashes of objects in the package, handed to FindObject and FindString. They have to match
    // the package, as a piece that is not found drops out of the layout.
    static constexpr std::uint32_t kTitle = 0x03C458C1u;
    static constexpr std::uint32_t kBody = 0x001371ADu;
    static constexpr std::uint32_t kOkBody = 0x1B9525A3u;
    static constexpr std::uint32_t kOkText = 0x1B9EDC7Au;
    static constexpr std::uint32_t kOkGroup = 0x8E962842u;
    static constexpr std::uint32_t kButton1Body = 0xC1ABD6FAu;
    static constexpr std::uint32_t kButton1Text = 0xC1B58DD1u;
    static constexpr std::uint32_t kButton2Body = 0xC1BDEF7Bu;
    static constexpr std::uint32_t kButton2Text = 0xC1C7A652u;
    static constexpr std::uint32_t kButton1Group = 0xF7830479u;
    static constexpr std::uint32_t kButton2Group = 0xF9D82D1Au;
    static constexpr std::uint32_t kPlayerName = 0x4A48515Fu;
    static constexpr std::uint32_t kCardBackground = 0xFFC3E72Cu;
    static constexpr std::uint32_t kBackdrop = 0x59C9668Fu;
    static constexpr std::uint32_t kArrowUp = 0xEDF2E4EEu;
    static constexpr std::uint32_t kArrowDown = 0x20D73D01u;
    static constexpr std::uint32_t kBackground = 0x2716CDBFu;
    static constexpr std::uint32_t kCornerTL = 0x08F8FC64u;
    static constexpr std::uint32_t kCornerTR = 0x19CD7817u;
    static constexpr std::uint32_t kCornerBL = 0x2A989826u;
    static constexpr std::uint32_t kCornerBR = 0x6F608C19u;
    static constexpr std::uint32_t kSideLeft = 0x15E1661Eu;
    static constexpr std::uint32_t kSideRight = 0xF4F48ED1u;
    static constexpr std::uint32_t kTop = 0x93D0F366u;
    static constexpr std::uint32_t kBottom = 0xAA592568u;
    // Indexed by player id, 0 to 3.
    static constexpr std::uint32_t kFlashes[4] = {0x9417B301u, 0x4A4E8E54u, 0x176B942Au, 0x2DF3AB15u};
    // Kept in the order of TitleBarType, since the kind is used as the index.
    static constexpr std::uint32_t kTitleBars[TitleBarType::Count] = {
        0xCDF04E96u, 0x42017D18u, 0x41F8A557u, 0x6FC15537u, 0x2210B618u, 0x5DB2678Eu, 0xEE1B2502u};
    // Advance to Twizzler; Jail and Jail_small share one picture.
    static constexpr std::uint32_t kCards[CardType::Count] = {0,           0x438EEECAu, 0x224D5D8Fu, 0xCE481FEDu,
                                                              0x4025A1C3u, 0xCBC1985Eu, 0x4A468D6Fu, 0x39138B71u,
                                                              0x39138B71u, 0xFEF53C26u, 0xBEA4DDDBu, 0x82AB9B23u};
    static constexpr std::uint32_t kMsgOk = 0xB701D5CAu;
    static constexpr std::uint32_t kMsgButton1 = 0x012F5AA1u;
    static constexpr std::uint32_t kMsgButton2 = 0x75ABCBA2u;
    static constexpr std::uint32_t kMsgArrowUp = 0x8FE06784u;
    static constexpr std::uint32_t kMsgArrowDown = 0x44548C37u;
    // The layout uses these fixed sizes in place of the bar object's own. A frame without a second
    // button is made this wide, side pieces included.
    static constexpr float kTitleBarWidth = 377.0f;
    static constexpr float kTitleBarHeight = 95.0f;

    using DialogData = SmallScalableDialogData;

    explicit cFeSmallScalableDialog(const ScreenConstructorData& data);

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    // The parameter is ignored; the width follows from the record and the side pieces.
    void SetInternalSize(float width) override;
    // Goes through the virtual getter, so the base also gets the tutorial record from a tutorial
    // dialog.
    [[nodiscard]] DialogDataBase* GetDialogDataInternal() override { return GetSmallScalableData(); }
    [[nodiscard]] virtual DialogData* GetSmallScalableData() { return &sm_DialogData; }

    // Static, so a caller can fill it before a screen exists, and it outlasts the screen; Clear
    // resets it between uses.
    static inline DialogData sm_DialogData;

protected:
    void SetButtonTexts();  // the OK and button texts of the record
    void Refresh();         // shows the record's new content and restarts the dialog

    FEObject* m_ppPlayerFlashes[4] = {};
    FEObject* m_ppTitleBars[TitleBarType::Count] = {};
    // Slot None stays null, since Initialize starts one past it.
    FEObject* m_ppCardIcons[CardType::Count] = {};
};

class cFeTutorialSmallScalableDialog final : public cFeSmallScalableDialog {
public:
    static constexpr const char* kPackage = "TutorialSmallScalableDialog.fng";
    using cFeSmallScalableDialog::cFeSmallScalableDialog;

    void Initialize() override;
    void Uninitialize() override;
    [[nodiscard]] DialogData* GetSmallScalableData() override { return &sm_TutorialDialogData; }

    // Kept apart from sm_DialogData, so filling a tutorial dialog leaves the ordinary one's
    // content alone.
    static inline DialogData sm_TutorialDialogData;

private:
    // The pointer's state before Initialize switched it on; false makes Uninitialize switch it off
    // again.
    bool bWasPointerEnabled = false;
};

[[nodiscard]] cFeMenuScreen* CreateSmallScalableDialogScreen(const ScreenConstructorData& data);
[[nodiscard]] cFeMenuScreen* CreateTutorialSmallScalableDialogScreen(const ScreenConstructorData& data);
